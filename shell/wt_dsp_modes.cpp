// The display's mode table (see wt_dsp.h): filling it from the display with
// each program's filter, choosing the start mode, lookups, and the resolution
// list of the window configuration that the menu and the commands offer.
#include "shell/wt_dsp.h"

#include "platform/plat_display.h"
#include "shell/wt_dsp_internal.h"
#include "toolkit/wt_error.h"

#include <algorithm>

namespace {
constexpr int kListMax = 512; // modes read from the display at once
} // namespace

void wt_dsp_keep_all_modes(int all) {
    dsp_get().keep_all = all != 0;
}

int wt_dsp_enum_modes() {
    dsp_state& s = dsp_get();
    plat_hwnd w = wt_wnd_window();
    // The buffer is static, which keeps 512 entries off the stack. The clamp keeps the loop inside
    // the buffer whatever count is returned.
    static plat_display_mode list[kListMax];
    int n = plat_display_modes(w, list, kListMax);
    if (n < 0) return wt_wnd_fatal("DirectDraw Init FAILED 03B");
    n = std::min(n, kListMax);
    plat_display_mode desk;
    if (!plat_display_desktop(w, &desk)) return wt_wnd_fatal("DirectDraw Init FAILED 03C");
    s.count = 0;
    for (int i = 0; i < n; ++i) {
        // Each listed size is tried at 16 bits and then at the desktop depth. On a 32-bit desktop,
        // 800 x 600 gives both 800 x 600 x 16 and 800 x 600 x 32. A 16-bit desktop skips the
        // second pass.
        const int depths[2] = {16, desk.depth};
        for (int k = 0; k < 2; ++k) {
            if (k == 1 && desk.depth == 16) break;
            wt_dsp_mode m{list[i].width, list[i].height, static_cast<int16_t>(depths[k]),
                          list[i].refresh, 0};
            // Unless keep_all is set, only widths 640, 800 and the desktop's width at 16 bits or
            // more pass.
            if (!s.keep_all && !((m.width == 640 || m.width == 800 || m.width == desk.width) &&
                                 m.depth >= 16))
                continue;
            // Duplicates compare refresh as well, so one size at two refresh rates makes two
            // entries. Modes past WT_DSP_MAX_MODES are dropped.
            bool dup = false;
            for (int j = 0; j < s.count && !dup; ++j)
                dup = s.modes[j].width == m.width && s.modes[j].height == m.height &&
                      s.modes[j].depth == m.depth && s.modes[j].refresh == m.refresh;
            if (dup) continue;
            if (s.count < WT_DSP_MAX_MODES) s.modes[s.count++] = m;
        }
    }
    s.current = s.desktop = -1;
    // The saved resolution is matched by size and depth only, and the first match wins.
    if (s.saved.valid) {
        for (int i = 0; i < s.count; ++i)
            if (s.modes[i].width == s.saved.width && s.modes[i].height == s.saved.height &&
                s.modes[i].depth == s.saved.depth) {
                s.current = i;
                break;
            }
    }
    bool matched = s.current >= 0;
    // The desktop index ends at the last match. When the saved resolution matched nothing, current
    // takes the first desktop match and later matches leave it alone.
    for (int i = 0; i < s.count; ++i)
        if (s.modes[i].width == desk.width && s.modes[i].height == desk.height &&
            s.modes[i].depth == desk.depth) {
            s.desktop = i;
            if (!matched && s.current < 0) s.current = i;
        }
    s.last_windowed = s.desktop;
    s.last_fullscreen = s.current;
    // Every enumeration turns the 16-bit colour choice back on.
    s.color16 = 1;
    if (s.current < 0 || s.desktop < 0) {
        wt_message_box(
            "We could not determine the graphic mode. You probably tried to run this programm from "
            "a fullscreen DOS shell. Now that we are back into windows mode we are going to check "
            "the video modes one last time. If you get this message again then there is something "
            "we cannot figure out on your system and this program will quit.You should try to run "
            "it again by double clicking on its icon...",
            nullptr, 0);
        return 0;
    }
    return 1;
}

int wt_dsp_mode_count() {
    return dsp_get().count;
}
const wt_dsp_mode* wt_dsp_mode_at(int index) {
    dsp_state& s = dsp_get();
    return index >= 0 && index < s.count ? &s.modes[index] : nullptr;
}
int wt_dsp_current_index() {
    return dsp_get().current;
}
int wt_dsp_desktop_index() {
    return dsp_get().desktop;
}
int wt_dsp_last_windowed() {
    return dsp_get().last_windowed;
}
int wt_dsp_last_fullscreen() {
    return dsp_get().last_fullscreen;
}

int wt_dsp_find_mode(int width, int height, int depth) {
    const dsp_state& s = dsp_get();
    for (int i = 0; i < s.count; ++i)
        if (s.modes[i].width == width && s.modes[i].height == height &&
            s.modes[i].depth == depth && s.modes[i].kind != 2)
            return i;
    return -1;
}

int dsp_wanted_depth(const dsp_state& s, int otherwise) {
    return s.color16 ? 16 : otherwise;
}

const wt_dsp_resolution* dsp_res_list() {
    return dsp_wcfg() ? dsp_wcfg()->resolution_list : nullptr;
}

int dsp_marked_index(int mark) {
    int found = -1, i = 0;
    // The list ends at an entry of width 0. Mark is tested bitwise, so an entry with mark 3
    // answers both 1 and 2, and the last marked entry wins.
    for (const wt_dsp_resolution* r = dsp_res_list(); r && r->width; ++r, ++i)
        if (r->mark & mark) found = i;
    return found;
}

const wt_dsp_resolution* dsp_res_at(int index) {
    int i = 0;
    // Walks the list. A negative index or one past the end gives null.
    for (const wt_dsp_resolution* r = dsp_res_list(); r && r->width; ++r, ++i)
        if (i == index) return r;
    return nullptr;
}

bool dsp_resolution_offered(const dsp_state& s, const wt_dsp_resolution* r) {
    if (wt_dsp_find_mode(r->width, r->height, dsp_wanted_depth(s, dsp_cur(s).depth)) < 0)
        return false;
    // Sizes below 640 x 480, such as 320 x 240, are offered only in full screen.
    return (r->width >= 640 && r->height >= 480) || s.fullscreen;
}
