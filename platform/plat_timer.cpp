// Platform layer: periodic timers on their own threads and the millisecond
// clock.
//
// Each timer owns one thread that sleeps until the next due time on a fixed
// schedule and calls the callback; stopping sets a flag, wakes the thread and
// joins it. A timer's record is shared by its thread and the table, so a
// callback may stop its own timer: the thread is then detached and ends by
// itself once the callback returns.
//
// The process may end with timers running (std::exit from any thread, the
// fatal paths included). The table is never destroyed, so no joinable thread
// is ever destroyed; an exit handler, registered with the first timer, stops
// every timer before the statics of the other modules go away.
#include "platform/plat_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

const clock_type::time_point g_start = clock_type::now();

struct timer_rec {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

struct timer_table {
    std::mutex lock;
    std::map<int, std::shared_ptr<timer_rec>> timers;
    int next_id = 1;
    bool exit_hooked = false;
    bool exiting = false; // the process is ending: no new timers
};

// Built on first use and deliberately never destroyed (see above).
timer_table& table() {
    static timer_table* t = new timer_table;
    return *t;
}

void run(std::shared_ptr<timer_rec> t, int period_ms, plat_timer_proc proc, void* user) {
    auto period = std::chrono::milliseconds(period_ms);
    auto next = clock_type::now() + period;
    std::unique_lock<std::mutex> lock(t->lock);
    for (;;) {
        if (t->wake.wait_until(lock, next, [&t] { return t->stop; })) return;
        lock.unlock();
        proc(user);
        lock.lock();
        if (t->stop) return;
        next += period;
        // After a long stall, do not fire a burst of late calls.
        auto now = clock_type::now();
        if (now - next > period * 10) next = now + period;
    }
}

// Stops one timer taken out of the table: joins its thread, or detaches it
// when this is that thread (a callback stopping its own timer).
void finish(const std::shared_ptr<timer_rec>& t) {
    {
        std::lock_guard<std::mutex> lock(t->lock);
        t->stop = true;
    }
    t->wake.notify_all();
    if (!t->thread.joinable()) return;
    if (t->thread.get_id() == std::this_thread::get_id())
        t->thread.detach();
    else
        t->thread.join();
}

void stop_all_at_exit() {
    std::vector<std::shared_ptr<timer_rec>> running;
    {
        timer_table& tt = table();
        std::lock_guard<std::mutex> lock(tt.lock);
        tt.exiting = true;
        for (auto& [id, t] : tt.timers)
            running.push_back(std::move(t));
        tt.timers.clear();
    }
    for (auto& t : running)
        finish(t);
}

} // namespace

int plat_timer_start(int period_ms, plat_timer_proc proc, void* user) {
    if (period_ms < 1 || !proc) return 0;
    timer_table& tt = table();
    std::lock_guard<std::mutex> lock(tt.lock);
    if (tt.exiting) return 0;
    if (!tt.exit_hooked) {
        if (std::atexit(stop_all_at_exit) != 0) return 0;
        tt.exit_hooked = true;
    }
    auto t = std::make_shared<timer_rec>();
    try {
        // The thread waits for t->lock before its first call, and the record
        // is complete before it could take it.
        std::lock_guard<std::mutex> hold(t->lock);
        t->thread = std::thread(run, t, period_ms, proc, user);
    } catch (...) {
        return 0;
    }
    int id = tt.next_id++;
    tt.timers[id] = std::move(t);
    return id;
}

int plat_timer_stop(int id) {
    std::shared_ptr<timer_rec> t;
    {
        timer_table& tt = table();
        std::lock_guard<std::mutex> lock(tt.lock);
        auto it = tt.timers.find(id);
        if (it == tt.timers.end()) return 0;
        t = std::move(it->second);
        tt.timers.erase(it);
    }
    finish(t);
    return 1;
}

std::uint32_t plat_tick_count() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - g_start);
    return static_cast<std::uint32_t>(ms.count());
}

void plat_sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
