// File I/O layer: tracked WT_FILE records, the resource archive whose members
// are read (unscrambled) through its table of contents, and the path helpers.
// Data names use `\` or `/` and any letter case; on disk each path component
// is matched without regard to case.
//
// A file opened for reading that is not in the working folder is read from
// the data folder (wt_paths.h), the resource archive too; files opened for
// writing or update are always in the working folder, and members of an
// archive outside it are only read.
#include "toolkit/wt_io.h"
#include "toolkit/wt_paths.h"

#include "toolkit/wt_archive.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// wt_error_message indexes this table by the WT_IO_ERR_* code passed to report, so the order of
// the strings must match those codes.
const char* const messages[] = {
    "malloc failed",
    "Could not open file",
    "Could not write to file",
    "Could not read from file",
    "Could not close file",
    "Could not rename file",
    "Could not remove file",
    "Passed NULL file pointer to wt_io_file_deinit",
    "One or more files were not closed",
    "Could not initialize the resource file",
    "Not enough memory for the resource table of content",
    "Could not open file in the resource",
    "",
    "Can't find the section in the string file",
    "Can't find the key in the string file",
    "Size of the key in the string file is greater than the size of the buffer",
    "Not enough free memory",
    "Buffer passed to this function is too small",
};

// Stays -1 until wt_io_file_init registers the module; while it is negative, report records
// nothing.
int module_id = -1;
WT_IO_CONFIG* config = nullptr;
WT_LIST* open_files = nullptr;
int open_count = 0;
// Working folder with a trailing '/', filled at init. It is prefixed to a relative archive path so
// members keep coming from the same file.
char cwd[260];

// toc_block holds the unscrambled table, and the names in toc_entries point into it, so free_toc
// releases both together and zeroes toc_count.
unsigned char* toc_block = nullptr;
WT_TOC_ENTRY* toc_entries = nullptr;
int toc_count = 0;
std::string archive_path;
bool archive_writable = false; // the archive is in the working folder
// Built on first use by wt_io_ini_path, returned as the same string afterwards, and freed at
// deinit.
char* ini_path = nullptr;

// A switch that is always on, passed when a missing archive must alert whatever the configured
// alerts.
const int always = 1;

// lstat also counts a dangling symbolic link as present, so such a component is kept as written
// rather than replaced by a search.
bool exists_exact(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Folds only ASCII letters. It returns true only when both strings end at the same position.
bool same_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
        if (!x) return true;
    }
}

// Name of the entry of `dir` that matches `component` ignoring case (the
// smallest such name, so the choice does not depend on the directory order).
bool find_ignoring_case(const std::string& dir, const std::string& component, std::string& found) {
    // An empty directory string means the current folder.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        // Keeps the smallest matching name. With both "Data" and "DATA" present, "DATA" wins
        // because 'A' sorts before 'a'.
        if (same_ignoring_case(e->d_name, component.c_str()) && (!any || found > e->d_name)) {
            found = e->d_name;
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

// Maps a data name onto the disk one component at a time, trying the exact spelling first and a
// case-blind directory search second. For example, "gfx\Title.PCX" becomes "GFX/title.pcx" when
// those are the names on disk.
std::string map_path(const char* name) {
    std::string result;
    const char* p = name;
    // push_back rather than assigning "/": GCC 12 at -O3 warns falsely
    // (-Wrestrict) on the string assignment.
    if (*p == '/' || *p == '\\') result.push_back('/');
    bool searching = true;
    while (*p) {
        while (*p == '/' || *p == '\\')
            ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        std::string component(p, end);
        p = end;
        // Inserts a separator between components; a root result "/" already ends with one.
        if (!result.empty() && result.back() != '/') result += '/';
        // "." and ".." are used as written, since searching a folder for them would only find the
        // same names.
        if (searching && component != "." && component != "..") {
            // Once a component is missing, the components after it are appended unchanged, since
            // nothing below it can exist.
            if (!exists_exact(result + component)) {
                std::string found;
                if (find_ignoring_case(result, component, found))
                    component = found;
                else
                    searching = false; // nothing below a missing component exists
            }
        }
        result += component;
    }
    // A trailing separator on the name is kept, so "save\" maps to "save/" or to the disk's
    // spelling plus '/'.
    const size_t n = std::strlen(name);
    if (n && (name[n - 1] == '/' || name[n - 1] == '\\') && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

// Mode for the C library: text modes are the same as binary ones here.
std::string disk_mode(const char* mode) {
    // Drops 't' and adds 'b' when it is absent: "rt+" becomes "r+b" and "w" becomes "wb".
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m += *c;
    if (m.find('b') == std::string::npos) m += 'b';
    return m;
}

// Mode for a member: writing or appending must never truncate or grow the
// archive, so both become an update of the existing bytes.
std::string member_mode(const char* mode) {
    // "wb" or "a+" becomes "r+b", which needs the archive to exist and neither truncates it nor
    // appends to it; the caller then seeks to the member.
    if (mode[0] == 'w' || mode[0] == 'a') return "r+b";
    return disk_mode(mode);
}

// Passes the configured alerts switch, or none before init, so the error module decides whether to
// show an alert.
void report(int code) {
    if (module_id >= 0) wt_error_report(module_id, code, config ? &config->alerts : nullptr);
}

void set_context(const char* text) {
    // Printing through "%s" keeps a '%' in the name literal, and snprintf cuts the text to fit the
    // 256-byte buffer.
    std::snprintf(wt_error_context, sizeof wt_error_context, "%s", text ? text : "(null)");
}

// Lets wt_io_fopen and wrap_disk create the list even before wt_io_file_init has run.
void ensure_list() {
    if (!open_files) wt_list_create(&open_files);
}

// Upper-cased archive key of a name with `\` separators; false when too long.
bool archive_key(const char* name, char* key) {
    const size_t n = std::strlen(name);
    // A name of 256 characters or more would not fit key[256] with its terminator, so it is never
    // looked up in the archive and goes to disk instead.
    if (n >= 256) return false;
    // The loop runs to n inclusive so the terminator is copied too.
    for (size_t i = 0; i <= n; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '/') c = '\\';
        key[i] = c;
    }
    return true;
}

// member is 1-based and 0 means a plain disk file. An id outside the current table gives null, and
// the file is then treated as a plain stream.
const WT_TOC_ENTRY* entry_of(const WT_FILE* f) {
    if (!f || f->member <= 0 || f->member > toc_count) return nullptr;
    return &toc_entries[f->member - 1];
}

// Position inside the member.
long member_pos(const WT_FILE* f, const WT_TOC_ENTRY* e) {
    // Turns the absolute archive position into one relative to the member: with offset 5000 and
    // ftell 5010, the result is 10.
    return std::ftell(f->stream) - static_cast<long>(e->offset);
}

// Bytes left in the member from the current position (0 when outside it).
size_t member_left(const WT_FILE* f, const WT_TOC_ENTRY* e) {
    const long pos = member_pos(f, e);
    // With size 100 at position 90, 10 bytes are left. At position 100 or before the member's
    // start the result is 0, which stops reads and writes.
    if (pos < 0 || pos >= static_cast<long>(e->size)) return 0;
    return static_cast<size_t>(e->size - static_cast<uint32_t>(pos));
}

void free_toc() {
    if (toc_block) wt_mem_free(toc_block);
    if (toc_entries) wt_mem_free(toc_entries);
    toc_block = nullptr;
    toc_entries = nullptr;
    toc_count = 0;
}

// Unlists the record and frees its name and the record itself. It does not close the stream or
// change open_count; callers handle both.
void forget(WT_FILE* f) {
    if (open_files) wt_list_remove(open_files, f);
    if (f->name) wt_string_destroy(f->name);
    wt_mem_free(f);
}

// A linear scan, so wt_io_fclose ignores pointers it never handed out or has already freed.
bool is_listed(WT_FILE* f) {
    if (!open_files) return false;
    for (WT_LIST_NODE* n = open_files->head; n; n = n->next)
        if (n->item == f) return true;
    return false;
}

// Loads the table of contents of the archive open in `f`. 1 on success.
int load_toc(WT_FILE* f) {
    // The trailer is the last 13 bytes, so the file size is taken by seeking to the end.
    if (std::fseek(f->stream, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(f->stream);
    if (size < WT_ARCHIVE_TRAILER_SIZE) return 0;
    unsigned char trailer[WT_ARCHIVE_TRAILER_SIZE];
    if (std::fseek(f->stream, size - WT_ARCHIVE_TRAILER_SIZE, SEEK_SET) != 0 ||
        std::fread(trailer, 1, sizeof trailer, f->stream) != sizeof trailer)
        return 0;
    WT_ARCHIVE_TRAILER t;
    if (!wt_archive_read_trailer(trailer, static_cast<uint64_t>(size), &t)) return 0;
    // The block lies between the table start and the trailer: size 1000 with toc_offset 800 gives
    // 187 bytes. At 15 bytes per entry at least, 187/15 is 12, so a count of 13 is refused before
    // anything is allocated.
    const size_t block_size = static_cast<size_t>(size) - t.toc_offset - WT_ARCHIVE_TRAILER_SIZE;
    // Every entry takes at least two terminators and its numbers.
    if (t.count > block_size / (2 + WT_ARCHIVE_ENTRY_NUMBERS)) return 0;
    toc_block = static_cast<unsigned char*>(wt_mem_alloc(block_size));
    // One zeroed entry is allocated beyond count.
    toc_entries = static_cast<WT_TOC_ENTRY*>(wt_mem_alloc((t.count + 1) * sizeof(WT_TOC_ENTRY)));
    if (!toc_block || !toc_entries) {
        report(WT_IO_ERR_TOC_MEMORY);
        // On failure, any buffer already allocated stays in the globals; wt_io_file_init's failure
        // path frees it with free_toc.
        return 0;
    }
    std::memset(toc_entries, 0, (t.count + 1) * sizeof(WT_TOC_ENTRY));
    wt_mem_set_name(toc_block, "resource table of contents");
    if (std::fseek(f->stream, static_cast<long>(t.toc_offset), SEEK_SET) != 0 ||
        std::fread(toc_block, 1, block_size, f->stream) != block_size)
        return 0;
    // toc_offset is passed as data_limit, so every kept member ends at or before the table's first
    // byte.
    const int kept =
        wt_archive_parse_toc(toc_block, block_size, t.count, t.scramble, t.toc_offset, toc_entries);
    if (kept < 0) return 0;
    toc_count = kept;
    return 1;
}

// Only an 'r' mode without '+' counts as reading; "r+", "w" and "a" modes are writes and stay in
// the working folder.
bool read_only(const char* mode) {
    return mode[0] == 'r' && !std::strchr(mode, '+');
}

// Path on disk a name is read from: the working folder's file when there is
// one, else the data folder's when that exists, else the working folder's.
std::string read_path(const char* name) {
    // An absolute name, or an empty data-folder setting, uses only the mapped working-folder path.
    std::string path = map_path(name);
    const char* data = wt_paths_data_dir();
    if (!*data || name[0] == '/' || name[0] == '\\') return path;
    struct stat st;
    // A folder with the file's name does not count as the file, so the data folder is tried next.
    if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return path;
    std::string in_data = map_path((std::string(data) + name).c_str());
    // When neither place has the file, the working-folder path is returned, so the open fails and
    // reports on that name.
    return ::stat(in_data.c_str(), &st) == 0 ? in_data : path;
}

FILE* open_disk(const char* name, const char* mode) {
    // Only read-only opens may fall back to the data folder; every other mode maps into the
    // working folder.
    const std::string path = read_only(mode) ? read_path(name) : map_path(name);
    struct stat st;
    // This check keeps a folder from being handed back as an open stream.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return nullptr; // folders are no files
    return std::fopen(path.c_str(), disk_mode(mode).c_str());
}

} // namespace

int wt_io_file_init(WT_IO_CONFIG* cfg) {
    module_id = wt_error_register("File I/O", messages);
    config = cfg;
    ensure_list();
    open_count = 0;
    wt_io_getcwd(cwd, sizeof cwd);
    // The old table is dropped first, so a failed or skipped reload leaves no archive active.
    free_toc();
    archive_path.clear();
    archive_writable = false;
    if (!cfg || !cfg->archive || !*cfg->archive) return 1;

    // toc_count is 0 at this point, so this open goes to disk (working or data folder) and never
    // resolves to a member of the archive itself.
    WT_FILE* f = wt_io_fopen(cfg->archive, "rb");
    if (!f) {
        set_context(cfg->archive);
        // Passes always, so a missing archive alerts even when the configured alerts are off.
        wt_error_report(module_id, WT_IO_ERR_OPEN, &always);
        return 0;
    }
    if (!load_toc(f)) {
        wt_io_fclose(f);
        free_toc();
        report(WT_IO_ERR_RESOURCE);
        return 0;
    }
    wt_io_fclose(f);
    // Members are opened anew each time; keep where the archive is.
    archive_path = read_path(cfg->archive);
    // The archive is writable only when the read path is the working-folder path, that is, when it
    // was not found through the data-folder fallback.
    archive_writable = archive_path == map_path(cfg->archive);
    // The path is made absolute using the folder found at init, so a later change of folder does
    // not change where members are read from.
    if (archive_path[0] != '/') archive_path = std::string(cwd) + archive_path;
    return 1;
}

int wt_io_file_deinit() {
    if (open_count > 0) report(WT_IO_ERR_NOT_CLOSED);
    if (open_files) {
        // The list of open files is shown only when alerts are on, either through the
        // configuration or the global switch.
        const bool show = (config && config->alerts) || wt_error_global_alerts;
        wt_list_rewind(open_files);
        while (wt_list_has_next(open_files)) {
            auto* f = static_cast<WT_FILE*>(wt_list_next(open_files));
            if (show) {
                char text[512];
                std::snprintf(text, sizeof text, "Name: '%s' File not closed.",
                              f->name ? f->name : "");
                wt_message_box(text, "File I/O Info", 0);
            }
            // A close that fails leaves the record listed with its stream cleared, so it is
            // unlisted and freed here; a successful close has already done both.
            if (wt_io_fclose(f) != 0 && is_listed(f)) forget(f);
        }
        wt_list_destroy(open_files);
        open_files = nullptr;
    }
    open_count = 0;
    free_toc();
    archive_path.clear();
    if (ini_path) {
        wt_string_destroy(ini_path);
        ini_path = nullptr;
    }
    return 1;
}

const char* wt_io_ini_path() {
    if (ini_path) return ini_path;
    const char* name = config && config->ini_file ? config->ini_file : "";
    std::string path;
    // A settings folder is used only when one is set and a file name is configured.
    if (*wt_paths_settings_dir() && *name) {
        // Outside a data folder the settings have a folder of their own.
        path = wt_paths_settings_file(name);
    } else {
        char dir[260];
        // wt_io_getcwd ends the folder with '/', so the name is appended directly; when it fails,
        // the bare name is used.
        if (!wt_io_getcwd(dir, sizeof dir)) dir[0] = '\0';
        path = std::string(dir) + name;
    }
    // The result is cached, so later configuration changes do not alter the returned path until
    // deinit frees it.
    if (!wt_string_create(&ini_path, path.c_str(), 0)) {
        ini_path = nullptr;
        report(WT_IO_ERR_NO_MEMORY);
        return nullptr;
    }
    return ini_path;
}

int wt_io_module_id() {
    return module_id;
}
int wt_io_open_count() {
    return open_count;
}
int wt_io_toc_count() {
    return toc_count;
}
const WT_TOC_ENTRY* wt_io_toc_entry(int index) {
    // Indexes are 0-based here, unlike the 1-based member field of WT_FILE.
    return index >= 0 && index < toc_count ? &toc_entries[index] : nullptr;
}

int wt_io_map_path(const char* name, char* out, int size) {
    if (!name || !out || size <= 0) return 0;
    const std::string path = map_path(name);
    // The path and its terminator must fit: a 10-character path needs size 11. Otherwise out is
    // emptied and 0 is returned.
    if (path.size() >= static_cast<size_t>(size)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

WT_FILE* wt_io_fopen(const char* name, const char* mode) {
    if (!name || !*name) {
        set_context("(null)");
        report(WT_IO_ERR_OPEN);
        return nullptr;
    }
    if (!mode || !*mode) mode = "rb";
    ensure_list();
    auto* f = static_cast<WT_FILE*>(wt_mem_alloc(sizeof(WT_FILE)));
    if (!f) {
        report(WT_IO_ERR_MALLOC);
        return nullptr;
    }
    std::memset(f, 0, sizeof *f);
    // The record is listed before any open, so every failure path below can go through forget,
    // which unlists it.
    if (!open_files || !wt_list_append(open_files, f)) {
        wt_mem_free(f);
        report(WT_IO_ERR_MALLOC);
        return nullptr;
    }
    wt_string_create(&f->name, name, 0);

    char key[256];
    // Members are tried for every read-only open, and for write modes only when the archive is in
    // the working folder. The name is compared as an upper-case key with '\' separators against
    // both names of each entry.
    if (toc_count > 0 && (archive_writable || read_only(mode)) && archive_key(name, key)) {
        for (int i = 0; i < toc_count; ++i) {
            const WT_TOC_ENTRY& e = toc_entries[i];
            if (std::strcmp(e.first, key) != 0 && std::strcmp(e.second, key) != 0) continue;
            // Each member gets its own stream on the archive, so several members can be open at
            // once with independent positions.
            FILE* s = std::fopen(archive_path.c_str(), member_mode(mode).c_str());
            if (!s) {
                report(WT_IO_ERR_RESOURCE_OPEN);
                // When opening or seeking fails, later entries with the same name are tried, and
                // then the disk.
                continue;
            }
            if (std::fseek(s, static_cast<long>(e.offset), SEEK_SET) != 0) {
                std::fclose(s);
                report(WT_IO_ERR_RESOURCE_OPEN);
                continue;
            }
            f->stream = s;
            // Stored as index plus one, so 0 keeps meaning not a member.
            f->member = i + 1;
            break;
        }
    }
    // Disk is used when no entry matched, the name was too long for a key, or every matching entry
    // failed.
    if (!f->stream) f->stream = open_disk(name, mode);
    if (!f->stream) {
        set_context(name);
        report(WT_IO_ERR_OPEN);
        forget(f);
        return nullptr;
    }
    f->open = 1;
    ++open_count;
    return f;
}

int wt_io_fclose(WT_FILE* f) {
    // Unknown or already freed records get EOF without being touched.
    if (!f || !is_listed(f)) return EOF;
    if (!f->stream) {
        report(WT_IO_ERR_CLOSE);
        return EOF;
    }
    const int rc = std::fclose(f->stream);
    f->stream = nullptr;
    if (rc != 0) {
        // The record stays listed so that shutdown names the file.
        f->open = 0;
        report(WT_IO_ERR_CLOSE);
        return rc;
    }
    forget(f);
    // open_count drops only on a successful close; a record whose close failed stays counted and
    // listed.
    --open_count;
    return 0;
}

size_t wt_io_fread(void* buffer, size_t size, size_t count, WT_FILE* f) {
    if (!f || !f->stream || !buffer || size == 0) return 0;
    const WT_TOC_ENTRY* e = entry_of(f);
    if (!e) return std::fread(buffer, size, count, f->stream);
    // Clamps the count to whole items left in the member: with size 4 and 10 bytes left, at most 2
    // items are read and the last 2 bytes stay unread.
    count = std::min(count, member_left(f, e) / size);
    const size_t n = std::fread(buffer, size, count, f->stream);
    auto* bytes = static_cast<unsigned char*>(buffer);
    // Only the bytes actually read are unscrambled, with the member's own scramble byte.
    for (size_t i = 0; i < n * size; ++i)
        bytes[i] ^= e->scramble;
    return n;
}

size_t wt_io_fwrite(const void* buffer, size_t size, size_t count, WT_FILE* f) {
    if (!f || !f->stream || !buffer || size == 0) return 0;
    const WT_TOC_ENTRY* e = entry_of(f);
    if (!e) return std::fwrite(buffer, size, count, f->stream);
    // A member is written in place and never past its end.
    count = std::min(count, member_left(f, e) / size);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const size_t total = count * size;
    size_t written = 0;
    // The caller's buffer is const, so scrambled bytes go through this 4 KiB stack copy one chunk
    // at a time, stopping at the first short write.
    unsigned char chunk[4096];
    while (written < total) {
        const size_t n = std::min(sizeof chunk, total - written);
        for (size_t i = 0; i < n; ++i)
            chunk[i] = bytes[written + i] ^ e->scramble;
        const size_t w = std::fwrite(chunk, 1, n, f->stream);
        written += w;
        if (w != n) break;
    }
    // Partial items are not counted: 6 bytes written with size 4 returns 1.
    return written / size;
}

int wt_io_fgetc(WT_FILE* f) {
    if (!f || !f->stream) return EOF;
    const WT_TOC_ENTRY* e = entry_of(f);
    if (!e) return std::fgetc(f->stream);
    if (member_left(f, e) == 0) return EOF;
    const int c = std::fgetc(f->stream);
    // The end of the member reads as EOF even when the archive has more bytes after it.
    return c == EOF ? EOF : (c ^ e->scramble);
}

int wt_io_fputc(int c, WT_FILE* f) {
    if (!f || !f->stream) {
        report(WT_IO_ERR_WRITE);
        return EOF;
    }
    const WT_TOC_ENTRY* e = entry_of(f);
    int rc;
    // For a member, the scrambled byte is written, but the unscrambled value is returned, as fputc
    // would return it.
    if (!e)
        rc = std::fputc(c, f->stream);
    else if (member_left(f, e) == 0)
        rc = EOF;
    else
        rc = std::fputc((c ^ e->scramble) & 0xFF, f->stream) == EOF ? EOF : (c & 0xFF);
    if (rc == EOF) report(WT_IO_ERR_WRITE);
    return rc;
}

int wt_io_fputs(const char* text, WT_FILE* f) {
    if (!text || !f || !f->stream) {
        report(WT_IO_ERR_WRITE);
        return EOF;
    }
    const WT_TOC_ENTRY* e = entry_of(f);
    int rc = 0;
    if (!e) {
        rc = std::fputs(text, f->stream);
    } else {
        for (const char* c = text; *c; ++c) {
            // Checked before each character, so writing stops at the member's end; characters
            // already written stay written.
            if (member_left(f, e) == 0 || std::fputc((*c ^ e->scramble) & 0xFF, f->stream) == EOF) {
                rc = EOF;
                break;
            }
        }
    }
    if (rc == EOF) report(WT_IO_ERR_WRITE);
    return rc;
}

char* wt_io_fgets(char* buffer, int n, WT_FILE* f) {
    if (!buffer || n <= 0 || !f || !f->stream) return nullptr;
    const WT_TOC_ENTRY* e = entry_of(f);
    if (!e) {
        char* r = std::fgets(buffer, n, f->stream);
        if (!r) return nullptr;
        size_t len = std::strlen(buffer);
        // Notes whether fgets stopped right after a CR, so that an LF waiting in the stream can be
        // consumed.
        const bool cut_after_cr = len > 0 && buffer[len - 1] == '\r';
        // Strips every trailing CR and LF, so the returned line never carries its line end.
        while (len > 0 && (buffer[len - 1] == '\r' || buffer[len - 1] == '\n'))
            buffer[--len] = 0;
        // A CR LF pair split by the buffer size is one line end, not an empty line.
        if (cut_after_cr) {
            const int c = std::fgetc(f->stream);
            if (c != '\n' && c != EOF) std::ungetc(c, f->stream);
        }
        return r;
    }
    if (member_left(f, e) == 0) return nullptr;
    int stored = 0;
    bool at_end = false;
    // The member is read byte by byte so the line can stop at the member's end; n - 1 leaves room
    // for the terminator.
    while (stored < n - 1) {
        if (member_left(f, e) == 0) {
            at_end = true;
            break;
        }
        int c = std::fgetc(f->stream);
        if (c == EOF) {
            at_end = true;
            break;
        }
        c ^= e->scramble;
        if (c == '\r' || c == '\n') {
            // CR LF and LF CR each count as one line end. Any other next byte is given back by
            // seeking to its position. At the member's end there is nothing to peek at.
            if (member_left(f, e) > 0) {
                const long after = std::ftell(f->stream);
                int d = std::fgetc(f->stream);
                if (d != EOF) d ^= e->scramble;
                if (!((c == '\r' && d == '\n') || (c == '\n' && d == '\r')))
                    std::fseek(f->stream, after, SEEK_SET);
            }
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = '\0';
    // Reaching the member's end before a line end returns null, although the bytes read are stored
    // and terminated in buffer.
    return at_end ? nullptr : buffer;
}

int wt_io_fseek(WT_FILE* f, long offset, int origin) {
    if (!f || !f->stream) return -1;
    const WT_TOC_ENTRY* e = entry_of(f);
    if (!e) return std::fseek(f->stream, offset, origin);
    long target;
    // Targets are relative to the member: with size 100, SEEK_END and offset -10 give 90, and the
    // stream then seeks to e->offset + 90. Targets past the end are allowed, and reads there
    // return nothing.
    if (origin == SEEK_SET)
        target = offset;
    else if (origin == SEEK_END)
        target = offset + static_cast<long>(e->size);
    else if (origin == SEEK_CUR)
        target = member_pos(f, e) + offset;
    else
        return -1;
    // Positions before the member's first byte belong to other data.
    if (target < 0) return -1;
    return std::fseek(f->stream, target + static_cast<long>(e->offset), SEEK_SET);
}

long wt_io_ftell(WT_FILE* f) {
    if (!f || !f->stream) return -1;
    const WT_TOC_ENTRY* e = entry_of(f);
    return e ? member_pos(f, e) : std::ftell(f->stream);
}

int wt_io_feof(WT_FILE* f) {
    // 16 serves as the end flag, and an invalid file also reports it.
    if (!f || !f->stream) return 16;
    const WT_TOC_ENTRY* e = entry_of(f);
    if (!e) return std::feof(f->stream) ? 16 : 0;
    // A member's end comes from its position, not the stream's flag: position 100 in a 100-byte
    // member reports 16.
    return member_pos(f, e) >= static_cast<long>(e->size) ? 16 : 0;
}

void wt_io_rewind(WT_FILE* f) {
    if (!f || !f->stream) return;
    const WT_TOC_ENTRY* e = entry_of(f);
    // Rewinding a member returns to its first byte, not to the start of the archive.
    if (e)
        std::fseek(f->stream, static_cast<long>(e->offset), SEEK_SET);
    else
        std::rewind(f->stream);
}

int wt_io_fflush(WT_FILE* f) {
    if (!f || !f->stream) return EOF;
    return std::fflush(f->stream);
}

int wt_io_is_open(WT_FILE* f) {
    if (!f) {
        report(WT_IO_ERR_NULL_FILE);
        return 0;
    }
    // 0 also after a failed close, which clears the flag while the record stays listed.
    return f->open;
}

int wt_io_exists(const char* name, int where) {
    int result = 0;
    // Bit 1 is set only when the name resolves to an archive member; a disk file found by the same
    // open leaves it clear.
    if (where & 1) {
        if (WT_FILE* f = wt_io_fopen(name, "rb")) {
            if (f->member) result |= 1;
            wt_io_fclose(f);
        }
    }
    // Bit 2 means the file exists on disk in the working or data folder; a name that is both a
    // member and on disk gives 3.
    if ((where & 2) && name && *name) {
        if (FILE* s = open_disk(name, "rb")) {
            std::fclose(s);
            result |= 2;
        }
    }
    return result;
}

namespace {

// A tracked record for a stream opened on disk (bypassing the archive).
WT_FILE* wrap_disk(const char* name, FILE* s) {
    // Sets up the record as wt_io_fopen does, but closes the given stream on failure, since the
    // caller cannot reach it afterwards.
    ensure_list();
    auto* f = static_cast<WT_FILE*>(wt_mem_alloc(sizeof(WT_FILE)));
    if (!f) {
        std::fclose(s);
        return nullptr;
    }
    std::memset(f, 0, sizeof *f);
    if (!open_files || !wt_list_append(open_files, f)) {
        std::fclose(s);
        wt_mem_free(f);
        return nullptr;
    }
    wt_string_create(&f->name, name, 0);
    f->stream = s;
    f->open = 1;
    ++open_count;
    return f;
}

} // namespace

int wt_io_copy_file(const char* destination, const char* source, int where) {
    if (!destination || !source) return 0;
    WT_FILE* in = nullptr;
    // With bit 1 the usual lookup applies, archive first. With only bit 2, disk is tried first and
    // the archive is the fallback.
    if (where & 1) {
        in = wt_io_fopen(source, "rb");
    } else if (where & 2) {
        // A tracked record is made only when the disk open succeeded; if it cannot be made,
        // wt_io_fopen is tried.
        if (FILE* s = open_disk(source, "rb")) in = wrap_disk(source, s);
        if (!in) in = wt_io_fopen(source, "rb");
    }
    if (!in) return 0;
    // Size and position go through wt_io functions, so a member reports its own size rather than
    // the archive's.
    wt_io_fseek(in, 0, SEEK_END);
    const long size = wt_io_ftell(in);
    wt_io_fseek(in, 0, SEEK_SET);
    if (size < 0) {
        wt_io_fclose(in);
        return 0;
    }
    void* block = wt_mem_alloc(static_cast<size_t>(size));
    if (!block) {
        wt_io_fclose(in);
        return 0;
    }
    const size_t got = wt_io_fread(block, 1, static_cast<size_t>(size), in);
    wt_io_fclose(in);
    WT_FILE* out = wt_io_fopen(destination, "wb");
    if (!out) {
        wt_mem_free(block);
        return 0;
    }
    const size_t put = wt_io_fwrite(block, 1, got, out);
    const int closed = wt_io_fclose(out);
    wt_mem_free(block);
    // Succeeds only when the whole size was read, every byte was written and the destination
    // closed without error.
    return got == static_cast<size_t>(size) && put == got && closed == 0 ? 1 : 0;
}

namespace {

void* tracked_alloc(size_t size, void*) {
    return wt_mem_alloc(size);
}
void tracked_release(void* block, void*) {
    wt_mem_free(block);
}

} // namespace

int wt_io_read_whole(const char* name, WT_IO_WHOLE* out, const WT_IO_ALLOCATOR* allocator) {
    // The default allocator uses the tracked heap and ignores its user pointer.
    static const WT_IO_ALLOCATOR tracked{tracked_alloc, tracked_release, nullptr};
    if (!out) return 0;
    out->data = nullptr;
    out->size = 0;
    out->opened = 0;
    if (!allocator) allocator = &tracked;
    WT_FILE* f = name ? wt_io_fopen(name, "rb") : nullptr;
    if (!f) return 0;
    out->opened = 1;
    unsigned char* block = nullptr;
    long size = -1;
    // size stays -1 when the seek fails. Checking size < SIZE_MAX below keeps size + 1, the room
    // for the terminator, from wrapping.
    if (wt_io_fseek(f, 0, SEEK_END) == 0) size = wt_io_ftell(f);
    // Every failure from here on takes the one path below the reads.
    bool ok = size >= 0 && static_cast<unsigned long>(size) < SIZE_MAX &&
              wt_io_fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        block = static_cast<unsigned char*>(
            allocator->alloc(static_cast<size_t>(size) + 1, allocator->user));
        ok = block != nullptr;
    }
    // Exactly the size found is read: a file that shrank since fails, one that
    // grew is cut at that size; the block is never written past its end.
    if (ok) ok = wt_io_fread(block, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    wt_io_fclose(f);
    if (!ok) {
        if (block) allocator->release(block, allocator->user);
        return 0;
    }
    // The extra byte ends the data with a NUL for text use; out->size excludes it.
    block[size] = 0;
    out->data = block;
    out->size = static_cast<size_t>(size);
    return 1;
}

char* wt_io_getcwd(char* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    buffer[0] = '\0';
    // getcwd gets size - 1, so at most size - 2 characters plus NUL. An added '/' then replaces
    // the NUL, and a new NUL follows within size.
    if (size < 2 || !::getcwd(buffer, static_cast<size_t>(size) - 1)) {
        buffer[0] = '\0';
        return nullptr;
    }
    const size_t n = std::strlen(buffer);
    if (n == 0 || buffer[n - 1] != '/') {
        buffer[n] = '/';
        buffer[n + 1] = '\0';
    }
    return buffer;
}

int wt_io_fgetdir(const char* path, char* out, int size) {
    // Null out or size <= 0 returns -1; a null path with a usable out empties it and returns 0.
    if (!path || !out || size <= 0) return out && size > 0 ? (out[0] = '\0', 0) : -1;
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') last = p;
    // With no separator, or only a leading one as in "/x", there is no folder part, so out is
    // emptied and 0 is returned.
    if (!last || last == path) {
        out[0] = '\0';
        return 0;
    }
    // The separator is kept: "data\a.txt" copies "data\" and returns 5.
    const int n = static_cast<int>(last - path) + 1;
    // n characters plus the terminator need size > n, so size 5 is refused for "data\".
    if (n >= size) {
        out[0] = '\0';
        std::snprintf(wt_error_context, sizeof wt_error_context, "wt_io_fgetdir (%s)", path);
        report(WT_IO_ERR_SMALL_BUFFER);
        return -1;
    }
    std::memcpy(out, path, static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}
