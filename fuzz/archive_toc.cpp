// Fuzz target: resource archive table of contents, parsed from memory and then
// used through the file layer (member opens, line and block reads).
#include "toolkit/wt_archive.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int quiet_box(const char*, const char*, unsigned) {
    return 1;
}

// A private folder for the files each input goes through, made by absolute
// path: the process's working folder stays where libFuzzer was started, so
// relative corpus folders and crash files keep working. Prefers memory-backed
// storage; removed at exit.
std::string scratch_folder(const char* tag) {
    static std::string dir;
    if (!dir.empty()) return dir;
    std::string pattern = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          "/kwendo-fuzz-" + tag + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return dir;
}

void check_parse(const uint8_t* data, size_t size) {
    if (size < WT_ARCHIVE_TRAILER_SIZE) return;
    WT_ARCHIVE_TRAILER t;
    if (!wt_archive_read_trailer(data + size - WT_ARCHIVE_TRAILER_SIZE, size, &t)) return;
    std::vector<unsigned char> block(data + t.toc_offset, data + size - WT_ARCHIVE_TRAILER_SIZE);
    const uint32_t count = t.count > block.size() ? static_cast<uint32_t>(block.size()) : t.count;
    std::vector<WT_TOC_ENTRY> entries(count + 1);
    const int kept = wt_archive_parse_toc(block.data(), block.size(), count, t.scramble,
                                          t.toc_offset, entries.data());
    for (int i = 0; i < kept; ++i)
        if (static_cast<uint64_t>(entries[i].offset) + entries[i].size > t.toc_offset) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int alerts = 0;
    static std::string archive;
    if (archive.empty()) {
        archive = scratch_folder("archive") + "/a.dat";
        wt_set_message_box_hook(quiet_box);
    }
    // A fresh start of the toolkit per input, as at program start.
    wt_error_init(&alerts);
    wt_list_init(&alerts);
    wt_mem_init(&alerts);
    wt_string_init(&alerts);
    check_parse(data, size);

    FILE* f = std::fopen(archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    WT_IO_CONFIG config{0, archive.c_str(), nullptr};
    if (wt_io_file_init(&config)) {
        char line[32];
        unsigned char block[64];
        for (int i = 0; i < wt_io_toc_count() && i < 16; ++i) {
            WT_FILE* m = wt_io_fopen(wt_io_toc_entry(i)->first, "rb");
            if (!m) continue;
            while (wt_io_fgets(line, sizeof line, m)) {
            }
            wt_io_fseek(m, -5, SEEK_END);
            while (wt_io_fread(block, 1, sizeof block, m) > 0) {
            }
            wt_io_fclose(m);
        }
    }
    wt_io_file_deinit();
    return 0;
}
