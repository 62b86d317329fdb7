// The editor's window on every mission file of the source tree: it opens the
// mission and draws it (a snapshot that is not black), saves it unchanged
// with Control+S, and closes at once with Alt+F4 when nothing was edited.
// Needs a display (runs under Xvfb), and for the keys xdotool and openbox.
#include "temp_dir.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kEdit = KWENDO_BINARY_DIR "/bin/kwendo-edit";

std::vector<fs::path> mission_files() {
    std::vector<fs::path> out;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(KWENDO_SOURCE_DIR) / "tools/content/missions"))
        if (e.path().extension() == ".toml") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Waits up to `seconds` for the process; its exit status, or -1 (then it is killed).
int wait_exit(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

class EditWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kEdit)) GTEST_SKIP() << "kwendo-edit is not built";
        if (!fs::exists(KWENDO_BINARY_DIR "/game/RESOURCE.DAT")) GTEST_SKIP() << "no game data in the build";
    }
    kwtest::TempDir dir_{"edit-window"};
};

TEST_F(EditWindow, DrawsEveryMission) {
    // The engine's reports would go to error.txt in the data folder.
    const fs::path errors = KWENDO_BINARY_DIR "/game/error.txt";
    const bool had_errors = fs::exists(errors);
    for (const fs::path& m : mission_files()) {
        SCOPED_TRACE(m.filename().string());
        int status = 0;
        kwtest::run(kEdit + " --size 640x480 --frames 8 --snapshot view.tga '" + m.string() + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        const std::string tga = bytes_of("view.tga");
        ASSERT_GT(tga.size(), 18u + 640 * 480 * 3 - 1);
        size_t lit = 0;
        for (size_t i = 18; i + 2 < tga.size(); i += 3)
            lit += static_cast<unsigned char>(tga[i]) + static_cast<unsigned char>(tga[i + 1]) +
                       static_cast<unsigned char>(tga[i + 2]) > 60;
        // The volcano's ash and night sky leave much of its view dark, so
        // an eighth of the view lit tells a drawn landscape from a black one.
        EXPECT_GT(lit, 640u * 480 / 8) << "the view is nearly black";
        fs::remove("view.tga");
        if (!had_errors) {
            EXPECT_FALSE(fs::exists(errors)) << "the engine reported errors";
        }
    }
}

// Ends the processes a case started, whatever way it leaves.
struct Reaper {
    std::vector<pid_t> pids;
    ~Reaper() {
        for (pid_t p : pids)
            if (p > 0 && waitpid(p, nullptr, WNOHANG) == 0) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
    }
};

TEST_F(EditWindow, SaveLeavesTheFileAsItWasAndAltF4ClosesAtOnce) {
    if (!have("xdotool") || !have("openbox")) GTEST_SKIP() << "xdotool or openbox is missing";
    Reaper reaper;
    const pid_t wm = spawn({"openbox", "--sm-disable"});
    ASSERT_GT(wm, 0);
    reaper.pids.push_back(wm);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    for (const fs::path& m : mission_files()) {
        SCOPED_TRACE(m.filename().string());
        // Each window has a title of its own (the file's name), so the search
        // never finds the window of the mission before.
        const fs::path file = m.filename();
        fs::copy_file(m, file, fs::copy_options::overwrite_existing);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const auto before = fs::last_write_time(file);
        const pid_t ed = spawn({kEdit, "--size", "800x600", file.string()});
        ASSERT_GT(ed, 0);
        reaper.pids.push_back(ed);
        const std::string activate = "xdotool search --sync --name '^kwendo-edit  " + file.string() +
                                     "' windowactivate --sync >/dev/null 2>&1";
        bool active = false;
        for (int k = 0; k < 40 && !active; k++) {
            active = std::system(activate.c_str()) == 0;
            if (!active) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ASSERT_TRUE(active) << "the editor's window did not come up";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::system("xdotool key ctrl+s");
        // Saved when the file's time changes.
        for (int k = 0; k < 100 && fs::last_write_time(file) == before; k++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(fs::last_write_time(file), before) << "Control+S did not save";
        EXPECT_EQ(bytes_of(file), bytes_of(m));
        std::system("xdotool key alt+F4");
        EXPECT_EQ(wait_exit(ed, 30), 0);
    }
}

} // namespace
