// Screen snapshots (see wt_snapshot.h).
#include "shell/wt_snapshot.h"

#include "gui2d/wt_bit.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "toolkit/wt_error.h"

#include <cstdio>
#include <cstring>

int wt_snapshot_next_name(char* out, int size) {
    const char* format = wt_gl_active() ? "Snap%04d.tga" : "Snap%04d.pcx";
    for (int n = 0; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, format, n);
        FILE* f = std::fopen(name, "rb");
        if (f) {
            std::fclose(f);
            continue;
        }
        if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", name);
        return 1;
    }
    return 0;
}

int wt_snapshot() {
    return wt_snapshot_of(wt_dsp_view());
}

int wt_snapshot_of(wt_bitmap* view) {
    if (wt_gl_active() && std::strcmp(wt_gl_get_vendor(), "SGI") == 0 &&
        std::strstr(wt_gl_get_renderer(), "Generic")) {
        wt_message_box("Sorry, it's not possible to take a snapshot under SGI's implementation of "
                       "OpenGL.dll or OpenGL32.dll. I'm really sorry to have to say that you "
                       "should replace it with Microsoft's OpenGL32.dll to take the pictures. "
                       "Then you should put SGI's version back because it's much faster.",
                       nullptr, 0);
        return 0;
    }
    char name[32];
    if (!wt_snapshot_next_name(name, sizeof name)) {
        wt_message_box("Sorry, there are already 10000 snapshots in this directory. Please delete "
                       "a few of them if you want to take new ones.",
                       nullptr, 0);
        return 0;
    }
    return wt_bit_save(view, name, nullptr, 0);
}
