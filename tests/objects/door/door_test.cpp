// The door: its movement and events, the hero's bump with the side mask and
// the rules, blocking by type and state, one-shot doors, the automatic close
// and the versions of its archive.
#include "objects/door/door.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "render/facade/mini3d.h"
#include "render/imports/renderimports.h"
#include "render/model/model.h"
#include "runtime/files/stream.h"
#include "tests/characters/hero_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tools/lib/smbwriter.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

using objtest::place;
using objtest::Walker;

// At this step a movement of 0.25 s takes 8 frames and one of 0.5 s takes 15.
constexpr float kFrame = 1.0f / 30;

// Tests drive one door in two ways: through events, by filling active() and stepping with
// frames(), or through collision, by sending the hero against it with bump(). Sounds and raised
// events are read back as text with takeEvents(), which also empties the queue, so each check sees
// only what happened since the last one.
class DoorTest : public objtest::ObjectsTest {
protected:
    CDoor door;
    Walker hero;
    CVorakActor* savedSim = gSimActor;
    // Static because the hook in SetUp captures nothing. It lasts from test to test, so SetUp
    // empties it.
    static std::set<std::string>& active() {
        static std::set<std::string> on;
        return on;
    }
    void SetUp() override {
        ObjectsTest::SetUp();
        active().clear();
        SWorldImports fake = worldImports();
        // A condition holds exactly when its text is in active(), so a test switches events on and
        // off by editing the set.
        fake.conditionActive = [](const char* c) { return active().count(c) != 0; };
        setWorldImports(fake);
        // Named before setUp, which makes the default events GateOpen and GateClose out of the
        // name.
        snprintf(door.name, sizeof door.name, "Gate");
        snprintf(door.openSound, sizeof door.openSound, "door_open.wav");
        snprintf(door.closeSound, sizeof door.closeSound, "door_close.wav");
        // A door 4 wide, 8 high, 0.5 deep standing at the origin, its +z side
        // toward +z; the test sets up what the model would give.
        setUp(door);
        CBoundingBox3D box;
        box.min = CVector(0, 0, -0.25f);
        box.max = CVector(4, 8, 0.25f);
        // No model is loaded, so the box is given by hand after setUp. It must be in place before
        // reposition(), which works out the handle's place from it.
        door.setBoundingBox(box);
        door.reposition();
        makeHero(&hero);
    }
    void TearDown() override {
        gSimActor = savedSim;
        ObjectsTest::TearDown();
    }
    // The hero walks into the door from a side (+1 or -1): the movement query
    // as the scene runs the hero's process.
    bool bump(float side) {
        place(hero, CVector(2, 1, 2.0f * side));
        // The door learns who is moving from this global, not from the query. It is cleared again
        // after the call so that later queries have no mover.
        gSimActor = &hero;
        CCollisionInfo q;
        // Starts 2 in front of the door, halfway along its width, and ends 2 behind it, so the ray
        // crosses the whole thickness.
        q.setupRay(CVector(2, 1, 2.0f * side), CVector(2, 1, -2.0f * side));
        q.purpose = 0;
        const bool blocked = door.collideWithMe(q);
        gSimActor = nullptr;
        return blocked;
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) door.process(dt);
    }
};

TEST_F(DoorTest, TheDefaultEventsOpenInAQuarterSecondAndCloseInHalf) {
    EXPECT_STREQ(door.openEvent, "GateOpen");
    EXPECT_STREQ(door.closeEvent, "GateClose");
    // Turns the automatic close off, so that only GateClose can shut the door.
    door.autoClose = 0;
    frames(1);
    EXPECT_EQ(door.doorState, kDoorClosed);
    active() = {"GateOpen"};
    // This frame only starts the opening and plays the sound. The movement itself begins with the
    // next one.
    frames(1);
    EXPECT_EQ(door.doorState, kDoorOpening);
    EXPECT_EQ(takeEvents(), "sfx:door_open.wav");
    active().clear();
    // 7 / 30 = 0.233 s is short of 0.25 and 8 / 30 = 0.267 s is past it.
    frames(7);  // 0.25 s at 30 frames a second: open on the 8th step
    EXPECT_EQ(door.doorState, kDoorOpening);
    frames(1);
    EXPECT_EQ(door.doorState, kDoorOpen);
    EXPECT_FLOAT_EQ(door.param, 1.0f);
    EXPECT_NEAR(door.orient.y, 1.5707963f, 1e-5f) << "a quarter turn";
    active() = {"GateClose"};
    frames(1);
    EXPECT_EQ(door.doorState, kDoorClosing);
    EXPECT_EQ(takeEvents(), "sfx:door_close.wav");
    active().clear();
    // 14 / 30 = 0.467 s, still short of the half second. The 15th step lands on 0.5 itself, where
    // rounding could fall either way, so two more frames are run before the door is checked.
    frames(14);
    EXPECT_EQ(door.doorState, kDoorClosing);
    frames(2);
    EXPECT_EQ(door.doorState, kDoorClosed);
    EXPECT_FLOAT_EQ(door.param, 0.0f);
}

TEST_F(DoorTest, ASpeedOfZeroOrLessCompletesTheMovementInTheFrame) {
    for (float speed : {0.0f, -1.0f}) {
        SCOPED_TRACE(speed);
        door.openSpeed = door.closeSpeed = speed;
        door.setState(kDoorOpening);
        frames(1);
        EXPECT_EQ(door.doorState, kDoorOpen);
        EXPECT_FLOAT_EQ(door.param, 1.0f);
        door.setState(kDoorClosing);
        frames(1);
        EXPECT_EQ(door.doorState, kDoorClosed);
        EXPECT_FLOAT_EQ(door.param, 0.0f);
        // Dividing by a speed of 0 could give an infinite or undefined angle, which the state and
        // param checks alone might not show.
        EXPECT_TRUE(std::isfinite(door.orient.y));
    }
}

TEST_F(DoorTest, TheSideMaskRefusesTheLockedSideUntilTheDoorHasOpened) {
    struct Case {
        // In allowedSides 1 admits the hero from the +z side and 2 from the -z side. 0 sets no
        // limit.
        int allowedSides, unlock;
        float side;
        bool opens;
        // Opening with the unlock set turns a mask of 1 into 3, so both sides work afterwards.
        // Without the unlock the 2 stays, a refused bump changes nothing, and a mask of 0 stays 0.
        int sidesAfter;
    } cases[] = {
        {1, 1, -1, false, 1}, {1, 1, +1, true, 3}, {2, 1, +1, false, 2}, {2, 0, -1, true, 2},
        {0, 1, -1, true, 0},  {0, 1, +1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sides " << c.allowedSides << " from " << c.side);
        // The same door serves every case, so each one starts by closing it again.
        door.setState(kDoorClosed);
        door.allowedSides = c.allowedSides;
        door.unlockAfterOpening = c.unlock;
        const bool blocked = bump(c.side);
        EXPECT_EQ(door.doorState, c.opens ? kDoorOpening : kDoorClosed);
        // The bump that opens the door already passes: the state changes before the query is
        // answered.
        EXPECT_EQ(blocked, !c.opens) << "a hinged door in motion lets the hero through";
        EXPECT_EQ(door.allowedSides, c.sidesAfter);
        if (c.opens) {
            EXPECT_EQ(door.doorSwing, c.side > 0 ? 0 : 1) << "it swings away from the hero";
        }
    }
    // After opening from + with the unlock, the - side opens too.
    door.setState(kDoorClosed);
    // 3 is the mask that the unlock leaves behind.
    door.allowedSides = 3;
    EXPECT_FALSE(bump(-1));
    EXPECT_EQ(door.doorState, kDoorOpening);
}

TEST_F(DoorTest, AClosingDoorBumpedReopensSilentlyAndACreatureOpensNothing) {
    door.setState(kDoorClosing);
    // Throws away whatever setting the state may have queued, so the check below sees only the
    // bump.
    takeEvents();
    bump(+1);
    EXPECT_EQ(door.doorState, kDoorOpening);
    EXPECT_EQ(takeEvents(), "") << "no sound, no rule";

    door.setState(kDoorClosed);
    // Not made the hero, so its bump is answered as a plain collision and the door stays closed.
    Walker creature;
    place(creature, CVector(2, 1, 2));
    gSimActor = &creature;
    CCollisionInfo q;
    q.setupRay(CVector(2, 1, 2), CVector(2, 1, -2));
    EXPECT_TRUE(door.collideWithMe(q));
    EXPECT_EQ(door.doorState, kDoorClosed);
    gSimActor = nullptr;

    // A rule that fires keeps the door closed; the hero is still blocked.
    door.openRules.count = 1;
    // A condition that holds every time, so the rule fires on each attempt to open.
    snprintf(door.openRules.rules[0].condition, sizeof door.openRules.rules[0].condition, "true");
    snprintf(door.openRules.rules[0].command, sizeof door.openRules.rules[0].command, "LOCKED");
    // (The rule's command goes to the event list itself.)
    EXPECT_TRUE(bump(+1));
    EXPECT_EQ(door.doorState, kDoorClosed);
    EXPECT_EQ(takeEvents(), "") << "no sound";
    // open() does the same; without rules it raises the open event.
    door.open();
    EXPECT_EQ(takeEvents(), "");
    // With no rule left to fire, open() raises the door's open event.
    door.openRules.empty();
    door.open();
    EXPECT_EQ(takeEvents(), "GateOpen");
}

TEST_F(DoorTest, EachTypeBlocksWhatItsStateAllows) {
    struct Case {
        // Only hinged doors let movement (purpose 0) through while they open; slides and the twist
        // door still block it. A closed hatch lets movement pass but stops purposes 1 and 5.
        // Purpose 5 meets even an open hinged door, while 6 and 8 pass a closed one.
        int type, state, purpose;
        bool blocks;
    } cases[] = {
        {kDoorHinged, kDoorClosed, 0, true},        {kDoorHinged, kDoorOpening, 0, false},
        {kDoorHinged, kDoorOpen, 0, false},         {kDoorSidewaysSlide, kDoorOpening, 0, true},
        {kDoorVerticalSlide, kDoorClosing, 9, true}, {kDoorSphincterTwist, kDoorOpening, 0, true},
        {kDoorHatch, kDoorClosed, 0, false},        {kDoorHatch, kDoorClosed, 1, true},
        {kDoorHatch, kDoorClosed, 5, true},         {kDoorHinged, kDoorOpen, 5, true},
        {kDoorHinged, kDoorClosed, 4, true},        {kDoorHinged, kDoorOpening, 4, false},
        {kDoorHinged, kDoorClosed, 6, false},       {kDoorHinged, kDoorClosed, 8, false},
    };
    // Keeps a query from opening the door, which would change the state under test.
    door.autoOpen = 0;
    // Without movement the box stays in the ray's path in every state, so a miss can come only
    // from the type, state and purpose.
    door.maxParam = 0;  // every pose the closed one
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " state " << c.state << " purpose " << c.purpose);
        door.doorType = c.type;
        door.setState(c.state);
        CCollisionInfo q;
        q.setupRay(CVector(2, 1, 2), CVector(2, 1, -2));
        q.purpose = c.purpose;
        EXPECT_EQ(door.collideWithMe(q), c.blocks);
    }
    SDamageInfo shot;
    // Starts as false so that the true below must come from getHurt().
    shot.stopped = false;
    door.getHurt(shot);
    EXPECT_TRUE(shot.stopped);
}

TEST_F(DoorTest, AOneShotDoorStopsRaisingAfterItOpened) {
    door.oneShot = 1;
    snprintf(door.eventToTriggerWhenOpen, sizeof door.eventToTriggerWhenOpen, "GATE_IS_OPEN");
    // No opening sound, so the queue can hold nothing but the event.
    door.openSound[0] = 0;
    door.setState(kDoorOpening);
    frames(7);
    EXPECT_EQ(takeEvents(), "");
    frames(1);
    EXPECT_EQ(takeEvents(), "GATE_IS_OPEN") << "raised in the frame it reached open";
    // Moving from 1 to 2 marks the single use as spent, and the frames that follow raise nothing
    // more.
    EXPECT_EQ(door.oneShot, 2);
    frames(5);
    EXPECT_EQ(takeEvents(), "");
    EXPECT_EQ(door.doorState, kDoorOpen);
}

TEST_F(DoorTest, StandPositionsFaceTheOpenersSide) {
    door.reposition();
    // The offset is turned to suit the opener's side: someone at z = 5 gets a place 1.5 in front
    // of the handle, someone at z = -5 one 1.5 behind it.
    const CVector offset(0, 0, -1.5f);  // turned toward +z
    const CVector front = door.getOpenStandPos(offset, CVector(2, 0, 5));
    const CVector back = door.getOpenStandPos(offset, CVector(2, 0, -5));
    EXPECT_NEAR(front.z, door.handlePos.z + 1.5f, 1e-5f);
    EXPECT_NEAR(back.z, door.handlePos.z - 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(front.y, door.location.y);
    // The box is 4 wide, so the handle is at 4 - 0.3 = 3.7.
    EXPECT_NEAR(door.handlePos.x, 3.7f, 1e-5f) << "the far edge, 0.3 in";
    EXPECT_FLOAT_EQ(door.handlePos.y, 3.5f);
    door.doorType = 7;
    // An unknown type ends the program with code 10. The death test runs it in a child process, so
    // the door can still be used here.
    EXPECT_EXIT(door.reposition(), testing::ExitedWithCode(10), "CDoor::reposition - Unknown type");
    // Type 4 is refused by getOpenStandPos() itself, with a message of its own.
    door.doorType = 4;
    EXPECT_EXIT(door.getOpenStandPos(offset, CVector(2, 0, 5)), testing::ExitedWithCode(10),
                "CDoor::getOpenStandPos - invalid doorType");
}

TEST_F(DoorTest, OldScriptOpenEventsBecomeOneRuleAndLongTextsAreFatal) {
    using missiontest::Actor;
    using missiontest::missionText;
    using missiontest::Text;
    // Writes a one-door mission in the layout of an old version. The fields go by position, so
    // their order must match what that version reads.
    auto doorMission = [](int version, const std::string& scriptOpenEvent, const std::string& openEvent) {
        Actor a;
        a.className = "CDoor";
        a.name = "hatch";
        a.extra = {"\"galdoor1.smf\"", "1", "1", "0", "0", "\"" + openEvent + "\"", "\"defaultDoorClose\"", "\"\"",
                   "\"\"", "0", "0,0,0", "0,0,0", "0", "2", "0.25", "0.5", "3", "\"\"", "\"\"", "0"};
        // Both versions end with the script event, and version 6 has one more field after it.
        if (version == 5 || version == 6) a.extra.push_back("\"" + scriptOpenEvent + "\"");
        if (version == 6) a.extra.push_back("0");
        Text t;
        t.types = {"CDoor " + std::to_string(version)};
        t.actors = {a};
        return missionText(t);
    };
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        loadText(doorMission(version, "openHatch(now)", "defaultDoorOpen"));
        auto* d = static_cast<CDoor*>(actorCast(actors()[0], CDoor::registryEntry.nameHash));
        // The cast gives null if the loaded actor is not a CDoor, so this stops the test before
        // the pointer is used.
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->openRules.count, 1);
        EXPECT_STREQ(d->openRules.rules[0].condition, "true");
        // The script text becomes the command of a rule whose condition is simply "true".
        EXPECT_STREQ(d->openRules.rules[0].command, "openHatch(now)");
        EXPECT_FLOAT_EQ(d->maxParam, 2.0f);
        EXPECT_EQ(d->groundType, 3);
        loadText(doorMission(version, "", "defaultDoorOpen"));
        // Fetched again because the second load has replaced the actors, and the old pointer must
        // not be used.
        d = static_cast<CDoor*>(actorCast(actors()[0], CDoor::registryEntry.nameHash));
        EXPECT_EQ(d->openRules.count, 0);
    }
    // 100 characters do not fit the openEvent field. Loading ends the program and names the field
    // instead of cutting the text short.
    EXPECT_EXIT(loadText(doorMission(5, "", std::string(100, 'x'))), testing::ExitedWithCode(10), "openEvent");
}

}  // namespace

namespace {

// The automatic close, in the demo level, whose rooms file the characters
// the door looks for.
class DoorAutoClose : public HeroWorld {};

TEST_F(DoorAutoClose, ALivingCharacterNearHoldsTheDoorOpenAndADeadOneDoesNot) {
    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
    CDoor door;
    snprintf(door.name, sizeof door.name, "porch");
    // 30 away from the hero, so that he is not the one who holds the door open.
    const CVector at = hero->location.pos() + CVector(30, 0, 0);
    door.location.setPos(at);
    // The position and room index are filled in by hand, because this test does not run the door's
    // setup.
    door.origPos = at;
    door.location.index = hero->location.index;
    door.autoClose = 3.0f;
    door.setState(kDoorOpen);
    door.insertIntoBsp();
    objtest::Walker guard;
    snprintf(guard.name, sizeof guard.name, "guard");
    // 2 from the door, near enough to keep it open.
    guard.warpTo(at + CVector(2, 0, 0), CVector(0, 0, 0));
    guard.insertIntoBsp();
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += kFrame) door.process(kFrame);
    };
    // 5 s is longer than the 3 s countdown, so a door that ignored the guard would have closed by
    // now.
    run(5.0f);
    EXPECT_EQ(door.doorState, kDoorOpen) << "the countdown restarts while he stands there";
    EXPECT_GE(door.autoCloseTimer, 0.0f);
    guard.dead = 2;
    // The worst case is a countdown that has just restarted: 3 s and then 0.5 s of closing, within
    // the 4 s given.
    run(4.0f);  // at most one countdown and the half second of closing
    EXPECT_EQ(door.doorState, kDoorClosed);
    // Both are locals, so they are taken out of the rooms before they go out of scope.
    guard.removeFromBsp();
    door.removeFromBsp();
}

// Where each petal of an iris door is drawn: its object-to-world origin and
// x axis at the model's draw.
struct Petal {
    // Both are in world space, read from the matrix in force when the mesh hook is called.
    CVector at, xAxis;
};
std::vector<Petal>& petals() {
    static std::vector<Petal> drawn;
    return drawn;
}

// An iris door draws its model once a petal, the petals round a circle of
// its radius in its own frame, each turned to face the centre; the twist
// kind staggers them 0.05 apart along z and turns them all further as it
// opens, the tilt kind keeps them in one plane.
TEST_F(DoorTest, AnIrisDoorDrawsOnePetalAtEachPlaceRoundItsCircle) {
    // The model is built and written in memory, then handed to the package handler under the name
    // petal.smf, so no file is needed.
    smb::Model m;
    m.materials.resize(1);
    // With no texture named, the material has nothing to load.
    m.materials[0].diffuse.clear();
    smb::Part leaf;
    leaf.name = "petal";
    smb::addBox(leaf, -1, 0, -0.1f, 1, 3, 0.1f);
    m.parts = {leaf};
    const std::vector<uint8_t> bytes = smb::writeModel(m);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__smf(0x5F736D66, "petal.smf", in);

    ScopedImports<SRenderImports, renderImports, setRenderImports> saved;
    SRenderImports r = renderImports();
    // Stands in for the real drawing: it works out the object-to-world matrix and records it.
    // Elements 12 to 14 are the origin and 0 to 2 the x axis.
    r.renderMesh = [](CMesh**, CMaterial**, int, const CXForm**) {
        CMini3D::computeObjectToWorldMatrix(1);
        const float* o = CMini3D::o2w;
        petals().push_back({CVector(o[12], o[13], o[14]), CVector(o[0], o[1], o[2])});
    };
    setRenderImports(r);
    const float savedFog = CMini3D::fogMax;
    const CVector savedEye = CMini3D::getViewPosition(), savedLook = CMini3D::getViewOrientation();
    CMini3D::fogMax = 1000.0f;
    CMini3D::setViewPosition(CVector(0, 0, -30));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    const int savedShadow = gSet->shadowRenderMode;
    gSet->shadowRenderMode = 0;

    for (int type : {int(kDoorSphincterTwist), int(kDoorSphincterTilt)}) {
        SCOPED_TRACE(type);
        CDoor iris;
        snprintf(iris.name, sizeof iris.name, "Iris");
        // The model, type, number of parts and radius are set before setUp, which loads the model
        // by this name.
        iris.model.setModelName("petal.smf");
        iris.doorType = type;
        iris.sphincterPartCount = 4;
        iris.sphincterRadius = 6.5f;
        setUp(iris);
        // Without a model nothing would be drawn, and the petal count below would fail for the
        // wrong reason.
        ASSERT_NE(iris.model.getModelPtr(), nullptr);
        petals().clear();
        EXPECT_TRUE(iris.render());
        ASSERT_EQ(petals().size(), 4u);
        const bool twist = type == kDoorSphincterTwist;
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            // The angle starts at the top and goes toward +x: petal 0 is at (0, 6.5), petal 1 at
            // (6.5, 0), petal 2 at (0, -6.5) and petal 3 at (-6.5, 0).
            const float a = 2 * 3.14159265f * float(n) / 4.0f;
            const Petal& p = petals()[size_t(n)];
            EXPECT_NEAR(p.at.x, std::sin(a) * 6.5f, 1e-3f);
            EXPECT_NEAR(p.at.y, std::cos(a) * 6.5f, 1e-3f);
            EXPECT_NEAR(p.at.z, twist ? 0.05f * float(n) : 0.0f, 1e-3f);
            // Each petal is turned by its place round the circle.
            EXPECT_NEAR(p.xAxis * petals()[0].xAxis, std::cos(a), 1e-3f);
        }
        if (twist) {
            // Opening turns every petal by param degrees more.
            const CVector closed = petals()[0].xAxis;
            // The angle is in degrees, so 90 leaves each x axis at right angles to its closed one
            // and their dot product is 0.
            iris.param = 90.0f;
            petals().clear();
            iris.render();
            ASSERT_EQ(petals().size(), 4u);
            EXPECT_NEAR(petals()[0].xAxis * closed, 0.0f, 1e-3f);
            // The petal is still at the top of the circle: opening turns it about its own place
            // and does not carry it round.
            EXPECT_NEAR(petals()[0].at.y, 6.5f, 1e-3f);
        }
    }
    CMini3D::fogMax = savedFog;
    CMini3D::setViewPosition(savedEye);
    CMini3D::setViewOrientation(savedLook);
    gSet->shadowRenderMode = savedShadow;
    // Drops petal.smf from the model manager. The iris doors that used it are already gone, having
    // lived inside the loop.
    modelManager_reset();
}

}  // namespace
