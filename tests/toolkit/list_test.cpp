// Linked lists: removal, iteration while removing, reverse, counts.
#include "toolkit_fixture.h"

using namespace kwtest;

namespace {
// Collects a list's items in order by rewinding its cursor and stepping with has_next and next. It
// therefore also resets the cursor of the list it is given.
std::vector<int*> items(WT_LIST* list) {
    std::vector<int*> out;
    wt_list_rewind(list);
    while (wt_list_has_next(list))
        out.push_back(static_cast<int*>(wt_list_next(list)));
    return out;
}
} // namespace

// wt_list_remove drops only the first node holding the pointer, and returns 0 with code 2 when
// none holds it. pop_last on an empty list returns null.
TEST_F(ToolkitTest, ListOperations) {
    int a = 1, b = 2, c = 3;
    WT_LIST* list = nullptr;
    ASSERT_EQ(wt_list_create(&list), 1);
    EXPECT_EQ(wt_list_count(list), 0);
    EXPECT_EQ(wt_list_pop_last(list), nullptr);
    wt_list_append(list, &a);
    wt_list_append(list, &b);
    wt_list_append(list, &c);
    wt_list_append(list, &a);
    // Only the first node holding a twice-listed item goes.
    EXPECT_EQ(wt_list_remove(list, &a), 1);
    EXPECT_EQ(items(list), (std::vector<int*>{&b, &c, &a}));
    EXPECT_EQ(wt_list_remove(list, &a), 1);
    EXPECT_EQ(wt_list_remove(list, &a), 0);
    EXPECT_EQ(wt_error_current_code(), 2);

    // After push_front the list reads a, b, c, and reverse turns it into c, b, a.
    wt_list_push_front(list, &a);
    ASSERT_EQ(wt_list_reverse(list), 1);
    EXPECT_EQ(items(list), (std::vector<int*>{&c, &b, &a}));
    EXPECT_EQ(wt_list_first(list), &c);
    EXPECT_EQ(wt_list_last(list), &a);
    EXPECT_EQ(wt_list_pop_front(list), &c);
    EXPECT_EQ(wt_list_pop_last(list), &a);
    EXPECT_EQ(wt_list_count(list), 1);

    // Copy replaces the destination and shares the items.
    WT_LIST* copy = nullptr;
    ASSERT_EQ(wt_list_create(&copy), 1);
    wt_list_append(copy, &c);
    // The copy's own c is gone, and it now holds list's single item b: the same pointer, not a new
    // int.
    wt_list_copy(list, copy);
    EXPECT_EQ(items(copy), (std::vector<int*>{&b}));
    wt_list_destroy(copy);
    wt_list_destroy(list);
}

// Removing the item that next just returned leaves the cursor usable. All four values are still
// visited, and the even ones, 0 and 2, are gone afterwards.
TEST_F(ToolkitTest, ListItemJustReturnedMayBeRemovedDuringIteration) {
    int v[4] = {0, 1, 2, 3};
    WT_LIST* list = nullptr;
    ASSERT_EQ(wt_list_create(&list), 1);
    for (int& x : v)
        wt_list_append(list, &x);
    std::vector<int> seen;
    wt_list_rewind(list);
    while (wt_list_has_next(list)) {
        auto* p = static_cast<int*>(wt_list_next(list));
        seen.push_back(*p);
        if (*p % 2 == 0) wt_list_remove(list, p);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(items(list), (std::vector<int*>{&v[1], &v[3]}));
    wt_list_destroy(list);
}

// With owned set, clear frees each item through the tracked allocator, so the total returns to its
// value before the two blocks. has_next answers 0 even though the cursor was rewound just before.
TEST_F(ToolkitTest, ListClearEndsIterationAndFreesOwnedItems) {
    WT_LIST* list = nullptr;
    ASSERT_EQ(wt_list_create(&list), 1);
    const auto before = wt_mem_total();
    wt_list_append(list, wt_mem_alloc(10));
    wt_list_append(list, wt_mem_alloc(20));
    wt_list_set_owned(list, 1);
    wt_list_rewind(list);
    wt_list_clear(list);
    EXPECT_EQ(wt_list_has_next(list), 0); // no stale cursor into freed nodes
    EXPECT_EQ(wt_mem_total(), before);
    wt_list_destroy(list);
}

// A null list makes count return -1 and leave code 3. It makes append return 0 and first return
// null. wt_list_lists counts live lists, rising by one on create and falling by one on destroy.
TEST_F(ToolkitTest, ListNullPointerReportsAndCountsMinusOne) {
    EXPECT_EQ(wt_list_count(nullptr), -1);
    EXPECT_EQ(wt_error_current_code(), 3);
    EXPECT_EQ(wt_list_append(nullptr, nullptr), 0);
    EXPECT_EQ(wt_list_first(nullptr), nullptr);
    const int lists = wt_list_lists();
    WT_LIST* list = nullptr;
    wt_list_create(&list);
    EXPECT_EQ(wt_list_lists(), lists + 1);
    wt_list_destroy(list);
    EXPECT_EQ(wt_list_lists(), lists);
}
