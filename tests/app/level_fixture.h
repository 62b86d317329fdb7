// Small levels built by the tests: a definition file with the object types
// the rules give meaning to, a map file with a height function, textured
// cells and placed objects, and a fixture that loads them and steps the game.
#pragma once

#include "app/demo.h"
#include "app/enemies.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/particles.h"
#include "app/player.h"
#include "engine/gen_object.h"
#include "engine/lnd_test_support.h"
#include "input/gen_keyboard.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apptest {

// Object types of the test levels, as definition-file lines.
inline std::string standard_types() {
    std::string d;
    auto type = [&](int n, std::vector<std::pair<int, float>> skills, float scale = 1) {
        d += "OBJECT_TYPE " + std::to_string(n) + "\r\nCATEGORY 1\r\nALPHA 1\r\n";
        d += "SCALE_X " + std::to_string(scale) + "\r\nSCALE_Y " + std::to_string(scale) + "\r\nSCALE_Z " +
             std::to_string(scale) + "\r\n";
        for (auto [i, v] : skills) d += "SKILL " + std::to_string(i) + " = " + std::to_string(v) + "\r\n";
    };
    type(1, {});                                      // player start / figure
    type(2, {{1, 99}, {2, 10}, {7, 5}});              // partner figure, with shadow
    type(5, {}, 2);                                   // shadows
    for (int n : {15, 16, 17, 18}) type(n, {});       // particles
    type(70, {{2, 12}, {4, 40}});                     // barrier: cylinder
    type(100, {{2, 12}, {4, 40}});                    // harmless post: cylinder
    type(101, {{0, 1}, {2, 100}, {4, 40}});           // wall
    type(102, {{0, 2}, {2, 60}, {3, 60}, {4, 10}});   // low box (a platform)
    type(103, {{2, 30}, {3, 30}, {4, 10}, {7, 3}});   // static low cylinder, skill 7 = shadow type 3
    type(113, {{1, 13}, {2, 30}, {3, 30}, {4, 10}, {7, -1}}); // sinking platform
    type(120, {{1, 20}, {2, 30}, {3, 30}, {4, 10}, {7, -1}}); // path platform
    type(190, {});                                     // waypoints
    type(191, {});
    type(200, {{1, 1}, {2, 12}, {4, 30}, {6, 0.01f}, {7, 5}}); // fighting animal, wanders
    type(201, {{2, 12}, {4, 30}});                     // static hazard
    type(205, {{1, 5}, {2, 8}, {4, 20}, {6, 0.01f}, {7, -1}}); // wanderer kind 5
    type(210, {{1, 10}, {2, 10}, {4, 30}, {7, -1}});  // striker
    type(211, {{1, 11}, {2, 10}, {4, 30}, {7, -1}});  // knocker
    type(212, {{1, 30}, {4, 10}, {7, 5}});            // bouncer
    type(213, {{1, 40}, {5, 50}, {6, 0}, {7, -1}});   // launcher with no delay range
    type(214, {{1, 95}, {6, 0.05f}, {7, 5}});         // spinner
    type(215, {{1, 45}, {4, 5}, {5, 0.1f}, {7, 5}});  // launched object
    type(265, {{1, 45}, {4, 5}, {5, 0.1f}, {7, 5}});
    type(266, {{1, 45}, {4, 5}, {5, 0.1f}, {7, 5}});
    type(220, {{1, 1}, {2, 8}, {4, 10}, {6, 0.02f}, {7, 5}}); // flying insect
    type(230, {{1, 20}, {2, 10}, {4, 10}, {6, 0.01f}, {7, 5}}); // ground path follower
    type(250, {{1, 5}, {2, 12}, {4, 30}, {6, 0.01f}, {7, 5}}); // animal with three attack poses
    type(192, {});
    type(296, {{0, 7}});                                // a shape that does not exist
    type(290, {{1, 77}, {7, -1}});                      // a movement that does not exist
    type(291, {{1, 1}});                                // acting, but no shadow type
    type(297, {{2, 10}, {4, 20}});                     // energy +1
    type(298, {{2, 10}, {4, 20}});                     // energy full
    type(299, {{2, 10}, {4, 20}});                     // key
    return d;
}

inline gen_object make_object(int type, double x, double y, double z, double angle_y = 0) {
    gen_object o{};
    o.in_use = 1;
    o.type = int16_t(type);
    o.x = x;
    o.y = y;
    o.z = z;
    o.angle_y = angle_y;
    o.scale_x = o.scale_y = o.scale_z = 1;
    o.alpha = 1;
    return o;
}

struct TestMap {
    int size = 16;
    float cell = 20;
    std::function<float(int, int)> altitude = [](int, int) { return 0.0f; };
    std::map<std::pair<int, int>, int16_t> cell_texture; // file-local texture number per cell
    std::vector<std::pair<int16_t, std::string>> textures;
    std::vector<gen_object> objects;

    std::string bytes() const {
        std::string out;
        auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
        const int16_t version = 1;
        const int32_t w = size, h = size;
        put(&version, 2);
        put(&w, 4);
        put(&h, 4);
        put(&cell, 4);
        for (int z = 0; z <= size; z++)
            for (int x = 0; x <= size; x++) {
                const float a = altitude(x, z);
                put(&a, 4);
            }
        for (int i = 0; i < (size + 1) * (size + 1); i++) {
            const float l[3] = {1, 1, 1};
            put(l, 12);
        }
        for (int z = 0; z < size; z++)
            for (int x = 0; x < size; x++) {
                const uint8_t flags = 0;
                auto it = cell_texture.find({x, z});
                const int16_t t = it == cell_texture.end() ? int16_t(-1) : it->second;
                put(&flags, 1);
                put(&t, 2);
            }
        for (const auto& [number, name] : textures) {
            put(&number, 2);
            const uint8_t len = uint8_t(name.size());
            put(&len, 1);
            put(name.data(), name.size());
            out.push_back('\0');
        }
        const int16_t end = -999;
        put(&end, 2);
        const int32_t n = int32_t(objects.size());
        put(&n, 4);
        for (const gen_object& o : objects) put(&o, sizeof o);
        return out;
    }
};

class GameTest : public lndtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        wt_clear_close_requests();
        ASSERT_EQ(gen_keyboard_init(), 1);
        ASSERT_EQ(demo_tables_init(), 1);
        game_random_seed(7);
        demo_draws_reset();
        game_steps_reset();
        current_level = 0;
        pref_gender = 0;
        pref_demo_save_activated = 0;
        menu_shown = 0;
        paused = pause_latch = 0;
        effects().clear();
        set_play_effect_hook([](int n) { effects().push_back(n); });
    }
    void TearDown() override {
        level_end();
        demo_playback = 0;
        free_levels_information();
        set_play_effect_hook(nullptr);
        demo_tables_free();
        gen_keyboard_free();
        EngineTest::TearDown();
    }
    static std::vector<int>& effects() {
        static std::vector<int> list;
        return list;
    }
    int effect_count(int n) const {
        int c = 0;
        for (int e : effects()) c += e == n;
        return c;
    }

    // Writes the files and loads the level; the briefing is left at once.
    bool load(const TestMap& map, const std::string& extra_def = "") {
        lndtest::write_file("level.def", "LNDVAR_MAP_WIDTH " + std::to_string(map.size) + "\r\nLNDVAR_MAP_HEIGHT " +
                                             std::to_string(map.size) + "\r\nLNDVAR_CELL_SIZE " +
                                             std::to_string(int(map.cell)) + "\r\n" + extra_def + standard_types());
        lndtest::write_file("level.map", map.bytes());
        if (!level_load("level.def", "level.map")) return false;
        briefing_wait = 0;
        game_running = 1;
        return true;
    }
    // Loads and lets the player fall onto the ground.
    bool load_and_settle(const TestMap& map, const std::string& extra_def = "", int steps = 120) {
        if (!load(map, extra_def)) return false;
        run(steps);
        return true;
    }
    void run(int steps) {
        for (int i = 0; i < steps; i++) game_step();
    }
    void hold(int code, bool down) { gen_keyboard_vector[code] = down ? 1 : 0; }
    gen_object object(int n) {
        gen_object o{};
        gen_obj_get(n, &o);
        return o;
    }
    // Object number of the first live object of a type, or -1.
    int find_type(int type) {
        for (int pos = 0; pos < gen_obj_count(); pos++) {
            gen_obj_get_object_search_position(pos);
            const int n = gen_obj_get_next();
            if (object(n).type == type) return n;
        }
        return -1;
    }
    double px() const { return player.player_pos[0]; }
    double py() const { return player.player_pos[1]; }
    double pz() const { return player.player_pos[2]; }
};

} // namespace apptest
