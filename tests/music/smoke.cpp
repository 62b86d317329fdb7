/*
 * Checks only that the engine header compiles and a test links.
 */
#include "music/mus_engine.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) {
    SUCCEED();
}
