// The game's frames on the screen (runs under Xvfb), drawn from a copy of the
// generated game data: a running mission shows the landscape and the head-up
// display, the briefing and the help page cover the screen, and the attract
// mode without a demo list stays black but for its messages; a mission
// restarted after a death looks as at its first start, around a view
// smaller than the window the frame is black, and every drawing path draws
// the same pixels.
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game.h"
#include "app/game_menus.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/player.h"
#include "engine/gen_batch.h"
#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_render.h"
#include "shell/shell_fixture.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_strfile.h"

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* abbreviation() { return "ENG"; }
void reload_levels(const char* file) {
    free_levels_information();
    init_levels_information(file);
}

class GameGl : public ShellWindow {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }
    int view_width() override { return 640; }
    int view_height() override { return 480; }
    void SetUp() override {
        const fs::path data = fs::path(KWENDO_BINARY_DIR) / "game";
        if (!fs::exists(data / "DATA" / "TEXTS.TXT")) GTEST_SKIP() << "no generated game data in " << data;
        fs::copy(data, fs::current_path(), fs::copy_options::recursive);
        fs::remove("RESOURCE.DAT"); // the loose files are read
        wt_error_init(&off);
        wt_list_init(&off);
        wt_mem_init(&off);
        wt_string_init(&off);
        ShellWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(wt_gl_active(), 1);
        font_module_start(&off);
        const menu_settings ms{&off, 320, 240};
        menu_module_start(&ms);
        char file[50] = "";
        ASSERT_GT(wt_io_get_string("Application", "FNTFile", file, sizeof file, kTexts), 0);
        ASSERT_EQ(font_load(&font, file, 3), 1);
        language_set_links(language_links{kTexts, abbreviation, &font, game_menu_command, reload_levels});
        language_changed();
        game_set_links(game_links{&font, nullptr, kTexts, "KWENDO.INI", actions});
        game_init(wt_dsp_view());
        started = true;
    }
    void TearDown() override {
        if (started) {
            game_deinit();
            game_menus_free();
            font_free(&font);
            language_set_links(language_links{});
        }
        ShellWindow::TearDown();
    }
    // Pixels of the shown frame that are not black, out of a grid of samples.
    int lit_samples(int* total) {
        glFinish();
        std::vector<unsigned char> p(640 * 480 * 4);
        // The software renderer keeps the presented frame in the back buffer.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int lit = 0;
        *total = 0;
        for (int y = 0; y < 480; y += 16)
            for (int x = 0; x < 640; x += 16) {
                const unsigned char* c = &p[(y * 640 + x) * 4];
                lit += c[0] > 8 || c[1] > 8 || c[2] > 8;
                ++*total;
            }
        return lit;
    }

    // The shown frame, RGB, row 0 at the bottom.
    std::vector<unsigned char> frame_rgb() {
        glFinish();
        std::vector<unsigned char> p(640 * 480 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // Leaves the briefing of the level just started and draws a frame after
    // `steps` game steps.
    void play_steps(int steps) {
        ASSERT_EQ(briefing_wait, 1);
        gen_keyboard_vector[57] = 1;
        game_frame();
        ASSERT_EQ(game_running, 1);
        for (int i = 0; i < steps; i++) {
            game_step();
            game_after_steps();
        }
        game_frame();
    }

    static constexpr const char* kTexts = "DATA\\TEXTS.TXT";
    static inline const int off = 0;
    wt_font font{};
    unsigned char actions[8] = {};
    bool started = false;
};

} // namespace

TEST_F(GameGl, RunningMissionFrameShowsTheLandscapeAndTheHud) {
    current_level = 1;
    start_level();
    ASSERT_EQ(in_game, 1);
    ASSERT_EQ(briefing_wait, 1);
    gen_keyboard_vector[57] = 1;
    game_frame();
    ASSERT_EQ(game_running, 1);
    for (int i = 0; i < 200; i++) {
        game_step();
        game_after_steps();
    }
    ASSERT_GT(player.player_energy, 0); // the energy icons are part of the frame
    game_frame();
    EXPECT_GT(lnd_render_get_stats().triangles_drawn, 0);
    int total = 0;
    const int lit = lit_samples(&total);
    EXPECT_GT(lit, total * 3 / 4) << lit << " of " << total << " samples lit";
    EXPECT_FALSE(fs::exists("error.txt"));
}

TEST_F(GameGl, BriefingAndHelpPageCoverTheScreen) {
    int total = 0;
    game_frame(); // attract mode without a demo list: black but for the messages
    int lit = lit_samples(&total);
    EXPECT_LT(lit, total / 4);

    game_menu_command(1004, MENU_SELECT, 0);
    ASSERT_EQ(help_shown, 1);
    game_frame();
    lit = lit_samples(&total);
    EXPECT_GT(lit, total * 3 / 4) << "help page";

    game_menu_command(2004, MENU_SELECT, 0);
    current_level = 2;
    start_level();
    ASSERT_EQ(briefing_wait, 1);
    game_frame();
    lit = lit_samples(&total);
    EXPECT_GT(lit, total * 3 / 4) << "briefing";
    EXPECT_EQ(game_running, 0);
    EXPECT_FALSE(fs::exists("error.txt"));
}

// After a death the Restart menu starts the mission again in the light its
// definition file gives, not in the darkness the death sequence left.
TEST_F(GameGl, MissionRestartedAfterADeathLooksAsAtItsFirstStart) {
    pref_sky = 0; // the solid background colour
    pref_fog = 0;
    // What carries on from one level to the next by design is set alike
    // before each start: the random numbers, the sky's drift, the icons' pulse.
    auto start = [] {
        game_random_seed(11);
        gen_global_var_set(LNDVAR_SKY_OFFSET_X, 0);
        gen_global_var_set(LNDVAR_SKY_OFFSET_Z, 0);
        game_time = 0;
    };
    current_level = 1;
    start();
    start_level();
    play_steps(150);
    const std::vector<unsigned char> first = frame_rgb();

    player_hurt(player.player_energy);
    for (int i = 0; i < 2000 && game_current_menu() != 7; i++) {
        game_step();
        game_after_steps();
    }
    ASSERT_EQ(game_current_menu(), 7);
    game_frame();
    int total = 0;
    const int dark = lit_samples(&total);
    EXPECT_LT(dark, total / 4) << "the death darkens the scene";

    start();
    game_menu_command(11004, MENU_SELECT, 0);
    play_steps(150);
    const std::vector<unsigned char> again = frame_rgb();
    int differ = 0;
    for (size_t i = 0; i < first.size(); i += 3)
        differ += first[i] != again[i] || first[i + 1] != again[i + 1] || first[i + 2] != again[i + 2];
    EXPECT_EQ(differ, 0) << "pixels that differ from the first start";
    EXPECT_FALSE(fs::exists("error.txt"));
}

// In full screen the view is a rectangle inside a larger window: the
// landscape's background colour fills the view only, the rest stays black.
TEST_F(GameGl, AroundAViewSmallerThanTheWindowTheFrameIsBlack) {
    current_level = 1;
    start_level();
    constexpr int x0 = 80, y0 = 60, w = 480, h = 360;
    glViewport(x0, y0, w, h);
    play_steps(50);
    glViewport(0, 0, 640, 480);
    ASSERT_GT(gen_global_var_get(LNDVAR_FOG_RED) + gen_global_var_get(LNDVAR_FOG_GREEN) +
                  gen_global_var_get(LNDVAR_FOG_BLUE),
              0.5);
    const std::vector<unsigned char> p = frame_rgb();
    int outside = 0, lit_outside = 0, inside = 0, lit_inside = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            const unsigned char* c = &p[(y * 640 + x) * 3];
            const bool lit = c[0] > 8 || c[1] > 8 || c[2] > 8;
            if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) {
                inside++;
                lit_inside += lit;
            } else {
                outside++;
                lit_outside += lit;
            }
        }
    EXPECT_EQ(lit_outside, 0) << "of " << outside << " samples around the view";
    EXPECT_GT(lit_inside, inside * 3 / 4) << "of " << inside << " samples in the view";
}

// The demo files the attract mode plays (DEMOS.TXT), in its order.
std::vector<std::string> shipped_demos() {
    std::vector<std::string> demos;
    int n = 0;
    wt_io_get_int("Demos", "NbDemos", &n, "DATA\\DEMOS.TXT");
    for (int i = 1; i <= n; ++i) {
        char key[16], file[128] = "";
        std::snprintf(key, sizeof key, "Demo_%02d", i);
        wt_io_get_string("Demos", key, file, sizeof file, "DATA\\DEMOS.TXT");
        const std::string f = file;
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".DAT") == 0) demos.push_back(f);
    }
    return demos;
}

// The shipped demos' frames at fixed steps, drawn on every path: one call per
// vertex (the reference), client arrays in the order of the terrain walk, and
// the terrain grouped by texture from the streaming buffer and, as on a
// driver without buffer objects, from client arrays. The same pixels, with
// the sky and the fade on and off; grouping saves draw calls.
TEST_F(GameGl, EveryDrawingPathDrawsTheSamePixels) {
    ASSERT_EQ(gen_gl_has_buffers(), 1) << "the display's driver has buffer objects";
    struct Path {
        const char* name;
        int path;
        int buffers;
    };
    const Path paths[] = {{"client arrays", GEN_DRAW_ARRAYS, 1},
                          {"grouped, buffer objects", GEN_DRAW_GROUPED, 1},
                          {"grouped, client arrays", GEN_DRAW_GROUPED, 0}};
    std::vector<unsigned char> calls(640 * 480 * 4), px(640 * 480 * 4);
    auto frame = [](const Path& p, std::vector<unsigned char>& out) {
        gen_batch_set_path(p.path);
        gen_gl_allow_buffers(p.buffers);
        gen_gl_counters_take();
        game_frame();
        glFinish();
        glReadBuffer(GL_BACK); // the software renderer keeps the presented frame there
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return gen_gl_counters_take();
    };
    const std::vector<std::string> demos = shipped_demos();
    ASSERT_GE(demos.size(), 4u);
    int compared = 0, objects = 0;
    long draws_walk = 0, draws_grouped = 0;
    for (const std::string& demo : demos) {
        ASSERT_EQ(demo_load_and_start(demo.c_str()), 1) << demo;
        const int total = movement_count;
        for (int step = 0; game_running && step < total; ++step) {
            if (step % 400 == 200) {
                pref_fog = (step / 400) % 2;
                pref_sky = (step / 800) % 2 == 0;
                frame(Path{"calls", GEN_DRAW_CALLS, 1}, calls);
                const lnd_render_stats drawn = lnd_render_get_stats();
                ASSERT_GT(drawn.triangles_drawn, 0) << demo << " step " << step;
                objects += drawn.objects_drawn;
                for (const Path& p : paths) {
                    const gen_gl_counters c = frame(p, px);
                    if (p.path == GEN_DRAW_ARRAYS) draws_walk += c.draws;
                    if (p.path == GEN_DRAW_GROUPED && p.buffers) draws_grouped += c.draws;
                    int differ = 0;
                    for (size_t i = 0; i < px.size(); i += 4)
                        differ += px[i] != calls[i] || px[i + 1] != calls[i + 1] ||
                                  px[i + 2] != calls[i + 2];
                    EXPECT_EQ(differ, 0)
                        << demo << " step " << step << " sky " << pref_sky << " fog " << pref_fog
                        << ", " << p.name;
                }
                ++compared;
            }
            game_step();
            game_after_steps();
        }
    }
    gen_batch_set_path(GEN_DRAW_GROUPED);
    gen_gl_allow_buffers(1);
    EXPECT_GE(compared, 12);
    EXPECT_GT(objects, compared) << "models and sprites were compared too";
    EXPECT_LT(draws_grouped * 4, draws_walk * 3) << "grouping by texture saves draw calls";
    EXPECT_FALSE(fs::exists("error.txt"));
}
