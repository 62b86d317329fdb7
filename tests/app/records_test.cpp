// Mission records: the round trip through the records file beside other
// sections, what beats a record, the time shown, and the name typed.
#include "app/app_fixture.h"
#include "app/records.h"

namespace {

using Records = AppDir;

TEST_F(Records, RoundTripKeepsTheOtherMissionsAndSections) {
    // One unrelated section and two missions; mission 04 has zero steps, which reads as no record
    // at all.
    write("RECORDS.INI", "[Other]\r\nKeep=1\r\n[Mission 03]\r\nSteps=500\r\nName=Esi\r\nCharacter=1\r\n"
                         "[Mission 04]\r\nSteps=0\r\nName=Nobody\r\n");
    records_read("RECORDS.INI");
    ASSERT_NE(record_of(3), nullptr);
    EXPECT_EQ(record_of(3)->steps, 500);
    EXPECT_EQ(std::string(record_of(3)->name), "Esi");
    EXPECT_EQ(record_of(3)->character, 1);
    EXPECT_EQ(record_of(4)->steps, 0); // no time is no record
    // This file has no last name in it, so the last name reads back empty.
    EXPECT_EQ(std::string(records_last_name()), "");

    // The name is cut to twelve characters when stored, and writing with mission 12 makes that
    // stored name the last name read back later.
    record_set(12, 4217, "A name longer than twelve", 0);
    ASSERT_EQ(records_write("RECORDS.INI", 12), 1);
    records_read("RECORDS.INI");
    EXPECT_EQ(record_of(12)->steps, 4217);
    EXPECT_EQ(std::string(record_of(12)->name), "A name longe"); // twelve characters
    EXPECT_EQ(std::string(records_last_name()), "A name longe"); // twelve characters
    EXPECT_EQ(record_of(3)->steps, 500);
    // Sections the records code does not own survive a write unchanged.
    EXPECT_NE(read("RECORDS.INI").find("[Other]\r\nKeep=1\r\n"), std::string::npos);

    // Reading a missing file clears every record, and missions 0 and 30 have no slot, so they give
    // null.
    records_read("absent.ini");
    EXPECT_EQ(record_of(3)->steps, 0);
    EXPECT_EQ(record_of(0), nullptr);
    EXPECT_EQ(record_of(30), nullptr);
}

// Only strictly fewer steps beat a record: 999 beats 1000 but 1000 ties and loses. A mission with
// no record is beaten by any nonzero count, zero steps never counts as a win, and levels 0 and 30
// never beat anything.
TEST_F(Records, OnlyAFasterWinBeatsARecord) {
    records_clear();
    record_set(2, 1000, "Kojo", 0);
    const struct {
        int level, steps, beaten;
    } cases[] = {{2, 999, 1}, {2, 1000, 0}, {2, 1001, 0}, {3, 99999, 1}, {3, 0, 0}, {0, 10, 0}, {30, 10, 0}};
    for (const auto& c : cases) EXPECT_EQ(record_beaten(c.level, c.steps), c.beaten) << c.level << " " << c.steps;
}

// Steps count hundredths of a second: 4217 is 42 s and 17 hundredths, and 75099 is 750 s, that is
// 12:30, plus 99 hundredths.
TEST_F(Records, TimeIsMinutesSecondsAndHundredths) {
    const struct {
        int steps;
        const char* text;
    } cases[] = {{0, "0:00.00"}, {7, "0:00.07"}, {4217, "0:42.17"}, {6000, "1:00.00"}, {75099, "12:30.99"}};
    for (const auto& c : cases) {
        char text[16];
        record_time_text(c.steps, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.steps;
    }
}

// Code 8 takes off one character and returns 0 once the name is empty; 13, 27, 0x7F and 0x1F are
// refused, while the space and bytes from 0x80 up are taken. After three accepted characters only
// nine of the twenty x's fit, so the name stops at twelve characters and y is refused.
TEST_F(Records, TheNameTakesPrintableCharactersUpToItsLength) {
    name_entry_start("Ab");
    EXPECT_EQ(name_entry_char(8), 1);
    EXPECT_EQ(name_entry_char(8), 1);
    EXPECT_EQ(name_entry_char(8), 0); // nothing left to take off
    for (int c : {13, 27, 0x7F, 0x1F}) EXPECT_EQ(name_entry_char(c), 0) << c;
    for (int c : {0x20, 0xE9, 0x80}) EXPECT_EQ(name_entry_char(c), 1) << c;
    for (int i = 0; i < 20; i++) name_entry_char('x');
    EXPECT_EQ(std::string(name_entry_text()), " \xE9\x80xxxxxxxxx");
    EXPECT_EQ(name_entry_char('y'), 0);
}

} // namespace
