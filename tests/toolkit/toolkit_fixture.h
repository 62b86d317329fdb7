// Shared fixture of the toolkit tests: a temporary working folder,
// the toolkit modules started as at program start, and captured message boxes.
#pragma once

#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kwtest {

// One message box that the hook has captured.
struct Box {
    std::string text;
    std::string caption;
    unsigned type;
};

// A function-local static that every test shares; SetUp empties it.
inline std::vector<Box>& boxes() {
    static std::vector<Box> shown;
    return shown;
}

inline int capture_box(const char* text, const char* caption, unsigned type) {
    // A null text is stored as "" and a null caption as "(null)".
    boxes().push_back({text ? text : "", caption ? caption : "(null)", type});
    return 1;
}

// Binary mode keeps CR LF as written. A missing file reads as an empty string.
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    // Missing parent folders are made first.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Builds a resource archive independently of the code under test.
struct ArchiveMember {
    // The two names are written into the table, each followed by a NUL. `scramble` is XORed into
    // every byte of `data`.
    std::string first, second, data;
    unsigned char scramble;
};

// Little endian: 0x12345678 is written as 78 56 34 12.
inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The layout is "HEADER", then the scrambled member data, then the table scrambled with
// `toc_scramble`, then an unscrambled trailer: the marker word, the table offset, the member count
// and the table's scramble byte. With no members the table offset is 6 and the file is 19 bytes
// long.
inline std::string make_archive(const std::vector<ArchiveMember>& members,
                                unsigned char toc_scramble = 0x5A) {
    std::string file = "HEADER";
    std::string toc;
    for (const auto& m : members) {
        const uint32_t offset = static_cast<uint32_t>(file.size());
        for (char c : m.data)
            file += static_cast<char>(c ^ m.scramble);
        toc += m.first + '\0' + m.second + '\0';
        put32(toc, offset);
        put32(toc, static_cast<uint32_t>(m.data.size()));
        // Each table entry has a zero word between its size and its scramble byte.
        put32(toc, 0);
        toc += static_cast<char>(m.scramble);
    }
    const uint32_t toc_offset = static_cast<uint32_t>(file.size());
    for (char c : toc)
        file += static_cast<char>(c ^ toc_scramble);
    put32(file, 0xBABEFACEu);
    put32(file, toc_offset);
    put32(file, static_cast<uint32_t>(members.size()));
    file += static_cast<char>(toc_scramble);
    return file;
}

class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        boxes().clear();
        wt_set_message_box_hook(capture_box);
        wt_error_global_alerts = 0;
        // Each module is handed the address of the same `alerts_` counter.
        wt_error_init(&alerts_);
        wt_list_init(&alerts_);
        wt_mem_init(&alerts_);
        wt_string_init(&alerts_);
    }

    void TearDown() override {
        // The file layer is shut down only if a test started it.
        if (io_started_) wt_io_file_deinit();
        wt_set_message_box_hook(nullptr);
        wt_set_gl_renderer_hook(nullptr);
        wt_set_display_logging_cell(nullptr);
    }

    // Starts the file layer, optionally with an archive.
    int start_io(const char* archive = nullptr, const char* ini = "user.ini") {
        config_.alerts = 0;
        config_.archive = archive;
        config_.ini_file = ini;
        io_started_ = true;
        return wt_io_file_init(&config_);
    }

    int alerts_ = 0;
    WT_IO_CONFIG config_{};
    bool io_started_ = false;
    // Members are destroyed after TearDown, so the file layer is shut down before this folder
    // goes.
    TempDir dir_{"tk"};
};

} // namespace kwtest
