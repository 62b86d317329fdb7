// The attract mode's data as the build ships it (<build>/game): the game's own
// reader takes the demo list named by DATA\TEXTS.TXT, the resource archive
// alone holds every file the list names, and each recorded demo plays to its
// last key step both in kwendo-demo and in the game's step loop, without
// leaving its mission (next mission, Restart menu) before it is over.
#include "tools/content/attract/attract.h"
#include "tools/content/core/build.h"
#include "tools/content/install/install_files.h"
#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"

#include "app/demo.h"
#include "app/demo_file.h"
#include "app/demo_list.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/player.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "input/gen_keyboard.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_strfile.h"

#include "temp_dir.h"
#include "shipped_missions.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace content;

namespace {

const fs::path kBuild = KWENDO_BINARY_DIR;
const fs::path kGame = kBuild / "game";
const fs::path kFileList = kBuild / "install-files" / kDataFileList;

std::vector<std::string> data_files() {
    std::vector<std::string> out;
    std::ifstream in(kFileList);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string read_member(const std::string& name) {
    WT_IO_WHOLE whole{};
    if (!wt_io_read_whole(name.c_str(), &whole, nullptr)) return {};
    std::string bytes(reinterpret_cast<const char*>(whole.data), whole.size);
    wt_mem_free(whole.data);
    return bytes;
}


int g_over = 0;
void count_over() { g_over++; }

class AttractData : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kFileList) && fs::exists(kGame / "RESOURCE.DAT"))
            << "the data folder is not built (target content-data)";
        wt_error_init(&off_);
        wt_list_init(&off_);
        wt_mem_init(&off_);
        wt_string_init(&off_);
    }
    void TearDown() override { wt_io_file_deinit(); }
    // The file layer over the archive in the working folder.
    void open_archive() { ASSERT_EQ(wt_io_file_init(&io_), 1); }

    static constexpr int off_ = 0;
    WT_IO_CONFIG io_{0, "RESOURCE.DAT", nullptr};
    kwtest::TempDir dir_{"attract"};
};

} // namespace

TEST_F(AttractData, ListLoadsAndTheArchiveHoldsEveryEntry) {
    // Only the archive: every name must come from it.
    fs::copy_file(kGame / "RESOURCE.DAT", "RESOURCE.DAT");
    open_archive();
    char list_file[260] = "";
    ASSERT_GT(wt_io_get_string("Application", "DMOFile", list_file, sizeof list_file, "DATA\\TEXTS.TXT"), 0);
    demo_list* list = demo_list_load(list_file, "Demos");
    ASSERT_NE(list, nullptr) << list_file;
    const std::vector<AttractEntry> expected = attract_entries(shipped_missions());
    ASSERT_EQ(list->count, static_cast<int>(expected.size()));
    int credits = 0;
    for (int i = 0; i < list->count; i++) {
        const demo_list_entry& e = list->entries[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(std::string(e.name), expected[i].file);
        EXPECT_EQ(e.type, expected[i].type);
        EXPECT_EQ(e.time, expected[i].time);
        const std::string bytes = read_member(e.name);
        EXPECT_FALSE(bytes.empty()) << "not in the archive";
        if (e.type != DEMO_ENTRY_DEMO) continue;
        credits += e.time == DEMO_CREDITS_TIME;
        // A sound demo whose random values did not fill the table (a full
        // table means the recording ran out of room and the game reported it).
        ASSERT_EQ(demo_tables_init(), 1);
        int level = -1, steps = 0, values = 0;
        char why[128] = "";
        EXPECT_EQ(demo_image_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &level,
                                  &steps, &values, why, sizeof why),
                  1)
            << why;
        EXPECT_LT(values, DEMO_RAND_VALUES);
        demo_tables_free();
    }
    EXPECT_EQ(credits, 1);
    demo_list_free(list);
}

TEST_F(AttractData, EachDemoPlaysToItsEndWithinItsMission) {
    // kwendo-demo reads loose files: a copy of the data folder. The game's
    // loop below reads only the archive, in the working folder.
    for (const std::string& f : data_files()) {
        fs::create_directories(fs::path("loose") / fs::path(f).parent_path());
        fs::copy_file(kGame / f, fs::path("loose") / f);
    }
    fs::copy_file(kGame / "RESOURCE.DAT", "RESOURCE.DAT");
    const std::string demo_tool = (kBuild / "bin" / "kwendo-demo").string();
    for (const std::string& name : attract_demo_files(shipped_missions())) {
        SCOPED_TRACE(name);
        std::string path = name;
        for (char& c : path)
            if (c == '\\') c = '/';
        // The tool's replay: exit 0 and the state at the end.
        int status = -1;
        const std::string out = kwtest::run("cd loose && '" + demo_tool + "' play '" + path + "' 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        int level = -1, dead = -1;
        long steps = -1;
        char hash[17] = "";
        ASSERT_EQ(std::sscanf(out.c_str(), "level %d steps %ld hash %16s energy %*d keys_left %*d won %*d dead %d",
                              &level, &steps, hash, &dead),
                  4)
            << out;
        EXPECT_EQ(dead, 0);

        // The game's own loop: steps and the work after them, until the
        // playback reports its end. It must end by its key steps, in its level.
        open_archive();
        gen_mem_reset_run();
        lnd_init();
        gen_keyboard_init();
        ASSERT_EQ(demo_tables_init(), 1);
        init_levels_information("data\\levels.ENG");
        g_over = 0;
        demo_set_over_hook(count_over);
        const game_step_hooks credits{demo_credits_step, nullptr, nullptr};
        game_step_set_hooks(&credits);
        menu_shown = 0;
        // What ran before (in the attract mode: other demos) leaves counts
        // and a pulse phase behind; the playback must not depend on them.
        game_steps = 1234;
        game_random_draws = 567;
        game_time = 8.9;
        ASSERT_EQ(demo_load_and_start(name.c_str()), 1);
        EXPECT_EQ(current_level, level);
        long run = 0;
        while (game_running && run <= steps) {
            game_step();
            game_after_steps();
            run++;
        }
        EXPECT_EQ(g_over, 1);
        EXPECT_EQ(run, steps);
        EXPECT_EQ(current_level, level) << "the demo went on to another mission";
        EXPECT_EQ(in_game, 1);
        EXPECT_EQ(menu_shown, 0) << "the demo opened a menu";
        EXPECT_EQ(player.dying, 0);
        char mine[17];
        std::snprintf(mine, sizeof mine, "%016" PRIx64, game_state_hash());
        EXPECT_STREQ(mine, hash);
        EXPECT_FALSE(gen_error_reported());
        if (name == "DATA\\CREDITS.DAT") {
            // Long enough for the last credit of every language to have run its time.
            int most = 0;
            for (const LanguageInfo& l : languages()) {
                free_levels_information();
                init_levels_information((std::string("data\\levels.") + l.abbreviation).c_str());
                most = std::max(most, credits_count());
            }
            EXPECT_GT(most, 0);
            EXPECT_GE(demo_credit_current, most);
        }

        level_end();
        game_step_set_hooks(nullptr);
        demo_set_over_hook(nullptr);
        free_levels_information();
        demo_tables_free();
        gen_keyboard_free();
        lnd_deinit();
        wt_io_file_deinit();
    }
}

TEST_F(AttractData, PackingDemosThatWereNotRecordedFails) {
    // The archive must never be written without the demos the list plays.
    BuildSummary summary;
    std::string error;
    BuildOptions options;
    options.pack_demos = true;
    EXPECT_EQ(build_content((dir_.path() / "data").string(), summary, error, options), 0);
    EXPECT_NE(error.find("DEMO1.DAT"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_.path() / "data" / "RESOURCE.DAT"));
}
