// Textures and animations: names and slots, loading from PCX with alpha
// maps, animation stepping, scrolling, zones and the sky texture.
#include "lnd_test_support.h"

#include "engine/gen_gl.h"
#include "engine/gen_texture.h"

#include <cstring>

using namespace lndtest;

namespace {

class GenTexture : public EngineTest {
  protected:
    // Zeroes the copy before reading, so the fields are defined even when gen_tex_get_info rejects
    // the slot.
    gen_texture info(int slot) {
        gen_texture t;
        std::memset(&t, 0, sizeof t);
        gen_tex_get_info(slot, &t);
        return t;
    }
};

// With no GL context the bitmap is loaded but not uploaded, so gl_texture stays 0.
TEST_F(GenTexture, LoadsPcxWithoutAContext) {
    ASSERT_EQ(gen_gl_ready(), 0);
    write_file("grass.pcx", make_plain_pcx(64, 48, 255));
    // The picture is filled with index 255 and 255 is made transparent, so the result is 32-bit
    // with has_alpha set.
    gen_tex_set_transparent_color(255);
    const int slot = gen_tex_load("GRASS", "GRASS.PCX", nullptr, 3);
    ASSERT_GE(slot, 0);
    const gen_texture t = info(slot);
    EXPECT_EQ(t.in_use, 1);
    EXPECT_EQ(t.zone, 3);
    EXPECT_STREQ(t.name, "GRASS");
    EXPECT_EQ(t.gl_texture, 0u);
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.height, 48);
    EXPECT_EQ(t.depth, 32);
    EXPECT_EQ(t.has_alpha, 1);
    // A height of 48 is not a power of two; this is reported, but the load still succeeds.
    EXPECT_EQ(reports(), std::vector<std::string>{"gen_tex_load: texture bitmap GRASS has a non "
                                                  "power of 2 width (64) or height (48)"});
    // Texture names are compared case-sensitively: "grass" is not found.
    EXPECT_EQ(gen_tex_seek("GRASS"), slot);
    EXPECT_EQ(gen_tex_seek("grass"), -1);
}

TEST_F(GenTexture, NamesAreUniqueAndSlotsLowestFirst) {
    write_file("a.pcx", make_plain_pcx(2, 2));
    // Slots are taken lowest first. A repeated name is refused with -1, and freeing zone 0 empties
    // slots 0 and 1, so C gets slot 0 again.
    EXPECT_EQ(gen_tex_load("A", "a.pcx", nullptr, 0), 0);
    EXPECT_EQ(gen_tex_load("A", "a.pcx", nullptr, 0), -1);
    EXPECT_EQ(reports(), std::vector<std::string>{"texture name A is already in use"});
    EXPECT_EQ(gen_tex_create_var("B", 0), 1);
    gen_tex_free_zone(0);
    EXPECT_EQ(gen_tex_create_var("C", 0), 0);
    // C holds slot 0, so creating slots 1 to GEN_TEX_SLOTS - 1 fills the table and the next create
    // has no slot.
    for (int i = 1; i < GEN_TEX_SLOTS; i++)
        gen_tex_create_var(("T" + std::to_string(i)).c_str(), 0);
    clear_reports();
    EXPECT_EQ(gen_tex_create_var("ONE_TOO_MANY", 0), -1);
    EXPECT_EQ(reports(), std::vector<std::string>{"no more empty texture slots"});
}

TEST_F(GenTexture, AlphaMapReplacesAlpha) {
    // Picture index 5 everywhere; alpha map index 0 on the left, 200 on the right.
    std::vector<unsigned char> pal(768, 0);
    write_file("pic.pcx", make_plain_pcx(4, 2, 5));
    write_file("alpha.pcx", make_pcx(4, 2, {0, 0, 200, 200, 0, 0, 200, 200}, pal));
    write_file("odd.pcx", make_plain_pcx(2, 2));
    const int slot = gen_tex_load("P", "pic.pcx", "alpha.pcx", 0);
    ASSERT_GE(slot, 0);
    // has_alpha depends on the picture's transparent index, not on the alpha map, so it stays 0
    // here.
    EXPECT_EQ(info(slot).has_alpha, 0); // only the palette's transparent index sets it
    EXPECT_TRUE(reports().empty());
    // The 2 x 2 map does not match the 4 x 2 picture; the mismatch is reported, but a slot is
    // still returned.
    const int other = gen_tex_load("Q", "pic.pcx", "odd.pcx", 0);
    EXPECT_GE(other, 0);
    EXPECT_EQ(count_reports("gen_tex_load: width and height of the alpha map should be the same "
                            "that the texture pic.pcx odd.pcx"),
              1);
}

// A missing picture records one exit with code 1, and the slot is released, so the name cannot be
// found.
TEST_F(GenTexture, MissingPictureEndsTheProgramAndFreesTheSlot) {
    EXPECT_EQ(gen_tex_load("GONE", "nothing.pcx", nullptr, 0), -1);
    ASSERT_EQ(exits().size(), 1u);
    EXPECT_EQ(exits()[0].first, 1);
    EXPECT_EQ(gen_tex_seek("GONE"), -1);
}

// A and B get made-up GL ids 11 and 22, and only B has alpha; the animation's own texture copies
// whichever frame is showing.
TEST_F(GenTexture, AnimationSteppedAcrossFrames) {
    const int a_slot = gen_tex_create_var("A", 0);
    const int b_slot = gen_tex_create_var("B", 0);
    gen_texture a = info(a_slot), b = info(b_slot);
    a.gl_texture = 11;
    b.gl_texture = 22;
    b.has_alpha = 1;
    gen_tex_set_info(a_slot, &a);
    gen_tex_set_info(b_slot, &b);

    const int anim = gen_tex_create_animation("FIRE", 0);
    ASSERT_EQ(anim, 0);
    gen_tex_add_frame_to_animation(anim, "A", 0.5f);
    gen_tex_add_frame_to_animation(anim, "B", 0.25f);
    gen_tex_animation rec;
    ASSERT_TRUE(gen_tex_get_animation(anim, &rec));
    const int own = rec.texture;
    EXPECT_EQ(own, gen_tex_seek("FIRE"));
    EXPECT_EQ(rec.frame_count, 2);
    EXPECT_FLOAT_EQ(rec.total, 0.75f);
    EXPECT_EQ(info(own).gl_texture, 11u);

    // 0.01 steps: A for about 50 steps, B for about 25, then A again.
    std::vector<int> changes;
    uint32_t shown = 11;
    // 160 steps of 0.01 cover 1.6 of time: B from about step 50, A from about 75, B from about
    // 125, A from about 150.
    for (int step = 1; step <= 160; step++) {
        gen_tex_animate(0.01f);
        if (info(own).gl_texture != shown) {
            shown = info(own).gl_texture;
            changes.push_back(step);
        }
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_NEAR(changes[0], 50, 1);
    EXPECT_NEAR(changes[1] - changes[0], 25, 1);
    EXPECT_NEAR(changes[2] - changes[1], 50, 1);
    // An odd number of changes leaves B showing, and B's has_alpha is 1.
    EXPECT_EQ(info(own).has_alpha, changes.size() % 2 == 1 ? 1 : 0);
}

TEST_F(GenTexture, LargeStepPassesSeveralFrames) {
    gen_tex_create_var("A", 0);
    gen_tex_create_var("B", 0);
    const int anim = gen_tex_create_animation("FIRE", 0);
    gen_tex_add_frame_to_animation(anim, "A", 0.5f);
    gen_tex_add_frame_to_animation(anim, "B", 0.25f);
    // 1.0 runs A (0.5) and B (0.25), then 0.25 into A, which leaves 0.5 - 0.25 = 0.25 of A.
    gen_tex_animate(1.0f); // A -> B -> A
    gen_tex_animation rec;
    gen_tex_get_animation(anim, &rec);
    EXPECT_EQ(rec.current_frame, 0);
    EXPECT_FLOAT_EQ(rec.time_left, 0.25f);
    // 1334 cycles of 0.75 make 1000.5; the remaining 0.1 comes out of A's 0.25, leaving 0.15. The
    // tolerance allows for float rounding.
    gen_tex_animate(1000.6f); // 1334 whole cycles and 0.1 more
    gen_tex_get_animation(anim, &rec);
    EXPECT_EQ(rec.current_frame, 0);
    EXPECT_NEAR(rec.time_left, 0.15f, 1e-3);
}

TEST_F(GenTexture, AnimationEdgeCases) {
    gen_tex_create_var("A", 0);
    const int still = gen_tex_create_animation("STILL", 0);
    gen_tex_add_frame_to_animation(still, "A", 0.0f);
    // NOPE names no texture, so its frame is stored as -1.
    gen_tex_add_frame_to_animation(still, "NOPE", 0.0f);
    gen_tex_animate(0.01f); // all delays zero: stays (and returns)
    gen_tex_animation rec;
    gen_tex_get_animation(still, &rec);
    EXPECT_EQ(rec.current_frame, 0);
    EXPECT_EQ(rec.frames[1], -1);
    // Frames 2 to 49 bring the count to 50, so the next add is refused as too many frames.
    for (int i = 2; i < 50; i++)
        gen_tex_add_frame_to_animation(still, "A", 0.1f);
    clear_reports();
    gen_tex_add_frame_to_animation(still, "A", 0.1f);
    // Animation 7 is in range but unused, while 100 is past the table.
    gen_tex_add_frame_to_animation(7, "A", 0.1f);
    gen_tex_add_frame_to_animation(100, "A", 0.1f);
    gen_tex_get_animation(-1, &rec);
    const std::vector<std::string> expected = {
        "gen_tex_add_frame_to_animation: too many frames -> 50",
        "gen_tex_add_frame_to_animation: animation number not in use -> 7",
        "gen_tex_add_frame_to_animation: animation out of range -> 100",
        "gen_tex_get_animation: animation out of range -> -1"};
    EXPECT_EQ(reports(), expected);
    // An animation whose name is taken is refused instead of having no texture.
    EXPECT_EQ(gen_tex_create_animation("A", 0), -1);
    // STILL holds animation 0, so these fill the remaining entries and LAST is refused.
    for (int i = 1; i < GEN_TEX_ANIMATIONS; i++)
        gen_tex_create_animation(("ANIM" + std::to_string(i)).c_str(), 0);
    clear_reports();
    EXPECT_EQ(gen_tex_create_animation("LAST", 0), -1);
    EXPECT_EQ(reports(),
              std::vector<std::string>{"gen_tex_create_animation: cant create more animations"});
}

// Freeing zone 3 drops the zone-3 texture and the animation together with its own texture slot,
// and leaves zone 0 alone.
TEST_F(GenTexture, FreeingAZoneKeepsTheOthers) {
    gen_tex_create_var("KEEP", 0);
    gen_tex_create_var("DROP", 3);
    const int anim = gen_tex_create_animation("ANIM", 3);
    gen_tex_free_zone(3);
    EXPECT_GE(gen_tex_seek("KEEP"), 0);
    EXPECT_EQ(gen_tex_seek("DROP"), -1);
    EXPECT_EQ(gen_tex_seek("ANIM"), -1);
    gen_tex_animation rec;
    EXPECT_EQ(gen_tex_get_animation(anim, &rec), 0);
    gen_tex_free_zone(-1);
    EXPECT_EQ(gen_tex_seek("KEEP"), -1);
}

TEST_F(GenTexture, InfoRangeAndSkyTexture) {
    gen_texture t;
    // Valid numbers run from 0 to gen_tex_count() - 1, which is 299, so 300 and -1 are both
    // rejected.
    EXPECT_EQ(gen_tex_get_info(300, &t), 0);
    EXPECT_EQ(gen_tex_set_info(-1, &t), 0);
    const int slot = gen_tex_create_var("SKY", 0);
    gen_tex_create_var("OTHER", 0);
    EXPECT_EQ(lnd_set_sky_texture("OTHER"), 1);
    // The global holds OTHER's slot, which comes right after SKY's. The failed call for NONE
    // leaves it unchanged.
    EXPECT_EQ(gen_global_var_get(LNDVAR_SKY_TEXTURE_NUMBER), slot + 1);
    EXPECT_EQ(lnd_set_sky_texture("NONE"), 0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_SKY_TEXTURE_NUMBER), slot + 1);
    const std::vector<std::string> expected = {
        "gen_tex_get_info: num texture out of range -> 300",
        "gen_tex_set_info: num texture out of range -> -1",
        "cant set sky texture because texture NONE doest exist"};
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(gen_tex_count(), 300);
}

TEST_F(GenTexture, NotInitedAndInitedTwice) {
    // A second init is refused with 0. After deinit, every call reports that the system is not
    // inited.
    EXPECT_EQ(gen_tex_init(10, 10), 0);
    EXPECT_EQ(count_reports("textures have been already inited"), 1);
    gen_tex_deinit();
    clear_reports();
    EXPECT_EQ(gen_tex_seek("X"), -1);
    EXPECT_EQ(gen_tex_create_var("X", 0), -1);
    gen_tex_free_zone(-1);
    const std::vector<std::string> expected = {"gen_tex_seek: the textures system is not inited",
                                               "gen_tex_create_var: the textures system is not "
                                               "inited",
                                               "gen_tex_free_zone: the textures system is not "
                                               "inited"};
    EXPECT_EQ(reports(), expected);
    // Re-inits with the standard sizes so the texture system is inited again when the test ends.
    gen_tex_init(GEN_TEX_SLOTS, GEN_TEX_ANIMATIONS);
}

} // namespace
