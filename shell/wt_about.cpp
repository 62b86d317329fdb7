// The about box and help (see wt_about.h). Owns the texts file's name and
// whether help was opened.
#include "shell/wt_about.h"

#include "platform/plat_msgbox.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp.h"
#include "shell/wt_lng.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Name of the texts file read by the about box and help, passed to wt_io_get_string as it stands;
// wt_about_set_texts with null restores this value.
std::string g_texts = "DATA\\TEXTS.TXT";
int g_help_used = 0;

void read(const char* section, const char* key, char* out, const char* file) {
    out[0] = '\0';
    // Clears out again when the lookup reports failure, so a missing key gives an empty field; out
    // must hold WT_ABOUT_TEXT bytes.
    if (!wt_io_get_string(section, key, out, WT_ABOUT_TEXT, file)) out[0] = '\0';
}

// Copies text to out with its first placeholder replaced by value; "%%"
// becomes "%", any other % is kept.
void fill(const char* text, const char* const* names, const char* value, char* out, int size) {
    std::string s;
    bool done = false;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') {
            s += *p;
            continue;
        }
        if (p[1] == '%') {
            s += '%';
            ++p;
            continue;
        }
        bool matched = false;
        // Once one placeholder has been replaced, done stops the name search, so later
        // placeholders are copied as plain text.
        for (const char* const* n = names; *n && !done; ++n) {
            size_t len = std::strlen(*n);
            if (std::strncmp(p + 1, *n, len) == 0) {
                s += value;
                // Skips the name; the loop's own ++p then steps past its last character.
                p += len;
                matched = done = true;
                break;
            }
        }
        if (!matched) s += '%';
    }
    // A result longer than size - 1 is cut off by snprintf and still terminated.
    std::snprintf(out, static_cast<size_t>(size), "%s", s.c_str());
}

const char* abbreviation() {
    const wt_wnd_config* c = wt_wnd_get_config();
    const wt_lng_entry* e = c ? wt_lng_current(c->languages) : nullptr;
    // Empty when there is no config or current language. Help then uses the file name without a
    // suffix, and the about box reads section "AboutBox_".
    return e && e->abbreviation ? e->abbreviation : "";
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string absolute(const char* name) {
    char mapped[PATH_MAX];
    if (!wt_io_map_path(name, mapped, sizeof mapped)) return "";
    if (!file_exists(mapped)) return "";
    char full[PATH_MAX];
    // A name that fails to map, is not a regular file, or cannot be resolved gives "".
    if (!realpath(mapped, full)) return "";
    return full;
}

std::string file_url(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        // Unreserved characters and / stay as they are; every other byte, including each byte of a
        // UTF-8 letter, becomes %XX, so a space becomes %20.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

} // namespace

void wt_about_set_texts(const char* path) {
    g_texts = path ? path : "DATA\\TEXTS.TXT";
}

void wt_about_compose(const char* texts, const char* abbr, long memory_bytes,
                      wt_about_texts* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    // Abbreviation "DE" reads section "AboutBox_DE"; the memset leaves every field empty until
    // read fills it.
    std::string section = std::string("AboutBox_") + (abbr ? abbr : "");
    const char* s = section.c_str();
    char buf[WT_ABOUT_TEXT];
    read("Application", "Title", out->title, texts);
    read("Application", "Version", out->version, texts);
    static const char* const title_names[] = {"s", nullptr};
    read(s, "Title", buf, texts);
    fill(buf, title_names, out->title, out->caption, sizeof out->caption);
    // Any of %ld, %li, %lu, %d, %i or %u takes the decimal number: with 4194304 bytes, "Memory:
    // %ld bytes" becomes "Memory: 4194304 bytes".
    static const char* const memory_names[] = {"ld", "li", "lu", "d", "i", "u", nullptr};
    char number[24];
    std::snprintf(number, sizeof number, "%ld", memory_bytes);
    read(s, "Memory", buf, texts);
    fill(buf, memory_names, number, out->memory, sizeof out->memory);
    read(s, "Copyright1", out->copyright1, texts);
    read(s, "Copyright2", out->copyright2, texts);
    read(s, "Reserved", out->reserved, texts);
    read(s, "License", out->license, texts);
}

void wt_about() {
    wt_about_texts t;
    wt_about_compose(g_texts.c_str(), abbreviation(), wt_mem_total(), &t);
    std::string body = std::string(t.title) + "\n" + t.version + "\n\n" + t.license + "\n" +
                       t.copyright1 + "\n" + t.copyright2 + "\n" + t.reserved + "\n\n" + t.memory;
    wt_message_box(body.c_str(), t.caption, MB_OK | MB_ICONINFORMATION);
}

int wt_help_address(char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    char name[WT_ABOUT_TEXT];
    read("Application", "HLPFile", name, g_texts.c_str());
    if (!*name) return 0;
    std::string base = name;
    std::string lang = base;
    size_t dot = base.find_last_of('.');
    size_t sep = base.find_last_of("\\/");
    // A dot inside a folder name is not an extension: for "DOCS.V2\MANUAL" the suffix goes at the
    // end.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) dot = base.size();
    // With abbreviation "FR", "HELP\GAME.HLP" becomes "HELP\GAME_FR.HLP"; when that file is not
    // found, the plain name is tried next.
    if (*abbreviation()) lang = base.substr(0, dot) + "_" + abbreviation() + base.substr(dot);
    std::string path = absolute(lang.c_str());
    if (path.empty()) path = absolute(base.c_str());
    if (path.empty()) return 0;
    std::string url = file_url(path);
    // A URL that does not fit with its terminator fails here instead of being handed over
    // truncated.
    if (url.size() >= static_cast<size_t>(size)) return 0;
    std::snprintf(out, static_cast<size_t>(size), "%s", url.c_str());
    return 1;
}

int wt_help_open() {
    // Full screen is left before the browser starts, and the active state is set to 2; it goes
    // back to 1 only when no address could be opened.
    if (wt_dsp_fullscreen()) wt_dsp_toggle_fullscreen();
    wt_wnd_set_active(2);
    char url[PATH_MAX * 3 + 16];
    if (wt_help_address(url, sizeof url) && plat_open_url(url)) {
        g_help_used = 1;
        return 1;
    }
    wt_wnd_set_active(1);
    return 0;
}

void wt_help_close() {
    // The browser is a program of its own: nothing to close, only forget.
    g_help_used = 0;
}
