// Tests of the platform layer on a display (run under Xvfb): a window with
// an OpenGL context, drawing, swapping and reading the pixels back.
#include "platform/plat_gl.h"
#include "platform/plat_input.h"
#include "platform/plat_window.h"
#include "../msg_wait_check.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PlatGl, WindowWithContextDrawsAndReadsBack) {
    ASSERT_EQ(plat_init(PLAT_DISPLAY), 1) << "needs a display";
    plat_hwnd w = plat_window_create("gl", -1, -1, 64, 48, plat_def_window_proc);
    ASSERT_NE(w, 0u);
    plat_window_show(w, 1);
    ASSERT_EQ(plat_gl_create(w), 1) << plat_gl_error();
    EXPECT_EQ(plat_gl_active(), 1);
    GLint depth = 0, dbl = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_DOUBLEBUFFER, &dbl);
    EXPECT_GE(depth, 16);
    EXPECT_EQ(dbl, 1);
    EXPECT_NE(glGetString(GL_RENDERER), nullptr);

    glViewport(0, 0, 64, 48);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    unsigned char px[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    plat_gl_swap(w);
    plat_msg m;
    while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD))
        plat_msg_dispatch(&m);
    plat_shutdown();
    EXPECT_EQ(plat_gl_active(), 0);
}

TEST(PlatGl, WaitSleepsOnDesktopEventsUntilAPostOrTheTimeOut) {
    ASSERT_EQ(plat_init(PLAT_DISPLAY), 1) << "needs a display";
    kwtest::check_msg_wait(); // no window yet
    plat_hwnd w = plat_window_create("wait", -1, -1, 64, 48, plat_def_window_proc);
    ASSERT_NE(w, 0u);
    plat_window_show(w, 1);
    // Let the desktop's first events (showing, focus, exposure) arrive and go.
    for (int i = 0; i < 20; ++i) {
        plat_msg m;
        while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD))
            plat_msg_dispatch(&m);
        plat_sleep(10);
    }
    kwtest::check_msg_wait();
    // A game pad is read by polling, so it must not turn the wait into one.
    ASSERT_EQ(plat_pad_init(), 1);
    const int pad = plat_pad_virtual_attach();
    ASSERT_GE(pad, 0);
    plat_pad_state state{};
    EXPECT_EQ(plat_pad_poll(&state), 1);
    kwtest::check_msg_wait();
    plat_pad_virtual_detach(pad);
    plat_pad_shutdown();
    plat_shutdown();
}

} // namespace
