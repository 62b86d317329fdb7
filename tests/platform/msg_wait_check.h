// Checks of plat_msg_wait shared by the headless suite and the one on a
// display (the two wait on different things): it sleeps without using the
// processor, and a post or a quit from another thread wakes it at once.
#pragma once

#include "platform/plat_msg.h"
#include "platform/plat_timer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace kwtest {

inline double process_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Expects the platform started and the queue empty.
inline void check_msg_wait() {
    // Nothing arrives: the whole time-out passes at next to no processor time
    // (at most 2 % of a core).
    const double cpu0 = process_cpu_ms();
    const std::uint32_t t0 = plat_tick_count();
    EXPECT_EQ(plat_msg_wait(500), 0);
    const std::uint32_t waited = plat_tick_count() - t0;
    EXPECT_GE(waited, 500u);
    EXPECT_LT(process_cpu_ms() - cpu0, 10.0);

    // Woken by another thread long before the time-out; the message stays queued.
    struct Case {
        const char* name;
        void (*post)();
    } cases[] = {
        {"post", [] { plat_msg_post(0, WM_USER, 1, 2); }},
        {"quit", [] { plat_post_quit(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread poster([&c] {
            plat_sleep(50);
            c.post();
        });
        const std::uint32_t t1 = plat_tick_count();
        EXPECT_EQ(plat_msg_wait(10000), 1);
        EXPECT_LT(plat_tick_count() - t1, 2000u);
        poster.join();
        // Already waiting: no wait at all.
        EXPECT_EQ(plat_msg_wait(10000), 1);
        plat_msg m;
        EXPECT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
        EXPECT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 0);
    }
    EXPECT_EQ(plat_msg_wait(0), 0);
}

} // namespace kwtest
