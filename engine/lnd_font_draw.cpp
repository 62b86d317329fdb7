// Drawing with the engine font: one character as an opaque textured square,
// and formatted, upper-cased lines with centring, fitting and right alignment.
// Coordinates are normalised device coordinates (the renderer leaves both
// matrices at identity).
#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/lnd_font.h"
#include "engine/lnd_render.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Code 0 and space draw nothing and report nothing; any other character missing from the font is
// reported. Without a GL context the checks still run but nothing is drawn.
void lnd_engine_font_char(int c, float x, float y, float w, float h) {
    const unsigned char ch = static_cast<unsigned char>(c);
    if (ch == 0 || ch == ' ') return;
    const lnd_font_char* e = lnd_engine_font_entry(ch);
    if (!e || !e->defined) {
        gen_error("lnd_engine_font_char: the character %c is not defined in the engine font", ch);
        return;
    }
    if (!gen_gl_ready()) return;
    const float u = e->u, v = e->v;
    glBindTexture(GL_TEXTURE_2D, lnd_engine_font_texture());
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    // The cell's top-left coordinate (u, v) goes on the square's top-left corner (x, y + h), and v
    // + 0.125 on its bottom edge at y.
    glBegin(GL_POLYGON);
    glTexCoord2f(u, v + 0.125f);
    glVertex3f(x, y, -1);
    glTexCoord2f(u + 0.125f, v + 0.125f);
    glVertex3f(x + w, y, -1);
    glTexCoord2f(u + 0.125f, v);
    glVertex3f(x + w, y + h, -1);
    glTexCoord2f(u, v);
    glVertex3f(x, y + h, -1);
    glEnd();
}

// Text is cut to 500 characters, then upper-cased because the font holds only capital letters.
void lnd_engine_print(float x, float y, float w, float h, float a, const char* format, ...) {
    if (!format) return;
    char text[501];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i < n; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');

    // x = -9998 centres and fits: 20 characters at a = 0.1 span 2.0, so w and a become 0.095 and x
    // becomes -0.95. -9999 only centres; -9997 ends the line at x = 1.
    if (x == -9998.0f && n * a > 1.9f) w = a = 1.9f / n;
    if (x == -9998.0f || x == -9999.0f)
        x = -n * 0.5f * a;
    else if (x == -9997.0f)
        x = 1 - a * n;
    for (int i = 0; i < n; ++i) {
        lnd_engine_font_char(static_cast<unsigned char>(text[i]), x, y, w, h);
        x += a;
    }
}
