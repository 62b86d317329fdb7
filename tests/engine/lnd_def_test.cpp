// Definition files: tokenizer, line kinds and line rules, LOAD nesting and
// the instructions for textures, animations, object types and names.
#include "lnd_test_support.h"

#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_def.h"

#include <cstring>

using namespace lndtest;

namespace {

// Joins lines with CR LF, the only line end that the definition reader recognises.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

TEST(LndDefToken, SkipStopAndUpperCase) {
    struct Case {
        const char* text;
        const char* skip;
        const char* stop;
        const char* token;
        const char* rest;
    };
    const Case cases[] = {
        {"  grass = a.pcx", " ", " =", "GRASS", " = a.pcx"},
        {" = a.pcx alpha_map", " =", " ", "A.PCX", " alpha_map"},
        {"fire1, 0.1, fire2", ", ", ", ", "FIRE1", ", 0.1, fire2"},
        {"name=1", " ", " =", "NAME", "=1"},
        {"   ", " ", " ", "", ""},
        {"rest of  line", " ", "", "REST OF  LINE", ""},
        {"\xE9t\xE9", " ", " ", "\xE9T\xE9", ""}, // bytes above 127 stay as they are
        {"=x", " ", " =", "", "=x"},
    };
    // Each case checks the uppercased token and the pointer to the text that follows it. Leading
    // skip characters are dropped, copying stops at the first stop character, and with an empty
    // stop set the copy runs to the end of the text.
    for (const Case& c : cases) {
        char out[64];
        const char* rest = lnd_def_token(c.text, c.skip, c.stop, out, sizeof out);
        EXPECT_STREQ(out, c.token) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    char small[4];
    // With a 4-byte buffer only 3 characters fit before the terminator, so the token is cut to
    // "ABC".
    lnd_def_token("abcdefgh", "", " ", small, sizeof small);
    EXPECT_STREQ(small, "ABC");
}

class LndDef : public EngineTest {
  protected:
    void load(const std::vector<std::string>& lines, const char* name = "level.def") {
        write_file(name, crlf(lines));
        lnd_load_def(name);
    }
    gen_object_type type(int n) {
        gen_object_type t;
        // The struct is zeroed first, so any field that gen_obj_get_type does not fill still
        // compares as 0.
        std::memset(&t, 0, sizeof t);
        gen_obj_get_type(n, &t);
        return t;
    }
};

TEST_F(LndDef, EngineVariableLines) {
    // Names are matched without regard to case, and blank lines and lines starting with // are
    // skipped.
    load(
        {"LNDVAR_VIEW_DISTANCE 12", "lndvar_fog_red 0.5", "   ", "//comment", "// LNDVAR_x 3", ""});
    EXPECT_EQ(gen_global_var_get(LNDVAR_VIEW_DISTANCE), 12.0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_RED), 0.5);
    EXPECT_TRUE(reports().empty());

    // A rejected value leaves the variable as it was. "= 12" is not a number, so the 0 it parses
    // to is refused by the minimum check, and VIEW_DISTANCE stays 12. A name with "=" and no space
    // before it is not accepted as an assignment, so FOG_RED stays 0.5.
    load({"LNDVAR_VIEW_DISTANCE = 12", "LNDVAR_FOG_RED=1", "MYVAR=3", "LNDVAR_CELL_SIZE",
          "LNDVAR_FOG_START 5a0", "BOGUS 1"});
    EXPECT_EQ(gen_global_var_get(LNDVAR_VIEW_DISTANCE), 12.0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_RED), 0.5);
    // "5A0" is reported, read as 5 and then refused for being below the minimum of 10, so
    // FOG_START keeps its earlier 75.
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_START), 75.0);
    const std::vector<std::string> expected = {
        "the engine var LNDVAR_VIEW_DISTANCE can only be set with numbers and not with this -> = "
        "12",
        "The engine var LNDVAR_VIEW_DISTANCE cant have a value minor than 1.000000 -> 0.000000",
        "the engine var name LNDVAR_FOG_RED is a reserved word",
        "you cant create your own global vars with this version of the engine -> LNDVAR_FOG_RED",
        "you cant create your own global vars with this version of the engine -> MYVAR",
        "you have to asign a value to the engine var LNDVAR_CELL_SIZE",
        "The engine var LNDVAR_CELL_SIZE cant have a value minor than 0.100000 -> 0.000000",
        "the engine var LNDVAR_FOG_START can only be set with numbers and not with this -> 5A0",
        "The engine var LNDVAR_FOG_START cant have a value minor than 10.000000 -> 5.000000",
        "unknown instruction -> BOGUS"};
    EXPECT_EQ(reports(), expected);
}

TEST_F(LndDef, LineEndsAndControlBytes) {
    // Tabs and line feeds are dropped, a carriage return takes the next byte
    // with it, and the last line needs no line end.
    write_file("a.def", "LNDVAR_\tVIEW_DISTANCE 7\r\nLNDVAR_FOG_START 50\rXLNDVAR_EDITOR_MODE 3"
                        "\r\n\r\nLNDVAR_CLOUDS_SHADOWS 1");
    lnd_load_def("a.def");
    EXPECT_EQ(gen_global_var_get(LNDVAR_VIEW_DISTANCE), 7.0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_START), 50.0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_EDITOR_MODE), 3.0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_CLOUDS_SHADOWS), 1.0);
    EXPECT_TRUE(reports().empty());

    // Line feeds alone do not end lines: the file is one line.
    write_file("lf.def", "LNDVAR_FOG_START 20\nLNDVAR_EDITOR_MODE 9\n");
    lnd_load_def("lf.def");
    // "3" is the value from the first file, because this file sets nothing.
    EXPECT_EQ(gen_global_var_get(LNDVAR_EDITOR_MODE), 3.0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_START), 20.0); // "20LNDVAR_EDITOR_MODE 9"
    EXPECT_EQ(reports().size(), 18u);                      // one per letter or underscore
}

TEST_F(LndDef, TooLongLineEndsTheProgram) {
    write_file("long.def",
               "LNDVAR_FOG_START 20\r\n" + std::string(10000, 'A') + "\r\nLNDVAR_FOG_START 30\r\n");
    // The padded line holds 19 + 9980 = 9999 characters, one fewer than the rejected 10000, so it
    // still loads.
    write_file("ok.def", "LNDVAR_FOG_START 40" + std::string(9980, ' ') + "\r\n");
    lnd_load_def("ok.def");
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_START), 40.0);
    EXPECT_TRUE(exits().empty());
    lnd_load_def("long.def");
    EXPECT_EQ(reports(), std::vector<std::string>{"Line is too long! -> 10000"});
    ASSERT_EQ(exits().size(), 1u);
    EXPECT_EQ(exits()[0].first, 0);
    // Reading stops at the long line, so the 30 on the line after it is never applied and the 20
    // set before it remains.
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_START), 20.0);
}

TEST_F(LndDef, LoadNesting) {
    // A chain of eleven files: the eleventh is not opened, reading goes on in the tenth.
    for (int i = 1; i <= 11; i++)
        write_file("f" + std::to_string(i) + ".def",
                   crlf({"LOAD f" + std::to_string(i + 1) + ".def", "MARK" + std::to_string(i)}));
    lnd_load_def("f1.def");
    // The nesting limit is reached when LOAD is met in f10, and the MARK lines then run as each
    // file unwinds, from f10 back to f1.
    std::vector<std::string> expected = {"too many def files open at the same time 10"};
    for (int i = 10; i >= 1; i--)
        expected.push_back("unknown instruction -> MARK" + std::to_string(i));
    EXPECT_EQ(reports(), expected);

    clear_reports();
    // A file that loads itself is refused at each of the ten levels and then stopped by the limit,
    // yet the MARK line below each LOAD still runs once per open level.
    load({"LOAD self.def", "MARK"}, "self.def");
    const std::vector<std::string> r = reports();
    int again = 0, marks = 0, too_many = 0;
    for (const std::string& s : r) {
        again += s == "The file SELF.DEF is already in memory, you cant load it again in SELF.DEF";
        marks += s == "unknown instruction -> MARK";
        too_many += s == "too many def files open at the same time 10";
    }
    EXPECT_EQ(again, 10);
    EXPECT_EQ(too_many, 1);
    EXPECT_EQ(marks, 10);

    clear_reports();
    // A missing file is reported under its uppercased name, and reading goes on with the next line
    // of the including file.
    load({"LOAD missing.def", "LNDVAR_EDITOR_SPEED 4"});
    EXPECT_EQ(reports(), std::vector<std::string>{"cant open file MISSING.DEF"});
    EXPECT_EQ(gen_global_var_get(LNDVAR_EDITOR_SPEED), 4.0);
}

TEST_F(LndDef, TexturesAndAnimations) {
    write_file("fire1.pcx", make_plain_pcx(4, 4, 255));
    write_file("fire2.pcx", make_plain_pcx(4, 4, 3));
    write_file("alpha.pcx", make_plain_pcx(4, 4, 0));
    // Field lines such as TEXTURE_SPEED_X apply to the texture made most recently. A repeated
    // TEXTURE name is refused, so FIRE2 keeps its first definition. After ANIMATED_TEXTURE FIRE,
    // the offset line sets FIRE.
    load({"TEXTURE_PALETTE_TRANSPARENT_COLOR 255", "texture fire1 = fire1.pcx",
          "TEXTURE FIRE2=FIRE2.PCX ALPHA_MAP = alpha.pcx", "TEXTURE_SPEED_X 0.5",
          "TEXTURE FIRE2 = fire2.pcx", "ANIMATED_TEXTURE FIRE = FIRE1, 0.1, FIRE2, 0.2",
          "TEXTURE_OFFSET_Y = 0.25", "ANIMATED_TEXTURE EMPTY =", "SKY_TEXTURE fire"});
    const int fire1 = gen_tex_seek("FIRE1"), fire2 = gen_tex_seek("FIRE2");
    const int fire = gen_tex_seek("FIRE");
    ASSERT_GE(fire1, 0);
    ASSERT_GE(fire2, 0);
    ASSERT_GE(fire, 0);
    gen_texture t;
    gen_tex_get_info(fire1, &t);
    EXPECT_EQ(t.has_alpha, 1);
    gen_tex_get_info(fire2, &t);
    EXPECT_EQ(t.has_alpha, 0);
    EXPECT_FLOAT_EQ(t.speed_x, 0.5f);
    gen_tex_get_info(fire, &t);
    EXPECT_FLOAT_EQ(t.offset_y, 0.25f);
    EXPECT_EQ(gen_global_var_get(LNDVAR_SKY_TEXTURE_NUMBER), fire);
    gen_tex_animation a;
    ASSERT_TRUE(gen_tex_get_animation(0, &a));
    EXPECT_EQ(a.texture, fire);
    ASSERT_EQ(a.frame_count, 2);
    EXPECT_EQ(a.frames[0], fire1);
    EXPECT_EQ(a.frames[1], fire2);
    EXPECT_FLOAT_EQ(a.delay[1], 0.2f);
    const std::vector<std::string> expected = {
        "texture name FIRE2 is already in use",
        "The animated texture EMPTY must have at least 1 frame"};
    EXPECT_EQ(reports(), expected);
    // EMPTY is reported for having no frames but still becomes the current texture.
    EXPECT_EQ(lnd_def_current_texture(), gen_tex_seek("EMPTY"));
    EXPECT_EQ(gen_tex_get_transparent_color(), 255);
    // The next file starts with no transparent index but the same current texture.
    load({"TEXTURE_SPEED_Y 2"});
    EXPECT_EQ(gen_tex_get_transparent_color(), -1);
    gen_tex_get_info(gen_tex_seek("EMPTY"), &t);
    EXPECT_FLOAT_EQ(t.speed_y, 2.0f);
}

// In a process of its own: the current texture starts at -1 only once per run.
TEST_F(LndDef, TextureFieldBeforeAnyTexture) {
    // The threadsafe style runs the death test in a newly started process, so the current texture
    // there still has its starting value.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            load({"TEXTURE_OFFSET_X 1"});
            const bool ok = reports() == std::vector<std::string>{
                                             "you havent created any texture before initializing "
                                             "TEXTURE_OFFSET_X"};
            dir_.leave();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LndDef, ObjectTypes) {
    write_file("tree.pcx", make_plain_pcx(2, 2));
    gen_global_var_set(LNDVAR_MEMORY_ZONE, 4);
    // A CATEGORY line before any OBJECT_TYPE is only reported. Later lines apply to the most
    // recent OBJECT_TYPE, and the zone is taken from LNDVAR_MEMORY_ZONE, which is set just before
    // loading.
    load({"CATEGORY 1",       "TEXTURE TREE = tree.pcx",
          "OBJECT_TYPE 5",    "CATEGORY 1.9",
          "VAR tree",         "SCALE_X 2.5",
          "SCALE_Z -1",       "RED 0.5",
          "ALPHA 0.25",       "INITIAL_ANGLE_Y 1.5",
          "ROTATION_ORDER 3", "ANIMATION 7",
          "SKIN -1",          "SKILL 2 = 0.75",
          "SKILL 8 = 1",      "PARAMETERS Jumps High",
          "PARAMETERS again", "CATEGORY 1X",
          "OBJECT_TYPE 6",    "CATEGORY 0",
          "VAR NOMODEL",      "OBJECT_TYPE 7",
          "CATEGORY 4",       "VAR TREE",
          "OBJECT_TYPE 300"});
    const gen_object_type t = type(5);
    EXPECT_EQ(t.in_use, 1);
    EXPECT_EQ(t.zone, 4);
    EXPECT_EQ(t.category, 1); // "1X" gives 1 again after its report
    EXPECT_EQ(t.resource, gen_tex_seek("TREE"));
    EXPECT_FLOAT_EQ(t.scale_x, 2.5f);
    // Scales and colours that are not set read as 1, while skills that are not set read as 0.
    EXPECT_FLOAT_EQ(t.scale_y, 1.0f);
    EXPECT_FLOAT_EQ(t.scale_z, -1.0f);
    EXPECT_FLOAT_EQ(t.red, 0.5f);
    EXPECT_FLOAT_EQ(t.green, 1.0f);
    EXPECT_FLOAT_EQ(t.alpha, 0.25f);
    EXPECT_FLOAT_EQ(t.initial_angle_y, 1.5f);
    EXPECT_EQ(t.rotation_order, 3);
    EXPECT_EQ(t.animation, 7);
    // SKILL 8 is refused because the message gives 8 as the maximum, so only skill 2 is set.
    EXPECT_EQ(t.skin, -1);
    EXPECT_FLOAT_EQ(t.skill[2], 0.75f);
    EXPECT_FLOAT_EQ(t.skill[0], 0.0f);
    ASSERT_NE(t.parameters, nullptr);
    // The parameter text is uppercased, and a second PARAMETERS line for the same type is refused.
    EXPECT_STREQ(t.parameters, "JUMPS HIGH");
    // Types 6 and 7 get no resource: NOMODEL names no texture, and type 7's bad category comes
    // before its VAR line.
    EXPECT_EQ(type(6).resource, -1);
    EXPECT_EQ(type(7).resource, -1);
    // 300 is outside the range 0 to 299 and is reported twice, once by the reader and once by
    // gen_obj_init_type, yet it still becomes the current object type.
    EXPECT_EQ(lnd_def_current_object_type(), 300);
    const std::vector<std::string> expected = {
        "you havent created any object type before initializing CATEGORY",
        "wrong skill value for object type 5 -> 8 ( maximum 8 )",
        "The parameters of the object type 5 are already inited! ->AGAIN",
        "CATEGORY can only contain numbers, not this -> 1X",
        "error in object type 6, mdl has not been defined -> NOMODEL",
        "wrong category number in object type 7",
        "type number is out of range 300 ( minimum 0 maximun 299 )",
        "gen_obj_init_type: type number out of range -> 300"};
    EXPECT_EQ(reports(), expected);
}

TEST_F(LndDef, MapNamesAndMissingFile) {
    // The backslash is kept and the name is uppercased. A 51-character heightfield name is over
    // the limit, so it is refused and left empty.
    load({"OBJ_MAP_FILENAME maps\\level1.map", "HEIGHTFIELD_MAP_FILENAME " + std::string(51, 'h')});
    EXPECT_STREQ(lnd_def_object_map_name(), "MAPS\\LEVEL1.MAP");
    EXPECT_STREQ(lnd_def_heightfield_map_name(), "");
    EXPECT_EQ(reports(), std::vector<std::string>{"altitude_map_filename is too long : " +
                                                  std::string(51, 'H')});
    clear_reports();
    lnd_load_def("nothing.def");
    // The message gives the file name as passed, not uppercased, and the failed load still clears
    // the object map name.
    EXPECT_EQ(reports(), std::vector<std::string>{"cant open file nothing.def"});
    EXPECT_STREQ(lnd_def_object_map_name(), "");
}

TEST_F(LndDef, NeedsTheEngine) {
    // With the engine shut down, loading stops after a single report.
    lnd_deinit();
    clear_reports();
    lnd_load_def("x.def");
    EXPECT_EQ(reports(),
              std::vector<std::string>{"the engine has not been inited, use lnd_init() first!"});
    // The engine is started again so that it is inited once more when the test ends.
    lnd_init();
}

} // namespace
