// kwendo-inspect music: loads a module as the game does and reports its
// length, renders it to a WAV file or measures the render speed.
#include "inspect.h"

#include "music/mus_engine.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

uint32_t random_callback() {
    uint32_t a = static_cast<uint32_t>(std::rand()) & 0x7FFF;
    uint32_t b = static_cast<uint32_t>(std::rand()) & 0x7FFF;
    uint32_t c = static_cast<uint32_t>(std::rand()) & 0x7FFF;
    return (a << 15) + b + (c << 17);
}

void* alloc_callback(size_t n) {
    return std::malloc(n);
}
void release_callback(void* p) {
    std::free(p);
}

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

int usage() {
    std::fprintf(stderr,
                 "usage: kwendo-inspect music FILE --length | --wav OUT.wav --seconds S [--rate R] "
                 "[--interp 0|4|8] [--mono] [--8bit] | --bench S\n");
    return 2;
}

int run(int argc, char** argv) {
    if (argc < 3) return usage();
    // argv[0] is skipped, argv[1] is the module file and options start at argv[2], so at least one
    // option is required.
    const char* file = argv[1];
    enum { kNone, kLength, kWav, kBench } mode = kNone;
    const char* wav = nullptr;
    double seconds = 0;
    long rate = 44100;
    int interp = 4;
    bool mono = false, eight = false;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        // next() consumes the following argument by advancing i, or yields nullptr when the option
        // is last; each option then turns nullptr into a value the check below rejects (0 seconds,
        // rate 0, interp -1).
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--length") {
            mode = kLength;
        } else if (a == "--wav") {
            mode = kWav;
            wav = next();
        } else if (a == "--bench") {
            mode = kBench;
            const char* s = next();
            seconds = s ? std::atof(s) : 0;
        } else if (a == "--seconds") {
            const char* s = next();
            seconds = s ? std::atof(s) : 0;
        } else if (a == "--rate") {
            const char* s = next();
            rate = s ? std::atol(s) : 0;
        } else if (a == "--interp") {
            const char* s = next();
            interp = s ? std::atoi(s) : -1;
        } else if (a == "--mono") {
            mono = true;
        } else if (a == "--8bit") {
            eight = true;
        } else {
            return usage();
        }
    }
    // Validation runs after the whole loop, so options may come in any order, e.g. --seconds
    // before --wav. The rate upper bound of 65535 keeps the later narrowing to uint16_t exact.
    if (mode == kNone || (mode == kWav && (!wav || seconds <= 0)) ||
        (mode == kBench && seconds <= 0) || rate < 1000 || rate > 65535 ||
        (interp != 0 && interp != 4 && interp != 8))
        return usage();
    // The benchmark always renders 44100 Hz stereo 16-bit with interp 4, whatever was given, so
    // the realtime factor below, which assumes 44100 frames per second and 4 bytes per frame,
    // matches.
    if (mode == kBench) {
        rate = 44100;
        interp = 4;
        mono = eight = false;
    }

    // The file layer is started before the module is loaded, and the callbacks are set before
    // mus_init; teardown at the end runs in the reverse order.
    WT_IO_CONFIG io{0, nullptr, nullptr};
    wt_io_file_init(&io);
    mus_pool* pool = mus_pool_create();
    mus_set_callbacks(alloc_callback, release_callback, random_callback, 0, 0, 0, 0);
    if (!pool || !mus_init(16, 1, 1, 0, 0, 8, 360)) {
        std::fprintf(stderr, "music engine could not start\n");
        return 1;
    }
    mus_song* song = mus_load_file(file, 2, pool);
    if (!song) {
        std::fprintf(stderr, "Could not load %s\n", file);
        mus_shutdown();
        mus_pool_destroy(pool);
        wt_io_file_deinit();
        return 1;
    }
    mus_set_song(0, song);
    mus_select_song(0);
    mus_start();
    const bool stereo = !mono;
    // 2 for stereo, 0x11 for 16-bit, plus the interp value; e.g. stereo 16-bit with interp 4 gives
    // 2 + 0x11 + 4 = 0x17, and mono 8-bit with interp 0 gives 0.
    const uint8_t format = static_cast<uint8_t>((stereo ? 2 : 0) + (eight ? 0 : 0x11) + interp);
    // Only --length leaves MUS_REPEAT out; its loop watches for MUS_LOOPED in the flags the engine
    // reports back.
    const uint8_t flags = mode == kLength ? MUS_PLAY : MUS_PLAY | MUS_REPEAT;
    mus_set_params(0x20000, static_cast<uint16_t>(rate), format, flags, 0xFFFF, 0xFFFF, 256, 128);
    // Bytes per frame, channels times bytes per sample, 1 to 4; stereo 16-bit is 4, which is why
    // the length loop's buffer holds 4 bytes.
    const size_t frame = static_cast<size_t>((stereo ? 2 : 1) * (eight ? 1 : 2));
    int status = 0;

    if (mode == kLength) {
        // One frame per call: the loop flag shows at the exact frame.
        const uint64_t limit = static_cast<uint64_t>(rate) * 3600;
        uint8_t buf[4];
        uint64_t frames = 0;
        uint8_t f = flags;
        while (frames < limit) {
            mus_render(buf, frame);
            mus_get_params(nullptr, nullptr, nullptr, &f, nullptr, nullptr, nullptr, nullptr);
            // The frame whose render sets MUS_LOOPED is not counted, so frames is the number
            // rendered before the song looped or ended.
            if (f & MUS_LOOPED) break;
            frames++;
        }
        if (!(f & MUS_LOOPED)) {
            std::fprintf(stderr, "the song neither loops nor ends within 3600 seconds\n");
            status = 1;
        }
        std::printf("length_seconds %.3f\n",
                    static_cast<double>(frames) / static_cast<double>(rate));
    } else if (mode == kWav) {
        // Rounds to the nearest frame: 1.5 s at 44100 Hz gives 66150 frames, and stereo 16-bit
        // makes that 264600 data bytes.
        const uint64_t total = static_cast<uint64_t>(seconds * static_cast<double>(rate) + 0.5);
        const uint64_t bytes = total * frame;
        // Keeps both the data size and the RIFF size of 36 + bytes within their 32-bit header
        // fields.
        if (bytes > 0xFFFFFF00u) return usage();
        std::vector<uint8_t> out;
        out.reserve(44 + bytes);
        out.insert(out.end(), {'R', 'I', 'F', 'F'});
        put32(out, static_cast<uint32_t>(36 + bytes));
        out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        // The fmt chunk is 16 bytes: format tag 1 (PCM), channel count, rate, byte rate (rate *
        // frame), block align (frame) and bits per sample.
        put32(out, 16);
        put16(out, 1);
        put16(out, stereo ? 2 : 1);
        put32(out, static_cast<uint32_t>(rate));
        put32(out, static_cast<uint32_t>(rate * frame));
        put16(out, static_cast<uint32_t>(frame));
        put16(out, eight ? 8 : 16);
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        put32(out, static_cast<uint32_t>(bytes));
        size_t at = out.size();
        out.resize(at + bytes);
        // The whole length is rendered in a single call straight into the vector, just after the
        // 44-byte header.
        mus_render(out.data() + at, bytes);
        FILE* fp = std::fopen(wav, "wb");
        // A short write counts as failure; the file is still closed when it was opened.
        if (!fp || std::fwrite(out.data(), 1, out.size(), fp) != out.size()) {
            std::fprintf(stderr, "could not write %s\n", wav);
            status = 1;
        }
        if (fp) std::fclose(fp);
    } else {
        // Truncates to whole frames and renders in chunks of 4096 frames of 4 bytes.
        const uint64_t total = static_cast<uint64_t>(seconds * 44100.0);
        std::vector<uint8_t> buf(4096 * 4);
        const double t0 = cpu_seconds();
        for (uint64_t done = 0; done < total;) {
            uint64_t n = std::min<uint64_t>(4096, total - done);
            mus_render(buf.data(), n * 4);
            done += n;
        }
        const double t = cpu_seconds() - t0;
        // Seconds of audio per CPU second: 10 s rendered in 0.25 s of CPU prints 40.0; 0 when no
        // CPU time was measured.
        std::printf("realtime_x %.1f\n", t > 0 ? static_cast<double>(total) / 44100.0 / t : 0.0);
    }

    mus_stop();
    mus_free_song(0, pool);
    mus_shutdown();
    // A pool that reports unfreed memory makes the exit code 1 even when the render itself
    // succeeded.
    if (!mus_pool_destroy(pool)) {
        std::fprintf(stderr, "Not all memory was freed.\n");
        status = 1;
    }
    wt_io_file_deinit();
    return status;
}

InspectRegistration
    reg("music",
        "music FILE --length | --wav OUT.wav --seconds S [--rate R] [--interp 0|4|8] "
        "[--mono] [--8bit] | --bench S",
        run);

} // namespace
