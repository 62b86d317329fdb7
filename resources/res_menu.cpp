// Menu bar templates (see res_menu.h). The texts are written here in UTF-8
// and handed out in Windows-1252, the code page of the game's other texts.
#include "resources/res_menu.h"

#include <cstring>

namespace {

// The texts of one language's menu bar; number is the language number, and build relies on each
// array being indexed as listed beside it.
struct menu_texts {
    int number;
    const char* game[5];     // menu, Language, Back to the game, Exit, Controls
    const char* display[8];  // menu, low, high, full screen, 16-bit, standard size, resolution,
                             // vertical sync
    const char* sound[7];    // menu, music, effects, quality, low, medium, high
    const char* help[3];     // menu, topics, about
};

// Languages 1 to 6 in ascending order, which is what makes res_menu_languages return the
// identifiers ascending; a new language needs a number that keeps this order.
const menu_texts kTexts[] = {
    {1,
     {"Game", "Language", "Back to the game", "Exit", "Controls…"},
     {"Display", "Full screen, low resolution", "Full screen, high resolution", "Full screen",
      "16-bit colour (faster)", "Standard size", "Change resolution", "Vertical sync"},
     {"Sound", "Digital music", "Sound effects", "Music quality", "Low", "Medium", "High"},
     {"Help", "Help topics", "About"}},
    {2,
     {"Jeu", "Langue", "Retour au jeu", "Quitter", "Commandes…"},
     {"Affichage", "Plein écran, basse résolution", "Plein écran, haute résolution",
      "Plein écran", "Couleurs 16 bits (plus rapide)", "Taille standard",
      "Changer de résolution", "Synchronisation verticale"},
     {"Son", "Musique numérique", "Effets sonores", "Qualité de la musique", "Basse", "Moyenne",
      "Haute"},
     {"Aide", "Rubriques d'aide", "À propos"}},
    {3,
     {"Spiel", "Sprache", "Zurück zum Spiel", "Beenden", "Steuerung…"},
     {"Anzeige", "Vollbild, niedrige Auflösung", "Vollbild, hohe Auflösung", "Vollbild",
      "16-Bit-Farben (schneller)", "Standardgröße", "Auflösung ändern",
      "Vertikale Synchronisation"},
     {"Ton", "Digitale Musik", "Soundeffekte", "Musikqualität", "Niedrig", "Mittel", "Hoch"},
     {"Hilfe", "Hilfethemen", "Info"}},
    {4,
     {"Juego", "Idioma", "Volver al juego", "Salir", "Controles…"},
     {"Pantalla", "Pantalla completa, baja resolución", "Pantalla completa, alta resolución",
      "Pantalla completa", "Color de 16 bits (más rápido)", "Tamaño estándar",
      "Cambiar resolución", "Sincronización vertical"},
     {"Sonido", "Música digital", "Efectos de sonido", "Calidad de la música", "Baja", "Media",
      "Alta"},
     {"Ayuda", "Temas de ayuda", "Acerca de"}},
    {5,
     {"Gioco", "Lingua", "Torna al gioco", "Esci", "Comandi…"},
     {"Schermo", "Schermo intero, bassa risoluzione", "Schermo intero, alta risoluzione",
      "Schermo intero", "Colori a 16 bit (più veloce)", "Dimensione standard",
      "Cambia risoluzione", "Sincronizzazione verticale"},
     {"Suono", "Musica digitale", "Effetti sonori", "Qualità della musica", "Bassa", "Media",
      "Alta"},
     {"Aiuto", "Argomenti della guida", "Informazioni"}},
    {6,
     {"Jogo", "Idioma", "Voltar ao jogo", "Sair", "Controlos…"},
     {"Ecrã", "Ecrã completo, baixa resolução", "Ecrã completo, alta resolução", "Ecrã completo",
      "Cores de 16 bits (mais rápido)", "Tamanho padrão", "Mudar a resolução",
      "Sincronização vertical"},
     {"Som", "Música digital", "Efeitos sonoros", "Qualidade da música", "Baixa", "Média",
      "Alta"},
     {"Ajuda", "Tópicos de ajuda", "Acerca de"}},
};

// UTF-8 to Windows-1252 for the Latin-1 letters and the few marks the templates use.
std::string cp1252(const char* s) {
    // Builds the result byte by byte. ASCII is copied, a two-byte sequence becomes its code point
    // when that fits in one byte, and three known three-byte marks map to their Windows-1252 byte;
    // anything else becomes '?'. An unrecognised lead byte costs one '?' and one byte, so the loop
    // always advances.
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p++);
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            // For "é" (C3 A9): (0x03 << 6) | 0x29 = 0xE9, which is the same byte in Windows-1252.
            unsigned cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            out += cp < 0x100 ? static_cast<char>(cp) : '?';
            p += 2;
        } else if ((*p & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            // The few punctuation marks above U+00FF the menus use.
            unsigned cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // U+2026 is the ellipsis after the Controls items; U+2013 and U+2019 are also
            // accepted, though the templates above use only the ellipsis.
            out += cp == 0x2026 ? '\x85' : cp == 0x2013 ? '\x96' : cp == 0x2019 ? '\x92' : '?';
            p += 3;
        } else {
            out += '?';
            ++p;
        }
    }
    return out;
}

void add(std::vector<res_menu_entry>& v, res_menu_kind k, unsigned id = 0,
         const char* text = nullptr, const char* shortcut = nullptr) {
    // A null text gives an empty entry text, which is how separators and end entries are built.
    std::string t = text ? cp1252(text) : std::string();
    // The shortcut is appended after a tab, as res_menu_entry's text expects, and is not
    // converted: "Exit" with "Alt+F4" becomes "Exit\tAlt+F4".
    if (shortcut) t += std::string("\t") + shortcut;
    v.push_back(res_menu_entry{k, id, t});
}

// Clears the vector first, so a reused vector holds only this bar. It then writes four top-level
// popups, three of them with a nested popup (Language, Change resolution, Music quality), and
// gives each popup its own end entry so the flat list stays balanced.
void build(const menu_texts& m, std::vector<res_menu_entry>& v) {
    v.clear();
    add(v, RES_MENU_POPUP, 0, m.game[0]);
    add(v, RES_MENU_POPUP, 0, m.game[1]);
    // The Language submenu holds a single item 59999 with empty text; the same id and empty text
    // appear under Change resolution.
    add(v, RES_MENU_ITEM, 59999, "");
    add(v, RES_MENU_END);
    add(v, RES_MENU_ITEM, 40004, m.game[2]);
    add(v, RES_MENU_ITEM, 40006, m.game[4]);
    add(v, RES_MENU_SEPARATOR);
    add(v, RES_MENU_ITEM, 40005, m.game[3], "Alt+F4");
    add(v, RES_MENU_END);

    add(v, RES_MENU_POPUP, 0, m.display[0]);
    add(v, RES_MENU_ITEM, 50001, m.display[1]);
    add(v, RES_MENU_ITEM, 50002, m.display[2]);
    add(v, RES_MENU_SEPARATOR);
    add(v, RES_MENU_ITEM, 50003, m.display[3], "F4");
    add(v, RES_MENU_ITEM, 50004, m.display[4]);
    add(v, RES_MENU_ITEM, 50005, m.display[5]);
    add(v, RES_MENU_ITEM, 50007, m.display[7]);
    add(v, RES_MENU_SEPARATOR);
    add(v, RES_MENU_POPUP, 0, m.display[6]);
    add(v, RES_MENU_ITEM, 59999, "");
    add(v, RES_MENU_END);
    add(v, RES_MENU_END);

    add(v, RES_MENU_POPUP, 0, m.sound[0]);
    add(v, RES_MENU_ITEM, 51001, m.sound[1], "F2");
    add(v, RES_MENU_ITEM, 51002, m.sound[2], "F3");
    add(v, RES_MENU_SEPARATOR);
    add(v, RES_MENU_POPUP, 0, m.sound[3]);
    add(v, RES_MENU_ITEM, 51003, m.sound[4]);
    add(v, RES_MENU_ITEM, 51004, m.sound[5]);
    add(v, RES_MENU_ITEM, 51005, m.sound[6]);
    add(v, RES_MENU_END);
    add(v, RES_MENU_END);

    add(v, RES_MENU_POPUP, 0, m.help[0]);
    add(v, RES_MENU_ITEM, 41001, m.help[1], "F1");
    add(v, RES_MENU_ITEM, 41002, m.help[2]);
    add(v, RES_MENU_END);
}

// Only the exact name "KWENDO" is known; a null name is rejected before strcmp.
bool is_main_menu(const char* name) {
    return name && std::strcmp(name, "KWENDO") == 0;
}

} // namespace

std::vector<int> res_menu_languages(const char* name) {
    std::vector<int> ids;
    if (!is_main_menu(name)) return ids;
    for (const menu_texts& m : kTexts)
        ids.push_back((m.number << 10) | m.number);
    return ids;
}

bool res_menu_find(const char* name, int language_id, std::vector<res_menu_entry>* out) {
    if (!is_main_menu(name) || !out) return false;
    for (const menu_texts& m : kTexts)
        if (((m.number << 10) | m.number) == language_id) {
            build(m, *out);
            return true;
        }
    return false;
}
