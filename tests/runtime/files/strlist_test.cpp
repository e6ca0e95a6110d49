// String lists.
#include <gtest/gtest.h>

#include <string>

#include "runtime/files/strlist.h"

TEST(FilesStrList, GrowthFindSortRemove) {
    CStrList list;
    EXPECT_EQ(list.add("b"), 0);
    // Space grows in steps of 21 entries: the first add reserves 21, and only the 22nd entry
    // raises it to 42.
    EXPECT_EQ(list.getCapacity(), 21);
    // Puts "itemNN" at index NN, which is why the search for "ITEM05", ignoring case, gives 5.
    for (int i = 1; i < 21; ++i) list.addf("item%02d", i);
    EXPECT_EQ(list.getCapacity(), 21);
    list.add("22nd");
    EXPECT_EQ(list.getCapacity(), 42);
    EXPECT_EQ(list.getCount(), 22);
    EXPECT_EQ(list.find("ITEM05"), 5);
    EXPECT_EQ(list.find("nothing"), -1);

    // Both bounds are included, so 21 entries go and only "b" at index 0 remains.
    list.removeRange(1, 21);
    list.add("A");
    list.insert(1, "c");
    EXPECT_STREQ(list.get(0), "b");
    EXPECT_STREQ(list.get(1), "c");
    EXPECT_STREQ(list.get(2), "A");
    list.sortRange(0, 2);
    EXPECT_STREQ(list.get(0), "A");
    EXPECT_STREQ(list.get(1), "b");
    EXPECT_STREQ(list.get(2), "c");
    // A reversed range does nothing when sorting, but is fatal in removeRange.
    list.sortRange(2, 0);  // nothing
    list.swap(0, 2);
    EXPECT_STREQ(list.get(0), "c");
    list.removeRange(list.getCount() - 1, list.getCount() - 1);
    EXPECT_EQ(list.getCount(), 2);
    // Gives up the reserved space as well as the entries.
    list.removeAll();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 0);
}

TEST(FilesStrList, MisuseIsFatal) {
    // Runs inside the child process of EXPECT_EXIT with indices 0 to 2 valid. The lambdas passed
    // in capture nothing, so they convert to plain function pointers.
    auto withThree = [](void (*misuse)(CStrList&)) {
        CStrList list;
        list.add("a");
        list.add("b");
        list.add("c");
        misuse(list);
    };
    EXPECT_EXIT(withThree([](CStrList& l) { l.removeRange(2, 1); }), testing::ExitedWithCode(10),
                "CStrList::remove - invalid range");
    EXPECT_EXIT(withThree([](CStrList& l) { l.removeRange(0, 3); }), testing::ExitedWithCode(10),
                "CStrList::remove - invalid range");
    EXPECT_EXIT(withThree([](CStrList& l) { l.insert(4, "x"); }), testing::ExitedWithCode(10),
                "CStrList::insert - invalid index");
    EXPECT_EXIT(withThree([](CStrList& l) { l.swap(0, 3); }), testing::ExitedWithCode(10),
                "CStrList::swap - invalid indices");
    EXPECT_EXIT(withThree([](CStrList& l) { l.sortRange(0, 5); }), testing::ExitedWithCode(10),
                "CStrList::sort - invalid range!");
    // Text that is too long ends the program instead of being cut.
    EXPECT_EXIT(withThree([](CStrList& l) { l.addf("%s", std::string(1024, 'x').c_str()); }),
                testing::ExitedWithCode(10), "CStrList::addf - too long!");
}
