// The trigger: its containment test at the volume's faces, the state rules
// over what sets it off, damage triggers, its collision, the versions of its
// archive and its debug drawing.
#include "objects/trigger/trigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/memory/heap.h"
#include "tests/objects/objects_fixture.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

using objtest::place;
using objtest::Prop;
using objtest::Walker;

class TriggerTest : public objtest::ObjectsTest {
protected:
    CTrigger trigger;
    void SetUp() override {
        ObjectsTest::SetUp();
        snprintf(trigger.name, sizeof trigger.name, "zone");
        snprintf(trigger.onName, sizeof trigger.onName, "ON");
        snprintf(trigger.offName, sizeof trigger.offName, "OFF");
        place(trigger, CVector(10, 0, 10));
    }
    void ready() { ASSERT_TRUE(setUp(trigger)); }
};

TEST_F(TriggerTest, ContainmentCountsTheFacesAndTheSlackAndNothingOutsideTheRadius) {
    struct Case {
        const char* what;
        CVector at;  // offset from the trigger (box 5 x 9 x 5, turned a quarter)
        int shape;
        int pressurePlate;
        float testRadius;
        bool inside;
    } cases[] = {
        {"middle", {0, 4, 0}, 0, 0, 15, true},
        {"on the side face", {2.5f, 4, 0}, 0, 0, 15, true},
        {"just past the side", {2.51f, 4, 0}, 0, 0, 15, false},
        {"on the top within the slack", {0, 9.009f, 0}, 0, 0, 15, true},
        {"above the slack", {0, 9.02f, 0}, 0, 0, 15, false},
        {"below the floor within the slack", {0, -0.009f, 0}, 0, 0, 15, true},
        {"box corner", {2.4f, 4, 2.4f}, 0, 0, 15, true},
        {"cylinder cuts the corner", {2.4f, 4, 2.4f}, 1, 0, 15, false},
        {"cylinder edge", {0, 4, 2.5f}, 1, 0, 15, true},
        {"outside the radius", {0, 4, 0}, 0, 0, 3.9f, false},
        {"feet on the floor", {0, 0, 0}, 0, 1, 15, true},
    };
    trigger.orient = CVector(0, 1.5707964f, 0);  // turned: x and z swap
    trigger.computeDirMat();
    ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trigger.shape = c.shape;
        trigger.pressurePlate = c.pressurePlate;
        trigger.testRadius = c.testRadius;
        Prop p;
        // The local offset c.at, taken into the world by the trigger's turn.
        place(p, trigger.location.pos() + trigger.dirMat.xformB2I(c.at));
        EXPECT_EQ(trigger.containsActor(&p), c.inside);
    }
    Prop elsewhere, off;
    place(elsewhere, trigger.location.pos() + CVector(0, 4, 0));
    place(off, trigger.location.pos() + CVector(0, 4, 0));
    elsewhere.location.index = 3;
    off.enableWord = kActorDisabled;
    EXPECT_FALSE(trigger.containsActor(&elsewhere));
    EXPECT_FALSE(trigger.containsActor(&off));
    EXPECT_FALSE(trigger.containsActor(nullptr));
}

// The hero walks: out, in, in, in, out, out. What each rule raises per frame.
TEST_F(TriggerTest, EachRuleTurnsTheHerosPassageIntoItsEvents) {
    struct Case {
        int triggerType;
        int flowDirection;
        const char* frames[6];
    } cases[] = {
        {kTriggerContinuous, 5, {"OFF", "ON", "ON", "ON", "OFF", "OFF"}},
        {kTriggerOnce, 5, {"OFF", "ON", "", "", "", ""}},
        {kTriggerEntry, 5, {"OFF", "ON", "OFF", "OFF", "OFF", "OFF"}},
        {kTriggerExit, 5, {"OFF", "OFF", "OFF", "OFF", "ON", "OFF"}},
        {kTriggerFlow, 5, {"", "", "", "", "ON", ""}},   // left toward +z
        {kTriggerFlow, 4, {"", "", "", "", "OFF", ""}},  // the other side
        {kTriggerFlow, 6, {"", "", "", "", "OFF", ""}},  // no side matches
        {7, 5, {"OFF", "OFF", "OFF", "OFF", "OFF", "OFF"}},  // no rule: stays off
    };
    const bool path[6] = {false, true, true, true, false, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.triggerType << " flow " << c.flowDirection);
        CTrigger t;
        snprintf(t.name, sizeof t.name, "rule%d", c.triggerType);
        snprintf(t.onName, sizeof t.onName, "ON");
        snprintf(t.offName, sizeof t.offName, "OFF");
        t.triggerType = c.triggerType;
        t.flowDirection = c.flowDirection;
        place(t, CVector(0, 0, 0));
        ASSERT_TRUE(setUp(t));
        Walker hero;
        makeHero(&hero);
        for (int f = 0; f < 6; ++f) {
            // Inside it stands at the middle; it comes from -z and leaves by +z.
            place(hero, path[f] ? CVector(0, 0, 0) : CVector(0, 0, f == 0 ? -40.0f : 40.0f));
            // The scene processes enabled actors only.
            if (t.enableWord == kActorEnabled) t.process(1.0f / 30);
            EXPECT_EQ(takeEvents(), c.frames[f]) << "frame " << f;
        }
        makeHero(nullptr);
    }
}

TEST_F(TriggerTest, OnceDisablesItselfAndForgetsWhoSetItOff) {
    trigger.triggerType = kTriggerOnce;
    ready();
    Walker hero;
    makeHero(&hero);
    place(hero, trigger.location.pos());
    trigger.process(1.0f / 30);
    EXPECT_EQ(takeEvents(), "ON");
    EXPECT_EQ(trigger.enableWord, kActorDisabled);
    EXPECT_EQ(trigger.triggeringActor, nullptr);
    EXPECT_EQ(trigger.triggerState, 0);
    makeHero(nullptr);
}

TEST_F(TriggerTest, EveryKindFindsOnlyWhatItLooksFor) {
    Walker hero, creature;
    Prop crate, barrel;
    snprintf(crate.name, sizeof crate.name, "crate1");
    snprintf(barrel.name, sizeof barrel.name, "barrel");
    snprintf(creature.name, sizeof creature.name, "crate2");  // matches the pattern too
    const CVector in = trigger.location.pos();
    place(crate, in);
    place(barrel, in);
    place(creature, in);
    place(hero, in + CVector(0, 0, 12));  // near, not inside
    makeHero(&hero);
    // In the mission's list for the test's span (out of it before the actors go).
    struct Listed {
        CVorakActor& a;
        explicit Listed(CVorakActor& actor) : a(actor) { a.addToEndOfList(&gSit->actorList); }
        ~Listed() { a.removeFromList(); }
    };

    // Named actor: found at set-up, counts only with a hero near.
    snprintf(trigger.actorTriggerName, sizeof trigger.actorTriggerName, "barrel");
    trigger.whoTriggers = kTriggerNamedActor;
    Listed l1(barrel), l2(crate), l3(creature);
    gSit->nameIndexCount = -1;
    ready();
    EXPECT_EQ(trigger.targetActor, &barrel);
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "ON");
    EXPECT_EQ(trigger.triggeringActor, &barrel);
    place(hero, in + CVector(0, 0, 16));
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");

    // A missing target only warns.
    snprintf(trigger.actorTriggerName, sizeof trigger.actorTriggerName, "ghost");
    const std::string warned = debugOutputOf([&] { ready(); });
    EXPECT_NE(warned.find("Trigger 'zone' is looking for actor 'ghost'"), std::string::npos);
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");

    // The match list: built in list order from the pattern and the class;
    // a dead character does not count.
    snprintf(trigger.actorTriggerName, sizeof trigger.actorTriggerName, "CRATE?");
    trigger.whoTriggers = kTriggerMatchList;
    ready();
    ASSERT_EQ(trigger.matchActorCount, 2);
    EXPECT_EQ(trigger.matchActorList[0], &crate);
    crate.enableWord = kActorDisabled;
    creature.dead = 1;
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");
    creature.dead = 0;
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "ON");
    EXPECT_EQ(trigger.triggeringActor, &creature);
    snprintf(trigger.actorTriggerName, sizeof trigger.actorTriggerName, "nothing*");
    ready();
    EXPECT_EQ(trigger.matchActorList, nullptr);
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");

    // The motion sensor: only moving actors of the scene.
    trigger.whoTriggers = kTriggerMotion;
    EXPECT_NE(debugOutputOf([&] { ready(); }).find("is a motion sensor"), std::string::npos);
    gSet->actorList[0] = &barrel;
    gSet->actorCount = 1;
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");
    barrel.moving = true;
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "ON");

    // Hit kinds 3 to 5: an explosion sets nothing off; kind 6 fires once.
    for (int kind : {3, 4, 5, 6}) {
        SCOPED_TRACE(kind);
        trigger.whoTriggers = kind;
        ready();
        SDamageInfo blast;
        blast.damageType = kDamageExplosion;
        blast.amount = 10;
        trigger.getHurt(blast);
        trigger.process(0);
        EXPECT_EQ(takeEvents(), kind == 6 ? "ON" : "OFF");
        trigger.process(0);
        EXPECT_EQ(takeEvents(), "OFF");
    }

    // Light triggers never fire and say so once per run.
    trigger.whoTriggers = kTriggerLight;
    ready();
    CTrigger::lightTriggersReported = false;
    trigger.process(0);
    trigger.process(0);
    EXPECT_TRUE(CTrigger::lightTriggersReported);
    EXPECT_EQ(takeEvents(), "OFF OFF");
    makeHero(nullptr);
}

TEST_F(TriggerTest, DamageTriggerFiresOnceAtZeroAndReArms) {
    trigger.whoTriggers = kTriggerDamage;
    ready();
    Prop gunman;
    snprintf(gunman.name, sizeof gunman.name, "gunman");
    auto hit = [&](float amount, int type = kDamageBullet, int attackId = 0) {
        SDamageInfo h;
        h.damageType = type;
        h.amount = amount;
        h.attacker = &gunman;
        h.stopped = true;
        if (attackId) h.attackId = attackId;
        trigger.getHurt(h);
        EXPECT_FALSE(h.stopped);  // shots pass through
        return h.attackId;
    };
    hit(60);
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");
    hit(60);
    EXPECT_FLOAT_EQ(trigger.hitPoints, 0.0f);
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "ON");
    EXPECT_FLOAT_EQ(trigger.hitPoints, 100.0f);
    trigger.process(0);
    EXPECT_EQ(takeEvents(), "OFF");

    // One attack counts once; a small hit and another attacker's not at all.
    const int id = hit(30);
    hit(30, kDamageBullet, id);
    EXPECT_FLOAT_EQ(trigger.hitPoints, 70.0f);
    trigger.ignoreDamageThreshold = 5;
    hit(4);
    snprintf(trigger.damageActorWildcard, sizeof trigger.damageActorWildcard, "sniper*");
    hit(30);
    EXPECT_FLOAT_EQ(trigger.hitPoints, 70.0f);
    trigger.damageActorWildcard[0] = 0;

    // Kick only: bullets do nothing, kicks and explosions count.
    trigger.kickMe = 2;
    hit(10);
    EXPECT_FLOAT_EQ(trigger.hitPoints, 70.0f);
    hit(10, 117);
    hit(10, kDamageExplosion);
    EXPECT_FLOAT_EQ(trigger.hitPoints, 50.0f);
}

TEST_F(TriggerTest, OnlyTheQueriesItsKindAnswersHitIt) {
    struct Case {
        int who, kickMe, purpose;
        bool hit;
    } cases[] = {{kTriggerHero, 0, 0, false}, {kTriggerHero, 0, 5, false}, {kTriggerHero, 0, 7, true},
                 {4, 0, 5, true},             {kTriggerDamage, 0, 2, true}, {kTriggerDamage, 0, 0, false},
                 {kTriggerDamage, 1, 0, true}, {kTriggerExplosion, 0, 2, true}, {kTriggerExplosion, 0, 5, false}};
    ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "who " << c.who << " kick " << c.kickMe << " purpose " << c.purpose);
        trigger.whoTriggers = c.who;
        trigger.kickMe = c.kickMe;
        CCollisionInfo q;
        const CVector from = trigger.location.pos() + CVector(-10, 4, 0), to = trigger.location.pos() + CVector(10, 4, 0);
        q.setupRay(from, to);
        q.purpose = c.purpose;
        EXPECT_EQ(trigger.collideWithMe(q), c.hit);
        if (c.hit) {
            EXPECT_EQ(q.hitGroundType, 1);
        }
    }
}

TEST_F(TriggerTest, SetUpEmptiesNoneAndNeverProcessesWithoutEvents) {
    snprintf(trigger.onName, sizeof trigger.onName, "NONE");
    snprintf(trigger.offName, sizeof trigger.offName, "none");
    trigger.triggerSize = CVector(4, 6, 2);
    ready();
    EXPECT_STREQ(trigger.onName, "");
    EXPECT_EQ(trigger.neverProcess, 1);
    EXPECT_EQ(trigger.collisionOff, 1);
    EXPECT_EQ(trigger.renderOpaque, 0);
    EXPECT_EQ(trigger.processPriority, 150);
    EXPECT_FLOAT_EQ(trigger.boundingBox.min.x, -2.0f);
    EXPECT_FLOAT_EQ(trigger.boundingBox.max.y, 6.0f);
    EXPECT_FLOAT_EQ(trigger.boundingBox.max.z, 1.0f);
    trigger.testRadius = 33;
    trigger.process(0);
    EXPECT_FLOAT_EQ(trigger.simDistance, 33.0f);
}

// The archive: a version-7 trigger of kind 0 gets its radius from the box;
// version 6 reads nothing after "pressurePlate".
TEST_F(TriggerTest, OldVersionsReadTheirOwnKeys) {
    struct Case {
        int version, who;
        float testRadius;
    } cases[] = {{7, 0, 24.0f}, {7, 7, 15.0f}, {6, 0, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<std::string> extra = {"0", "5,9,5", "0", "\"ON\"", "\"OFF\""};
        if (c.version >= 7)
            extra.insert(extra.end(), {std::to_string(c.who), "\"nobody\"", "\"CVorakActor\"", "0.25", "1", "1",
                                            "80", "1", "\"(none)\""});
        else  // kind 0 reads neither the laser nor the types nor the hit points
            extra.insert(extra.end(), {"0", "\"nobody\"", "0.25", "1", "1"});
        auto* read = loadOne<CTrigger>("CTrigger", c.version, extra);
        ASSERT_NE(read, nullptr);
        EXPECT_FLOAT_EQ(read->testRadius, c.testRadius);
        EXPECT_STREQ(read->offName, "OFF");
        EXPECT_EQ(read->pressurePlate, 1);
        EXPECT_FLOAT_EQ(read->hitPoints, c.version >= 7 ? 80.0f : 100.0f);
    }
}

// The lists the renderer was given while a trigger drew itself: the colour
// of each list's first vertex and its triangles.
struct DrawnList {
    u32 colour;
    int triangles;
};
std::vector<DrawnList>& drawnLists() {
    static std::vector<DrawnList> lists;
    return lists;
}
int recordList(const SD3DLVertex* v, int count, const unsigned short*, int triangles, int) {
    drawnLists().push_back({count > 0 ? v[0].color : 0u, triangles});
    return 1;
}

// In the debug view a trigger draws its volume see-through in the colour of
// what sets it off (half as see-through while set off), a box as its 12
// triangles or its cylinder, and a flow trigger adds the arrow of its
// direction; outside the debug view, and in the shadow pass, it draws
// nothing. A kind past the colour table takes the first colour.
TEST_F(TriggerTest, TheDebugViewDrawsTheVolumeInTheColourOfWhatSetsItOff) {
    if (!CMini3D::tempVertexBuffer) CMini3D::init();
    const int savedMode = APImode;
    const auto savedList = pAPIDLLpolyListD3DL;
    const float savedFog = CMini3D::fogMax;
    const CVector savedEye = CMini3D::getViewPosition(), savedLook = CMini3D::getViewOrientation();
    const int savedShow = gGame->showTriggers, savedDebug = gGame->debugDisplayMode;
    const unsigned savedColour = CMini3D::constantColorARGB;
    APImode = 1;
    pAPIDLLpolyListD3DL = recordList;
    CMini3D::setValidStates();
    CMini3D::fogMax = 1000.0f;
    CMini3D::setViewPosition(CVector(10, 4, -20));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    gGame->debugDisplayMode = 0;
    gGame->showTriggers = 1;
    ready();

    const struct Case {
        int who, state, shape, type;
        u32 colour;
        bool arrow;
    } cases[] = {
        {0, 0, 0, 0, 0x4000FF00u, false},  // the hero: green
        {7, 1, 0, 0, 0x80FF0000u, false},  // set off: half see-through
        {3, 0, 1, 0, 0x400000FFu, false},  // a cylinder
        {10, 0, 0, 0, 0x4000FF00u, false}, // past the table
        {1, 0, 0, kTriggerFlow, 0x40FF00FFu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        trigger.whoTriggers = c.who;
        trigger.triggerState = c.state;
        trigger.shape = c.shape;
        trigger.triggerType = c.type;
        trigger.flowDirection = 1;
        drawnLists().clear();
        EXPECT_TRUE(trigger.renderTransparent());
        ASSERT_FALSE(drawnLists().empty());
        EXPECT_EQ(drawnLists()[0].colour, c.colour);
        int triangles = 0;
        for (const DrawnList& l : drawnLists()) triangles += l.triangles;
        if (c.shape == 0 && !c.arrow) {
            EXPECT_EQ(triangles, 12) << "a box is its six faces";
        } else if (c.arrow) {
            EXPECT_GT(triangles, 12) << "the arrow is drawn after the box";
        } else {
            EXPECT_GT(triangles, 12) << "a cylinder of 15 segments";
        }
    }
    // Out of the debug view, or in the shadow pass: nothing.
    trigger.triggerType = 0;
    gGame->showTriggers = 0;
    drawnLists().clear();
    EXPECT_FALSE(trigger.renderTransparent());
    gGame->debugDisplayMode = 1;
    gSet->shadowRenderMode = 1;
    EXPECT_FALSE(trigger.renderTransparent());
    gSet->shadowRenderMode = 0;
    EXPECT_TRUE(drawnLists().empty());

    gGame->showTriggers = savedShow;
    gGame->debugDisplayMode = savedDebug;
    CMini3D::constantColorARGB = savedColour;
    CMini3D::fogMax = savedFog;
    CMini3D::setViewPosition(savedEye);
    CMini3D::setViewOrientation(savedLook);
    APImode = savedMode;
    pAPIDLLpolyListD3DL = savedList;
    CMini3D::setValidStates();
}

// A match list the game heap has no room for is the fatal error, never a
// list read through a null pointer.
TEST_F(TriggerTest, AMatchListTheHeapCannotHoldIsFatal) {
    Prop crate;
    snprintf(crate.name, sizeof crate.name, "crate1");
    place(crate, trigger.location.pos());
    crate.addToEndOfList(&gSit->actorList);
    snprintf(trigger.actorTriggerName, sizeof trigger.actorTriggerName, "crate*");
    trigger.whoTriggers = kTriggerMatchList;
    EXPECT_EXIT(
        {
            // Every block of the game heap taken, down to the smallest.
            for (int size = 1 << 20; size >= 8; size /= 2)
                while (ourMalloc(size)) {
                }
            ready();
        },
        testing::ExitedWithCode(10), "CTrigger out of memory for matchActorList");
    crate.removeFromList();
}

}  // namespace
