// The shell's texts and pictures (see shell.h).
#include "tools/content/shell/shell.h"

#include "tools/content/core/png_writer.h"
#include "tools/content/shell/help_internal.h"
#include "tools/content/models/model_picture.h"
#include "tools/content/models/models.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/text/game_texts.h"
#include "tools/content/world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace content {

namespace {

// One language's splash and about box strings, held as UTF-8; the abbreviation becomes the suffix
// of that language's Splash_ and AboutBox_ section names.
struct shell_texts {
    const char* abbreviation;
    const char* loading;
    const char* about_title; // one %s: the application title
    const char* memory;      // one %d: bytes held
    const char* engine;
    const char* reserved;
    const char* license;
};

// Each entry of this table yields one Splash_ and one AboutBox_ section, so adding a row adds a
// language's shell texts. The manuals in shell_files follow languages() instead of this table.
const shell_texts kTexts[] = {
    {"ENG", "Loading...", "About %s", "Memory in use: %d bytes",
     "Landscapes, pictures and music made by the game's own code.", "All rights reserved.",
     "Free to play and to share."},
    {"FRA", "Chargement...", "À propos de %s", "Mémoire utilisée : %d octets",
     "Paysages, images et musique créés par le code du jeu.", "Tous droits réservés.",
     "Libre de jouer et de partager."},
    {"DEU", "Wird geladen...", "Über %s", "Belegter Speicher: %d Bytes",
     "Landschaften, Bilder und Musik aus dem eigenen Code des Spiels.",
     "Alle Rechte vorbehalten.", "Frei zum Spielen und Weitergeben."},
    {"ESP", "Cargando...", "Acerca de %s", "Memoria en uso: %d bytes",
     "Paisajes, imágenes y música creados por el propio código del juego.",
     "Todos los derechos reservados.", "Libre para jugar y compartir."},
    {"ITA", "Caricamento...", "Informazioni su %s", "Memoria in uso: %d byte",
     "Paesaggi, immagini e musica creati dal codice del gioco.", "Tutti i diritti riservati.",
     "Libero da giocare e condividere."},
    {"POR", "A carregar...", "Acerca de %s", "Memória em uso: %d bytes",
     "Paisagens, imagens e música criadas pelo próprio código do jogo.",
     "Todos os direitos reservados.", "Livre para jogar e partilhar."},
};

} // namespace

// Output order is Application, then Splash and AboutBox for each table row in turn: Splash_ENG,
// AboutBox_ENG, Splash_FRA and so on, thirteen sections for the six rows.
std::vector<TextSection> shell_text_sections() {
    std::vector<TextSection> out;
    out.push_back(TextSection{"Application",
                              {{"Class", "KwendoWindow"},
                               {"Title", "Kwendo"},
                               {"Version", "Version 1.0"},
                               {"HLPFile", "HELP\\KWENDO.HTM"},
                               {"StartSplash", "Splash"}}});
    // Translated values pass through utf8_to_cp1252, which writes '?' for characters Windows-1252
    // lacks. The bitmap, position and colour keys are the same for every language.
    for (const shell_texts& t : kTexts) {
        out.push_back(TextSection{std::string("Splash_") + t.abbreviation,
                                  {{"Bitmap", "GFX\\SPLASH.PCX"},
                                   {"Text", utf8_to_cp1252(t.loading)},
                                   {"PosX", "12"},
                                   {"PosY", "218"},
                                   {"ColorR", "255"},
                                   {"ColorG", "236"},
                                   {"ColorB", "170"}}});
        out.push_back(TextSection{std::string("AboutBox_") + t.abbreviation,
                                  {{"Title", utf8_to_cp1252(t.about_title)},
                                   {"Memory", utf8_to_cp1252(t.memory)},
                                   {"Copyright1", "Kwendo (c) 2026 the Kwendo developers"},
                                   {"Copyright2", utf8_to_cp1252(t.engine)},
                                   {"Reserved", utf8_to_cp1252(t.reserved)},
                                   {"License", utf8_to_cp1252(t.license)}}});
    }
    return out;
}

// Painted in layers, each overwriting the last: sky, sun disc, three hill ranges from back to
// front, then a water band across the bottom rows.
Image8 splash_picture() {
    // Evening sky over three ranges of hills, a low sun, a lake at the front.
    const int w = 320, h = 240;
    Image8 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = shade_f(R_SKY, 0.95f - 0.55f * static_cast<float>(y) / h);
    const float sx = 228, sy = 112, sr = 26;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels within 26 of the sun's centre at (228,112) go gold, from 0.95 at the centre
            // down to 0.65 at the rim.
            float d = std::hypot(x - sx, y - sy);
            if (d < sr) img.at(x, y) = shade_f(R_GOLD, 0.95f - 0.3f * d / sr);
        }
    struct range {
        float base, amp, freq, phase;
        int ramp;
        float light;
    } ranges[] = {{120, 22, 0.021f, 0.7f, R_ROCK, 0.55f},
                  {150, 18, 0.033f, 2.1f, R_FOLIAGE, 0.45f},
                  {178, 14, 0.047f, 4.2f, R_GRASS, 0.5f}};
    for (const range& r : ranges)
        for (int x = 0; x < w; ++x) {
            // The two sine weights sum to at most 1, so the ridge stays within base ± amp. For the
            // rock range that is rows 98 to 142. Later ranges start lower and cover the earlier
            // ones.
            float top = r.base - r.amp * (0.6f * std::sin(x * r.freq + r.phase) +
                                          0.4f * std::sin(x * r.freq * 2.3f + r.phase * 1.7f));
            // The cast truncates a fractional ridge. The y >= 0 test skips any row above the
            // image.
            for (int y = static_cast<int>(top); y < h; ++y)
                if (y >= 0)
                    img.at(x, y) = shade_f(r.ramp, r.light - 0.25f * (y - top) / (h - top + 1));
        }
    // The water overwrites rows 200 to 239, hiding the hills' feet. Its brightness ripples between
    // 0.25 and 0.45.
    for (int y = 200; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = shade_f(R_WATER, 0.35f + 0.1f * std::sin(x * 0.3f + y * 0.9f));
    return img;
}

// The background starts as kTransparent, so only the sun and the hill are opaque. Row 31 is never
// painted.
Image8 icon_picture() {
    // A green hill under a gold sun on a transparent ground.
    Image8 img(32, 32, kTransparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = x - 22.5f, dy = y - 9.5f;
            // The sun is a disc centred at (22.5, 9.5) with a radius of sqrt(30), about 5.5
            // pixels.
            if (dx * dx + dy * dy < 30) img.at(x, y) = shade(R_GOLD, 13);
            // A Gaussian bump puts the hill's top at row 16 for x = 12. At x = 0 it is 30 −
            // 14·exp(−1.6), about row 27.2. The hill is painted after the sun in the same pass, so
            // it covers any overlap.
            float hill = 30 - 14 * std::exp(-((x - 12.0f) * (x - 12.0f)) / 90.0f);
            if (y >= hill && y < 31) img.at(x, y) = shade_f(R_GRASS, 0.7f - 0.3f * (y - hill) / 16);
        }
    return img;
}

namespace {

// Edge length for model pictures, and the size sprites are enlarged towards.
constexpr int kPictureSize = 96;

// A sprite as the game draws it: palette colours where its alpha map is set,
// enlarged by whole pixels to about the size of the model pictures.
Bytes sprite_png(const TexturePicture& t, const Palette& pal) {
    // An empty texture yields empty Bytes, so its manual picture file has no content.
    if (t.img.w <= 0 || t.img.h <= 0) return {};
    // Whole-number scale factor: a 32×16 sprite gets k = 96/32 = 3 and becomes 96×48. Any sprite
    // wider or taller than 96 stays at k = 1.
    const int k = std::max(1, kPictureSize / std::max(t.img.w, t.img.h));
    const int w = t.img.w * k, h = t.img.h * k;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by k repeats each source pixel as a k×k block (nearest neighbour).
            const uint8_t v = t.img.at(x / k, y / k);
            // Without an alpha file only the transparent index hides a pixel. Hidden pixels keep
            // their zero RGBA, which is fully transparent.
            const bool shown = v != kTransparent &&
                               (t.alpha_file.empty() || t.alpha.at(x / k, y / k) != 0);
            if (!shown) continue;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The palette is read as flat RGB triples, three bytes per index.
            p[0] = pal[v * 3];
            p[1] = pal[v * 3 + 1];
            p[2] = pal[v * 3 + 2];
            p[3] = 255;
        }
    return png_encode_rgba(w, h, rgba);
}

} // namespace

// Files come in this order: splash, icon, model pictures, sprite pictures, move pictures, the
// unsuffixed manual, then one manual per entry of languages().
std::vector<ShellFile> shell_files(const Palette& pal, const std::vector<Mission>& missions) {
    std::vector<ShellFile> out;
    out.push_back({"GFX\\SPLASH.PCX", pcx_encode(splash_picture(), pal)});
    out.push_back({"GFX\\KWENDO.PCX", pcx_encode(icon_picture(), pal)});
    // The manual's pictures: every model, and the sprites of the object types.
    for (const ModelFile& m : make_models()) {
        const RgbaPicture pic =
            model_picture(m.mdl, pal, kPictureSize, picture_frame(m.mdl));
        out.push_back({help_picture_file(m.name), png_encode_rgba(pic.w, pic.h, pic.rgba)});
    }
    // Only types with a nonzero category contribute. The set merges types that share a resource,
    // so a sprite is written once per matching texture entry.
    std::set<std::string> sprites;
    for (const auto& [n, type] : make_object_types())
        if (type.category != 0) sprites.insert(type.resource);
    for (const TexturePicture& t : make_textures().textures)
        if (sprites.count(t.name)) out.push_back({help_picture_file(t.name), sprite_png(t, pal)});
    for (const help::MovePicture& m : help::move_pictures())
        out.push_back({help_picture_file(m.name), png_encode_rgba(m.picture.w, m.picture.h, m.picture.rgba)});
    // HELP\KWENDO.HTM, the file the Application HLPFile key names, always holds the English
    // manual. Its bytes stay UTF-8, unlike the converted TEXTS.TXT values.
    std::string eng = help_manual("ENG", missions);
    out.push_back({"HELP\\KWENDO.HTM", Bytes(eng.begin(), eng.end())});
    for (const LanguageInfo& l : languages()) {
        std::string m = help_manual(l.abbreviation, missions);
        out.push_back({std::string("HELP\\KWENDO_") + l.abbreviation + ".HTM",
                       Bytes(m.begin(), m.end())});
    }
    return out;
}

} // namespace content
