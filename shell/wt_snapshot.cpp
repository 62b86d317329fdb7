// Screen snapshots (see wt_snapshot.h). PNG files are written with libpng's
// simplified interface; TGA and PCX files by the bitmap module.
#include "shell/wt_snapshot.h"

#include "gui2d/wt_bit.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

// Without a context only a PCX of the view bitmap can be made. Otherwise only the word TGA, in any
// letter case, selects TGA; a missing file, a missing key or any other value gives PNG.
wt_snapshot_kind wt_snapshot_kind_now() {
    if (!wt_gl_active()) return WT_SNAPSHOT_PCX;
    char format[16];
    const char* ini = wt_io_ini_path();
    if (ini && wt_io_get_string("Display", "SnapshotFormat", format, sizeof format, ini) > 0 &&
        strcasecmp(format, "TGA") == 0)
        return WT_SNAPSHOT_TGA;
    return WT_SNAPSHOT_PNG;
}

int wt_snapshot_next_name(char* out, int size) {
    const wt_snapshot_kind kind = wt_snapshot_kind_now();
    const char* format = kind == WT_SNAPSHOT_PNG   ? "Snap%04d.png"
                         : kind == WT_SNAPSHOT_TGA ? "Snap%04d.tga"
                                                   : "Snap%04d.pcx";
    // Snap0000 to Snap9999 are probed in order, and the first name that cannot be opened for
    // reading is taken, so the gap a deleted file leaves is filled first. Nothing is created, so
    // two calls in a row give the same name.
    for (int n = 0; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, format, n);
        FILE* f = std::fopen(name, "rb");
        if (f) {
            std::fclose(f);
            continue;
        }
        // The name is cut to fit size; with a null out the call still reports whether a name is
        // free.
        if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", name);
        return 1;
    }
    return 0;
}

int wt_snapshot_write_png(const char* path, int x, int y, int w, int h) {
    if (!path || w < 1 || h < 1 || !wt_gl_active()) return 0;
    // Rows are packed at 3 bytes a pixel with no padding, which the pack alignment of 1 below
    // matches: a 10-pixel row takes 30 bytes.
    const size_t stride = static_cast<size_t>(w) * 3;
    auto* pixels = static_cast<unsigned char*>(wt_mem_alloc(stride * static_cast<size_t>(h)));
    if (!pixels) return 0;
    // Drawing is finished before the read, and the pack settings are reset so that values left by
    // other code cannot change the buffer's layout.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    int ok = 0;
    if (FILE* f = std::fopen(path, "wb")) {
        // OpenGL's rows count from the bottom: a negative stride hands them
        // to the writer from the last one, so the file's first row is the top.
        ok = png_image_write_to_stdio(&image, f, 0, pixels, -static_cast<png_int_32>(stride),
                                      nullptr) != 0;
        // A failed close also counts as a failure, and a failed file is removed so that no partial
        // snapshot holds a name.
        if (std::fclose(f) != 0) ok = 0;
        if (!ok) std::remove(path);
    }
    png_image_free(&image);
    wt_mem_free(pixels);
    return ok;
}

int wt_snapshot() {
    return wt_snapshot_of(wt_dsp_view());
}

int wt_snapshot_of(wt_bitmap* view) {
    // The names are only read while a context exists. With vendor SGI and a renderer containing
    // Generic, no snapshot is taken.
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
    // PNG reads the view's rectangle from the frame buffer. Other kinds, or a null view, go to
    // wt_bit_save under the chosen name.
    if (view && wt_snapshot_kind_now() == WT_SNAPSHOT_PNG)
        return wt_snapshot_write_png(name, view->x, view->y, view->width, view->height);
    return wt_bit_save(view, name, nullptr, 0);
}
