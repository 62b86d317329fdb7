// Platform layer: the OpenGL context on a window.
//
// One context for the process, created on the window's SDL surface with the
// attributes plat_window_create asked for (double buffer, 8-bit RGB, depth of
// 16 bits or more), current on the main thread.
#include "platform/plat_gl.h"
#include "platform/plat_internal.h"
#include "platform/plat_menubar.h"

#include <SDL.h>

#include <string>

namespace {
SDL_GLContext g_context = nullptr;
plat_hwnd g_window = 0;
std::string g_error;
} // namespace

int plat_gl_create(plat_hwnd hwnd) {
    g_error.clear();
    SDL_Window* w = plat_sdl_window(hwnd);
    if (!w) {
        g_error = "no display window";
        return 0;
    }
    if (g_context) {
        if (SDL_GL_MakeCurrent(w, g_context) != 0) {
            g_error = SDL_GetError();
            return 0;
        }
        g_window = hwnd;
        return 1;
    }
    g_context = SDL_GL_CreateContext(w);
    if (!g_context) {
        g_error = SDL_GetError();
        return 0;
    }
    if (SDL_GL_MakeCurrent(w, g_context) != 0) {
        g_error = SDL_GetError();
        SDL_GL_DeleteContext(g_context);
        g_context = nullptr;
        return 0;
    }
    g_window = hwnd;
    return 1;
}

int plat_gl_active() {
    return g_context ? 1 : 0;
}

void plat_gl_swap(plat_hwnd hwnd) {
    SDL_Window* w = plat_sdl_window(hwnd ? hwnd : g_window);
    if (!w || !g_context) return;
    plat_menubar_draw(hwnd ? hwnd : g_window);
    SDL_GL_SwapWindow(w);
}

int plat_gl_set_swap_interval(int on) {
    if (!g_context) return 0;
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 ? 1 : 0;
}

void* plat_gl_proc_address(const char* name) {
    if (!g_context || !name) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

const char* plat_gl_error() {
    return g_error.c_str();
}

void plat_gl_destroy() {
    if (!g_context) return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(g_context);
    g_context = nullptr;
    g_window = 0;
}
