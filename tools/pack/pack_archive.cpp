// Resource archive tools: the archive writer used by kwendo-pack and the
// content builder, and listing/extraction through the file layer.
#include "tools/pack/pack_archive.h"

#include "toolkit/wt_archive.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// FNV-1a of a name: the source of the deterministic scramble bytes.
uint32_t name_hash(const std::string& s, uint32_t h = 2166136261u) {
    // XOR then multiply per byte; the seed parameter lets callers chain hashes, as write_archive
    // does over every member name.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Folds the hash's four bytes together by XOR into one key byte, so a given name always gets the
// same key.
unsigned char scramble_of(const std::string& name) {
    const uint32_t h = name_hash(name);
    return static_cast<unsigned char>((h ^ (h >> 8) ^ (h >> 16) ^ (h >> 24)) & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Joins the path components with backslashes and upper-cases ASCII letters only, e.g.
// gfx/title.pcx becomes GFX\TITLE.PCX.
std::string member_name(const fs::path& relative) {
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty()) name += '\\';
        name += part.string();
    }
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

int print_box(const char* text, const char* caption, unsigned) {
    std::fprintf(stderr, "kwendo-pack: %s: %s\n", caption ? caption : "", text ? text : "");
    return 1;
}

// Starts the toolkit with `archive` as the resource archive. 1 when usable.
int open_archive(const char* archive) {
    // Static, so the addresses passed to the init calls stay valid after this function returns.
    static int alerts = 0;
    static WT_IO_CONFIG config;
    wt_set_message_box_hook(print_box);
    wt_error_init(&alerts);
    wt_list_init(&alerts);
    wt_mem_init(&alerts);
    wt_string_init(&alerts);
    config = WT_IO_CONFIG{0, archive, nullptr};
    if (!wt_io_file_init(&config)) {
        std::fprintf(stderr, "kwendo-pack: %s is not a usable archive\n", archive);
        wt_io_file_deinit();
        return 0;
    }
    return 1;
}

void close_archive() {
    wt_io_file_deinit();
    wt_set_message_box_hook(nullptr);
}

// A member name is safe to extract when no component leaves the folder.
bool safe_name(const std::string& name) {
    // Rejects empty names, names starting with a separator and any name holding ':'.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The <= makes a trailing separator yield an empty last part, which is rejected; "A\..\B"
    // fails on "..", "A\\B" on the empty part.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

struct Member {
    std::string name;
    fs::path path;
};

// Writes the members, sorted by name, as an archive.
int write_archive(const char* archive, std::vector<Member> members);

} // namespace

int kw_pack_create(const char* archive, const char* dir) {
    if (!archive || !dir) return 0;
    std::error_code ec;
    const fs::path root = fs::path(dir);
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "kwendo-pack: %s is not a folder\n", dir);
        return 0;
    }
    // Canonical path of the output, so an archive written inside dir is not packed into itself;
    // weakly_canonical also works when the archive does not exist yet.
    const fs::path self = fs::weakly_canonical(fs::absolute(archive), ec);
    std::vector<Member> members;
    // Iteration stops at the first error, which is then reported below and fails the whole call.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (fs::weakly_canonical(it->path(), ec) == self) continue; // not the archive itself
        members.push_back({member_name(fs::relative(it->path(), root)), it->path()});
    }
    if (ec) {
        std::fprintf(stderr, "kwendo-pack: cannot read %s: %s\n", dir, ec.message().c_str());
        return 0;
    }
    return write_archive(archive, std::move(members));
}

// Each path is split on either separator into components, so member names come out the same as
// from kw_pack_create; files are not checked here, a missing one fails in write_archive.
int kw_pack_create_files(const char* archive, const char* dir,
                         const std::vector<std::string>& files) {
    if (!archive || !dir) return 0;
    std::vector<Member> members;
    for (const std::string& f : files) {
        fs::path relative;
        size_t start = 0;
        while (start <= f.size()) {
            size_t end = f.find_first_of("\\/", start);
            if (end == std::string::npos) end = f.size();
            relative /= f.substr(start, end - start);
            start = end + 1;
        }
        members.push_back({member_name(relative), fs::path(dir) / relative});
    }
    return write_archive(archive, std::move(members));
}

namespace {

int write_archive(const char* archive, std::vector<Member> members) {
    // Sorting by name makes the member order, and so the output bytes, independent of the order
    // the files were found or listed in.
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.name < b.name; });

    std::string data;
    std::string toc;
    uint32_t toc_hash = 2166136261u;
    for (const Member& m : members) {
        std::ifstream in(m.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Any read failure other than reaching end of file aborts without writing the archive.
        if (!in && !in.eof()) {
            std::fprintf(stderr, "kwendo-pack: cannot read %s\n", m.path.string().c_str());
            return 0;
        }
        // Stops before the data section's size could pass 0xFFFF0000, keeping offsets within 32
        // bits.
        if (data.size() + bytes.size() > 0xFFFF0000u) {
            std::fprintf(stderr, "kwendo-pack: the archive would exceed 4 GB\n");
            return 0;
        }
        const unsigned char key = scramble_of(m.name);
        const auto offset = static_cast<uint32_t>(data.size());
        for (char c : bytes)
            data += static_cast<char>(static_cast<unsigned char>(c) ^ key);
        // Entry layout: the name twice, each NUL-terminated, then offset, size, a zero word and
        // the key byte; "A.TXT" takes 6 + 6 + 4 + 4 + 4 + 1 = 25 bytes.
        toc += m.name + '\0' + m.name + '\0';
        put32(toc, offset);
        put32(toc, static_cast<uint32_t>(bytes.size()));
        put32(toc, 0);
        toc += static_cast<char>(key);
        toc_hash = name_hash(m.name, toc_hash);
    }
    // The table must not be empty for readers to accept the archive.
    if (toc.empty()) toc += '\0';
    const unsigned char toc_key = static_cast<unsigned char>(toc_hash & 0xFF);
    // Layout: scrambled data, the table XORed with toc_key, then a 13-byte trailer of signature,
    // data size (where the table starts), member count and toc_key.
    std::string file = data;
    for (char c : toc)
        file += static_cast<char>(static_cast<unsigned char>(c) ^ toc_key);
    put32(file, WT_ARCHIVE_SIGNATURE);
    put32(file, static_cast<uint32_t>(data.size()));
    put32(file, static_cast<uint32_t>(members.size()));
    file += static_cast<char>(toc_key);

    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    // close flushes, so checking the stream after it also catches errors in the final write.
    if (!out) {
        std::fprintf(stderr, "kwendo-pack: cannot write %s\n", archive);
        return 0;
    }
    return 1;
}

} // namespace

int kw_pack_list(const char* archive, FILE* out) {
    if (!archive || !out || !open_archive(archive)) return 0;
    for (int i = 0; i < wt_io_toc_count(); ++i) {
        const WT_TOC_ENTRY* e = wt_io_toc_entry(i);
        std::fprintf(out, "%s\t%s\t%u\n", e->first, e->second, static_cast<unsigned>(e->size));
    }
    close_archive();
    return 1;
}

int kw_pack_extract(const char* archive, const char* dir) {
    if (!archive || !dir || !open_archive(archive)) return 0;
    int ok = 1;
    std::vector<char> buffer;
    for (int i = 0; i < wt_io_toc_count(); ++i) {
        const WT_TOC_ENTRY* e = wt_io_toc_entry(i);
        // Only the first name is used, both for the safety check and to open the member through
        // the file layer.
        const std::string name = e->first;
        if (!safe_name(name)) {
            std::fprintf(stderr, "kwendo-pack: skipping unsafe member name %s\n", name.c_str());
            ok = 0;
            continue;
        }
        std::string relative = name;
        // Backslash separators become slashes for the host file system.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const fs::path target = fs::path(dir) / relative;
        std::error_code ec;
        // The error is ignored here; a folder that could not be made shows up when the output file
        // fails below.
        fs::create_directories(target.parent_path(), ec);
        WT_FILE* in = wt_io_fopen(name.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "kwendo-pack: cannot open member %s\n", name.c_str());
            ok = 0;
            continue;
        }
        // The buffer is reused across members and sized from the table; a short read still writes
        // what was read, then is reported.
        buffer.resize(e->size);
        const size_t got = wt_io_fread(buffer.data(), 1, buffer.size(), in);
        wt_io_fclose(in);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(buffer.data(), static_cast<std::streamsize>(got));
        out.close();
        if (got != e->size || !out) {
            std::fprintf(stderr, "kwendo-pack: cannot extract %s\n", name.c_str());
            ok = 0;
        }
    }
    close_archive();
    return ok;
}
