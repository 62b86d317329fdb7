// Fuzz target: on-screen messages files. The input is the messages file; each
// message is drawn with the game's sample arguments (a long level name too),
// so every format that is applied runs against the stored text's bounds.
#include "app/messages.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Answers every message box with 1 at once, so no report can stop the run waiting for a reply.
int quiet_box(const char*, const char*, unsigned) {
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int alerts = 0;
    static bool ready = false;
    static std::string file;
    // Set-up runs once per process: a folder under /dev/shm when it is writable (else /tmp), named
    // by process id, with every toolkit module counting into the same alerts value.
    if (!ready) {
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string dir = base + "/kwendo-fuzz-messages-" + std::to_string(::getpid());
        const std::string mk = "mkdir -p " + dir;
        if (std::system(mk.c_str()) != 0) std::abort();
        file = dir + "/messages.txt";
        wt_set_message_box_hook(quiet_box);
        wt_error_init(&alerts);
        wt_list_init(&alerts);
        wt_mem_init(&alerts);
        wt_string_init(&alerts);
        static WT_IO_CONFIG config{0, nullptr, nullptr};
        wt_io_file_init(&config);
        ready = true;
    }
    // Each input overwrites the same file; if it cannot be opened the input is skipped.
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // A 600-character name checks that formats cut long arguments to the stored text's size.
    static const std::string long_name(600, 'n');
    if (message_set* set = messages_load(file.c_str())) {
        for (const char* name : {"Lake", long_name.c_str(), ""}) {
            // 2147483647 is the largest int, so a number format prints its widest decimal form.
            const message_args args{29, 2147483647, name};
            // Indices run from -1 to count + 1, so numbers below the first record and past the
            // last are drawn too; record n is records[n - 1].
            for (int n = -1; n <= set->count + 1; ++n) {
                message_draw(set, n, nullptr, nullptr, 0, args);
                // A stored text whose length reaches MESSAGE_TEXT_SIZE fails the run; null records
                // are skipped.
                if (n >= 1 && n <= set->count && set->records[n - 1] &&
                    std::strlen(set->records[n - 1]->text) >= MESSAGE_TEXT_SIZE)
                    std::abort();
            }
        }
        messages_free(set);
    }
    // Every file the loader opened must be closed again by now.
    if (wt_io_open_count() != 0) std::abort();
    return 0;
}
