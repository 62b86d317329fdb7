// 2D bitmaps: drawing onto the screen (OpenGL, into the view's rectangle) and
// into other bitmaps (software, 8-bit), the fade level, and the registered
// rectangles that follow the view's size.
#include "gui2d/wt_bit.h"
#include "gui2d/wt_pal.h"

#include "engine/gen_bitmap.h"
#include "engine/gen_mem.h"
#include "engine/gen_texture.h"
#include "shell/wt_dsp.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_mem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace {

using screen_routine = void (*)(wt_bitmap* source, const wt_rect* target_rect,
                                const wt_rect* source_rect, int flags, bool transparent);

int g_fade = 0;

// The screen routine in use until wt_bit_install_gl runs. It draws nothing, so screen draws made
// before then are dropped without error.
void screen_none(wt_bitmap*, const wt_rect*, const wt_rect*, int, bool) {}

// Uploads the 32-bit pixels of the bitmap into a new texture through the
// engine's texture helpers (which clamp to the largest texture size). They
// take an engine bitmap of their own, which they may resize.
void make_texture(wt_bitmap* b) {
    // A texture name of 0 means the engine could not make one. The bitmap then keeps texture 0,
    // screen_gl returns without drawing, and the next screen draw tries again.
    uint32_t tex = gen_tex_gl_create();
    if (!tex) return;
    // screen_gl converts the bitmap to 32 bits before calling here, so each pixel takes 4 bytes.
    // For example, a 16 x 8 bitmap needs 512 bytes.
    size_t n = static_cast<size_t>(b->width) * static_cast<size_t>(b->height) * 4;
    gen_bitmap g{};
    g.width = b->width;
    g.height = b->height;
    g.depth = 32;
    g.has_transparency = b->has_transparency;
    // The helpers work on this copy, so b->pixels stays as it is whatever they do to g.
    // gen_bit_free below releases the copy after the upload.
    g.pixels = static_cast<unsigned char*>(gen_mem_alloc(n, "wt_bitmap texture"));
    if (!g.pixels) {
        gen_tex_gl_delete(tex);
        return;
    }
    std::memcpy(g.pixels, b->pixels, n);
    gen_tex_gl_upload(tex, &g);
    gen_bit_free(&g);
    // The texture is recorded only after a successful upload. screen_gl uses a non-zero value as
    // the sign that no second upload is needed.
    b->texture = static_cast<int32_t>(tex);
}

// Maps the target rectangle (view pixels) to clip coordinates and the source rectangle to texture
// coordinates, then draws one textured quad. All OpenGL state it touches is restored before it
// returns.
void screen_gl(wt_bitmap* src, const wt_rect* target_rect, const wt_rect* source_rect, int flags,
               bool transparent) {
    const wt_bitmap* view = wt_dsp_view();
    if (!view || !src || !src->pixels || src->width < 1 || src->height < 1) return;
    int vw = view->width, vh = view->height;
    wt_rect s = source_rect ? *source_rect : wt_rect{0, 0, src->width, src->height};
    wt_rect t = target_rect ? *target_rect
                            : wt_rect{0, 0, static_cast<int16_t>(vw), static_cast<int16_t>(vh)};
    if (s.width < 1 || s.height < 1 || t.width < 1 || t.height < 1) return;
    if (t.x >= vw || t.y >= vh || t.x + t.width <= 0 || t.y + t.height <= 0) return;
    // A fully faded draw is invisible, so it stops here, before any conversion or upload.
    if ((flags & WT_BIT_FADED) && g_fade >= 100) return;

    // The conversion happens on the first screen draw and the bitmap stays 32-bit afterwards. From
    // then on draw_soft refuses it as a source or target, because that needs depth 8.
    if (src->depth != 32) wt_bit_convert(src, 32);
    // The conversion can leave the depth unchanged; in that case nothing is drawn.
    if (src->depth != 32) return;
    if (!src->texture) make_texture(src);
    if (!src->texture) return;

    // Target corners (view pixels) and source corners (bitmap pixels).
    double tx0, ty0, tx1, ty1, sx0, sy0, sx1, sy1;
    if (flags & WT_BIT_STRETCH) {
        tx0 = t.x;
        ty0 = t.y;
        tx1 = t.x + t.width;
        ty1 = t.y + t.height;
        sx0 = s.x;
        sy0 = s.y;
        sx1 = s.x + s.width;
        sy1 = s.y + s.height;
        // The source's right edge is recomputed from its height and the bitmap's proportions. For
        // example, a 64 x 32 bitmap with s.height 32 gives sx1 = s.x + 64.
        if (flags & WT_BIT_PROPORTIONAL) sx1 = s.x + s.height * double(src->width) / src->height;
    } else {
        // Unscaled copy: one source pixel per view pixel over the smaller of the two sizes. With
        // WT_BIT_CENTER, a 40-wide source in a 60-wide target gets ox = 10. A 100-wide source in a
        // 60-wide target gets sxo = 20, so it shows the middle 60 columns.
        int w = std::min<int>(s.width, t.width), h = std::min<int>(s.height, t.height);
        int ox = 0, oy = 0, sxo = 0, syo = 0;
        if (flags & WT_BIT_CENTER) {
            if (s.width < t.width)
                ox = (t.width - s.width) / 2;
            else
                sxo = (s.width - t.width) / 2;
            if (s.height < t.height)
                oy = (t.height - s.height) / 2;
            else
                syo = (s.height - t.height) / 2;
        }
        tx0 = t.x + ox;
        ty0 = t.y + oy;
        tx1 = tx0 + w;
        ty1 = ty0 + h;
        sx0 = s.x + sxo;
        sy0 = s.y + syo;
        sx1 = sx0 + w;
        sy1 = sy0 + h;
    }
    // Cut what lies outside the view; the texture span shrinks in proportion.
    double du = (sx1 - sx0) / (tx1 - tx0), dv = (sy1 - sy0) / (ty1 - ty0);
    if (tx0 < 0) {
        sx0 += -tx0 * du;
        tx0 = 0;
    }
    if (ty0 < 0) {
        sy0 += -ty0 * dv;
        ty0 = 0;
    }
    if (tx1 > vw) {
        sx1 -= (tx1 - vw) * du;
        tx1 = vw;
    }
    if (ty1 > vh) {
        sy1 -= (ty1 - vh) * dv;
        ty1 = vh;
    }
    // Nothing of the quad is left inside the view.
    if (tx1 <= tx0 || ty1 <= ty0) return;

    // The halves come from integer division. With vw = 640, hw is 320, and tx0 = 160 maps to x0 =
    // -0.5.
    double hw = vw / 2, hh = vh / 2; // integer halves
    double x0 = -1.0 + tx0 / hw, x1 = -1.0 + tx1 / hw;
    // The y axis is flipped: view row 0 (top) maps to +1 in clip space.
    double y0 = 1.0 - ty0 / hh, y1 = 1.0 - ty1 / hh;
    // Texture coordinates are fractions of the whole bitmap, so a source rectangle selects part of
    // the single texture.
    double u0 = sx0 / src->width, u1 = sx1 / src->width;
    double v0 = sy0 / src->height, v1 = sy1 / src->height;

    // Both matrices are pushed and set to identity, so the vertices below are given directly in
    // clip space. The attributes and matrices the caller had are popped at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT |
                 GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(src->texture));
    glEnable(GL_TEXTURE_2D);
    // GL_MODULATE multiplies each texel by the colour set below, so the alpha from glColor4f
    // scales the bitmap's opacity.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (transparent) {
        // Drops texels whose alpha is 0, which is where the 32-bit conversion put the bitmap's
        // transparent index.
        glAlphaFunc(GL_NOTEQUAL, 0.0f);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    float alpha = 1.0f;
    bool blend = false;
    // For example, fade level 30 gives alpha 0.7. Level 0 leaves the draw opaque and unblended.
    if ((flags & WT_BIT_FADED) && g_fade >= 1) {
        alpha = (100 - g_fade) * 0.01f;
        blend = true;
    }
    // Set after the fade, so WT_BIT_TRANSLUCENT wins when both flags are given: alpha 0.5.
    if (flags & WT_BIT_TRANSLUCENT) {
        alpha = 0.5f;
        blend = true;
    }
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // The vertices run bottom-left, bottom-right, top-right, top-left. v1 (the source's lower
    // edge) is paired with y1 (the lower clip edge), so the image is drawn upright.
    glBegin(GL_POLYGON);
    glTexCoord2d(u0, v1);
    glVertex3d(x0, y1, -1.0);
    glTexCoord2d(u1, v1);
    glVertex3d(x1, y1, -1.0);
    glTexCoord2d(u1, v0);
    glVertex3d(x1, y0, -1.0);
    glTexCoord2d(u0, v0);
    glVertex3d(x0, y0, -1.0);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Switched only by wt_bit_install_gl and wt_bit_install_none. draw_any calls it for every screen
// draw.
screen_routine g_screen = screen_none;

// Software copy between 8-bit bitmaps.
void draw_soft(wt_bitmap* dst, const wt_bitmap* src, const wt_rect* target_rect,
               const wt_rect* source_rect, int flags, bool transparent) {
    // Software drawing works only between two 8-bit bitmaps; anything else is ignored.
    if (!dst || !src || !dst->pixels || !src->pixels || dst->depth != 8 || src->depth != 8) return;
    wt_rect s = source_rect ? *source_rect : wt_rect{0, 0, src->width, src->height};
    wt_rect t = target_rect ? *target_rect : wt_rect{0, 0, dst->width, dst->height};
    if (s.width < 1 || s.height < 1 || t.width < 1 || t.height < 1) return;
    // Target pixel (i, j) of the target rectangle takes the source pixel at
    // (sx0 + i * stepx, sy0 + j * stepy) in 16.16 fixed point.
    long tx = t.x, ty = t.y, tw, th, sx0 = s.x, sy0 = s.y;
    // 65536 is 1.0 in 16.16 fixed point, so without stretching each target pixel takes the next
    // source pixel.
    long stepx = 65536, stepy = 65536;
    if (flags & WT_BIT_STRETCH) {
        tw = t.width;
        th = t.height;
        // For example, s.width 32 onto tw 64 gives stepx 32768, so target column 5 samples source
        // column sx0 + 2.
        stepx = static_cast<long>(s.width) * 65536 / tw;
        stepy = static_cast<long>(s.height) * 65536 / th;
        // Proportional stretching uses the vertical scale on both axes. The target rectangle's
        // width then only limits how many columns are drawn.
        if (flags & WT_BIT_PROPORTIONAL) stepx = stepy;
    } else {
        tw = std::min<int>(s.width, t.width);
        th = std::min<int>(s.height, t.height);
        if (flags & WT_BIT_CENTER) {
            if (s.width < t.width)
                tx += (t.width - s.width) / 2;
            else
                sx0 += (s.width - t.width) / 2;
            if (s.height < t.height)
                ty += (t.height - s.height) / 2;
            else
                sy0 += (s.height - t.height) / 2;
        }
    }
    // Clips the loop to the target bitmap. i0 and j0 skip columns and rows left of or above it,
    // and i1 and j1 stop at its right and bottom edges.
    long i0 = std::max(0L, -tx), j0 = std::max(0L, -ty);
    long i1 = std::min(tw, dst->width - tx), j1 = std::min(th, dst->height - ty);
    for (long j = j0; j < j1; ++j) {
        long sy = sy0 + ((j * stepy) >> 16);
        // Rows past the source rectangle's bottom or outside the source bitmap are skipped.
        // Columns are checked only against the bitmap's width.
        if (sy < 0 || sy >= src->height || sy >= s.y + s.height) continue;
        const unsigned char* srow = src->pixels + sy * src->width;
        unsigned char* drow = dst->pixels + (ty + j) * dst->width + tx;
        for (long i = i0; i < i1; ++i) {
            long sx = sx0 + ((i * stepx) >> 16);
            if (sx < 0 || sx >= src->width) continue;
            unsigned char v = srow[sx];
            // In transparent draws index 0 leaves the target pixel untouched.
            if (transparent && v == 0) continue;
            drow[i] = v;
        }
    }
}

// A null target with a screen draw is fine, since only the software path uses target.
void draw_any(wt_bitmap* target, wt_bitmap* source, const wt_rect* target_rect,
              const wt_rect* source_rect, int flags, bool transparent) {
    if (!source) return;
    if (wt_dsp_ready() && !(flags & WT_BIT_TO_BITMAP))
        g_screen(source, target_rect, source_rect, flags, transparent);
    else
        draw_soft(target, source, target_rect, source_rect, flags, transparent);
}

// A registered rectangle: the caller's rectangle, its values at registration (given for the
// default view size), and the next record in registration order.
struct rect_rec {
    wt_rect* rect;
    wt_rect initial;
    rect_rec* next;
};

rect_rec* g_rects = nullptr;

// The default view size comes from the window configuration when it has positive values, otherwise
// 320 x 240.
void default_view_size(int* w, int* h) {
    const wt_wnd_config* c = wt_wnd_get_config();
    *w = (c && c->width > 0) ? c->width : 320;
    *h = (c && c->height > 0) ? c->height : 240;
}

// Scales the initial values by the view size over the default size. For example, with a default of
// 320 x 240 and a view of 640 x 480, an initial x of 10 becomes 20. Results are truncated toward
// zero. Without a view the factors are 1.
void rescale_one(rect_rec* r) {
    const wt_bitmap* view = wt_dsp_view();
    int dw, dh;
    default_view_size(&dw, &dh);
    int vw = view && view->width > 0 ? view->width : dw;
    int vh = view && view->height > 0 ? view->height : dh;
    double fx = double(vw) / dw, fy = double(vh) / dh;
    r->rect->x = static_cast<int16_t>(static_cast<int>(fx * r->initial.x));
    r->rect->width = static_cast<int16_t>(static_cast<int>(fx * r->initial.width));
    r->rect->y = static_cast<int16_t>(static_cast<int>(fy * r->initial.y));
    r->rect->height = static_cast<int16_t>(static_cast<int>(fy * r->initial.height));
}

} // namespace

void wt_bit_draw(wt_bitmap* target, wt_bitmap* source, const wt_rect* target_rect,
                 const wt_rect* source_rect, int flags) {
    draw_any(target, source, target_rect, source_rect, flags, false);
}

void wt_bit_draw_transparent(wt_bitmap* target, wt_bitmap* source, const wt_rect* target_rect,
                             const wt_rect* source_rect, int flags) {
    draw_any(target, source, target_rect, source_rect, flags, true);
}

void wt_bit_set_fade(int level) {
    g_fade = std::clamp(level, 0, 100);
}
int wt_bit_get_fade() {
    return g_fade;
}

void wt_bit_install_gl() {
    g_screen = screen_gl;
}
void wt_bit_install_none() {
    g_screen = screen_none;
}

int wt_rect_register(wt_rect* rect) {
    if (!rect) return 0;
    // On allocation failure the rectangle is not tracked and keeps its values.
    rect_rec* r = static_cast<rect_rec*>(wt_mem_alloc(sizeof(rect_rec)));
    if (!r) return 0;
    const wt_dsp_config* dc = wt_dsp_get_config();
    // The memory name is set only when the display configuration asks for alert logging.
    if (dc && dc->log_alerts) wt_mem_set_name(r, "Rectangle Resize");
    r->rect = rect;
    r->initial = *rect;
    r->next = nullptr;
    // The rectangle is rescaled at once, so it already fits the current view when registration
    // returns.
    rescale_one(r);
    // Appends at the tail. Registering the same rectangle twice makes two records.
    rect_rec** p = &g_rects;
    while (*p)
        p = &(*p)->next;
    *p = r;
    return 1;
}

int wt_rect_unregister(wt_rect* rect) {
    for (rect_rec** p = &g_rects; *p; p = &(*p)->next) {
        // Removes only the first record for that rectangle. Returns 0 when none matches.
        if ((*p)->rect != rect) continue;
        rect_rec* r = *p;
        *p = r->next;
        wt_mem_free(r);
        return 1;
    }
    return 0;
}

// Recomputes every registered rectangle from its initial values, so repeated calls never compound
// the scaling.
void wt_rect_rescale() {
    for (rect_rec* r = g_rects; r; r = r->next)
        rescale_one(r);
}

// Frees only the records. The rectangles are the caller's and keep their last scaled values.
void wt_rect_free_all() {
    while (g_rects) {
        rect_rec* r = g_rects;
        g_rects = r->next;
        wt_mem_free(r);
    }
}
