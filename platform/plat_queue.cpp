// Platform layer: the message queue, dispatch and the default window
// procedure.
//
// The queue is a deque under a mutex so that any thread may post; peeking,
// dispatching, sending and waiting run on the main thread. Consecutive mouse
// movements at its tail are merged into the latest one.
//
// Waiting sleeps in SDL's event wait when the display is up, else on a
// condition variable. A post from another thread wakes the waiter at once:
// with SDL it pushes a wake-up event (only while someone waits, so the
// ordinary posts of the event translation cost nothing).
#include "platform/plat_internal.h"
#include "platform/plat_msg.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::mutex g_queue_lock;
std::condition_variable g_queue_wake;
std::deque<plat_msg> g_queue;
bool g_quit_posted = false;
int g_quit_code = 0;

// How the main thread is waiting right now (guarded by g_queue_lock).
enum class wait_kind { none, condition, sdl };
wait_kind g_waiting = wait_kind::none;

// Requests of later copies of the program arrive on a socket that neither
// wait watches: a long wait is cut into slices of this length to serve them.
constexpr int kWaitSlice = 100;

// Called with g_queue_lock held, after something was queued.
void wake_waiter() {
    if (g_waiting == wait_kind::condition) {
        g_queue_wake.notify_all();
    } else if (g_waiting == wait_kind::sdl) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e); // thread-safe; the event translation ignores it
    }
}

bool pending_locked() {
    return !g_queue.empty() || g_quit_posted;
}

} // namespace

int plat_msg_post(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam, plat_lparam lparam) {
    plat_msg m{hwnd, message, wparam, lparam, plat_tick_count()};
    std::lock_guard<std::mutex> lock(g_queue_lock);
    // A movement of the mouse replaces one of the same window still waiting
    // at the tail: only the latest position matters, and a fast mouse must not
    // pile up messages ahead of the ones behind it.
    if (message == WM_MOUSEMOVE && !g_queue.empty() && g_queue.back().message == WM_MOUSEMOVE &&
        g_queue.back().hwnd == hwnd) {
        g_queue.back() = m;
        return 1;
    }
    g_queue.push_back(m);
    wake_waiter();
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
    wake_waiter();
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
    const std::uint32_t start = plat_tick_count();
    for (;;) {
        plat_events_pump();
        const int elapsed = static_cast<int>(plat_tick_count() - start);
        // An open menu reads the pad between events: shorter slices catch a
        // short press.
        const int cut = plat_menubar_polling() ? 20 : kWaitSlice;
        const int slice = std::min(std::max(timeout_ms - elapsed, 0), cut);
        std::unique_lock<std::mutex> lock(g_queue_lock);
        if (pending_locked()) return 1;
        if (slice <= 0) return 0;
        // SDL's wait polls when it has no window to wake; without one there
        // are no desktop events worth waking for either.
        if (plat_video() && plat_window_first() != 0) {
            // Posts from now on push a wake-up event, so nothing posted
            // between this check and the wait is missed.
            g_waiting = wait_kind::sdl;
            lock.unlock();
            SDL_WaitEventTimeout(nullptr, slice);
            lock.lock();
        } else {
            g_waiting = wait_kind::condition;
            g_queue_wake.wait_for(lock, std::chrono::milliseconds(slice), pending_locked);
        }
        g_waiting = wait_kind::none;
        // Desktop events that arrived are translated at the top of the loop;
        // those that make no message only start another wait.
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
