// The tunable-variable table: steps at the ends of the range by type,
// registering twice, categories coming and going with their variables, and
// lookups of what is not registered.
#include <gtest/gtest.h>

#include <string>

#include "game/vars/vartable.h"

namespace {

// One row of the step test. Start, range and step are floats for every type, since the row is
// passed to insert unchanged and get's result is compared as a float.
struct StepCase {
    int type;
    float start, min, max, step;
    int direction;  // +1 increment, -1 decrement
    float after1, after2;  // the value after one and after two steps
};

// GoogleTest uses this operator to describe the parameter of a failing case; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const StepCase& c) {
    return os << "type " << c.type << " from " << c.start << (c.direction > 0 ? " up" : " down");
}

class StepTable : public testing::TestWithParam<StepCase> {};

TEST_P(StepTable, StepsStayInRangeAndWriteBackByType) {
    const StepCase& c = GetParam();
    CGlobalVarTable table;
    // The start value is held in three variables, and only the one matching c.type is registered,
    // so the table always writes through a pointer of the right type.
    int i = (int)c.start;
    float f = c.start;
    bool b = c.start != 0.0f;
    void* value = c.type == kGVarInt ? (void*)&i : c.type == kGVarFloat ? (void*)&f : (void*)&b;
    ASSERT_NE(table.insert("hero", "v", value, c.type, c.min, c.max, c.step), nullptr);
    auto stepOnce = [&] {
        if (c.direction > 0) table.increment("hero", "v");
        else table.decrement("hero", "v");
    };
    stepOnce();
    EXPECT_FLOAT_EQ(table.get("hero", "v"), c.after1);
    stepOnce();
    EXPECT_FLOAT_EQ(table.get("hero", "v"), c.after2);
    // get has been checked by now; this reads the registered variable itself, to show that the
    // step was written back through the pointer in the variable's own type.
    if (c.type == kGVarInt) {
        EXPECT_EQ(i, (int)c.after2);
    } else if (c.type == kGVarFloat) {
        EXPECT_FLOAT_EQ(f, c.after2);
    } else {
        EXPECT_EQ(b, c.after2 != 0.0f);
    }
}

// A step is added, limited to the range and, for an int, truncated. From 0.95 a step of 0.1 gives
// 1.05, held at 1.0. An int at 3 with step 0.5 going up gives 3.5, cut back to 3, so it never
// moves; going down it gives 2.5, cut to 2, then 1.5, cut to 1.
const StepCase kStepCases[] = {
    {kGVarFloat, 0.95f, 0.0f, 1.0f, 0.1f, +1, 1.0f, 1.0f},
    {kGVarFloat, 0.05f, 0.0f, 1.0f, 0.1f, -1, 0.0f, 0.0f},
    {kGVarInt, 3, 0, 10, 0.5f, +1, 3, 3},
    {kGVarInt, 3, 0, 10, 0.5f, -1, 2, 1},
    {kGVarInt, 9, 0, 10, 3, +1, 10, 10},
    {kGVarInt, 1, 0, 10, 3, -1, 0, 0},
    {kGVarInt, -3, -10, 10, 0.5f, -1, -3, -3},  // -3.5 truncates toward zero
    {kGVarBool, 0, 5, 9, 7, +1, 1, 1},          // a bool's range and step are always 0, 1, 1
    {kGVarBool, 1, 5, 9, 7, -1, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(VarTable, StepTable, testing::ValuesIn(kStepCases));

TEST(VarTable, RegisteringTwiceKeepsOneRecordWithTheNewPointer) {
    CGlobalVarTable table;
    float first = 0.25f, second = 0.75f;
    SGlobalVar* a = table.insert("gun", "spread", &first, kGVarFloat, 0, 2, 0.5f);
    // The second insert passes no type, range or step. The checks below show that the record keeps
    // the earlier ones and only the pointer changes.
    SGlobalVar* b = table.insert("gun", "spread", &second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(table.getCategoryMemberCount("gun"), 1);
    EXPECT_FLOAT_EQ(table.get("gun", "spread"), 0.75f);
    EXPECT_FLOAT_EQ(table.getMax("gun", "spread"), 2.0f);
    EXPECT_FLOAT_EQ(table.getIncrement("gun", "spread"), 0.5f);
    // The initial value stays that of the first registration, although get now reads 0.75 through
    // the new pointer.
    EXPECT_FLOAT_EQ(a->initialValue, 0.25f);
    // 0.75 + 0.5 = 1.25 must land in second, and the variable registered earlier must no longer be
    // written.
    table.increment("gun", "spread");
    EXPECT_FLOAT_EQ(second, 1.25f);
    EXPECT_FLOAT_EQ(first, 0.25f);
    EXPECT_EQ(table.getCategoryMemberCount("GUN"), 0);  // case-sensitive
}

TEST(VarTable, ACategoryGoesWithItsLastVariableAndItsSlotIsReused) {
    CGlobalVarTable table;
    int x = 1, y = 2, z = 3;
    table.insert("alpha", "x", &x, kGVarInt, 0, 9, 1);
    table.insert("beta", "y", &y, kGVarInt, 0, 9, 1);
    // z joins the category that x opened, so the count stays at two and z becomes member 1 of
    // alpha.
    table.insert("alpha", "z", &z, kGVarInt, 0, 9, 1);
    ASSERT_EQ(table.getCategoryCount(), 2);
    EXPECT_STREQ(table.getCategoryName(0), "alpha");
    EXPECT_STREQ(table.getCategoryName(1), "beta");
    EXPECT_EQ(table.getCategoryName(2), nullptr);
    EXPECT_EQ(table.getCategoryName(-1), nullptr);
    // The number of slots is one past the last possible index, so it must give null like any index
    // out of range.
    EXPECT_EQ(table.getCategoryName(kGVarCategorySlots), nullptr);
    EXPECT_STREQ(table.getCategoryMemberName("alpha", 1), "z");
    // Member indexes are not stable: with x gone, z moves from index 1 to index 0.
    table.remove("alpha", "x");
    EXPECT_EQ(table.getCategoryCount(), 2);
    EXPECT_STREQ(table.getCategoryMemberName("alpha", 0), "z");
    table.remove("alpha", "z");
    EXPECT_EQ(table.getCategoryCount(), 1);
    // A category index counts only the categories in use, so beta moves down to 0 once alpha is
    // gone.
    EXPECT_STREQ(table.getCategoryName(0), "beta");
    // y is the only record left, so it must be both ends of the list with nothing before it.
    EXPECT_EQ(table.head, table.tail);
    EXPECT_EQ(table.head->prev, nullptr);
    // The freed first slot comes first again.
    table.insert("gamma", "x", &x, kGVarInt, 0, 9, 1);
    EXPECT_STREQ(table.getCategoryName(0), "gamma");
    EXPECT_STREQ(table.getCategoryName(1), "beta");
    table.remove("beta", "y");
    table.remove("gamma", "x");
    EXPECT_EQ(table.getCategoryCount(), 0);
    EXPECT_EQ(table.head, nullptr);
    EXPECT_EQ(table.tail, nullptr);
}

TEST(VarTable, WhatIsNotRegisteredReadsZeroAndNeverChanges) {
    CGlobalVarTable table;
    float f = 0.5f;
    table.insert("c", "f", &f);
    // Both halves of the key must match: here the category exists without the name, and below the
    // name exists under another category.
    EXPECT_FLOAT_EQ(table.get("c", "g"), 0.0f);
    EXPECT_FLOAT_EQ(table.getMin("x", "f"), 0.0f);
    EXPECT_FLOAT_EQ(table.getMax("x", "f"), 0.0f);
    EXPECT_FLOAT_EQ(table.getIncrement("x", "f"), 0.0f);
    // An unknown member gives this text and not null, unlike getCategoryName, whether the index or
    // the category is wrong.
    EXPECT_STREQ(table.getCategoryMemberName("c", 1), "No label match");
    EXPECT_STREQ(table.getCategoryMemberName("none", 0), "No label match");
    table.increment("c", "g");
    table.remove("c", "g");
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(table.getCategoryCount(), 1);
}

TEST(VarTable, A129thCategoryIsNotRegisteredAndLongNamesAreCut) {
    CGlobalVarTable table;
    int v = 0;
    // The same int can back every record, because records are told apart by category and name and
    // not by pointer.
    for (int i = 0; i < kGVarCategorySlots; ++i)
        ASSERT_NE(table.insert(("cat" + std::to_string(i)).c_str(), "v", &v, kGVarInt, 0, 1, 1), nullptr);
    EXPECT_EQ(table.insert("oneMore", "v", &v, kGVarInt, 0, 1, 1), nullptr);
    EXPECT_EQ(table.getCategoryMemberCount("oneMore"), 0);
    EXPECT_NE(table.insert("cat7", "w", &v, kGVarInt, 0, 1, 1), nullptr);  // a category in use still takes more
    const std::string longName(100, 'n');
    SGlobalVar* r = table.insert("cat0", longName.c_str(), &v, kGVarInt, 0, 1, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), longName.substr(0, 63));
    // Looking up with the full 100-character name must still find the record whose name was cut to
    // 63, or each insert would add another one.
    EXPECT_EQ(table.insert("cat0", longName.c_str(), &v, kGVarInt, 0, 1, 1), r);
}

TEST(VarTable, TheTableLivesInGGVarsUntilItIsDestroyed) {
    EXPECT_EQ(gGVars, &globalVarTable);
    { CGlobalVarTable other; }
    // Making and destroying a second table must leave the global pointer on the first.
    EXPECT_EQ(gGVars, &globalVarTable);
}

}  // namespace
