// Platform layer: periodic timers on their own threads and the millisecond
// clock.
//
// Each timer owns one thread that sleeps until the next due time on a fixed
// schedule and calls the callback; stopping sets a flag, wakes the thread and
// joins it.
#include "platform/plat_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

const clock_type::time_point g_start = clock_type::now();

struct timer_rec {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

std::mutex g_timers_lock;
std::map<int, std::unique_ptr<timer_rec>> g_timers;
int g_next_id = 1;

void run(timer_rec* t, int period_ms, plat_timer_proc proc, void* user) {
    auto period = std::chrono::milliseconds(period_ms);
    auto next = clock_type::now() + period;
    std::unique_lock<std::mutex> lock(t->lock);
    for (;;) {
        if (t->wake.wait_until(lock, next, [t] { return t->stop; })) return;
        lock.unlock();
        proc(user);
        lock.lock();
        next += period;
        // After a long stall, do not fire a burst of late calls.
        auto now = clock_type::now();
        if (now - next > period * 10) next = now + period;
    }
}

} // namespace

int plat_timer_start(int period_ms, plat_timer_proc proc, void* user) {
    if (period_ms < 1 || !proc) return 0;
    auto t = std::make_unique<timer_rec>();
    try {
        t->thread = std::thread(run, t.get(), period_ms, proc, user);
    } catch (...) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_timers_lock);
    int id = g_next_id++;
    g_timers[id] = std::move(t);
    return id;
}

int plat_timer_stop(int id) {
    std::unique_ptr<timer_rec> t;
    {
        std::lock_guard<std::mutex> lock(g_timers_lock);
        auto it = g_timers.find(id);
        if (it == g_timers.end()) return 0;
        t = std::move(it->second);
        g_timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(t->lock);
        t->stop = true;
    }
    t->wake.notify_all();
    if (t->thread.joinable()) t->thread.join();
    return 1;
}

std::uint32_t plat_tick_count() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - g_start);
    return static_cast<std::uint32_t>(ms.count());
}

void plat_sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
