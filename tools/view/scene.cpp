// Generated scene of the level viewer: a hilly map with a few textures, a sky
// and sprites made in memory, for looking at the renderer and timing it
// without any data files. Also the fly-through path.
#include "view.h"

#include "engine/gen_bitmap.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_height.h"
#include "engine/lnd_map.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Small deterministic generator, so that every run shows the same scene.
struct Lcg {
    uint32_t s;
    // Linear congruential step modulo 2^32. It returns the top 24 bits, because the low bits of
    // such a generator repeat quickly. Seed 1 gives s = 1015568748 and returns 3967065.
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    // Divides by 2^24, so the result lies in [0, 1) and never reaches 1.
    double unit() { return next() / double(1u << 24); }
};

// Square RGBA image of flat colour plus noise. The same offset d in [-noise, noise] goes on all
// three channels, so the noise varies brightness, not hue. For example, with noise 25, d = rng %
// 51 - 25, and red 70 ranges over 45 to 95.
std::vector<uint8_t> pattern(int size, uint8_t r, uint8_t g, uint8_t b, int noise, uint32_t seed) {
    std::vector<uint8_t> px(size * size * 4);
    Lcg rng{seed};
    for (int i = 0; i < size * size; ++i) {
        const int d = static_cast<int>(rng.next() % (2 * noise + 1)) - noise;
        auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
        px[i * 4 + 0] = clamp(r + d);
        px[i * 4 + 1] = clamp(g + d);
        px[i * 4 + 2] = clamp(b + d);
        px[i * 4 + 3] = 255;
    }
    return px;
}

// A tree-like sprite: a green disc over a brown trunk, transparent around.
std::vector<uint8_t> tree_sprite(int size) {
    // Starts all zero, so every pixel outside the disc and trunk has alpha 0.
    std::vector<uint8_t> px(size * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &px[(y * size + x) * 4];
            const double dx = x - size / 2.0, dy = y - size * 0.4;
            // Disc centred at (size/2, 0.4 size) with a radius of about 0.35 size: for 64 pixels
            // that is centre (32, 25.6) and radius near 22. The trunk is 0.14 size wide and only
            // in the lower half.
            if (dx * dx + dy * dy < size * size * 0.12) {
                p[0] = 30, p[1] = 120 + (x * 7 + y * 3) % 40, p[2] = 30, p[3] = 255;
            } else if (std::abs(dx) < size * 0.07 && y > size * 0.5) {
                p[0] = 110, p[1] = 70, p[2] = 30, p[3] = 255;
            }
        }
    return px;
}

// Sum of three waves in grid units, ranging from -75 to 155. view_build_hills uses 95 and 120 as
// its rock and snow heights.
double hill(double x, double z) {
    return 60 * std::sin(x * 0.21) * std::cos(z * 0.17) + 35 * std::sin(x * 0.07 + z * 0.11) +
           20 * std::cos(z * 0.31 - x * 0.05) + 40;
}

} // namespace

// rgba must hold width * height * 4 bytes, because the copy and alpha scan go by its size. Any
// zero alpha byte marks the texture as transparent. The pixels are uploaded to a new GL texture,
// which is then stored into the slot's info. The temporary bitmap is freed after the upload.
int view_texture_from_rgba(const char* name, int width, int height,
                           const std::vector<uint8_t>& rgba) {
    const int slot = gen_tex_create_var(name, lnd_memory_zone());
    if (slot < 0) return -1;
    gen_bitmap bmp{};
    bmp.width = width;
    bmp.height = height;
    bmp.depth = 32;
    bmp.pixels = static_cast<unsigned char*>(gen_mem_alloc(rgba.size(), "view texture"));
    if (!bmp.pixels) return -1;
    std::memcpy(bmp.pixels, rgba.data(), rgba.size());
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] == 0) bmp.has_transparency = 1;
    const uint32_t gl = gen_tex_gl_create();
    gen_tex_gl_upload(gl, &bmp);
    gen_texture tex{};
    gen_tex_get_info(slot, &tex);
    tex.gl_texture = gl;
    tex.has_alpha = bmp.has_transparency;
    tex.width = width;
    tex.height = height;
    tex.depth = 32;
    gen_tex_set_info(slot, &tex);
    gen_bit_free(&bmp);
    return slot;
}

int view_build_hills(lnd_map* map, int size) {
    const float cs = 20.0f;
    // Sets the same globals a definition file would, so code reading map width, height and cell
    // size agrees with the allocated map.
    gen_global_var_set(LNDVAR_MAP_WIDTH, size);
    gen_global_var_set(LNDVAR_MAP_HEIGHT, size);
    gen_global_var_set(LNDVAR_CELL_SIZE, cs);
    if (lnd_map_alloc(map, size, size, cs) != 0) return 0;

    const int grass = view_texture_from_rgba("GRASS", 32, 32, pattern(32, 70, 150, 60, 25, 1));
    const int grass2 = view_texture_from_rgba("GRASS2", 32, 32, pattern(32, 95, 165, 50, 30, 2));
    const int rock = view_texture_from_rgba("ROCK", 32, 32, pattern(32, 130, 120, 110, 35, 3));
    const int snow = view_texture_from_rgba("SNOW", 32, 32, pattern(32, 235, 235, 245, 10, 4));
    const int sky = view_texture_from_rgba("SKY", 64, 64, pattern(64, 110, 160, 235, 30, 5));
    const int tree = view_texture_from_rgba("TREE", 64, 64, tree_sprite(64));
    gen_global_var_set(LNDVAR_SKY_TEXTURE_NUMBER, sky);
    gen_global_var_set(LNDVAR_FOG_RED, 0.75);
    gen_global_var_set(LNDVAR_FOG_GREEN, 0.85);
    gen_global_var_set(LNDVAR_FOG_BLUE, 1.0);

    // Vertices run to size inclusive: (size+1)² corners for size² cells. Shade comes from central
    // differences of hill and stays between 0.5 and 1. For example, a slope of 30 gives a shade of
    // 1 - 30/120 = 0.75.
    for (int z = 0; z <= size; ++z)
        for (int x = 0; x <= size; ++x) {
            lnd_set_altitude(map, x, z, static_cast<float>(hill(x, z)));
            const double slope = std::abs(hill(x + 1, z) - hill(x - 1, z)) +
                                 std::abs(hill(x, z + 1) - hill(x, z - 1));
            const float shade = static_cast<float>(1.0 - std::min(0.5, slope / 120.0));
            const float rgb[3] = {shade, shade, shade};
            lnd_set_light(map, x, z, rgb);
        }
    Lcg rng{7};
    for (int z = 0; z < size; ++z)
        for (int x = 0; x < size; ++x) {
            // Chosen by height at the cell centre: above 120 snow, above 95 rock, otherwise one of
            // the two grasses at random. Each cell also gets a random rotation from 0 to 3.
            const double h = hill(x + 0.5, z + 0.5);
            int t = (rng.next() & 1) ? grass : grass2;
            if (h > 120)
                t = snow;
            else if (h > 95)
                t = rock;
            map->cells[x + z * size].texture = static_cast<int16_t>(t);
            lnd_set_cell_rotation(map, x, z, static_cast<int>(rng.next() % 4));
        }

    // Trees: camera-facing sprites standing on the ground.
    gen_obj_init_type(10, lnd_memory_zone());
    gen_object_type type{};
    gen_obj_get_type(10, &type);
    type.category = GEN_OBJ_CATEGORY_SPRITE;
    type.resource = tree;
    type.scale_x = 30;
    type.scale_y = 40;
    gen_obj_set_type(10, &type);
    // size²/12 attempts, such as 833 for size 100. Spots over rock or snow height are skipped. The
    // same generator continues from the cell loop, so placement is the same every run.
    for (int i = 0; i < size * size / 12; ++i) {
        const float x = static_cast<float>(rng.unit() * (size - 1) * cs);
        const float z = static_cast<float>(rng.unit() * (size - 1) * cs);
        if (hill(x / cs, z / cs) > 95) continue;
        // Raised 18 units above the ground at that point.
        gen_obj_create(10, x, lnd_get_height(map, x, z) + 18, z);
    }
    return 1;
}

// Walks an ellipse at 0.32 of the map's width and depth around its centre. Heading follows the
// tangent (tx, tz), the derivative of the position. For example, u = 0 puts the camera at (centre
// x + rx, centre z), the tangent is (0, rz), and atan2(0, -rz) = pi gives angle_y = 3.14, facing
// +z.
view_camera view_flight_camera(const lnd_map* map, double u) {
    const double side = map->width * static_cast<double>(map->cell_size);
    const double depth = map->height * static_cast<double>(map->cell_size);
    const double a = u * 2 * 3.14159265358979;
    // An ellipse around the centre; the camera looks along the path, a little down.
    const double rx = side * 0.32, rz = depth * 0.32;
    view_camera c{};
    c.x = side / 2 + rx * std::cos(a);
    c.z = depth / 2 + rz * std::sin(a);
    const double tx = -rx * std::sin(a), tz = rz * std::cos(a);
    // Heading: angle y turns the view from -z toward +x (scaled by 3.14 / pi).
    c.angle_y = std::atan2(tx, -tz) * 3.14 / 3.14159265358979;
    // Low over the ground, as the game's camera follows the player, so that
    // hills hide what lies behind them.
    c.angle_x = 0.12;
    // Height is 1.5 cells above the highest of 5 x 5 samples one cell apart. Only samples inside
    // the map count. Because ground starts at 0, ground below zero is treated as 0.
    double ground = 0;
    const float cs = map->cell_size;
    for (int i = -2; i <= 2; ++i)
        for (int k = -2; k <= 2; ++k) {
            const double px = c.x + i * cs, pz = c.z + k * cs;
            if (px > 0 && pz > 0 && px < side && pz < depth)
                ground = std::max(ground, double(lnd_get_height(map, float(px), float(pz))));
        }
    c.y = ground + 1.5 * cs;
    return c;
}

