// Tracked memory totals, misuse warnings, the exit report and Strings.
#include "toolkit_fixture.h"

#include <cstdlib>
#include <cstring>

using namespace kwtest;

// Each tracked block costs its size plus a 12-byte record, so 100 bytes add 112. A name adds its
// length plus the zero: "abc" adds 4, and replacing it with "longer" gives 7 instead, for 119.
// Realloc to 300 keeps the record and name: 300 + 12 + 7 = 319.
TEST_F(ToolkitTest, NamedBlockCountsSizeRecordAndName) {
    const auto before = wt_mem_total();
    void* p = wt_mem_alloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wt_mem_total(), before + 112);
    wt_mem_set_name(p, "abc");
    EXPECT_EQ(wt_mem_total(), before + 116);
    EXPECT_STREQ(wt_mem_name(p), "abc");
    wt_mem_set_name(p, "longer"); // the old name is replaced, not added
    EXPECT_EQ(wt_mem_total(), before + 119);
    p = wt_mem_realloc(p, 300);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wt_mem_total(), before + 319);
    EXPECT_STREQ(wt_mem_name(p), "longer");
    wt_mem_free(p);
    EXPECT_EQ(wt_mem_total(), before);
    EXPECT_TRUE(boxes().empty());
}

// The total takes sizes above 32 bits exactly: 2^32 + 100 bytes plus the record are added on
// allocation and removed on free.
TEST_F(ToolkitTest, BlocksOver4GiBAreCountedWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot hand out a block this large";
#endif
    // The block is only reserved, never touched.
    const size_t size = (size_t(1) << 32) + 100;
    const auto before = wt_mem_total();
    void* p = wt_mem_alloc(size);
    if (!p) GTEST_SKIP() << "no room for a block of " << size << " bytes";
    EXPECT_EQ(wt_mem_total(), before + ptrdiff_t(size) + WT_MEM_RECORD_SIZE);
    wt_mem_free(p);
    EXPECT_EQ(wt_mem_total(), before);
}

// A block that wt_mem_alloc did not hand out raises an "Alert" box on free or realloc, with
// switches off.
TEST_F(ToolkitTest, ForeignBlocksAlertWhateverTheSwitches) {
    void* foreign = std::malloc(8);
    wt_mem_free(foreign); // still freed (the sanitizer build would report a leak)
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Warning, did not add with wt_malloc()");
    EXPECT_EQ(boxes()[0].caption, "Alert");

    void* other = std::malloc(8);
    void* moved = wt_mem_realloc(other, 16);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text,
              "Trying to wt_mem_realloc() something that did not add with wt_mem_malloc()");
    std::free(moved);

    // Freeing null leaves code 0, while realloc of null returns null with code 4. Neither changes
    // the total.
    const auto before = wt_mem_total();
    wt_mem_free(nullptr);
    EXPECT_EQ(wt_error_current_code(), 0);
    EXPECT_EQ(wt_mem_realloc(nullptr, 4), nullptr);
    EXPECT_EQ(wt_error_current_code(), 4);
    EXPECT_EQ(wt_mem_total(), before);
}

// wt_mem_deinit returns 0 while tracked blocks remain and 1 when none do. With alerts_ off it
// shows nothing. With alerts_ on, each leftover block gets a "Memory Info" box with its name and
// size, followed by one box with the bytes left.
TEST_F(ToolkitTest, DeinitReportsLeftoverBlocks) {
    void* left = wt_mem_alloc(16);
    wt_mem_set_name(left, "left");
    EXPECT_EQ(wt_mem_deinit(), 0);
    EXPECT_TRUE(boxes().empty()); // switches off

    // Tracking starts again with alerts_ as its switch cell.
    wt_mem_init(&alerts_);
    alerts_ = 1;
    void* again = wt_mem_alloc(16);
    wt_mem_set_name(again, "again");
    EXPECT_EQ(wt_mem_deinit(), 0);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, "Pointer not freed before exit! Name: 'again' Size: '16'");
    EXPECT_EQ(boxes()[0].caption, "Memory Info");
    EXPECT_EQ(boxes()[1].text, "Memory not all freed: 16 bytes left");
    std::free(left);
    std::free(again);

    wt_mem_init(&alerts_);
    wt_mem_free(wt_mem_alloc(4));
    EXPECT_EQ(wt_mem_deinit(), 1);
}

// wt_string_create with size 0 takes the source length plus two zeros, so "ab" costs 4 bytes and a
// record. A size of 8 gives zeros after the source through at least 9 bytes. A null source returns
// 0 and sets the pointer to null.
TEST_F(ToolkitTest, StringCreateDestroyCopy) {
    const auto before = wt_mem_total();
    char* s = nullptr;
    ASSERT_EQ(wt_string_create(&s, "ab", 0), 1);
    EXPECT_EQ(wt_mem_total(), before + 4 + WT_MEM_RECORD_SIZE);
    EXPECT_EQ(std::memcmp(s, "ab\0\0", 4), 0);

    char* big = nullptr;
    ASSERT_EQ(wt_string_create(&big, "xy", 8), 1); // larger than the source: zeros after it
    EXPECT_EQ(std::memcmp(big, "xy\0\0\0\0\0\0\0", 9), 0);

    char* none = reinterpret_cast<char*>(1);
    EXPECT_EQ(wt_string_create(&none, nullptr, 0), 0);
    EXPECT_EQ(none, nullptr);

    // The copy is refused with code 1 when the source is longer than the target's two characters,
    // while "z" fits.
    EXPECT_EQ(wt_string_copy(s, "abc"), 0); // "ab" holds two characters
    EXPECT_EQ(wt_error_current_code(), 1);
    EXPECT_EQ(wt_string_copy(s, "z"), 1);
    EXPECT_STREQ(s, "z");

    wt_string_destroy(s);
    wt_string_destroy(big);
    // Destroying null returns 0 and leaves code 2, and the total is back where it started.
    EXPECT_EQ(wt_string_destroy(nullptr), 0);
    EXPECT_EQ(wt_error_current_code(), 2);
    EXPECT_EQ(wt_mem_total(), before);
}
