// Fuzz target: definition files. The input is written as a definition file
// in a private folder and read with lnd_load_def, with two small valid PCX
// pictures at hand in a resource archive; everything it created is freed
// after each input. The program's run-time exits are recorded instead of taken.
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
#include "tools/pack/pack_archive.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void keep_running(int, const char*) {}

// A 4 x 4 picture of colour 1 and its palette.
std::string small_pcx() {
    std::string out(128, '\0');
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = 3;
    out[10] = 3;
    out[65] = 1;
    out[66] = 4;
    for (int i = 0; i < 4; i++)
        out += "\xC4\x01";
    out += char(12);
    out += std::string(768, '\x40');
    return out;
}

void write(const std::string& name, const std::string& bytes) {
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

int quiet_box(const char*, const char*, unsigned) {
    return 1;
}

std::string g_dir, g_def;

// The pictures the definition file may name ("a.pcx", "b.pcx") are members of
// a resource archive in a private folder made by absolute path, so the file
// layer finds them without the process changing its working folder (relative
// corpus folders keep working). The engine's reports are dropped.
void start() {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/kwendo-fuzz-def-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    g_def = g_dir + "/fuzz.def";
    std::atexit([] {
        wt_io_file_deinit();
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    write(g_dir + "/a.pcx", small_pcx());
    write(g_dir + "/b.pcx", small_pcx());
    const std::string archive = g_dir + "/pictures.dat";
    if (!kw_pack_create_files(archive.c_str(), g_dir.c_str(), {"a.pcx", "b.pcx"})) std::abort();
    static int alerts = 0;
    wt_set_message_box_hook(quiet_box);
    wt_error_init(&alerts);
    wt_list_init(&alerts);
    wt_mem_init(&alerts);
    wt_string_init(&alerts);
    static std::string archive_name = archive;
    static WT_IO_CONFIG config{0, archive_name.c_str(), nullptr};
    if (!wt_io_file_init(&config)) std::abort();
    static FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) std::abort();
    gen_error_set_stream(sink);
    wt_set_runtime_exit(keep_running);
    lnd_init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) start();
    write(g_def, std::string(reinterpret_cast<const char*>(data), size));
    gen_mem_reset_run();
    lnd_load_def(g_def.c_str());
    lnd_free_zone(-1);
    gen_obj_destroy_all();
    return 0;
}
