// Fuzz target: string-file reader and writer. The input holds a section name,
// a key name and the file contents; the key is read, written and replaced.
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_strfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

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

// Takes a name of up to 15 bytes (length from the first byte) off the input.
std::string take_name(const uint8_t*& data, size_t& size) {
    if (size == 0) return "";
    size_t n = data[0] & 15;
    ++data;
    --size;
    if (n > size) n = size;
    std::string s(reinterpret_cast<const char*>(data), n);
    s = s.substr(0, std::strlen(s.c_str())); // names are C strings
    data += n;
    size -= n;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int alerts = 0;
    static bool ready = false;
    static std::string path;
    if (!ready) {
        path = scratch_folder("strings") + "/s.txt";
        wt_set_message_box_hook(quiet_box);
        wt_error_init(&alerts);
        wt_list_init(&alerts);
        wt_mem_init(&alerts);
        wt_string_init(&alerts);
        static WT_IO_CONFIG config{0, nullptr, "fuzz.ini"};
        wt_io_file_init(&config);
        ready = true;
    }
    const std::string section = take_name(data, size);
    const std::string key = take_name(data, size);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    char small[8], big[300];
    int i = 0;
    float x = 0;
    const int n = wt_io_get_string(section.c_str(), key.c_str(), small, sizeof small, path.c_str());
    if (n < 0 || n >= static_cast<int>(sizeof small) ||
        std::strlen(small) != static_cast<size_t>(n))
        std::abort();
    wt_io_get_string(section.c_str(), key.c_str(), big, sizeof big, path.c_str());
    wt_io_get_int(section.c_str(), key.c_str(), &i, path.c_str());
    wt_io_get_float(section.c_str(), key.c_str(), &x, path.c_str());
    wt_io_replace_string(section.c_str(), key.c_str(), "v", path.c_str());
    wt_io_put_string(section.c_str(), key.c_str(), "value", path.c_str());
    wt_io_get_string(section.c_str(), key.c_str(), big, sizeof big, path.c_str());
    if (wt_io_open_count() != 0) std::abort();
    return 0;
}
