// The character's archive keys by the version its file declares, the hero's
// short form, what set-up replaces, and the hostile values: a carry hand
// outside the hands, an overlong kept string, an overlong dropped one.
#include <gtest/gtest.h>

#include <string>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"

namespace {

// A creature-like character with two carry hands and no model.
class CArchCreature : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    CArchCreature() { allocCarryHandList(2); }
};
ACTOR_TYPE_DEFINE(CArchCreature, CCharacter, 1);

const char* const kObsoleteKeys[] = {"smellDist",   "loquaciousness", "loyalty",
                                     "valor",       "postModeCond",   "holdPosCond",
                                     "largestPatrolPointIndex", "nextPatrolPoint"};

class CharacterArchive : public testing::Test {
protected:
    void SetUp() override {
        savedBase = CVorakActor::fileVersion;
        savedCharacter = CCharacter::fileVersion;
        savedHero = CMainCharacter::fileVersion;
        CVorakActor::fileVersion = 14;
    }
    void TearDown() override {
        CVorakActor::fileVersion = savedBase;
        CCharacter::fileVersion = savedCharacter;
        CMainCharacter::fileVersion = savedHero;
    }
    // The block of an actor written at a character version.
    static std::string save(CVorakActor& a, int version) {
        CCharacter::fileVersion = version;
        COutStreamMemory out;
        a.save(out);
        return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    }
    static void load(CVorakActor& a, const std::string& text, int version) {
        CCharacter::fileVersion = version;
        CInStreamMemory in(text.data(), int(text.size()));
        a.load(in);
    }
    static bool has(const std::string& text, const char* key) {
        return text.find(std::string("// ") + key + "\n") != std::string::npos;
    }
    int savedBase = 0, savedCharacter = 0, savedHero = 0;
};

TEST_F(CharacterArchive, EachVersionReadsItsKeysAndKeepsTheDefaultsOfTheOthers) {
    const struct {
        int version;
        bool maxHitPointsRead;  // below 6 the maximum takes the hit points
        bool scriptWalkRead;    // from 10
        bool obsoleteKeys;      // up to 17
    } cases[] = {
        {5, false, false, true}, {9, true, false, true}, {17, true, true, true},
        {18, true, true, false}, {19, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CArchCreature written;
        snprintf(written.name, sizeof written.name, "grunt");
        written.hitPoints = 40;
        written.maxHitPoints = 90;
        written.scriptWalkDist = 7;
        written.scriptRunDist = 11;
        written.courage = 0.25f;
        written.spawnType = 3;
        snprintf(written.patrolNamePattern, sizeof written.patrolNamePattern, "P?");
        const std::string text = save(written, c.version);
        for (const char* key : kObsoleteKeys) EXPECT_EQ(has(text, key), c.obsoleteKeys) << key;
        EXPECT_EQ(has(text, "scriptWalkDist"), c.scriptWalkRead);

        CArchCreature read;
        load(read, text, c.version);
        EXPECT_EQ(read.hitPoints, 40);
        EXPECT_EQ(read.maxHitPoints, c.maxHitPointsRead ? 90 : 40);
        EXPECT_EQ(read.scriptWalkDist, c.scriptWalkRead ? 7.0f : 3.0f);
        EXPECT_EQ(read.scriptRunDist, c.scriptWalkRead ? 11.0f : 1e30f);
        EXPECT_EQ(read.courage, 0.25f);
        EXPECT_EQ(read.spawnType, 3);
        EXPECT_STREQ(read.patrolNamePattern, "P?");
        // What the reader wrote back is what it read.
        EXPECT_EQ(save(read, c.version), text);
    }
}

TEST_F(CharacterArchive, TheHeroStopsAfterCanInfestAndSetUpResetsTheAIValues) {
    CMainCharacter hero;
    snprintf(hero.name, sizeof hero.name, "hero");
    CMainCharacter::fileVersion = 2;
    const std::string text = save(hero, 19);
    EXPECT_TRUE(has(text, "canInfest"));
    EXPECT_FALSE(has(text, "speed"));
    EXPECT_FALSE(has(text, "victimHeight"));
    EXPECT_TRUE(has(text, "modelName"));
    EXPECT_LT(text.find("canInfest"), text.find("modelName"));

    CArchCreature c;
    c.victimHeight = 77;
    c.currentPatrolPointIndex = 4;
    const std::string block = save(c, 19);
    CArchCreature read;
    load(read, block, 19);
    EXPECT_EQ(read.victimHeight, 77);
    EXPECT_EQ(read.currentPatrolPointIndex, 4);
    char error[64] = "";
    CStrList files;
    ASSERT_TRUE(read.setup(error, files));
    EXPECT_EQ(read.victimHeight, 150);
    EXPECT_EQ(read.currentPatrolPointIndex, -1);
    // Without a model: height 2 x radius + 0.05, the box from the radius.
    EXPECT_FLOAT_EQ(read.height, 2.05f);
    EXPECT_FLOAT_EQ(read.boundingBox.max.y, 2.05f);
    EXPECT_FLOAT_EQ(read.boundingBox.min.x, -1.0f);
}

// The block with the value of the line described as key replaced.
std::string withValue(std::string text, const char* key, const std::string& value) {
    const size_t at = text.find(std::string("    // ") + key + "\n");
    size_t first = text.rfind('\n', at) + 1;
    while (text[first] == '\t' || text[first] == ' ') ++first;
    text.replace(first, at - first, value);
    return text;
}

TEST_F(CharacterArchive, ACarryHandOutsideTheHandsIsThePropertyError) {
    CArchCreature c;
    CArchCreature held;
    snprintf(held.name, sizeof held.name, "box");
    c.carryHands[1].actor = nullptr;
    const std::string plain = save(c, 19);
    // A count above the two hands.
    EXPECT_EXIT(
        {
            CArchCreature r;
            load(r, withValue(plain, "numCarryHands", "3"), 19);
        },
        testing::ExitedWithCode(10), "numCarryHands");
    // One hand whose index is 2 (and -1).
    for (const char* index : {"2", "-1"}) {
        const std::string one = withValue(plain, "numCarryHands", "1\n" + std::string(index) +
                                                                      "    // carry hand\n\"(none)\"    // carry actor\n"
                                                                      "0.0,0.0,0.0    // carry pos\n"
                                                                      "0.0,0.0,0.0");
        EXPECT_EXIT(
            {
                CArchCreature r;
                load(r, one, 19);
            },
            testing::ExitedWithCode(10), "carry hand")
            << index;
    }
}

TEST_F(CharacterArchive, KeptStringsFitTheirFieldAndDroppedOnesAreReadWhole) {
    CArchCreature c;
    const std::string text = save(c, 17);
    // A 99-character pattern fills the field.
    const std::string pattern(99, 'p');
    CArchCreature r;
    load(r, withValue(text, "patrolNamePattern", "\"" + pattern + "\""), 17);
    EXPECT_EQ(std::string(r.patrolNamePattern), pattern);
    // A dropped string of 600 characters is passed over and the keys after it
    // still read.
    CArchCreature d;
    const std::string dropped = withValue(text, "postModeCond", "\"" + std::string(600, 'c') + "\"");
    const std::string withFlag = withValue(dropped, "holdPosFlag", "1");
    load(d, withFlag, 17);
    EXPECT_EQ(d.holdPosFlag, 1);
    EXPECT_EQ(d.postModeFlag, 0);
    // A pattern of 100 characters does not fit: the archive's error.
    EXPECT_EXIT(
        {
            CArchCreature e;
            load(e, withValue(text, "patrolNamePattern", "\"" + std::string(100, 'p') + "\""), 17);
        },
        testing::ExitedWithCode(10), "patrolNamePattern");
}

}  // namespace
