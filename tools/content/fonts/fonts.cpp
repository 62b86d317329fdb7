// Rasterises the fonts' glyphs from the DejaVu outlines (Debian
// fonts-dejavu-core) with the TrueType rasteriser header shipped with the
// Debian imgui package, into 8-bit cells coloured from the game palette.
#include "tools/content/fonts/fonts.h"

#include "tools/content/core/palette.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imgui/imstb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace content {

namespace {

// Fixed system paths; read_outlines turns a missing file into an error message.
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kPlain = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Glyphs are laid out 16 to a row of the sheet, and the row count is rounded up.
constexpr int kColumns = 16;

// `info` keeps a pointer into `data`, so an Outlines must not be copied or have its buffer
// reallocated after read_outlines.
struct Outlines {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// A file that cannot be opened reads as empty data and gives the same error as an unparsable one.
int read_outlines(const char* path, Outlines& o, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    o.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (o.data.empty() || !stbtt_InitFont(&o.info, o.data.data(), 0)) {
        error = std::string("cannot read the font outlines ") + path +
                " (Debian package fonts-dejavu-core)";
        return 0;
    }
    return 1;
}

// Coverage (0..255) of one character rendered into a w x h cell: the pixel
// height fixes the scale; a glyph wider than the room is narrowed.
std::vector<unsigned char> render(const Outlines& o, int cp, int w, int h, int pixel_height,
                                  int margin) {
    std::vector<unsigned char> cov(static_cast<size_t>(w) * h, 0);
    // Code point 0, which cp1252_to_unicode returns for bytes with no character, and glyphs the
    // font lacks both give a blank cell.
    if (cp == 0 || !stbtt_FindGlyphIndex(&o.info, cp)) return cov;
    const float scale = stbtt_ScaleForPixelHeight(&o.info, static_cast<float>(pixel_height));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&o.info, &ascent, &descent, &gap);
    // The baseline sits the scaled ascent, rounded, below the top margin, so every glyph in the
    // sheet shares one baseline.
    const int baseline = margin + static_cast<int>(ascent * scale + 0.5f);
    int x0, y0, x1, y1;
    float sx = scale;
    stbtt_GetCodepointBitmapBox(&o.info, cp, sx, scale, &x0, &y0, &x1, &y1);
    const int room = w - 2 * margin;
    // Only the horizontal scale is shrunk, so the height stays fixed. With a 20-pixel cell and
    // margin 1 the room is 18; a 24-wide box gives sx = scale·18/25 before the box is measured
    // again.
    if (x1 - x0 > room && x1 > x0) {
        sx = scale * room / (x1 - x0 + 1);
        stbtt_GetCodepointBitmapBox(&o.info, cp, sx, scale, &x0, &y0, &x1, &y1);
    }
    const int gw = x1 - x0, gh = y1 - y0;
    if (gw <= 0 || gh <= 0) return cov;
    std::vector<unsigned char> g(static_cast<size_t>(gw) * gh, 0);
    stbtt_MakeCodepointBitmap(&o.info, g.data(), gw, gh, gw, sx, scale, cp);
    // The glyph is centred across the cell and placed down from the baseline (y0 is negative above
    // it). Pixels falling outside the cell are dropped.
    const int ox = (w - gw) / 2, oy = baseline + y0;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            cov[static_cast<size_t>(ty) * w + tx] = g[static_cast<size_t>(y) * gw + x];
        }
    return cov;
}

// Paints a coverage map into the picture at (px, py): body shades of the
// ramp, and with an outline a dark ring around the body. Never index 0,
// which is the fonts' transparent colour.
void paint(Image8& img, int px, int py, const std::vector<unsigned char>& cov, int w, int h,
           int ramp, bool outline) {
    // Coverage of 96 or more counts as letter body; fainter edge pixels are either outline or left
    // blank.
    auto body = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && cov[static_cast<size_t>(y) * w + x] >= 96;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            const int c = cov[static_cast<size_t>(y) * w + x];
            if (body(x, y)) {
                // Coverage 96..255 maps to shades 9 + 2..6, that is 11..15, because 96·6/255
                // truncates to 2.
                v = shade(ramp, 9 + c * 6 / 255);
            } else if (outline) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = body(x + dx, y + dy);
                // A non-body pixel next to the body, including diagonally, becomes the dark
                // outline.
                if (near) v = shade(R_GREY, 1);
            }
            // Pixels left at 0 are not written. Body and outline shades are never index 0, since s
            // is at least 1 and the grey ramp starts at 0.
            if (v) img.at(px + x, py + y) = v;
        }
}

struct Style {
    const char* file;
    const char* picture;
    const char* space;
    const char* name;
    const char* ttf;
    int cell_w, cell_h, pixel_height, space_w, ramp;
    bool outline;
};

// Sets up `out` from scratch. Each character apart from the two spaces gets a cell in charset
// order. `has` marks it, and `visible` records the span of its painted columns for width
// measuring.
int build(const Style& s, BuiltFont& out, std::string& error) {
    Outlines o;
    if (!read_outlines(s.ttf, o, error)) return 0;
    std::vector<unsigned char> chars;
    for (unsigned char c : font_charset())
        if (c != 0x20 && c != 0xA0) chars.push_back(c);
    const int rows = static_cast<int>((chars.size() + kColumns - 1) / kColumns);
    out = BuiltFont{};
    out.file = s.file;
    out.picture_name = s.picture;
    out.space_name = s.space;
    out.picture = Image8(kColumns * s.cell_w, rows * s.cell_h, 0);
    out.space = Image8(s.space_w, s.cell_h, 0);
    const int margin = s.outline ? 1 : 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const std::vector<unsigned char> cov =
            render(o, cp1252_to_unicode(chars[i]), s.cell_w, s.cell_h, s.pixel_height, margin);
        paint(out.picture, col * s.cell_w, row * s.cell_h, cov, s.cell_w, s.cell_h, s.ramp,
              s.outline);
        out.has[chars[i]] = true;
        // The scan covers everything painted, outline included, and only the columns matter.
        int lo = s.cell_w, hi = -1;
        for (int y = 0; y < s.cell_h; ++y)
            for (int x = 0; x < s.cell_w; ++x)
                if (out.picture.at(col * s.cell_w + x, row * s.cell_h + y)) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        // Columns 3..14 give a width of 12. A glyph that painted nothing counts as a full cell
        // wide.
        out.visible[chars[i]] = hi >= lo ? hi - lo + 1 : s.cell_w;
    }
    out.has[0x20] = out.has[0xA0] = true;
    out.visible[0x20] = out.visible[0xA0] = s.space_w;
    out.cell_w = s.cell_w;
    out.cell_h = s.cell_h;

    // Keeps what follows the last backslash: "GFX\\MAINFONT.PCX" gives "MAINFONT.PCX". A name with
    // no backslash is kept whole, because npos + 1 wraps to 0.
    auto base = [](const std::string& p) { return p.substr(p.find_last_of('\\') + 1); };
    std::string t = "[Font Properties]\r\nName=" + std::string(s.name) +
                    "\r\nWidth=" + std::to_string(s.cell_w) +
                    "\r\nHeight=" + std::to_string(s.cell_h) + "\r\nNbFiles=2\r\nPalette=" +
                    base(s.picture) + "\r\n\r\n[File001]\r\nName=" + base(s.picture) +
                    "\r\nType=1\r\nNbLines=" + std::to_string(rows) + "\r\n";
    for (int r = 0; r < rows; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "Line%03d=", r + 1);
        t += key;
        for (int c = 0; c < kColumns; ++c) {
            const size_t i = static_cast<size_t>(r) * kColumns + c;
            // The last row may be short; its line lists only the characters that exist.
            if (i < chars.size()) t += static_cast<char>(chars[i]);
        }
        t += "\r\n";
    }
    // The space and the no-break space come from a narrow blank cell of their
    // own: a full cell would make word gaps wider than the letters.
    t += "\r\n[File002]\r\nName=" + base(s.space) + "\r\nType=2\r\nWidth=" +
         std::to_string(s.space_w) + "\r\nHeight=" + std::to_string(s.cell_h) +
         "\r\nNbLines=1\r\nLine001= \xA0\r\n";
    out.text = t;
    return 1;
}

} // namespace

// Only 0x80..0x9F go through the table, where 0 means no character. Every other byte maps to the
// same code point.
int cp1252_to_unicode(unsigned char c) {
    static const int high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
    return c;
}

// Covers 0x20..0xFF minus 0x7F and the table's empty slots. The two spaces are included here but
// skipped when the sheet is built.
std::vector<unsigned char> font_charset() {
    std::vector<unsigned char> set;
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c == 0x7F) continue;
        if (c >= 0x80 && c < 0xA0 && !cp1252_to_unicode(static_cast<unsigned char>(c))) continue;
        set.push_back(static_cast<unsigned char>(c));
    }
    return set;
}

// The bold outline style gives margin 1, so glyphs are narrowed to 18 of the 20 pixels to leave
// room for the ring.
int build_main_font(BuiltFont& out, std::string& error) {
    const Style s{"GFX\\MAINFONT.TXT", "GFX\\MAINFONT.PCX", "GFX\\MAINSPC.PCX", "Kwendo Main", kBold,
                  20, 24, 22, 7, R_GOLD, true};
    return build(s, out, error);
}

int build_small_font(BuiltFont& out, std::string& error) {
    const Style s{"GFX\\SMALLFNT.TXT", "GFX\\SMALLFNT.PCX", "GFX\\SMALLSPC.PCX", "Kwendo Small",
                  kPlain, 9, 14, 13, 4, R_SNOW, false};
    return build(s, out, error);
}

// Each missing byte is listed once in hex, space separated, e.g. "0x81 0x8D". The search skips the
// new entry's leading space so that repeats are found. Returns 1 when nothing is missing.
int font_covers(const BuiltFont& font, const std::string& text, std::string& missing) {
    missing.clear();
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (font.has[c]) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02X", missing.empty() ? "" : " ", c);
        if (missing.find(hex + (missing.empty() ? 0 : 1)) == std::string::npos) missing += hex;
    }
    return missing.empty() ? 1 : 0;
}

// Adds each character's visible width plus one pixel of gap; characters without a glyph are
// counted as a space. With widths 10 and 12, "AB" measures 24.
int font_natural_width(const BuiltFont& font, const std::string& text) {
    int w = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        w += (font.has[c] ? font.visible[c] : font.visible[0x20]) + 1;
    }
    return w;
}

// Reads the bold outlines again on every call and draws each glyph in one solid colour wherever
// coverage reaches 110. Pixels off the picture are clipped, and no kerning is applied. Returns 0
// only when the outlines cannot be read.
int stamp_text(Image8& img, int x, int y, int pixel_height, uint8_t colour, const std::string& text,
               std::string& error) {
    Outlines o;
    if (!read_outlines(kBold, o, error)) return 0;
    const float scale = stbtt_ScaleForPixelHeight(&o.info, static_cast<float>(pixel_height));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&o.info, &ascent, &descent, &gap);
    const int baseline = y + static_cast<int>(ascent * scale + 0.5f);
    float pen = static_cast<float>(x);
    for (char ch : text) {
        const int cp = cp1252_to_unicode(static_cast<unsigned char>(ch));
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&o.info, cp, &advance, &lsb);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&o.info, cp, scale, scale, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> g(static_cast<size_t>(gw) * gh, 0);
            stbtt_MakeCodepointBitmap(&o.info, g.data(), gw, gh, gw, scale, scale, cp);
            for (int j = 0; j < gh; ++j)
                for (int i = 0; i < gw; ++i) {
                    const int tx = static_cast<int>(pen) + x0 + i, ty = baseline + y0 + j;
                    if (tx < 0 || ty < 0 || tx >= img.w || ty >= img.h) continue;
                    if (g[static_cast<size_t>(j) * gw + i] >= 110) img.at(tx, ty) = colour;
                }
        }
        // The pen stays a float so fractional advances add up instead of being rounded away at
        // each letter.
        pen += advance * scale;
    }
    return 1;
}

} // namespace content
