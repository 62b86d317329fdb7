// String files: `[section]` headers and `key=value` lines, read and written one
// key at a time. Matching is case-sensitive and by prefix; lines are handled in
// pieces of at most 254 characters. Files written here end every line with
// CR LF; readers accept LF and CR LF. A file is rewritten whole through a new
// file renamed over it, so a crash or a kill never leaves it cut.
#include "toolkit/wt_strfile.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

long write_fault = -1; // wt_io_set_write_fault

// A rewrite of a string file: the new contents go to a fresh file beside the
// old one, which is flushed to the disk and then renamed over the old one, so
// that at every moment the file's name holds either the old or the new
// contents whole. A rewrite that fails (or is not committed) removes its new
// file and leaves the old one alone.
class rewrite {
  public:
    rewrite() = default;
    rewrite(const rewrite&) = delete;
    rewrite& operator=(const rewrite&) = delete;
    ~rewrite() { drop(); }

    bool begin(const char* path) {
        path_ = path;
        // A name of our own beside the file: the process id and a counter keep
        // rewrites of other processes and threads apart; one left by a killed
        // process is never reused, since its process id was its own.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && stream_ == nullptr; ++attempt) {
            temp_ = path_ + ".new" + std::to_string(static_cast<long>(::getpid())) + "-" +
                    std::to_string(counter++);
            const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                temp_.clear();
                return false;
            }
            // Keep the permissions of the file it replaces.
            struct stat st;
            if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                (void)::fchmod(fd, st.st_mode & 07777);
            stream_ = ::fdopen(fd, "wb");
            if (!stream_) {
                ::close(fd);
                ::unlink(temp_.c_str());
                temp_.clear();
                return false;
            }
        }
        written_ = 0;
        ok_ = stream_ != nullptr;
        return ok_;
    }

    // Writes text with every LF as CR LF.
    void write(const char* text) {
        for (const char* p = text; *p && ok_; ++p) {
            if (*p == '\n') put('\r');
            put(*p);
        }
    }

    // Makes the new contents the file's. Returns 1, or 0 when anything failed
    // (the old file is then untouched).
    int commit() {
        if (!stream_) return 0;
        ok_ = std::fflush(stream_) == 0 && ok_;
        ok_ = ::fsync(::fileno(stream_)) == 0 && ok_;
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!ok_ || !closed || std::rename(temp_.c_str(), path_.c_str()) != 0) {
            drop();
            return 0;
        }
        temp_.clear();
        // The rename itself reaches the disk with its folder.
        const std::string::size_type slash = path_.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            (void)::fsync(dfd);
            ::close(dfd);
        }
        return 1;
    }

  private:
    void put(char c) {
        if (write_fault >= 0 && written_ >= write_fault) {
            ok_ = false; // as a full disk
            return;
        }
        if (std::fputc(static_cast<unsigned char>(c), stream_) == EOF)
            ok_ = false;
        else
            ++written_;
    }

    void drop() {
        if (stream_) std::fclose(stream_);
        stream_ = nullptr;
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
    }

    std::string path_, temp_;
    FILE* stream_ = nullptr;
    long written_ = 0;
    bool ok_ = false;
};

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
    // The old contents, wherever the file layer finds them (an archive member
    // is rewritten in place instead).
    WT_FILE* in = wt_io_fopen(file, "rb");
    if (in && in->member) {
        wt_io_fclose(in);
        return wt_io_replace_string(section, key, value, file);
    }
    // Work on the file's path on disk so the rewrite keeps its letter case.
    char path[1024];
    rewrite out;
    if (!wt_io_map_path(file, path, sizeof path) || !out.begin(path)) {
        if (in) wt_io_fclose(in);
        return 0;
    }
    if (!in) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // "[" + std::string(...).
        std::string text(1, '[');
        text.append(section).append("]\n").append(key).append("=").append(value).append("\n");
        out.write(text.c_str());
        return out.commit();
    }
    char piece[PIECE];
    bool in_section = false;
    bool line_start = true; // the piece begins a line (not the rest of a long one)
    while (read_text_piece(in->stream, piece)) {
        out.write(piece);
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
        out.write(text.c_str());
    } else {
        // Skip to the end of the header line when it was longer than a piece.
        while (!line_start && read_text_piece(in->stream, piece)) {
            out.write(piece);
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
            out.write(piece);
        }
        out.write(key_line.c_str());
        if (have) {
            if (piece[0] == '\n' || piece[0] == '\r' || piece[0] == '[') {
                out.write(piece);
            } else {
                // The old key line goes, all of it when it was longer than a piece.
                while (!line_start && read_text_piece(in->stream, piece))
                    line_start = ends_line(piece);
            }
        }
        while (read_text_piece(in->stream, piece))
            out.write(piece);
    }
    // A read error would make the new file a cut copy of the old one.
    const bool read_ok = std::ferror(in->stream) == 0;
    wt_io_fclose(in);
    if (!read_ok) return 0; // the rewrite's destructor drops the new file
    return out.commit();
}

void wt_io_set_write_fault(long bytes) {
    write_fault = bytes;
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
