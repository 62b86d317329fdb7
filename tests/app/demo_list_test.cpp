// The demo list: reading the list file, the cycle of entries on a clock the
// test drives, skipped entries, and lists whose entries all fail.
#include "app/demo_list.h"
#include "app/game_state.h"
#include "engine/lnd_test_support.h"
#include "toolkit/wt_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
uint32_t g_now = 1000;
bool g_menu = false;
int g_open_ok = 1;

uint32_t now() {
    return g_now;
}
void call(const std::string& s) {
    g_calls.push_back(s);
}
const demo_list_hooks kHooks = {
    now,
    [] { call("loading"); },
    [](const char* m) { call(std::string("music ") + m); },
    [] { call("music stop"); },
    [](const char* f) {
        call(std::string("picture ") + f);
        return g_open_ok;
    },
    [] { call("draw picture"); },
    [] { call("close picture"); },
    [](const char* f) {
        call(std::string("movie ") + f);
        return g_open_ok;
    },
    [] {
        call("movie frame");
        return 1;
    },
    [] { call("close movie"); },
    [](const char* f) {
        call(std::string("demo ") + f);
        return 1;
    },
    [] { call("end demo"); },
    [] { return g_menu ? 1 : 0; },
};

std::vector<std::string> g_boxes;
int box(const char* text, const char*, unsigned) {
    g_boxes.push_back(text);
    return 1;
}

class DemoListTest : public lndtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        g_boxes.clear();
        g_now = 1000;
        g_menu = false;
        g_open_ok = 1;
        demo_list_set_hooks(&kHooks);
        wt_set_message_box_hook(box);
    }
    void TearDown() override {
        demo_list_free(list_);
        demo_list_set_hooks(nullptr);
        wt_set_message_box_hook(nullptr);
        EngineTest::TearDown();
    }
    demo_list* load(const std::string& body) {
        lndtest::write_file("demos.ini", "[Demos]\r\n" + body);
        list_ = demo_list_load("demos.ini", "Demos");
        return list_;
    }
    // The calls made by one step at the given time.
    std::vector<std::string> step_at(uint32_t t) {
        g_now = t;
        g_calls.clear();
        demo_list_step(list_);
        return g_calls;
    }
    demo_list* list_ = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(DemoListTest, NoListWithoutFileOrEntries) {
    EXPECT_EQ(demo_list_load("absent.ini", "Demos"), nullptr);
    EXPECT_EQ(load("Other=1\r\n"), nullptr);
    EXPECT_EQ(load("NbDemos=0\r\nDemo_01=a.pcx\r\nType_01=2\r\nTime_01=10\r\n"), nullptr);
    EXPECT_EQ(load("NbDemos=-3\r\n"), nullptr);
}

TEST_F(DemoListTest, EntriesAreReadAndAMissingNameIsAlerted) {
    ASSERT_NE(load("NbDemos=2\r\nDemo_01=tune.s3m\r\nType_01=1\r\nTime_01=500\r\n"
                   "Type_02=4\r\nTime_02=9999998\r\n"),
              nullptr);
    EXPECT_EQ(list_->count, 2);
    EXPECT_EQ(list_->playing, 1);
    EXPECT_STREQ(list_->entries[0].name, "tune.s3m");
    EXPECT_EQ(list_->entries[0].type, DEMO_ENTRY_MUSIC);
    EXPECT_EQ(list_->entries[1].time, DEMO_CREDITS_TIME);
    EXPECT_STREQ(list_->entries[1].name, "");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Sorry, I can't find key Demo_02 in demos.ini");
}

TEST_F(DemoListTest, EntriesRunForTheirTimeInTurn) {
    ASSERT_NE(load("NbDemos=4\r\n"
                   "Demo_01=tune.s3m\r\nType_01=1\r\nTime_01=0\r\n"
                   "Demo_02=title.pcx\r\nType_02=2\r\nTime_02=100\r\n"
                   "Demo_03=tune.s3m\r\nType_03=1\r\nTime_03=0\r\n"
                   "Demo_04=demo1.dat\r\nType_04=4\r\nTime_04=9999998\r\n"),
              nullptr);
    EXPECT_EQ(step_at(1000), (Calls{"music tune.s3m"}));
    EXPECT_EQ(step_at(1001), (Calls{"loading", "picture title.pcx"}));
    EXPECT_EQ(step_at(1101), (Calls{"draw picture"})); // start + time is still now or later
    // The same music again does not restart it; the demo shows the credits.
    EXPECT_EQ(step_at(1102), (Calls{"close picture"}));
    EXPECT_EQ(step_at(1103), (Calls{"loading", "demo demo1.dat"}));
    EXPECT_EQ(demo_show_credits, 1);
    EXPECT_EQ(step_at(2000), Calls{});
    // A demo whose steps are used up ends its entry at once; the list wraps.
    demo_list_entry_over(list_);
    EXPECT_EQ(step_at(2001), (Calls{"end demo"}));
    EXPECT_EQ(list_->current, 0);
}

TEST_F(DemoListTest, DemosAreSkippedUnderTheMenuAndStoppingEndsTheEntry) {
    ASSERT_NE(load("NbDemos=3\r\n"
                   "Demo_01=demo1.dat\r\nType_01=4\r\nTime_01=50\r\n"
                   "Demo_02=clip.flc\r\nType_02=3\r\nTime_02=50\r\n"
                   "Demo_03=demo2.dat\r\nType_03=4\r\nTime_03=50\r\n"),
              nullptr);
    g_menu = true;
    EXPECT_EQ(step_at(1000), (Calls{"loading", "movie clip.flc"}));
    EXPECT_EQ(step_at(1010), (Calls{"movie frame"}));
    g_calls.clear();
    demo_list_set(list_, 0);
    EXPECT_EQ(g_calls, (Calls{"music stop", "close movie"}));
    EXPECT_EQ(list_->playing, 0);

    // Only demos, under the menu: the one reached after 100 steps of the index starts.
    demo_list_free(list_);
    ASSERT_NE(load("NbDemos=3\r\n"
                   "Demo_01=a.dat\r\nType_01=4\r\nTime_01=50\r\n"
                   "Demo_02=b.dat\r\nType_02=4\r\nTime_02=50\r\n"
                   "Demo_03=c.dat\r\nType_03=4\r\nTime_03=50\r\n"),
              nullptr);
    EXPECT_EQ(step_at(3000), (Calls{"loading", "demo a.dat"})); // index -1 + 100 steps = 0
}

TEST_F(DemoListTest, AListOfBrokenEntriesDoesNotSpin) {
    ASSERT_NE(load("NbDemos=2\r\n"
                   "Demo_01=gone.pcx\r\nType_01=2\r\nTime_01=100\r\n"
                   "Demo_02=gone.flc\r\nType_02=3\r\nTime_02=100\r\n"),
              nullptr);
    g_open_ok = 0;
    // One round of attempts, then the last entry waits out its time.
    EXPECT_EQ(step_at(1000), (Calls{"loading", "picture gone.pcx", "loading", "movie gone.flc"}));
    EXPECT_EQ(step_at(1050), Calls{});
    EXPECT_EQ(step_at(1101), (Calls{"loading", "picture gone.pcx", "loading", "movie gone.flc"}));
    // Stopping a list that is waiting closes nothing.
    g_calls.clear();
    demo_list_set(list_, 0);
    EXPECT_EQ(g_calls, (Calls{"music stop"}));

    // A bad type is alerted and skipped like any entry that cannot start.
    demo_list_free(list_);
    g_open_ok = 1;
    ASSERT_NE(load("NbDemos=2\r\nDemo_01=x\r\nType_01=7\r\nTime_01=10\r\n"
                   "Demo_02=p.pcx\r\nType_02=2\r\nTime_02=10\r\n"),
              nullptr);
    g_boxes.clear();
    EXPECT_EQ(step_at(5000), (Calls{"loading", "picture p.pcx"}));
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Invalid demo type"}));
}

} // namespace
