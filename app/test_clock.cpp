// The tests' clock speed-up (see test_clock.h): the factor read from the
// environment at start-up.
#include "app/test_clock.h"

#include "platform/plat_timer.h"

#include <cstdlib>

namespace {

int g_factor = 1;

} // namespace

int test_clock_init() {
    g_factor = 1;
    const char* text = std::getenv("KWENDO_TEST_CLOCK");
    if (text && *text) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end && *end == '\0' && n >= 2 && n <= 100) g_factor = static_cast<int>(n);
    }
    return g_factor;
}

int test_clock_factor() {
    return g_factor;
}

uint32_t test_clock_ms() {
    return plat_tick_count() * static_cast<uint32_t>(g_factor);
}
