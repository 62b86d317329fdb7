// Levels file: commands, case, '=', comments, CR handling, limits and credits.
#include "app/levels.h"
#include "engine/lnd_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lndtest::reports;

// Fixture that records the engine's live allocation count before each test and compares it after
// the levels data is freed, so every test also checks that loading and freeing leave no allocation
// behind.
class LevelsTest : public lndtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Taken after the base SetUp, so allocations made by the base fixture are not counted
        // against the levels code.
        live_ = gen_mem_live();
    }
    void TearDown() override {
        // Freeing comes before the comparison. It runs even when a test has already freed, which
        // is allowed: LoadTwiceMissingFileAndReload frees twice in a row.
        free_levels_information();
        EXPECT_EQ(gen_mem_live(), live_);
        EngineTest::TearDown();
    }
    // Loads the lines joined with CR LF.
    void load(const std::vector<std::string>& lines) {
        std::string text;
        // Every line gets CR LF, the last one included, so the final command ends like the others;
        // {"LEVEL 1"} writes "LEVEL 1\r\n".
        for (const std::string& l : lines) text += l + "\r\n";
        lndtest::write_file("levels.eng", text);
        // The same file name is reused, so each load overwrites the file of the previous one.
        init_levels_information("levels.eng");
    }
    int live_ = 0;
};

TEST_F(LevelsTest, LevelRecordFromEveryCommand) {
    // Commands match in any case and after leading spaces. Spaces after the command word are
    // skipped but trailing ones kept ("The Lake "). Numeric commands keep only the leading integer
    // ("1.5" gives 1), and LEVEL_TYPE 258 reads back as 2.
    load({"// a comment line",
          "",
          "   level 3",
          "NAME   The Lake ",
          "area_def data\\lake.def",
          "AREA_MAP data\\lake.map",
          "SOLID_RED 1.5",
          "SOLID_GREEN -3",
          "SOLID_BLUE 200",
          "LEVEL_TYPE 258",
          "MESSAGE Find the keys.",
          "MESSAGE   Reach your partner",
          "BITMAP gfx\\lake.pcx",
          "MUSIC music\\lake.s3m",
          "DEFAULT_BITMAP gfx\\brief.pcx extra",
          "RADAR_X 12",
          "RADAR_Y -4",
          "MISSION_GOAL_WIDTH 200",
          "MISSION_GOAL_HEIGHT 10",
          "MISSION_GOAL_FIRST_Y 40",
          "MISSION_GOAL_SEPARATION_Y 3"});
    // No reports at all: the comment line and the blank line are accepted silently, like every
    // command.
    EXPECT_EQ(reports(), std::vector<std::string>{});
    ASSERT_TRUE(level_defined(3));
    EXPECT_FALSE(level_defined(2));
    // 30 is refused, matching the 0..29 range quoted by the out-of-range report in SyntaxErrors.
    EXPECT_FALSE(level_defined(30));
    EXPECT_FALSE(level_defined(-1));
    const level_record* r = level_info(3);
    EXPECT_STREQ(r->name, "The Lake ");
    EXPECT_STREQ(r->area_def, "data\\lake.def");
    EXPECT_STREQ(r->area_map, "data\\lake.map");
    EXPECT_EQ(r->solid_red, 1);
    EXPECT_EQ(r->solid_green, -3);
    EXPECT_EQ(r->solid_blue, 200);
    EXPECT_EQ(r->level_type, 2);
    ASSERT_EQ(r->message_count, 2);
    EXPECT_STREQ(r->messages[0], "Find the keys.");
    EXPECT_STREQ(r->messages[1], "Reach your partner");
    EXPECT_STREQ(r->bitmap, "gfx\\lake.pcx");
    EXPECT_STREQ(r->music, "music\\lake.s3m");
    // Unlike the paths in the record, which keep their case, the default bitmap is upper-cased and
    // cut at its first space.
    EXPECT_STREQ(levels_default_bitmap(), "GFX\\BRIEF.PCX");
    // These values are globals, not fields of the level record.
    EXPECT_EQ(RADAR_X, 12);
    EXPECT_EQ(RADAR_Y, -4);
    EXPECT_EQ(MISSION_GOAL_WIDTH, 200);
    EXPECT_EQ(MISSION_GOAL_HEIGHT, 10);
    EXPECT_EQ(MISSION_GOAL_FIRST_Y, 40);
    EXPECT_EQ(MISSION_GOAL_SEPARATION_Y, 3);
    // level_info returns the same stored record on each call. An undefined level still yields a
    // record, with a null name.
    EXPECT_EQ(r->name, level_info(3)->name);
    EXPECT_EQ(level_info(2)->name, nullptr);
}

TEST_F(LevelsTest, SyntaxErrors) {
    // Each case gives the exact reports. "LEVEL=3" takes "=3" as the number word, while "LEVEL =
    // 3" stops at the lone "=". A refused -2 leaves no level selected, so MESSAGE reports. After
    // 30, MESSAGE is silent. A bad SOLID_RED is reported twice, upper-cased.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> reports;
    } cases[] = {
        {{"LEVEL=3"}, {"LEVEL can only contain numbers, not this -> =3"}},
        {{"LEVEL = 3"}, {"LEVEL can only contain numbers, not this -> ="}},
        {{"NAME x"}, {"there isnt any level inited to process command NAME"}},
        {{"LEVEL -2", "MESSAGE hi"},
         {"level number is out of range -2 ( minimum 0 maximun 29 )",
          "there isnt any level inited to process command MESSAGE"}},
        {{"LEVEL 30", "MESSAGE hi"}, {"level number is out of range 30 ( minimum 0 maximun 29 )"}},
        {{"LEVEL 1", "level 1"}, {"level number 1 is already defined"}},
        {{"LEVEL 1", "SOLID_RED x2?"},
         {"SOLID_RED can only contain numbers, not this -> X2?",
          "SOLID_RED can only contain numbers, not this -> X2?"}},
        {{"Bogus 1"}, {"unknown command while loading levels information : BOGUS"}},
    };
    for (const auto& c : cases) {
        // Reports from the previous case are cleared, so each case compares only its own.
        clear_reports();
        load(c.lines);
        EXPECT_EQ(reports(), c.reports) << c.lines[0];
        // Without this free, the next load would only report "already inited".
        free_levels_information();
    }
}

TEST_F(LevelsTest, EmptyNumberSelectsLevelZeroAndBadNumbersStoreTheirLeadingValue) {
    // A bare LEVEL selects 0, and "SOLID_RED x" stores 0. After the repeated LEVEL 5, only the
    // later message remains: count 1, text "b".
    load({"LEVEL", "SOLID_RED x", "LEVEL 5", "MESSAGE a", "LEVEL 5", "MESSAGE b"});
    EXPECT_TRUE(level_defined(0));
    EXPECT_EQ(level_info(0)->solid_red, 0);
    ASSERT_EQ(level_info(5)->message_count, 1);
    EXPECT_STREQ(level_info(5)->messages[0], "b");
}

TEST_F(LevelsTest, MessageAndCreditLimits) {
    std::vector<std::string> lines = {"LEVEL 0"};
    // 21 of each means exactly one goes over the limit of 20. It is dropped and reported once.
    for (int i = 0; i < 21; i++) lines.push_back("MESSAGE m" + std::to_string(i));
    for (int i = 0; i < 21; i++) lines.push_back("CREDITS c" + std::to_string(i));
    lines.push_back("LEVEL 30");
    for (int i = 0; i < 21; i++) lines.push_back("MESSAGE x"); // selects no record: silent
    load(lines);
    EXPECT_EQ(level_info(0)->message_count, 20);
    EXPECT_STREQ(level_info(0)->messages[19], "m19");
    EXPECT_EQ(credits_count(), 20);
    // Credits are stored upper-cased: "c19" reads back as "C19".
    EXPECT_STREQ(credit_line(19, 0), "C19");
    EXPECT_EQ(reports(), (std::vector<std::string>{
                             "Too many messages for level 0", "Too many credits",
                             "level number is out of range 30 ( minimum 0 maximun 29 )"}));
}

TEST_F(LevelsTest, CreditsSplitAtHashes) {
    // Each CREDITS value splits at '#' and is upper-cased. A trailing '#' adds an empty line, so
    // the first gives 3 lines. The second has ten pieces a..j; 8 are kept, and i and j are
    // reported with their 0-based indexes 8 and 9.
    load({"CREDITS Producer#@Someone#", "CREDITS  a#b#c#d#e#f#g#h#i#j"});
    ASSERT_EQ(credits_count(), 2);
    ASSERT_EQ(credit_line_count(0), 3);
    EXPECT_STREQ(credit_line(0, 0), "PRODUCER");
    EXPECT_STREQ(credit_line(0, 1), "@SOMEONE");
    EXPECT_STREQ(credit_line(0, 2), "");
    EXPECT_EQ(credit_line_count(1), 8);
    EXPECT_STREQ(credit_line(1, 7), "H");
    // An index past the stored lines yields null.
    EXPECT_EQ(credit_line(1, 8), nullptr);
    EXPECT_EQ(reports(), (std::vector<std::string>{"Too many lines in a credit -> 8",
                                                   "Too many lines in a credit -> 9"}));
}

TEST_F(LevelsTest, LineEndsAndTabs) {
    // CR alone ends a line and eats the next byte; a lone LF is dropped like a tab.
    lndtest::write_file("l.eng", "LEVEL 2\rXNAME \tA\nB\r\nLEVEL 4\nNAME c\r\n");
    init_levels_information("l.eng");
    // "LEVEL 2\r" ends a line and its CR eats 'X'. "NAME \tA\nB" loses the tab and LF, leaving the
    // name "AB". The next CR eats the LF that follows it.
    EXPECT_TRUE(level_defined(2));
    EXPECT_STREQ(level_info(2)->name, "AB");
    // "LEVEL 4NAME c" is one line: the number word "4NAME" selects level 4.
    EXPECT_EQ(reports().size(), 4u);
    EXPECT_TRUE(level_defined(4));
    // Level 4 is selected, but its NAME never takes effect because it lies inside the LEVEL line.
    EXPECT_EQ(level_info(4)->name, nullptr);
}

TEST_F(LevelsTest, LineTooLongIsFatal) {
    // The second line has no line end; the exit message carries 10000.
    lndtest::write_file("l.eng", "LEVEL 1\n" + std::string(10000, 'a'));
    init_levels_information("l.eng");
    // Too long a line ends through the exit path that the test support records, not as a report.
    ASSERT_EQ(lndtest::exits().size(), 1u);
    EXPECT_EQ(lndtest::exits()[0].second, "Line is too long! -> 10000");
}

TEST_F(LevelsTest, LoadTwiceMissingFileAndReload) {
    init_levels_information("missing.eng");
    EXPECT_EQ(reports(), std::vector<std::string>{"init_levels_information: cant open file missing.eng"});
    // A failed open leaves no data, so level_info returns null here. After a successful load, even
    // an undefined level gets a record.
    EXPECT_EQ(level_info(0), nullptr);
    clear_reports();
    load({"LEVEL 1"});
    load({"LEVEL 2"});
    // A second load without a free is refused, and the first file's level 1 stays.
    EXPECT_EQ(reports(), std::vector<std::string>{"init_levels_information: already inited"});
    EXPECT_TRUE(level_defined(1));
    free_levels_information();
    free_levels_information();
    load({"LEVEL 2"});
    // After freeing, a load works again, and the earlier file's levels are gone.
    EXPECT_FALSE(level_defined(1));
    EXPECT_TRUE(level_defined(2));
}

} // namespace
