// MDL models: a model written by the test writer reads back exactly, frames
// group into animations by name, frame groups and the older layout are read,
// frame blending picks the right frames, and damaged files are refused
// without reading out of bounds.
#include "engine/gen_bitmap.h"
#include "engine/gen_mdl.h"
#include "engine_data_fixture.h"
#include "mdl_writer.h"

#include <cstring>

namespace {

// Parses in the constructor and frees the model in the destructor, even when the parse stopped
// early. complete is 1 only when every part was read.
struct Parsed {
    mdl_model* m = nullptr;
    int complete = 0;
    explicit Parsed(const std::vector<uint8_t>& bytes) {
        m = gen_mdl_parse(bytes.data(), bytes.size(), &complete);
    }
    ~Parsed() { gen_mdl_model_free(m); }
};

// Formats each animation as "name first..last". The frame indices are inclusive.
std::vector<std::string> animation_names(const mdl_model* m) {
    std::vector<std::string> out;
    for (int i = 0; i < m->animation_count; i++)
        out.push_back(std::string(m->animation[i].name) + " " +
                      std::to_string(m->animation[i].first) + ".." +
                      std::to_string(m->animation[i].last));
    return out;
}

} // namespace

using GenMdl = EngineDataTest;

TEST_F(GenMdl, WrittenModelReadsBackExactly) {
    const std::vector<std::string> names = {"walk1", "walk2", "walk3", "walk4", "walk5",
                                            "walk6", "walk7", "walk8", "run1",  "run2",
                                            "run3",  "run4",  "run5",  "run6"};
    const MdlWriterModel w = mdl_sample(names, 3);
    Parsed p(mdl_write(w));
    ASSERT_NE(p.m, nullptr);
    ASSERT_EQ(p.complete, 1);
    const mdl_model& m = *p.m;
    EXPECT_EQ(m.version, 6);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(m.scale[i], w.scale[i]);
        EXPECT_EQ(m.origin[i], w.origin[i]);
        EXPECT_EQ(m.eye[i], w.eye[i]);
    }
    EXPECT_EQ(m.radius, w.radius);
    EXPECT_EQ(m.sync_type, 1);
    EXPECT_EQ(m.flags, 8);
    EXPECT_EQ(m.size, 3.25f);
    ASSERT_EQ(m.skin_count, 3);
    EXPECT_EQ(m.skin_width, 8);
    EXPECT_EQ(m.skin_height, 4);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(m.skin[k].type, 0);
        // Each skin is 8 x 4 pixels at one byte each, so 32 bytes.
        EXPECT_EQ(std::memcmp(m.skin[k].pixels, w.skins[k].data(), 32), 0) << "skin " << k;
    }
    ASSERT_EQ(m.vertex_count, 4);
    for (int i = 0; i < 4; i++) {
        // A texcoords row holds on_seam, s and t. A triangles row holds faces_front and then three
        // vertex indices.
        EXPECT_EQ(m.vertex[i].on_seam, w.texcoords[i][0]);
        EXPECT_EQ(m.vertex[i].s, w.texcoords[i][1]);
        EXPECT_EQ(m.vertex[i].t, w.texcoords[i][2]);
    }
    ASSERT_EQ(m.triangle_count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(m.triangle[i].faces_front, w.triangles[i][0]);
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(m.triangle[i].vertex[c], w.triangles[i][c + 1]);
    }
    ASSERT_EQ(m.frame_count, 14);
    for (int k = 0; k < 14; k++) {
        const mdl_frame& f = m.frame[k];
        EXPECT_EQ(f.type, 0);
        EXPECT_STREQ(f.sframe.name, names[k].c_str());
        // A bounding box corner and each frame vertex take four bytes, and they are compared raw.
        EXPECT_EQ(std::memcmp(&f.sframe.bbox_min, w.frames[k].min.data(), 4), 0);
        EXPECT_EQ(std::memcmp(&f.sframe.bbox_max, w.frames[k].max.data(), 4), 0);
        for (int v = 0; v < 4; v++)
            EXPECT_EQ(std::memcmp(&f.sframe.tv[v], w.frames[k].verts[v].data(), 4), 0)
                << k << "/" << v;
    }
    // Trailing digits are stripped from frame names. Consecutive frames with the same base name
    // form one animation, so walk1..walk8 become "walk 0..7".
    EXPECT_EQ(animation_names(p.m), (std::vector<std::string>{"walk 0..7", "run 8..13"}));
    EXPECT_NE(m.aux_vertex, nullptr);
    EXPECT_EQ(reports(), "");
}

TEST_F(GenMdl, AnimationGroupingByFrameName) {
    struct Case {
        std::vector<std::string> frames;
        std::vector<std::string> animations;
    } cases[] = {
        {{"stand", "walk1", "walk2", "stand2"}, {"stand 0..0", "walk 1..2", "stand 3..3"}},
        {{"walk", "walk1", "walker1"}, {"walk 0..1", "walker 2..2"}},
        {{"a12b", "a13c", "a2"}, {"a 0..2"}}, // digits after the base name end the comparison
        {{"pain1", "pain2", "painb1"}, {"pain 0..1", "painb 2..2"}},
        {{"", "1", "x"}, {" 0..1", "x 2..2"}},
        {{"deathA1", "deathB1"}, {"deathA 0..0", "deathB 1..1"}},
    };
    for (const Case& c : cases) {
        Parsed p(mdl_write(mdl_sample(c.frames)));
        ASSERT_EQ(p.complete, 1);
        EXPECT_EQ(animation_names(p.m), c.animations) << c.frames[0];
    }
}

// A group frame keeps type 1 and its sub-frames, and it reports that groups are unsupported.
// Reading then goes on at the right offset, as idle3's vertices show. The group does not split the
// "idle" animation.
TEST_F(GenMdl, FrameGroupsAreSkippedWithTheirReports) {
    MdlWriterModel w = mdl_sample({"idle1", "group", "idle2", "idle3"});
    MdlWriterFrame sub = w.frames[0];
    sub.name = "sub";
    w.frames[1].group = {sub, sub, sub};
    Parsed p(mdl_write(w));
    ASSERT_EQ(p.complete, 1);
    ASSERT_EQ(p.m->frame_count, 4);
    EXPECT_EQ(p.m->frame[1].type, 1);
    EXPECT_EQ(p.m->frame[1].gframe.count, 3);
    EXPECT_STREQ(p.m->frame[1].gframe.gsframe[2].name, "sub");
    EXPECT_FLOAT_EQ(p.m->frame[1].gframe.gsframe_interval[2], 0.3f);
    EXPECT_STREQ(p.m->frame[3].sframe.name, "idle3"); // the reading kept its place
    EXPECT_EQ(std::memcmp(p.m->frame[3].sframe.tv, w.frames[3].verts[0].data(), 4), 0);
    EXPECT_EQ(count_reports("Grouped frames not suported yet"), 1);
    EXPECT_EQ(count_reports("MDL frame type not suported yet"), 1);
    EXPECT_EQ(animation_names(p.m), (std::vector<std::string>{"idle 0..3"}));
}

// Version 5 has no frame names, so each frame becomes "noname". Its seam mark 1 reads back as 32,
// and sync_type and size stay 0.
TEST_F(GenMdl, OlderLayoutHasNoTypesNamesSyncOrSize) {
    MdlWriterModel w = mdl_sample({"ignored1", "ignored2"});
    w.version = 5;
    w.texcoords[1][0] = 1; // the older seam mark
    w.texcoords[3][0] = 1;
    Parsed p(mdl_write(w));
    ASSERT_EQ(p.complete, 1);
    EXPECT_EQ(p.m->version, 5);
    EXPECT_EQ(p.m->sync_type, 0);
    EXPECT_EQ(p.m->size, 0.0f);
    EXPECT_EQ(p.m->flags, 8);
    EXPECT_EQ(p.m->vertex[1].on_seam, 32);
    EXPECT_EQ(p.m->vertex[3].on_seam, 32);
    EXPECT_EQ(p.m->vertex[0].on_seam, 0);
    ASSERT_EQ(p.m->frame_count, 2);
    EXPECT_STREQ(p.m->frame[1].sframe.name, "noname");
    EXPECT_EQ(std::memcmp(p.m->frame[1].sframe.tv, w.frames[1].verts.data(), 16), 0);
    EXPECT_EQ(animation_names(p.m), (std::vector<std::string>{"noname 0..1"}));
}

// The phase is reduced to its fractional part and multiplied by frames - 1. In animation b (frames
// 4..8), 0.55 * 4 = 2.2 gives frames 6 and 7 with weight 0.2. 1.25 wraps to 0.25, giving 1.0,
// frames 5 and 6 with weight 0. The phases 1.0 and -3.0 wrap to 0.
TEST_F(GenMdl, BlendingIndices) {
    std::vector<std::string> names = {"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4", "b5"};
    Parsed p(mdl_write(mdl_sample(names)));
    ASSERT_EQ(p.m->animation_count, 2); // b is frames 4..8
    struct {
        float phase;
        int a, b;
        float w;
    } cases[] = {
        {0.0f, 4, 5, 0.0f},  {0.5f, 6, 7, 0.0f},     {0.55f, 6, 7, 0.2f}, {1.25f, 5, 6, 0.0f},
        {0.25f, 5, 6, 0.0f}, {0.999f, 7, 8, 0.996f}, {1.0f, 4, 5, 0.0f},  {-3.0f, 4, 5, 0.0f},
    };
    for (auto& c : cases) {
        int a = -1, b = -1;
        float w = -1;
        ASSERT_EQ(gen_mdl_blend_frames(p.m, 1, c.phase, &a, &b, &w), 1);
        EXPECT_EQ(a, c.a) << c.phase;
        EXPECT_EQ(b, c.b) << c.phase;
        EXPECT_NEAR(w, c.w, 1e-4) << c.phase;
    }
    // One-frame animation: b wraps to the first frame.
    Parsed single(mdl_write(mdl_sample({"stand", "x1", "x2"})));
    int a, b;
    float w;
    ASSERT_EQ(gen_mdl_blend_frames(single.m, 0, 0.7f, &a, &b, &w), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // Within a longer animation the next frame follows.
    ASSERT_EQ(gen_mdl_blend_frames(single.m, 1, 0.9f, &a, &b, &w), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Only animation indices 0 and 1 exist here, so 2 and -1 return 0.
    EXPECT_EQ(gen_mdl_blend_frames(single.m, 2, 0, &a, &b, &w), 0);
    EXPECT_EQ(gen_mdl_blend_frames(single.m, -1, 0, &a, &b, &w), 0);
}

TEST_F(GenMdl, TriangleWithAVertexOutsideTheModelIsRefused) {
    // The sample has vertices 0..3, so 4 is the first index past the end. Parsing stops at
    // triangle 1: triangle 0 is kept and no frames or animations are built.
    for (int bad : {4, -1, 1 << 30}) {
        MdlWriterModel w = mdl_sample({"f1"});
        w.triangles[1][2] = bad;
        Parsed p(mdl_write(w));
        EXPECT_EQ(p.complete, 0);
        EXPECT_EQ(p.m->triangle_count, 1); // only the triangles before it
        EXPECT_EQ(p.m->frame_count, 0);
        EXPECT_EQ(p.m->animation_count, 0);
    }
    EXPECT_EQ(count_reports("MDL triangle 1 uses vertex"), 3);
}

// Every prefix shorter than the whole file must give a non-null but incomplete model. None of them
// reaches the third frame, the group.
TEST_F(GenMdl, DamagedFilesAreRefusedAtEveryLength) {
    MdlWriterModel w = mdl_sample({"a1", "a2", "g"});
    w.frames[2].group = {w.frames[0], w.frames[1]};
    const std::vector<uint8_t> good = mdl_write(w);
    for (size_t n = 0; n < good.size(); n++) {
        // An exact-size copy lets AddressSanitizer see any read past the end.
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        Parsed p(cut);
        ASSERT_NE(p.m, nullptr);
        EXPECT_EQ(p.complete, 0) << n;
        EXPECT_LE(p.m->frame_count, 2);
    }
    Parsed whole(good);
    EXPECT_EQ(whole.complete, 1);
}

// Each case overwrites one 32-bit header count in the written file. Counts that the file cannot
// hold give "damaged". The skin size check reports width and height together, here with the
// untouched width 8 or height 4.
TEST_F(GenMdl, HeaderCountsThatDoNotFitAreRefused) {
    struct {
        size_t offset;
        int32_t value;
        const char* report;
    } cases[] = {
        {48, 0x7fffffff, "MDL file is damaged"}, // skins
        {48, -1, "MDL file is damaged"},
        {52, 12, "non power of 2 width (12) or height (4)"},
        {56, 65536, "non power of 2 width (8) or height (65536)"},
        {60, 0x10000000, "MDL file is damaged"}, // vertices
        {64, -5, "MDL file is damaged"},         // triangles
        {68, 1000000, "MDL file is damaged"},    // frames
    };
    for (auto& c : cases) {
        clear_reports();
        std::vector<uint8_t> bytes = mdl_write(mdl_sample({"f1", "f2"}));
        std::memcpy(&bytes[c.offset], &c.value, 4);
        Parsed p(bytes);
        EXPECT_EQ(p.complete, 0) << c.offset;
        EXPECT_EQ(count_reports(c.report), 1) << c.offset << " " << reports();
    }
    // A skin group stops the loading with its report.
    std::vector<uint8_t> bytes = mdl_write(mdl_sample({"f1"}));
    // Marks the first skin as a group.
    bytes[84] = 1;
    clear_reports();
    Parsed p(bytes);
    EXPECT_EQ(p.complete, 0);
    EXPECT_EQ(count_reports("Skin groups not soported yet"), 1);
}

TEST_F(GenMdl, LoadSeekAndFreeZone) {
    write_file("hero.mdl", mdl_write(mdl_sample({"walk1", "walk2"})));
    // Loading without a palette reports once but still fills slot 0 and returns its index.
    EXPECT_EQ(gen_mdl_load("HERO", "hero.mdl", 2), 0);
    EXPECT_EQ(count_reports("you must load a palette for the mdls"), 1);
    EXPECT_EQ(gen_mdl_seek("HERO"), 0);
    // Name lookup is case sensitive.
    EXPECT_EQ(gen_mdl_seek("hero"), -1);
    const gen_mdl_slot* s = gen_mdl_get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->zone, 2);
    EXPECT_EQ(s->transparent, -1);
    // The skin's pixels are handed over to a texture and the pointer is cleared. transparent is -1
    // until gen_mdl_set_transparent_color sets it for later loads.
    EXPECT_EQ(s->model->skin[0].pixels, nullptr); // converted into its texture
    EXPECT_EQ(s->model->animation_count, 1);

    // A name already in use and a missing file both return -1.
    EXPECT_EQ(gen_mdl_load("HERO", "hero.mdl", 2), -1);
    EXPECT_EQ(count_reports("mdl name HERO is already in use"), 1);
    gen_mdl_set_transparent_color(255);
    EXPECT_EQ(gen_mdl_load("OTHER", "hero.mdl", 0), 1);
    EXPECT_EQ(gen_mdl_get(1)->transparent, 255);
    EXPECT_EQ(gen_mdl_load("MISSING", "nothere.mdl", 0), -1);
    EXPECT_EQ(count_reports("cant open mdl file nothere.mdl"), 1);

    const int live = gen_mem_live();
    // Only models in zone 2 are freed. OTHER, in zone 0, keeps slot 1, and the count of live
    // allocations drops.
    gen_mdl_free_zone(2);
    EXPECT_EQ(gen_mdl_seek("HERO"), -1);
    EXPECT_EQ(gen_mdl_seek("OTHER"), 1);
    EXPECT_LT(gen_mem_live(), live);
    // The lowest free slot is taken again.
    EXPECT_EQ(gen_mdl_load("AGAIN", "hero.mdl", 0), 0);
}

TEST_F(GenMdl, ReplaceSkinChecks) {
    write_file("m.mdl", mdl_write(mdl_sample({"f"})));
    gen_mdl_load("M", "m.mdl", 0);
    // Drops the palette report from the load, so the checks below see only replace_skin messages.
    clear_reports();
    std::vector<unsigned char> px(8 * 4 * 4);
    // The fields are width, height, pixels, depth and has_transparency. An 8 x 4 skin at 32 bits
    // needs 8 * 4 * 4 bytes.
    gen_bitmap bmp{8, 4, px.data(), 32, 0};
    gen_mdl_replace_skin("M", 1, &bmp);
    EXPECT_EQ(reports(), "");
    gen_mdl_replace_skin("NOPE", 0, &bmp);
    EXPECT_EQ(count_reports("gen_mdl_replace_skin: cant find MDL name NOPE"), 1);
    // Skin indices 0 and 1 are accepted and 2 is out of range.
    gen_mdl_replace_skin("M", 2, &bmp);
    EXPECT_EQ(count_reports("gen_mdl_replace_skin: skin number out of range -> 2"), 1);
    gen_bitmap wrong{4, 4, px.data(), 32, 0};
    gen_mdl_replace_skin("M", 0, &wrong);
    EXPECT_EQ(count_reports("the width and height of the bitmap should be the same of the skin"),
              1);
    gen_bitmap eight{8, 4, px.data(), 8, 0};
    gen_mdl_replace_skin("M", 0, &eight);
    EXPECT_EQ(count_reports("bitmap should be 32 bits depth"), 1);
}

TEST_F(GenMdl, EmptyPartsReadWhole) {
    // No skins, vertices, triangles or frames; and a frame group without sub-frames.
    MdlWriterModel empty = mdl_sample({}, 0);
    empty.texcoords.clear();
    empty.triangles.clear();
    Parsed p(mdl_write(empty));
    ASSERT_EQ(p.complete, 1);
    EXPECT_EQ(p.m->frame_count, 0);
    EXPECT_EQ(p.m->animation_count, 0);
    int a, b;
    float w;
    // With no animations, blending returns 0.
    EXPECT_EQ(gen_mdl_blend_frames(p.m, 0, 0, &a, &b, &w), 0);

    MdlWriterModel group = mdl_sample({"g"});
    // A group frame with no sub-frames still parses completely, but a lone group frame forms no
    // animation.
    group.frames[0].is_group = true;
    Parsed q(mdl_write(group));
    ASSERT_EQ(q.complete, 1) << reports();
    EXPECT_EQ(q.m->frame[0].type, 1);
    EXPECT_EQ(q.m->frame[0].gframe.count, 0);
    EXPECT_EQ(q.m->animation_count, 0);
}
