// The demo list: owns the list read from the demo list file, its current
// entry and its clock, and the hooks through which it reaches the music,
// picture, movie and level layers.
#include "app/demo_list.h"

#include "app/demo_file.h"
#include "app/game_state.h"
#include "app/level.h"
#include "engine/gen_mem.h"
#include "platform/plat_timer.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstring>

// Set by start_entry for every demo entry it starts, so a credits demo followed by a plain one
// turns the credits off.
int demo_show_credits = 0;

namespace {

uint32_t default_now() {
    return plat_tick_count();
}
void nothing() {}
void nothing_named(const char*) {}
int refuse(const char*) {
    return 0;
}
int over() {
    return 0;
}
int default_menu_shown() {
    return menu_shown;
}
int default_demo_start(const char* file) {
    return demo_load_and_start(file);
}
// Declared ahead so that kDefaults can name it.
void default_demo_end();

// The order follows the members of demo_list_hooks. refuse serves as both picture_open and
// movie_open, and over as movie_step.
const demo_list_hooks kDefaults = {default_now,   nothing, nothing_named, nothing,
                                   refuse,        nothing, nothing,       refuse,
                                   over,          nothing, default_demo_start, default_demo_end,
                                   default_menu_shown};
demo_list_hooks hooks = kDefaults;

void default_demo_end() {
    level_end();
}

// Ends the current entry as its type requires.
void end_entry(demo_list* list) {
    // Clearing started first makes a second call return at once. An idle entry opened nothing, so
    // nothing is closed for it.
    if (!list->started || list->current < 0) return;
    list->started = 0;
    if (list->idle) {
        list->idle = 0;
        return;
    }
    // Music entries have nothing to close. Their module keeps playing until a later music entry or
    // demo_list_set stops it.
    switch (list->entries[list->current].type) {
    case DEMO_ENTRY_PICTURE: hooks.picture_close(); break;
    case DEMO_ENTRY_MOVIE: hooks.movie_close(); break;
    case DEMO_ENTRY_DEMO: hooks.demo_end(); break;
    default: break;
    }
}

// Starts the current entry; 0 when it could not be started.
int start_entry(demo_list* list) {
    demo_list_entry& e = list->entries[list->current];
    // start_time is taken before the open, so a slow load counts against the entry's time.
    list->start_time = hooks.now();
    switch (e.type) {
    case DEMO_ENTRY_MUSIC:
        // A music entry naming the module already playing changes nothing, so the list going round
        // does not restart it. The entry still counts as started.
        if (std::strcmp(list->music, e.name) != 0) {
            if (list->music[0] != '\0') hooks.music_stop();
            std::snprintf(list->music, sizeof list->music, "%s", e.name);
            hooks.music_start(e.name);
        }
        return 1;
    case DEMO_ENTRY_PICTURE:
        hooks.show_loading();
        return hooks.picture_open(e.name);
    case DEMO_ENTRY_MOVIE:
        hooks.show_loading();
        return hooks.movie_open(e.name);
    case DEMO_ENTRY_DEMO:
        hooks.show_loading();
        demo_show_credits = e.time == DEMO_CREDITS_TIME;
        return hooks.demo_start(e.name);
    default:
        wt_alert("Invalid demo type");
        return 0;
    }
}

// Moves to the next entry, skipping demos while the menu is shown (at most
// 100 steps of the index).
void advance(demo_list* list) {
    // Starting from current -1, the first move reaches entry 0. Example: count 3 and current 2
    // give 0. If the menu is shown and every entry is a demo, the loop stops after 100 moves with
    // a demo current, and start_entry then starts it.
    for (int n = 0; n < 100; n++) {
        list->current = (list->current + 1) % list->count;
        if (!(hooks.menu_shown() && list->entries[list->current].type == DEMO_ENTRY_DEMO)) return;
    }
}

} // namespace

// Each call starts again from the defaults, so a hook left null in a later call loses any earlier
// replacement.
void demo_list_set_hooks(const demo_list_hooks* h) {
    hooks = kDefaults;
    if (h == nullptr) return;
#define KW_HOOK(m) \
    if (h->m != nullptr) hooks.m = h->m
    KW_HOOK(now);
    KW_HOOK(show_loading);
    KW_HOOK(music_start);
    KW_HOOK(music_stop);
    KW_HOOK(picture_open);
    KW_HOOK(picture_draw);
    KW_HOOK(picture_close);
    KW_HOOK(movie_open);
    KW_HOOK(movie_step);
    KW_HOOK(movie_close);
    KW_HOOK(demo_start);
    KW_HOOK(demo_end);
    KW_HOOK(menu_shown);
#undef KW_HOOK
}

demo_list* demo_list_load(const char* file, const char* section) {
    if (file == nullptr || section == nullptr || !wt_io_exists(file, 3)) return nullptr;
    int n = 0;
    if (!wt_io_get_int(section, "NbDemos", &n, file) || n <= 0) return nullptr;
    // Entries past DEMO_LIST_MAX are not read.
    if (n > DEMO_LIST_MAX) n = DEMO_LIST_MAX;
    auto* list = static_cast<demo_list*>(gen_mem_alloc(sizeof(demo_list), "demo list"));
    if (list == nullptr) return nullptr;
    std::memset(list, 0, sizeof *list);
    list->entries = static_cast<demo_list_entry*>(
        gen_mem_alloc(sizeof(demo_list_entry) * static_cast<size_t>(n), "demo list entries"));
    if (list->entries == nullptr) {
        gen_mem_free(list);
        return nullptr;
    }
    std::memset(list->entries, 0, sizeof(demo_list_entry) * static_cast<size_t>(n));
    list->count = n;
    list->current = -1;
    for (int i = 0; i < n; i++) {
        char key[16];
        demo_list_entry& e = list->entries[i];
        std::snprintf(key, sizeof key, "Demo_%02d", i + 1);
        // A missing name is reported and left empty. Type and time are read into the zeroed entry
        // without checking the result.
        if (!wt_io_get_string(section, key, e.name, sizeof e.name, file)) {
            char text[400];
            std::snprintf(text, sizeof text, "Sorry, I can't find key %s in %s", key, file);
            wt_alert(text);
            e.name[0] = '\0';
        }
        std::snprintf(key, sizeof key, "Type_%02d", i + 1);
        wt_io_get_int(section, key, &e.type, file);
        std::snprintf(key, sizeof key, "Time_%02d", i + 1);
        wt_io_get_int(section, key, &e.time, file);
    }
    const int16_t rects[2][4] = {{0, 0, 256, 240}, {256, 0, 64, 240}};
    for (int k = 0; k < 2; k++) {
        list->pictures[k] = wt_rect{rects[k][0], rects[k][1], rects[k][2], rects[k][3]};
        wt_rect_register(&list->pictures[k]);
    }
    // A new list has current -1 and nothing started, so its first step starts entry 0.
    list->playing = 1;
    return list;
}

void demo_list_free(demo_list* list) {
    if (list == nullptr) return;
    for (wt_rect& r : list->pictures)
        wt_rect_unregister(&r);
    gen_mem_free(list->entries);
    gen_mem_free(list);
}

void demo_list_step(demo_list* list) {
    if (list == nullptr || list->count <= 0) return;
    const uint32_t now = hooks.now();
    if (list->started && list->current >= 0) {
        demo_list_entry& e = list->entries[list->current];
        // Unsigned arithmetic keeps the comparison right when the clock wraps.
        if (now - list->start_time <= static_cast<uint32_t>(e.time < 0 ? 0 : e.time)) {
            if (list->idle) return;
            if (e.type == DEMO_ENTRY_PICTURE) hooks.picture_draw();
            // A finished movie is ended through demo_list_entry_over, so the next step finds its
            // time run out and closes it.
            if (e.type == DEMO_ENTRY_MOVIE && !hooks.movie_step()) demo_list_entry_over(list);
            return;
        }
        end_entry(list);
    }
    // Start the next entry; an entry that fails gives way to the one after it,
    // once round the list at most. When none starts, the last one tried waits
    // out its time showing nothing, so a list of broken entries costs one
    // round of attempts per entry time, not a loop.
    for (int tries = 0; tries < list->count; tries++) {
        advance(list);
        if (start_entry(list)) {
            list->started = 1;
            return;
        }
    }
    // idle records that nothing was opened, so end_entry closes nothing when this wait ends.
    list->started = 1;
    list->idle = 1;
    list->start_time = now;
}

void demo_list_entry_over(demo_list* list) {
    if (list == nullptr || list->current < 0) return;
    // Moving start_time back by time + 1 makes now - start_time exceed the time at the next step.
    // Example: a start of 5000 with time 3000 becomes 1999.
    list->start_time -= static_cast<uint32_t>(list->entries[list->current].time) + 1u;
}

void demo_list_set(demo_list* list, int resume) {
    if (list == nullptr) return;
    // A demo entry is started again from its file and given a fresh start time. Any other entry
    // stays ended, because pausing cleared started, so the step below moves on to the next entry.
    if (resume) {
        list->playing = 1;
        if (list->music[0] != '\0') hooks.music_start(list->music);
        if (list->current >= 0 && list->entries[list->current].type == DEMO_ENTRY_DEMO) {
            hooks.show_loading();
            list->start_time = hooks.now();
            list->started = hooks.demo_start(list->entries[list->current].name);
        }
        demo_list_step(list);
    } else {
        hooks.music_stop();
        // The invalid-type alert is raised only for a running, non-idle entry. end_entry then
        // closes nothing for it, because its type matches no case.
        if (list->started && !list->idle && list->current >= 0) {
            const int type = list->entries[list->current].type;
            if (type < DEMO_ENTRY_MUSIC || type > DEMO_ENTRY_DEMO) wt_alert("Invalid demo type");
        }
        end_entry(list);
        list->playing = 0;
    }
}
