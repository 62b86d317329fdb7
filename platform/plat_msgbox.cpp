// Platform layer: modal message boxes, with an unattended mode that never
// waits, and the code page 1251 to UTF-8 conversion of their texts.
#include "platform/plat_msgbox.h"
#include "platform/plat_internal.h"
#include "platform/plat_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool valid_utf8(const unsigned char* p) {
    while (*p) {
        int n;
        if (*p < 0x80)
            n = 0;
        else if ((*p & 0xE0) == 0xC0 && *p >= 0xC2)
            n = 1;
        else if ((*p & 0xF0) == 0xE0)
            n = 2;
        else if ((*p & 0xF8) == 0xF0 && *p <= 0xF4)
            n = 3;
        else
            return false;
        ++p;
        for (int i = 0; i < n; ++i, ++p)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}

// Unicode code point of a code page 1251 byte at 0x80 or above.
unsigned cp1251_char(unsigned char c) {
    static const unsigned short high[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    if (c >= 0xC0) return 0x0410 + (c - 0xC0);
    return high[c - 0x80];
}

} // namespace

void plat_text_to_utf8(const char* text, char* out, int out_size) {
    if (!out || out_size < 1) return;
    out[0] = 0;
    if (!text) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int n = 0;
    if (valid_utf8(p)) {
        // Keep UTF-8 as it is, cut on a character boundary.
        int len = static_cast<int>(std::strlen(text));
        if (len > out_size - 1) {
            len = out_size - 1;
            while (len > 0 && (p[len] & 0xC0) == 0x80)
                --len;
        }
        std::memcpy(out, text, static_cast<size_t>(len));
        out[len] = 0;
        return;
    }
    for (; *p; ++p) {
        unsigned cp = *p < 0x80 ? *p : cp1251_char(*p);
        char buf[3];
        int k;
        if (cp < 0x80) {
            buf[0] = static_cast<char>(cp);
            k = 1;
        } else if (cp < 0x800) {
            buf[0] = static_cast<char>(0xC0 | (cp >> 6));
            buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
            k = 2;
        } else {
            buf[0] = static_cast<char>(0xE0 | (cp >> 12));
            buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
            k = 3;
        }
        if (n + k > out_size - 1) break;
        std::memcpy(out + n, buf, static_cast<size_t>(k));
        n += k;
    }
    out[n] = 0;
}

int plat_message_box_first_button(unsigned type) {
    switch (type & 0x0F) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

int plat_message_box(plat_hwnd owner, const char* text, const char* caption, unsigned type) {
    std::vector<char> t(4096), c(512);
    plat_text_to_utf8(text ? text : "", t.data(), static_cast<int>(t.size()));
    plat_text_to_utf8(caption ? caption : "Error", c.data(), static_cast<int>(c.size()));
    std::fprintf(stderr, "%s: %s\n", c.data(), t.data());
    std::fflush(stderr);
    int first = plat_message_box_first_button(type);
    if (plat_unattended()) return first;

    struct btn {
        int id;
        const char* label;
    };
    std::vector<btn> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        break;
    default:
        buttons = {{IDOK, "OK"}};
        break;
    }
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 f = 0;
        if (i == 0) f |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].id == IDCANCEL || buttons.size() == 1)
            f |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{f, buttons[i].id, buttons[i].label});
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    unsigned icon = type & 0xF0;
    if (icon == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData box{flags,    plat_sdl_window(owner),        c.data(),
                           t.data(), static_cast<int>(data.size()), data.data(),
                           nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return first;
    // Closing the box without a button counts as Cancel where there is one.
    if (chosen < 0) {
        for (const btn& b : buttons)
            if (b.id == IDCANCEL) return IDCANCEL;
        return first;
    }
    return chosen;
}
