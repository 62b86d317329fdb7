// A temporary current directory for the game-application tests, with the
// error registry started and quiet.
#pragma once

#include "toolkit/wt_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Each test runs in a fresh folder under the system temp directory, named from the process id and
// a counter, which becomes the current directory, so every relative path in a test lands inside
// it.
class AppDir : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KWENDO_HEADLESS", "1", 1);
        setenv("KWENDO_UNATTENDED", "1", 1);
        // The old directory is kept so that TearDown can step back into it before the test folder
        // is removed.
        old_dir = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("kwendo-app-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        wt_error_init(&off);
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::error_code ec;
        // remove_all with an error_code does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    // Missing parent folders are made first, so a name such as "GFX/START.PAL" works in the empty
    // folder; binary mode keeps "\r\n" exactly as given.
    static void write(const std::string& name, const std::string& text) {
        std::filesystem::path p(name);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream f(name, std::ios::binary);
        f << text;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    static inline const int off = 0;
    std::filesystem::path dir, old_dir;
    // The counter is incremented before use, so the first folder ends in "-1".
    static inline int counter = 0;
};
