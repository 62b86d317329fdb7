// The data, user and settings folders: which folder the program works in,
// where it reads its data from, that its own files are written only in the
// working folder while the data is read through the file layer as before, and
// where the settings file goes (moved there once from the working folder).
#include "toolkit_fixture.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

using namespace kwtest;
namespace fs = std::filesystem;

namespace {

class PathsTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        root_ = fs::current_path();
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        notices_.clear();
        wt_set_notice_hook(keep_notice);
        wt_paths_set_executable((root_ / "nowhere/bin/kwendo").c_str());
    }

    void TearDown() override {
        // A setup that finds no data forgets the data folder of the last one.
        fs::current_path(root_);
        testing::internal::CaptureStderr();
        wt_paths_setup(nullptr);
        testing::internal::GetCapturedStderr();
        wt_paths_set_executable(nullptr);
        wt_set_notice_hook(nullptr);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        ToolkitTest::TearDown();
    }

    static int mode_of(const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    }

    static void keep_notice(const char* fields) { notices_.push_back(fields); }

    // An installation's data folder and a start elsewhere, as a desktop menu
    // starts the game.
    int start_outside() {
        const fs::path data = root_ / "inst/share/kwendo";
        write_file(data / "RESOURCE.DAT", make_archive({}));
        fs::create_directories(root_ / "start");
        fs::current_path(root_ / "start");
        return wt_paths_setup(data.c_str());
    }

    static inline std::vector<std::string> notices_;
    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PathsTest, AFolderWithTheDataIsWhereTheProgramStays) {
    for (const char* marker : {"resource.dat", "Data/Texts.TXT", "DATA/TEXTS.TXT"}) {
        SCOPED_TRACE(marker);
        const fs::path here = root_ / "game" / marker;
        write_file(here, "[S]\r\nk=v\r\n");
        fs::current_path(root_ / "game");
        EXPECT_EQ(wt_paths_setup((root_ / "elsewhere").c_str()), 1);
        EXPECT_STREQ(wt_paths_data_dir(), "");
        EXPECT_EQ(fs::current_path(), root_ / "game");
        fs::current_path(root_);
        fs::remove_all(root_ / "game");
    }
    EXPECT_FALSE(fs::exists(root_ / "home"));
    // The settings stay beside the data too.
    EXPECT_STREQ(wt_paths_settings_dir(), "");
    EXPECT_STREQ(wt_paths_settings_file("KWENDO.INI"), "KWENDO.INI");
}

TEST_F(PathsTest, ElsewhereTheSettingsHaveAConfigurationFolderOfTheirOwn) {
    struct Case {
        const char* name;
        const char* xdg;      // XDG_CONFIG_HOME, null: unset
        const char* settings; // the settings folder expected, under the root
    } cases[] = {
        {"XDG set", "conf", "conf/kwendo"},
        {"XDG unset", nullptr, "home/.config/kwendo"},
        {"relative XDG is ignored", "relative", "home/.config/kwendo"},
    };
    setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::current_path(root_);
        fs::remove_all(root_ / "conf");
        fs::remove_all(root_ / "home");
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg[0] == 'r' ? c.xdg : (root_ / c.xdg).c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(start_outside(), 1);
        const fs::path settings = root_ / c.settings;
        EXPECT_EQ(std::string(wt_paths_settings_dir()), settings.string() + "/");
        EXPECT_EQ(mode_of(settings), 0700);
        EXPECT_EQ(std::string(wt_paths_settings_file("KWENDO.INI")),
                  (settings / "KWENDO.INI").string());
        // The working folder stays the data home: snapshots, demos and logs go there.
        EXPECT_EQ(fs::current_path(), root_ / "xdg/kwendo");
    }
    EXPECT_TRUE(notices_.empty());
}

TEST_F(PathsTest, SettingsLeftInTheDataHomeAreMovedOnceAndTheMoveAnnounced) {
    setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "conf").c_str(), 1);
    const fs::path old_place = root_ / "xdg/kwendo/KWENDO.INI";
    const fs::path new_place = root_ / "conf/kwendo/KWENDO.INI";
    write_file(old_place, "[Sound]\r\nMusicVolume=3\r\n");

    ASSERT_EQ(start_outside(), 1);
    ASSERT_EQ(start_io(nullptr, "KWENDO.INI"), 1);
    EXPECT_EQ(std::string(wt_io_ini_path()), new_place.string());
    EXPECT_FALSE(fs::exists(old_place));
    EXPECT_EQ(read_file(new_place), "[Sound]\r\nMusicVolume=3\r\n");
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0],
              "settings_moved=" + old_place.string() + " settings_to=" + new_place.string());
    int volume = 0;
    EXPECT_EQ(wt_io_get_int("Sound", "MusicVolume", &volume, wt_io_ini_path()), 1);
    EXPECT_EQ(volume, 3);
    wt_io_file_deinit();

    // Next start: nothing left to move. A file that turns up in the data home
    // later (an older version run again) never replaces the settings.
    write_file(old_place, "[Sound]\r\nMusicVolume=9\r\n");
    notices_.clear();
    fs::current_path(root_);
    ASSERT_EQ(start_outside(), 1);
    ASSERT_EQ(start_io(nullptr, "KWENDO.INI"), 1);
    EXPECT_EQ(std::string(wt_io_ini_path()), new_place.string());
    EXPECT_EQ(read_file(new_place), "[Sound]\r\nMusicVolume=3\r\n");
    EXPECT_EQ(read_file(old_place), "[Sound]\r\nMusicVolume=9\r\n");
    EXPECT_TRUE(notices_.empty());
}

TEST_F(PathsTest, WithoutAConfigurationFolderTheSettingsStayInTheDataHome) {
    setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    write_file(root_ / "blocked", "a file where the folder would be");
    setenv("XDG_CONFIG_HOME", (root_ / "blocked").c_str(), 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(start_outside(), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot make the settings folder"), std::string::npos) << said;
    EXPECT_STREQ(wt_paths_settings_dir(), "");
    ASSERT_EQ(start_io(nullptr, "KWENDO.INI"), 1);
    EXPECT_EQ(std::string(wt_io_ini_path()), (root_ / "xdg/kwendo/KWENDO.INI").string());
}

TEST_F(PathsTest, ElsewhereTheDataFolderIsFoundAndTheUserFolderMade) {
    struct Case {
        const char* name;
        const char* xdg;       // XDG_DATA_HOME, null: unset
        const char* installed; // the installed data folder handed over, under the root
        const char* data;      // where the data is, under the root; null: nowhere
        const char* exe;       // the executable, under the root
        const char* user;      // the folder expected to be entered, under the root
        const char* other;     // another folder holding data, not to be taken; null: none
    } cases[] = {
        {"installed folder, XDG set", "xdg", "inst/share/kwendo", "inst/share/kwendo",
         "nowhere/bin/kwendo", "xdg/kwendo", nullptr},
        {"installed folder, XDG unset", nullptr, "inst/share/kwendo", "inst/share/kwendo",
         "nowhere/bin/kwendo", "home/.local/share/kwendo", nullptr},
        {"relative XDG is ignored", "relative", "inst/share/kwendo", "inst/share/kwendo",
         "nowhere/bin/kwendo", "home/.local/share/kwendo", nullptr},
        {"installation moved as a whole", "xdg", "inst/share/kwendo", "moved/share/kwendo",
         "moved/bin/kwendo", "xdg/kwendo", nullptr},
        {"no installed folder given", "xdg", nullptr, "moved/share/kwendo", "moved/bin/kwendo",
         "xdg/kwendo", nullptr},
        {"games layout", "xdg", "inst/share/kwendo", "moved/share/games/kwendo",
         "moved/games/kwendo", "xdg/kwendo", nullptr},
        {"own installation before the configured one", "xdg", "inst/share/kwendo",
         "moved/share/games/kwendo", "moved/games/kwendo", "xdg/kwendo", "inst/share/kwendo"},
        {"games layout before a prefix one beside it", "xdg", nullptr, "moved/share/games/kwendo",
         "moved/games/kwendo", "xdg/kwendo", "moved/share/kwendo"},
        {"share/games only for a program in games", "xdg", nullptr, nullptr, "moved/bin/kwendo",
         nullptr, "moved/share/games/kwendo"},
        {"no data anywhere", "xdg", "inst/share/kwendo", nullptr, "nowhere/bin/kwendo", nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::current_path(root_);
        for (const char* d : {"xdg", "home", "inst", "moved", "start"})
            fs::remove_all(root_ / d);
        fs::create_directories(root_ / "start");
        if (c.data) write_file(root_ / c.data / "RESOURCE.DAT", make_archive({}));
        if (c.other) write_file(root_ / c.other / "RESOURCE.DAT", make_archive({}));
        write_file(root_ / c.exe, "");
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg[0] == 'r' ? c.xdg : (root_ / c.xdg).c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        notices_.clear();
        wt_set_notice_hook(keep_notice);
        wt_paths_set_executable((root_ / c.exe).c_str());
        fs::current_path(root_ / "start");
        const std::string installed = c.installed ? (root_ / c.installed).string() : "";
        testing::internal::CaptureStderr();
        const int result = wt_paths_setup(c.installed ? installed.c_str() : nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        if (!c.user) {
            EXPECT_EQ(result, 0);
            EXPECT_NE(said.find("no game data"), std::string::npos) << said;
            EXPECT_STREQ(wt_paths_data_dir(), "");
            EXPECT_EQ(fs::current_path(), root_ / "start");
            continue;
        }
        ASSERT_EQ(result, 1) << said;
        EXPECT_EQ(fs::current_path(), root_ / c.user);
        EXPECT_EQ(std::string(wt_paths_data_dir()), fs::canonical(root_ / c.data).string() + "/");
        // Every folder made for the user is private; ones already there are left.
        for (fs::path p = root_ / c.user; p != root_; p = p.parent_path())
            EXPECT_EQ(mode_of(p), 0700) << p;
    }
}

TEST_F(PathsTest, DataIsReadFromTheDataFolderAndOwnFilesWrittenInTheUserFolder) {
    const fs::path data = root_ / "inst/share/kwendo";
    const std::string archive =
        make_archive({{"DATA\\LEVELS.EN", "LEVELS", "[L]\r\nlevel=1\r\n", 0x21}});
    write_file(data / "RESOURCE.DAT", archive);
    write_file(data / "Data/Texts.txt", "[Application]\r\nINIFile=KWENDO.INI\r\n");
    write_file(data / "Readme.txt", "data");
    setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "conf").c_str(), 1);
    fs::create_directories(root_ / "start");
    fs::current_path(root_ / "start");
    ASSERT_EQ(wt_paths_setup(data.c_str()), 1);
    const fs::path user = root_ / "xdg/kwendo";

    ASSERT_EQ(start_io("RESOURCE.DAT", "KWENDO.INI"), 1);
    char out[32];
    EXPECT_EQ(wt_io_get_string("Application", "INIFile", out, sizeof out, "DATA\\TEXTS.TXT"), 10);
    EXPECT_EQ(wt_io_get_string("L", "level", out, sizeof out, "data\\levels.en"), 1);
    EXPECT_EQ(wt_io_exists("DATA\\TEXTS.TXT", 2), 2);
    EXPECT_EQ(wt_io_exists("LEVELS", 1), 1);

    // The settings go to the configuration folder, built from nothing of the data.
    EXPECT_EQ(std::string(wt_io_ini_path()), (root_ / "conf/kwendo/KWENDO.INI").string());
    EXPECT_EQ(wt_io_put_int("Sound", "MusicVolume", 7, wt_io_ini_path()), 1);
    EXPECT_EQ(read_file(root_ / "conf/kwendo/KWENDO.INI"), "[Sound]\r\nMusicVolume=7\r\n");
    EXPECT_FALSE(fs::exists(user / "KWENDO.INI"));
    // Writing a data name makes a file of the user's; the data stays as it was.
    WT_FILE* f = wt_io_fopen("README.TXT", "wb");
    ASSERT_NE(f, nullptr);
    wt_io_fputs("mine", f);
    wt_io_fclose(f);
    EXPECT_EQ(read_file(user / "README.TXT"), "mine");
    EXPECT_EQ(read_file(data / "Readme.txt"), "data");
    EXPECT_EQ(wt_io_put_string("L", "level", "2", "DATA\\LEVELS.EN"), 0); // the archive is not ours
    EXPECT_EQ(read_file(data / "RESOURCE.DAT"), archive);
    EXPECT_EQ(read_file(data / "Data/Texts.txt"), "[Application]\r\nINIFile=KWENDO.INI\r\n");
    EXPECT_FALSE(fs::exists(data / "KWENDO.INI"));
    EXPECT_EQ(wt_io_open_count(), 0);
}

} // namespace
