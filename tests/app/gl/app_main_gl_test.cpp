// The whole program on the generated data under a display: it starts, draws
// its first frames with the timer running, and a close of its window shuts
// it down cleanly (exit code 0, nothing left open, no error log).
#include "app/app_main.h"
#include "platform/plat_msg.h"
#include "platform/plat_timer.h"
#include "shell/wt_wnd.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The data folder the build generates: <build>/game beside <build>/bin.
fs::path built_data() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path().parent_path() / "game";
}

std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::atomic<plat_hwnd> window{0};
void observe(const char* what) {
    if (std::string(what) == "game") window = wt_wnd_window();
}

TEST(Program, StartsDrawsAndClosesCleanly) {
    const fs::path data = built_data();
    if (!fs::exists(data / "DATA" / "TEXTS.TXT")) GTEST_SKIP() << "no generated data at " << data;
    kwtest::TempDir dir("program");
    fs::copy(data, dir.path(), fs::copy_options::recursive);
    // A class of its own, so that a game running beside the test is not the
    // first instance.
    std::string texts = read("DATA/TEXTS.TXT");
    const size_t at = texts.find("Class=KwendoWindow");
    ASSERT_NE(at, std::string::npos);
    texts.replace(at, 18, "Class=KwendoTest" + std::to_string(getpid()));
    std::ofstream("DATA/TEXTS.TXT", std::ios::binary) << texts;

    unsetenv("KWENDO_HEADLESS");
    setenv("KWENDO_UNATTENDED", "1", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path() / "audio.raw").c_str(), 1);
    setenv("KWENDO_TRACE", "trace.txt", 1);

    // The program runs in a child process: what it leaves behind (hooks,
    // menus, the platform's state) stays out of the other tests.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("stderr.txt", "w", stderr)) std::_Exit(90);
        app_hooks hooks{};
        hooks.observe = observe;
        app_set_hooks(&hooks);
        std::thread closer([] {
            const std::uint32_t start = plat_tick_count();
            while (!window && plat_tick_count() - start < 20000) plat_sleep(10);
            plat_sleep(800);
            plat_msg_post(window, WM_CLOSE, 0, 0);
        });
        const int result = kwendo_main("", 0);
        closer.join();
        std::fflush(nullptr);
        std::_Exit(result);
    }
    int status = -1;
    for (int waited = 0; waited < 600; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        plat_sleep(50);
    }
    if (!WIFEXITED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program did not end";
    }
    unsetenv("KWENDO_TRACE");
    const int code = WEXITSTATUS(status);

    EXPECT_EQ(code, 0);
    const std::string trace = read("trace.txt");
    EXPECT_NE(trace.find(" why=start menu=0 "), std::string::npos) << trace;
    const size_t last = trace.rfind(" why=");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(trace.compare(last, 10, " why=exit "), 0) << trace;
    EXPECT_NE(trace.find(" mem_blocks=0 files_open=0\n", last), std::string::npos) << trace;
    // Frames ran: the timer ticked while the window was active.
    EXPECT_NE(read("stderr.txt").find("kwendo: first frame "), std::string::npos)
        << read("stderr.txt");
    EXPECT_FALSE(fs::exists("error.txt")) << read("error.txt");
    EXPECT_TRUE(fs::exists("KWENDO.INI"));
}

} // namespace
