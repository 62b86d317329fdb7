// Demo files: owns the reading and writing of demo%i.dat and the credits
// show of demo playback. The tables themselves belong to the demo step
// primitives (app/demo.h).
#include "app/demo_file.h"
#include "app/game_step.h"
#include "app/game_state.h"

#include "app/demo.h"
#include "app/game_state.h"
#include "app/level.h"
#include "app/levels.h"
#include "engine/gen_mem.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstring>
#include <vector>

// These three starting values are the ones demo_load_and_start restores before each playback.
int demo_credit_current = -2;
double demo_credit_timer = 0;
double demo_credit_duration = 5.0;

namespace {

// The size of an image with both counts at their maxima: 12 + 20000 + 4 * 40000 = 180012 bytes.
constexpr size_t kLargestImage =
    DEMO_FILE_HEADER + DEMO_MOVEMENT_STEPS + 4 * static_cast<size_t>(DEMO_RAND_VALUES);

// Builds the value from little-endian bytes whatever the host's byte order. The memcpy turns the
// unsigned bit pattern into a signed value without overflow. Example: FF FF FF FF gives -1.
int32_t get_i32(const uint8_t* p) {
    uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    int32_t v;
    std::memcpy(&v, &u, 4);
    return v;
}

// The reverse of get_i32: the signed value's bit pattern is written low byte first.
void put_i32(uint8_t* p, int32_t v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Accepts a null or zero-sized buffer, so a caller that wants no reason passes null. Longer text
// is cut to fit by snprintf.
void say(char* why, int size, const char* text) {
    if (why != nullptr && size > 0) std::snprintf(why, static_cast<size_t>(size), "%s", text);
}

} // namespace

int demo_image_read(const uint8_t* data, size_t size, int* level, int* steps, int* values,
                    char* why, int why_size) {
    if (rand_table == nullptr || player_movement_table == nullptr) {
        say(why, why_size, "the demo tables are not allocated");
        return 0;
    }
    // The checks run in order: tables, header, each count, then the exact size. Nothing is copied
    // until every one passes.
    if (data == nullptr || size < DEMO_FILE_HEADER) {
        say(why, why_size, "the file is shorter than its header");
        return 0;
    }
    const int32_t lv = get_i32(data), m = get_i32(data + 4), r = get_i32(data + 8);
    if (m < 0 || m > DEMO_MOVEMENT_STEPS) {
        char text[96];
        std::snprintf(text, sizeof text, "its key step count %d is outside 0..%d", m,
                      DEMO_MOVEMENT_STEPS);
        say(why, why_size, text);
        return 0;
    }
    if (r < 0 || r > DEMO_RAND_VALUES) {
        char text[96];
        std::snprintf(text, sizeof text, "its random value count %d is outside 0..%d", r,
                      DEMO_RAND_VALUES);
        say(why, why_size, text);
        return 0;
    }
    // Example: m 3 and r 2 need 12 + 3 + 8 = 23 bytes, so an image of 22 or 24 bytes is refused.
    // The bounded counts keep this sum small.
    const size_t expected = DEMO_FILE_HEADER + static_cast<size_t>(m) + 4 * static_cast<size_t>(r);
    if (size != expected) {
        char text[128];
        std::snprintf(text, sizeof text, "it holds %zu bytes where its counts need %zu",
                      size, expected);
        say(why, why_size, text);
        return 0;
    }
    // The random values begin right after the m key bytes, with no padding, so each one is
    // assembled byte by byte.
    std::memcpy(player_movement_table, data + DEMO_FILE_HEADER, static_cast<size_t>(m));
    const uint8_t* rv = data + DEMO_FILE_HEADER + m;
    for (int i = 0; i < r; i++)
        rand_table[i] = get_i32(rv + 4 * static_cast<size_t>(i));
    *level = lv;
    *steps = m;
    *values = r;
    return 1;
}

int demo_file_read(const char* path, int* level, int* steps, int* values, char* why,
                   int why_size) {
    WT_FILE* f = path != nullptr ? wt_io_fopen(path, "rb") : nullptr;
    if (f == nullptr) {
        say(why, why_size, "cant open file");
        return 0;
    }
    // One byte more than the largest sound file tells an over-long one.
    std::vector<uint8_t> data(kLargestImage + 1);
    size_t got = 0;
    // Reads until the buffer is full or a read returns nothing. A longer file fills all
    // kLargestImage + 1 bytes and then fails the exact-size check.
    while (got < data.size()) {
        size_t n = wt_io_fread(data.data() + got, 1, data.size() - got, f);
        if (n == 0) break;
        got += n;
    }
    wt_io_fclose(f);
    return demo_image_read(data.data(), got, level, steps, values, why, why_size);
}

int demo_file_write(const char* path, int level, int steps, int values) {
    // The whole image is built in memory before the file is opened, so invalid counts never create
    // a file.
    if (rand_table == nullptr || player_movement_table == nullptr || path == nullptr) return 0;
    if (steps < 0 || steps > DEMO_MOVEMENT_STEPS || values < 0 || values > DEMO_RAND_VALUES)
        return 0;
    std::vector<uint8_t> data(DEMO_FILE_HEADER + static_cast<size_t>(steps) +
                              4 * static_cast<size_t>(values));
    put_i32(data.data(), level);
    put_i32(data.data() + 4, steps);
    put_i32(data.data() + 8, values);
    std::memcpy(data.data() + DEMO_FILE_HEADER, player_movement_table, static_cast<size_t>(steps));
    uint8_t* rv = data.data() + DEMO_FILE_HEADER + steps;
    for (int i = 0; i < values; i++)
        put_i32(rv + 4 * static_cast<size_t>(i), rand_table[i]);
    WT_FILE* f = wt_io_fopen(path, "wb");
    if (f == nullptr) return 0;
    const size_t written = wt_io_fwrite(data.data(), 1, data.size(), f);
    // A failed flush counts as a failure, just as a short write does.
    const int flushed = wt_io_fflush(f) == 0;
    wt_io_fclose(f);
    if (written != data.size() || !flushed) {
        char mapped[1024];
        // std::remove gets the path as wt_io_map_path maps it. When mapping fails, nothing is
        // removed.
        if (wt_io_map_path(path, mapped, sizeof mapped)) std::remove(mapped);
        return 0;
    }
    return 1;
}

// A recording that stopped itself has demo_recording 0 and demo_recording_full 1, so either flag
// allows the save. Both are cleared before writing, so a failed write still ends the recording.
int demo_saving_stop_and_save(const char* path) {
    if (!demo_recording && !demo_recording_full) return 0;
    demo_recording = 0;
    demo_recording_full = 0;
    // The bytes saved are those before movement_step, which leaves out the step still in progress.
    // After a full table, movement_step is 20000 and every byte is saved.
    int steps = movement_step, values = rand_index;
    if (steps > DEMO_MOVEMENT_STEPS) steps = DEMO_MOVEMENT_STEPS;
    if (values > DEMO_RAND_VALUES) values = DEMO_RAND_VALUES;
    if (!demo_file_write(path, current_level, steps, values)) {
        gen_error("demo_saving_stop_and_save: cant create file %s", path != nullptr ? path : "");
        return 0;
    }
    return 1;
}

// level_end runs first, so the running level is gone even when the file then fails to load.
int demo_load_and_start(const char* path) {
    level_end();
    int level = 0, steps = 0, values = 0;
    char why[200];
    if (!demo_file_read(path, &level, &steps, &values, why, sizeof why)) {
        // The reason text picks the message: only the open failure is told apart from damage.
        if (std::strcmp(why, "cant open file") == 0)
            gen_error("demo_load_and_start: cant open file %s", path != nullptr ? path : "");
        else
            gen_error("demo_load_and_start: damaged demo file %s: %s", path, why);
        return 0;
    }
    demo_playback_start(steps, values);
    // A playback is a run of its own: its step and draw counts and the pulse
    // phase start from zero, so its state hash does not depend on what the
    // program ran before it (the attract mode plays demos after each other).
    game_steps_reset();
    demo_draws_reset();
    game_time = 0.0;
    demo_credit_current = -2;
    demo_credit_timer = 0;
    demo_credit_duration = 5.0;
    // demo_playback is cleared again on failure. By then the tables already hold the file's data
    // and the counters are reset.
    if (!level_defined(level)) {
        gen_error("start game:level %i has not been defined", level);
        demo_playback = 0;
        return 0;
    }
    // The level is the current one while it loads (its type and briefing are
    // looked up by number); a level that cannot be played leaves the
    // previous one current.
    const int previous_level = current_level;
    current_level = level;
    const level_record* r = level_info(level);
    if (!level_load(r->area_def, r->area_map)) {
        current_level = previous_level;
        demo_playback = 0;
        return 0;
    }
    return 1;
}

// Advances by 0.01 per call, so with the duration 5.0 a credit changes after about 500 calls.
void demo_credits_step() {
    demo_credit_timer += 0.01;
    if (demo_credit_timer >= demo_credit_duration) {
        demo_credit_timer = 0;
        demo_credit_current++;
    }
}
