// On-screen messages: loading (boxes in percent and pixels, defaults, a
// blank format, missing records, refused counts), format checking against
// the game's argument, bounded formatting, and when a message is drawn.
#include "app/app_fixture.h"
#include "app/messages.h"

#include <cstring>

namespace {

using Messages = AppDir;

const char* kFile = "[Messages]\r\nNbMessages=12\r\n"
                    "Message_01=Msg 01\r\nMessage_02=Msg 02\r\nMessage_03=Msg 03\r\n"
                    "Message_06=Msg 06\r\nMessage_07=Msg 07\r\nMessage_10=Msg 10\r\n"
                    "Message_12=Msg 12\r\n"
                    "[Msg 01]\r\nText=Loading\r\nRect=10,50,80,20\r\n"
                    "[Msg 02]\r\nText=One\r\nRect=10,50,80\r\nFormat= \r\nFont=2\r\nTransparency=30\r\n"
                    "[Msg 03]\r\nText=Pixels\r\nRect=0,-5,-100,-12\r\n"
                    "[Msg 06]\r\nText=Mission\r\nFormat=Mission %d\r\n"
                    "[Msg 07]\r\nText=Keys\r\nFormat=%s keys\r\n"
                    "[Msg 10]\r\nText=Name\r\nFormat=%-20.10s!\r\n"
                    "[Msg 12]\r\nText=\r\n";

TEST_F(Messages, LoadsBoxesFormatsAndStyles) {
    write("msg.txt", kFile);
    message_set* set = messages_load("msg.txt");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 12);
    const message_record* m1 = set->records[0];
    ASSERT_NE(m1, nullptr);
    EXPECT_STREQ(m1->text, "Loading");
    EXPECT_EQ(m1->box.x, 32);
    EXPECT_EQ(m1->box.y, 120);
    EXPECT_EQ(m1->box.width, 256);
    EXPECT_EQ(m1->box.height, 48);
    EXPECT_EQ(m1->text_options, 12);
    EXPECT_EQ(m1->format, nullptr);
    // Three numbers: the default box; a blank format is none; style 2, faded.
    const message_record* m2 = set->records[1];
    EXPECT_EQ(m2->box.x, 10);
    EXPECT_EQ(m2->box.y, 50);
    EXPECT_EQ(m2->box.width, 300);
    EXPECT_EQ(m2->box.height, 40);
    EXPECT_EQ(m2->format, nullptr);
    EXPECT_EQ(m2->text_options, 4 + 256);
    EXPECT_EQ(m2->transparency, 30);
    const message_record* m3 = set->records[2];
    EXPECT_EQ(m3->box.x, 0);
    EXPECT_EQ(m3->box.y, 5);
    EXPECT_EQ(m3->box.width, 100);
    EXPECT_EQ(m3->box.height, 12);
    EXPECT_EQ(set->records[3], nullptr); // Message_04 missing
    messages_free(set);
}

TEST_F(Messages, RefusesMissingFilesAndBadCounts) {
    EXPECT_EQ(messages_load("none.txt"), nullptr);
    for (const char* count : {"-1", "100", "2147483647", ""}) {
        write("msg.txt", std::string("[Messages]\r\nNbMessages=") + count + "\r\n");
        EXPECT_EQ(messages_load("msg.txt"), nullptr) << count;
    }
    write("msg.txt", "[Messages]\r\nNbMessages=0\r\n");
    message_set* empty = messages_load("msg.txt");
    ASSERT_NE(empty, nullptr);
    message_draw(empty, 1, nullptr, nullptr, 0, message_args{});
    messages_free(empty);
}

TEST_F(Messages, FormatsAreCheckedAgainstTheArgument) {
    struct Case {
        const char* format;
        char kind;
        int valid;
    } cases[] = {
        {"Mission %d", 'd', 1},  {"%i keys", 'd', 1},    {"%-5d%%", 'd', 1},
        {"%05.3d", 'd', 1},      {"%s", 's', 1},         {"%-20.10s!", 's', 1},
        {"%s", 'd', 0},          {"%d", 's', 0},         {"%d %d", 'd', 0},
        {"no conversion", 'd', 0}, {"%n", 'd', 0},       {"%*d", 'd', 0},
        {"%ld", 'd', 0},         {"trailing %", 'd', 0}, {"%d", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message_format_valid(c.format, c.kind), c.valid) << c.format;
}

TEST_F(Messages, AppliesOnlyValidFormatsWithinTheBuffer) {
    write("msg.txt", kFile);
    message_set* set = messages_load("msg.txt");
    ASSERT_NE(set, nullptr);
    const std::string long_name(1000, 'x');
    message_args args{7, 3, long_name.c_str()};
    EXPECT_EQ(message_apply_format(set->records[5], 6, args), 1);
    EXPECT_STREQ(set->records[5]->text, "Mission 7");
    // %s where the game passes a number: the text stays as it is.
    EXPECT_EQ(message_apply_format(set->records[6], 7, args), 0);
    EXPECT_STREQ(set->records[6]->text, "Keys");
    // The precision keeps 10 characters; a width past the buffer is cut.
    EXPECT_EQ(message_apply_format(set->records[9], 10, args), 1);
    EXPECT_STREQ(set->records[9]->text, "xxxxxxxxxx          !");
    message_record wide{};
    std::strcpy(wide.text, "t");
    char format[] = "%300s";
    wide.format = format;
    EXPECT_EQ(message_apply_format(&wide, 10, args), 1);
    EXPECT_EQ(std::strlen(wide.text), size_t(MESSAGE_TEXT_SIZE - 1));
    // Message 1 has no argument: its format is never applied.
    EXPECT_EQ(message_apply_format(set->records[0], 1, args), 0);
    messages_free(set);
}

TEST_F(Messages, DrawingRespectsTheShownMenu) {
    write("msg.txt", kFile);
    message_set* set = messages_load("msg.txt");
    ASSERT_NE(set, nullptr);
    // A menu is shown: the formats are not even applied, except for message 1.
    message_args args{4, 0, "Lake"};
    message_draw(set, 6, nullptr, nullptr, 1, args);
    EXPECT_STREQ(set->records[5]->text, "Mission");
    message_draw(set, 6, nullptr, nullptr, 0, args);
    EXPECT_STREQ(set->records[5]->text, "Mission 4");
    // Out of range and missing records draw nothing and do not crash.
    for (int n : {-1, 0, 4, 13, 99})
        message_draw(set, n, nullptr, nullptr, 0, args);
    messages_free(set);
}

} // namespace
