// kwendo-inspect wav: reads a WAV file with the game's own reader and prints
// its format, or the reader's message when the file is refused; optionally
// writes the sample bytes as read.
#include "inspect.h"

#include "sound/wt_snd.h"
#include "sound/wt_wav.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdio>
#include <cstring>

namespace {

int run(int argc, char** argv) {
    const char* raw = nullptr;
    if (argc == 4 && std::strcmp(argv[2], "--raw") == 0) {
        raw = argv[3];
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: kwendo-inspect wav FILE [--raw OUT]\n");
        return 2;
    }
    int alerts = 0;
    wt_error_init(&alerts);
    wt_mem_init(&alerts);
    WT_IO_CONFIG io{0, nullptr, nullptr};
    wt_io_file_init(&io);
    wt_snd_effect e{};
    std::snprintf(e.name, sizeof e.name, "%s", argv[1]);
    int status = 0;
    if (!wt_wav_read(&e)) {
        const char* m = wt_error_message(wt_error_current_module(), wt_error_current_code());
        std::fprintf(stderr, "%s: %s\n", argv[1], m ? m : "unreadable");
        status = 1;
    } else {
        std::printf("format %u channels %u rate %u bits %u bytes %u\n", e.format.format_tag,
                    e.format.channels, e.format.samples_per_sec, e.format.bits_per_sample, e.size);
        if (raw) {
            FILE* f = std::fopen(raw, "wb");
            if (!f || std::fwrite(e.data, 1, e.size, f) != e.size) {
                std::fprintf(stderr, "could not write %s\n", raw);
                status = 1;
            }
            if (f) std::fclose(f);
        }
        wt_mem_free(e.data);
    }
    wt_io_file_deinit();
    return status;
}

InspectRegistration reg("wav", "wav FILE [--raw OUT]", run);

} // namespace
