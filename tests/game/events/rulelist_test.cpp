// Rule lists: the first true rule wins and only its command runs, "none"
// fires without an effect, an empty list tests -1; and a door's rules
// written and read back through the actor archive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/events/rulelist.h"
#include "runtime/files/stream.h"
#include "tests/game/events/event_fixture.h"

namespace {

using eventtest::EventTest;
using Strings = std::vector<std::string>;

// Rules are appended in argument order, so a rule's position in the braces is the index that
// test() reports for it. Text longer than its field is cut by snprintf; the number of rules must
// stay within what list.rules holds.
CRuleList makeRules(const std::vector<std::pair<const char*, const char*>>& rules) {
    CRuleList list;
    list.empty();
    for (const auto& [condition, command] : rules) {
        SRule& rule = list.rules[list.count++];
        snprintf(rule.condition, sizeof rule.condition, "%s", condition);
        snprintf(rule.command, sizeof rule.command, "%s", command);
    }
    return list;
}

struct RuleCase {
    std::vector<std::pair<const char*, const char*>> rules;
    // -1 when no rule is true. A rule whose command is "none" still counts as fired, so it gives
    // its index with an empty raised list.
    int fires;  // the index test gives
    Strings raised;
};

// With the event "opened" current.
class RuleTable : public EventTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTable, TheFirstTrueRuleWins) {
    const RuleCase& c = GetParam();
    // Processing makes "opened" current before the rules look at it.
    ev.raiseEvent("opened");
    ev.process();
    CRuleList list = makeRules(c.rules);
    // test() must only pick the rule: were it to run the command as well, the raised list below
    // would hold it twice.
    EXPECT_EQ(list.test(), c.fires);
    EXPECT_EQ(list.process(), c.fires >= 0);
    EXPECT_EQ(raised(), c.raised);
}

// In the sixth row "opened b" is malformed and counts as false, so rule 1 is reached; "OPENED"
// matches regardless of case, and "good;also" splits into two events, raised as GOOD and ALSO.
const RuleCase kRuleCases[] = {
    {{}, -1, {}},
    {{{"opened", "first"}, {"opened", "second"}}, 0, {"FIRST"}},
    {{{"locked", "x"}, {"true", "fallback"}}, 1, {"FALLBACK"}},
    {{{"none", "x"}, {"locked | !opened", "y"}}, -1, {}},
    {{{"opened", "none"}, {"true", "default"}}, 0, {}},
    {{{"opened b", "broken"}, {"OPENED", "good;also"}}, 1, {"GOOD", "ALSO"}},
    {{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"opened", "fifth"}}, 4, {"FIFTH"}},
};

INSTANTIATE_TEST_SUITE_P(RuleLists, RuleTable, testing::ValuesIn(kRuleCases));

using RuleLists = EventTest;

TEST_F(RuleLists, ABadConditionCountsAsFalseAndSaysWhy) {
    CRuleList list = makeRules({{"(opened", "x"}});
    // The expectation sits inside the capture, so a single call yields both the result and the
    // message.
    const std::string out = debugOutputOf([&] { EXPECT_EQ(list.test(), -1); });
    EXPECT_EQ(out, "Matching ')' is missing\n");
}

// A door with its opening rules among its properties.
class EvRuleDoor : public EvProp {
public:
    CRuleList openRules;
    EvRuleDoor() { openRules.empty(); }
    // One routine serves both save and load, so the rules follow the base actor's properties in
    // either direction.
    void archive() override {
        CVorakActor::archive();
        archiveRuleList(&openRules, "openRules");
    }
};

TEST_F(RuleLists, RulesRoundTripThroughTheActorArchive) {
    EvRuleDoor door;
    snprintf(door.name, sizeof door.name, "door");
    door.openRules = makeRules({{"isDead(@boss) & !alarm", "gameFlagOn(won);fanfare"}, {"true", "none"}});
    COutStreamMemory out;
    door.save(out);
    const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    EXPECT_NE(text.find("{ // openRules\n"
                        "\t2 // ruleCount\n"
                        "\t\"isDead(@boss) & !alarm\" => \"gameFlagOn(won);fanfare\"\n"
                        "\t\"true\" => \"none\"\n"
                        "}\n"),
              std::string::npos)
        << text;
    EvRuleDoor back;
    CInStreamMemory in(text.data(), int(text.size()));
    back.load(in);
    // Stops here on a wrong count, since the checks below index into the rules.
    ASSERT_EQ(back.openRules.count, 2);
    EXPECT_STREQ(back.openRules.rules[0].condition, "isDead(@boss) & !alarm");
    EXPECT_STREQ(back.openRules.rules[0].command, "gameFlagOn(won);fanfare");
    // No boss is bound, so the first rule is false and the catch-all fires.
    EXPECT_EQ(back.openRules.test(), 1);
    EvCharacter boss;
    place(boss, "boss");
    boss.deadState = 2;
    // With @boss bound to a dead character and no alarm raised, "isDead(@boss) & !alarm" turns
    // true, and rule 0 now wins over the catch-all.
    ev.setActorVariable("@boss", &boss);
    EXPECT_EQ(back.openRules.test(), 0);
}

}  // namespace
