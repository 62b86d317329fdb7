// Platform layer: the message queue, dispatch and the default window
// procedure.
//
// The queue is a deque under a mutex so that any thread may post; peeking,
// dispatching and sending run on the main thread.
#include "platform/plat_msg.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <deque>
#include <mutex>

namespace {

std::mutex g_queue_lock;
std::deque<plat_msg> g_queue;
bool g_quit_posted = false;
int g_quit_code = 0;

} // namespace

int plat_msg_post(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam, plat_lparam lparam) {
    plat_msg m{hwnd, message, wparam, lparam, plat_tick_count()};
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_queue.push_back(m);
    return 1;
}

plat_lresult plat_msg_send(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                           plat_lparam lparam) {
    plat_window_rec* r = plat_window_rec_of(hwnd);
    if (!r || !r->proc) return 0;
    return r->proc(hwnd, message, wparam, lparam);
}

void plat_post_quit(int code) {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_quit_posted = true;
    g_quit_code = code;
}

int plat_msg_peek(plat_msg* out, std::uint32_t flags) {
    plat_events_pump();
    {
        std::lock_guard<std::mutex> lock(g_queue_lock);
        if (!g_queue.empty()) {
            if (out) *out = g_queue.front();
            if (flags & PM_REMOVE) g_queue.pop_front();
            return 1;
        }
        if (g_quit_posted) {
            if (out)
                *out = plat_msg{0, WM_QUIT, static_cast<plat_wparam>(g_quit_code), 0,
                                plat_tick_count()};
            if (flags & PM_REMOVE) g_quit_posted = false;
            return 1;
        }
    }
    if (!(flags & PM_NOYIELD)) plat_sleep(1);
    return 0;
}

int plat_msg_wait(int timeout_ms) {
    // Simple form: poll every millisecond until something arrives.
    const std::uint32_t start = plat_tick_count();
    for (;;) {
        if (plat_msg_peek(nullptr, PM_NOREMOVE | PM_NOYIELD)) return 1;
        if (static_cast<int>(plat_tick_count() - start) >= timeout_ms) return 0;
        plat_sleep(1);
    }
}

int plat_msg_translate(const plat_msg*) {
    return 0;
}

plat_lresult plat_msg_dispatch(const plat_msg* msg) {
    if (!msg) return 0;
    return plat_msg_send(msg->hwnd, msg->message, msg->wparam, msg->lparam);
}

void plat_msg_clear() {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_queue.clear();
    g_quit_posted = false;
    g_quit_code = 0;
}

int plat_msg_count() {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    return static_cast<int>(g_queue.size());
}

plat_lresult plat_def_window_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                                  plat_lparam) {
    switch (message) {
    case WM_CLOSE:
        plat_window_destroy(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
            plat_window_minimize(hwnd);
            break;
        case SC_MAXIMIZE:
            plat_window_maximize(hwnd);
            break;
        case SC_RESTORE:
            plat_window_restore(hwnd);
            break;
        case SC_CLOSE:
            plat_msg_post(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}
