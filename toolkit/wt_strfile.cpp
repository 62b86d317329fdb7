// String files: `[section]` headers and `key=value` lines, read and written one
// key at a time. Matching is case-sensitive and by prefix; lines are handled in
// pieces of at most 254 characters. Files written here end every line with
// CR LF; readers accept LF and CR LF.
#include "toolkit/wt_strfile.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int PIECE = 255; // 254 characters and the terminator

void report(int code) {
    // The string-file operations report under the file layer's module.
    const int id = wt_io_module_id();
    if (id >= 0) wt_error_report(id, code, nullptr);
}

bool is_header_of(const char* line, const char* section) {
    return line[0] == '[' && std::strncmp(line + 1, section, std::strlen(section)) == 0;
}

bool starts_with(const char* line, const char* key) {
    return std::strncmp(line, key, std::strlen(key)) == 0;
}

// Reads the next piece of a text file as a text-mode stream gives it: at most
// 254 characters, ending after a line end, with CR LF turned into LF.
bool read_text_piece(FILE* s, char* piece) {
    int n = 0;
    while (n < PIECE - 1) {
        int c = std::fgetc(s);
        if (c == EOF) break;
        if (c == '\r') {
            const int d = std::fgetc(s);
            if (d == '\n')
                c = '\n';
            else if (d != EOF)
                std::ungetc(d, s);
        }
        piece[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    piece[n] = '\0';
    return n > 0;
}

// Writes text with every LF as CR LF.
bool write_text(WT_FILE* f, const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && std::fputc('\r', f->stream) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(*p), f->stream) == EOF) return false;
    }
    return true;
}

bool ends_line(const char* piece) {
    const size_t n = std::strlen(piece);
    return n > 0 && piece[n - 1] == '\n';
}

} // namespace

int wt_io_get_string(const char* section, const char* key, char* out, int size, const char* file) {
    if (out && size > 0) out[0] = '\0';
    if (!section || !key || !out || size <= 0) return 0;
    WT_FILE* f = wt_io_fopen(file, "rb");
    if (!f) return 0;
    char line[PIECE];
    bool found = false;
    while (wt_io_fgets(line, PIECE, f)) {
        if (is_header_of(line, section)) {
            found = true;
            break;
        }
    }
    if (!found) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s,[%s]%s", file, section, key);
        report(WT_IO_ERR_NO_SECTION);
        wt_io_fclose(f);
        return 0;
    }
    found = false;
    while (wt_io_fgets(line, PIECE, f)) {
        if (line[0] == '[') break;
        if (starts_with(line, key)) {
            found = true;
            break;
        }
    }
    wt_io_fclose(f);
    if (!found) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s,[%s]%s", file, section, key);
        report(WT_IO_ERR_NO_KEY);
        return 0;
    }
    // The value follows the key and one separator character; a line holding
    // only the key has an empty value.
    const size_t key_length = std::strlen(key);
    const char* value = std::strlen(line) > key_length ? line + key_length + 1 : "";
    size_t length = std::strlen(value);
    while (length > 0 && (value[length - 1] == '\r' || value[length - 1] == '\n'))
        --length;
    if (length < static_cast<size_t>(size)) {
        std::memcpy(out, value, length);
        out[length] = '\0';
        return static_cast<int>(length);
    }
    std::memcpy(out, value, static_cast<size_t>(size) - 1);
    out[size - 1] = '\0';
    std::snprintf(wt_error_context, sizeof wt_error_context, "[%s]%s=%.*s", section, key,
                  static_cast<int>(length), value);
    report(WT_IO_ERR_KEY_SIZE);
    return size - 1;
}

int wt_io_get_int(const char* section, const char* key, int* out, const char* file) {
    char text[256];
    const int r = wt_io_get_string(section, key, text, sizeof text, file);
    // Decimal conversion: blanks, one sign, digits up to the first non-digit.
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 2147483648LL) v = 2147483648LL; // saturate instead of overflowing
    }
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL;
    if (out) *out = static_cast<int>(v);
    return r;
}

int wt_io_get_float(const char* section, const char* key, float* out, const char* file) {
    char text[256];
    const int r = wt_io_get_string(section, key, text, sizeof text, file);
    float v;
    if (out && std::sscanf(text, "%f", &v) == 1) *out = v;
    return r;
}

int wt_io_replace_string(const char* section, const char* key, const char* value,
                         const char* file) {
    if (!section || !key || !value) return 0;
    WT_FILE* f = wt_io_fopen(file, "r+t");
    if (!f) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s", file ? file : "(null)");
        report(WT_IO_ERR_OPEN);
        return 0;
    }
    char line[PIECE];
    bool found = false;
    while (wt_io_fgets(line, PIECE, f)) {
        if (is_header_of(line, section)) {
            found = true;
            break;
        }
    }
    if (!found) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s, [%s]", file, section);
        report(WT_IO_ERR_NO_SECTION);
        wt_io_fclose(f);
        return 0;
    }
    found = false;
    long where = wt_io_ftell(f);
    while (wt_io_fgets(line, PIECE, f)) {
        if (line[0] == '[') break;
        if (starts_with(line, key)) {
            found = true;
            break;
        }
        where = wt_io_ftell(f);
    }
    if (!found) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s, [%s]%s", file, section, key);
        report(WT_IO_ERR_NO_KEY);
        wt_io_fclose(f);
        return 0;
    }
    const std::string text = std::string(key) + "=" + value;
    if (text.size() == std::strlen(line) && wt_io_fseek(f, where, SEEK_SET) == 0) {
        const int rc = wt_io_fputs(text.c_str(), f);
        wt_io_fclose(f);
        return rc == EOF ? 0 : 1;
    }
    std::snprintf(wt_error_context, sizeof wt_error_context, "%s, [%s]%s=%s", file, section, key,
                  value);
    report(WT_IO_ERR_KEY_SIZE);
    wt_io_fclose(f);
    return 0;
}

int wt_io_put_string(const char* section, const char* key, const char* value, const char* file) {
    if (!section || !key || !value || !file || !*file) return 0;
    bool existed = false;
    if (WT_FILE* probe = wt_io_fopen(file, "rb")) {
        const bool member = probe->member != 0;
        wt_io_fclose(probe);
        if (member) return wt_io_replace_string(section, key, value, file);
        existed = true;
    }
    // Work on the file's path on disk so the rewrite keeps its letter case.
    char path[1024];
    if (!wt_io_map_path(file, path, sizeof path)) return 0;
    const std::string backup = std::string(path) + ".bak";
    std::remove(backup.c_str());
    // Without its backup the old contents would be lost by the rewrite.
    if (std::rename(path, backup.c_str()) != 0 && existed) return 0;

    WT_FILE* out = wt_io_fopen(path, "wt");
    if (!out) return 0;
    WT_FILE* in = wt_io_fopen(backup.c_str(), "rt");
    if (!in) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // "[" + std::string(...).
        std::string text(1, '[');
        text.append(section).append("]\n").append(key).append("=").append(value).append("\n");
        const bool ok = write_text(out, text.c_str());
        return wt_io_fclose(out) == 0 && ok ? 1 : 0;
    }
    bool ok = true;
    char piece[PIECE];
    bool in_section = false;
    bool line_start = true; // the piece begins a line (not the rest of a long one)
    while (read_text_piece(in->stream, piece)) {
        ok = write_text(out, piece) && ok;
        const bool header = line_start && is_header_of(piece, section);
        line_start = ends_line(piece);
        if (header) {
            in_section = true;
            break;
        }
    }
    const std::string key_line = std::string(key) + "=" + value + "\n";
    if (!in_section) {
        const std::string text = "\n[" + std::string(section) + "]\n" + key_line;
        ok = write_text(out, text.c_str()) && ok;
    } else {
        // Skip to the end of the header line when it was longer than a piece.
        while (!line_start && read_text_piece(in->stream, piece)) {
            ok = write_text(out, piece) && ok;
            line_start = ends_line(piece);
        }
        bool have = false;
        while (read_text_piece(in->stream, piece)) {
            const bool starts = line_start;
            line_start = ends_line(piece);
            if (starts && (piece[0] == '\n' || piece[0] == '\r' || piece[0] == '[' ||
                           starts_with(piece, key))) {
                have = true;
                break;
            }
            ok = write_text(out, piece) && ok;
        }
        ok = write_text(out, key_line.c_str()) && ok;
        if (have) {
            if (piece[0] == '\n' || piece[0] == '\r' || piece[0] == '[') {
                ok = write_text(out, piece) && ok;
            } else {
                // The old key line goes, all of it when it was longer than a piece.
                while (!line_start && read_text_piece(in->stream, piece))
                    line_start = ends_line(piece);
            }
        }
        while (read_text_piece(in->stream, piece))
            ok = write_text(out, piece) && ok;
    }
    wt_io_fclose(in);
    const bool closed = wt_io_fclose(out) == 0;
    if (!ok || !closed) return 0; // the backup keeps the old contents
    std::remove(backup.c_str());
    return 1;
}

int wt_io_put_int(const char* section, const char* key, int value, const char* file) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return wt_io_put_string(section, key, text, file);
}

int wt_io_put_float(const char* section, const char* key, float value, const char* file) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return wt_io_put_string(section, key, text, file);
}
