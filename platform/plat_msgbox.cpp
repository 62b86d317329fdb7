// Platform layer: modal message boxes, with an unattended mode that never
// waits, and the conversions between the program's Windows-1252 texts and
// UTF-8 (to UTF-8 for boxes and the menu bar, from UTF-8 for typed text).
#include "platform/plat_msgbox.h"
#include "platform/plat_internal.h"
#include "platform/plat_window.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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

// The error caption of the program, "Ошибка", is its one text in code page
// 1251 (six bytes); it is shown as such.
const char kCp1251Caption[] = "\xCE\xF8\xE8\xE1\xEA\xE0";
const char kCaptionUtf8[] = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0";

// Code points of the bytes 0x80..0x9F of Windows-1252; the five bytes the
// code page leaves unused stand for the control characters of the same number.
const unsigned short kHigh1252[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The Windows-1252 byte of a code point, or 0 when the code page lacks it.
unsigned char cp1252_of(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

} // namespace

void plat_text_from_utf8(const char* utf8, char* out, int out_size) {
    if (!out || out_size < 1) return;
    int len = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p && len < out_size - 1) {
        std::uint32_t cp;
        int n;
        if (*p < 0x80) {
            cp = *p;
            n = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            n = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            n = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            n = 4;
        } else {
            ++p; // a stray continuation byte
            continue;
        }
        int i = 1;
        for (; i < n && (p[i] & 0xC0) == 0x80; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        p += i;
        if (i != n) continue; // a sequence cut short
        if (const unsigned char c = cp1252_of(cp)) out[len++] = static_cast<char>(c);
    }
    out[len] = 0;
}

void plat_text_to_utf8(const char* text, char* out, int out_size) {
    if (!out || out_size < 1) return;
    out[0] = 0;
    if (!text) return;
    const std::string u = valid_utf8(reinterpret_cast<const unsigned char*>(text))
                              ? std::string(text)
                              : plat_cp1252_to_utf8(text);
    // Whole characters only: the text is cut before one that does not fit.
    size_t len = u.size();
    if (len > static_cast<size_t>(out_size) - 1) {
        len = static_cast<size_t>(out_size) - 1;
        while (len > 0 && (static_cast<unsigned char>(u[len]) & 0xC0) == 0x80)
            --len;
    }
    std::memcpy(out, u.data(), len);
    out[len] = 0;
}

std::string plat_cp1252_to_utf8(const char* s) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); p && *p; ++p) {
        unsigned cp = *p;
        if (cp >= 0x80 && cp < 0xA0) cp = kHigh1252[cp - 0x80];
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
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
    if (caption && std::strcmp(caption, kCp1251Caption) == 0) caption = kCaptionUtf8;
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
