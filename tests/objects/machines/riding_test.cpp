// Riding the level machinery: a character standing on an elevator car or a
// platform finds its floor on the machine's collision part (the parts are
// numbered after the model's render parts), rests on it, and is carried
// with it as the scene moves riders after their support; a platform
// touched near the level's water pushes a wake into it while it moves; a
// spinner that emits light queues its spot for the next frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "characters/character/character.h"
#include "game/views/camerapath.h"
#include "objects/elevator/elevator.h"
#include "objects/platform/platform.h"
#include "objects/spinner/spinner.h"
#include "runtime/memory/aram.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"
#include "world/water/water.h"

namespace {

using machinestest::MachinesTestOn;

class RidingTest : public MachinesTestOn<leveltest::LevelTest> {
protected:
    void SetUp() override {
        MachinesTestOn<leveltest::LevelTest>::SetUp();
        if (!gScratchMemory) initScratchMemory();
        leveltest::loadLevel(leveltest::twoRooms());  // walls only: the machine is the one floor
        savedHero = gHeroList[0];
        gHeroList[0] = &rider;
        snprintf(rider.name, sizeof rider.name, "hero");
        rider.height = 6.0f;
        rider.radius = 1.0f;
        rider.createStatus = kCreateStatusSetUp;
    }
    void TearDown() override {
        rider.stopRestingOnActor();
        gHeroList[0] = savedHero;
        MachinesTestOn<leveltest::LevelTest>::TearDown();
    }
    // A model like the disc's machines: a render slab and, after it, a
    // collision slab of the same box whose top is y = top.
    static void provideSlab(const char* name, float x0, float z0, float x1, float z1, float top) {
        smb::Model m;
        m.materials.resize(1);
        m.materials[0].diffuse.clear();
        smb::Part slab;
        slab.name = "slab";
        smb::addBox(slab, x0, top - 0.5f, z0, x1, top, z1);
        smb::CollisionPart coll;
        coll.name = "slab_coll";
        smb::addCollisionBox(coll, x0, top - 0.5f, z0, x1, top, z1);
        m.parts = {slab};
        m.collisionParts = {coll};
        const std::vector<uint8_t> bytes = smb::writeModel(m);
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__smf(0x5F736D66, name, in);
    }
    // The rider's feet put at a point and its floor found afresh.
    float standAt(const CVector& feet) {
        rider.setPos(&feet, nullptr);
        rider.invalidateFloorHeight();
        return rider.getFloorHeight();
    }
    // One frame of the machine as the scene processes it.
    static void step(CVorakActor& a, float dt) {
        const CVector oldPos = a.getPos(), oldOrient = a.orient;
        a.process(dt);
        if (a.getPos() != oldPos) {
            a.computeBoundsCenter();
            a.notifyActorsRestingOnMeThatIMoved(oldPos, oldOrient);
        }
    }
    CCharacter rider;
    CCharacter* savedHero = nullptr;
};

// Each machine: where the rider stands on it, its floor there, how it is
// sent off, the frames it takes, and where it carries the rider.
TEST_F(RidingTest, ACharacterStandsOnTheMachinesCollisionPartAndIsCarriedWithIt) {
    provideSlab("ELEVATOR_ANI.SMF", -8, 1, 0, 7.25f, 0.05f);
    provideSlab("deck.smf", -4, -3, 4, 3, 0.4f);

    CElevator car;
    snprintf(car.name, sizeof car.name, "car");
    car.stops[0] = car.stops[1] = 1;
    const CVector carAt(5, -9, 0);
    car.setPos(&carAt, nullptr);
    setUpActor(car);

    CCameraPathActor track;  // 4 s, 8 units along x
    track.path.keys[0].setDefault();
    track.path.keys[0].duration = 4.0f;
    track.path.keys[0].tension = 1.0f;
    track.path.keys[0].position = CVector(4, -9, 0);
    track.path.keys[1].setDefault();
    track.path.keys[1].duration = 0.0f;
    track.path.keys[1].position = CVector(12, -9, 0);
    track.path.keys[1].tension = 1.0f;
    track.path.rebuildTables();
    CPlatform ferry;
    snprintf(ferry.name, sizeof ferry.name, "ferry");
    ferry.model.setModelName("deck.smf");
    ferry.pathActor = &track;
    setUpActor(ferry);

    const struct Case {
        const char* what;
        CVorakActor* machine;
        CVector feet;  // on the machine, a little above its floor
        float floor;
        std::function<void()> send;
        CVector carried;  // the rider's feet when it has arrived
    } cases[] = {
        {"car", &car, CVector(1, -8.5f, 4), -8.95f, [&] { car.callElevator(1); }, CVector(1, 7.05f, 4)},
        {"platform", &ferry, CVector(4, -8.2f, 1), -8.6f, [&] { ferry.startMoving(4.0f, 1.0f); },
         CVector(12, -8.6f, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.machine->insertIntoBsp();
        ASSERT_GE(c.machine->bspNode, 0);
        EXPECT_NEAR(standAt(c.feet), c.floor, 0.02f);
        EXPECT_EQ(rider.restingOn, c.machine);
        // Off its edge there is no floor, and the rider rests on nothing.
        EXPECT_LT(standAt(c.feet + CVector(0, 0, 10)), c.floor - 20.0f);
        EXPECT_EQ(rider.restingOn, nullptr);

        standAt(c.feet - CVector(0, c.feet.y - c.floor, 0));
        ASSERT_EQ(rider.restingOn, c.machine);
        c.send();
        for (int i = 0; i < 30 * 6; ++i) step(*c.machine, 1.0f / 30.0f);
        EXPECT_NEAR(rider.getPos().x, c.carried.x, 1e-3f);
        EXPECT_NEAR(rider.getPos().y, c.carried.y, 1e-3f);
        EXPECT_NEAR(rider.getPos().z, c.carried.z, 1e-3f);
        EXPECT_EQ(rider.restingOn, c.machine) << "still resting on it after the ride";
        rider.stopRestingOnActor();
        c.machine->removeFromBsp();
    }
}

// A query that meets a platform (a rider's floor probe) pushes the water
// down by 0.25 in the platform's cell while the platform is not stopped and
// stands less than 5 above the surface; nothing while stopped, higher up, or
// on a level without water.
TEST_F(RidingTest, AMovingPlatformNearTheWaterPushesAWakeIntoIt) {
    provideSlab("deck.smf", -4, -3, 4, 3, 0.4f);
    CWater& water = *gWater;
    const int savedEnabled = gPortalSet->waterEnabled;
    water.kill();
    water.height = water.targetHeight = -9.0f;
    water.moveTime = 0.0f;
    water.init();
    CPlatform ferry;
    snprintf(ferry.name, sizeof ferry.name, "ferry");
    ferry.model.setModelName("deck.smf");
    setUpActor(ferry);
    const struct Case {
        const char* what;
        int waterEnabled, state;
        float y;  // the platform's height, the surface at -9
        bool wake;
    } cases[] = {
        {"moving", 1, kPlatformToEnd, -8.0f, true},
        {"stopped", 1, kPlatformStopped, -8.0f, false},
        {"high above", 1, kPlatformToEnd, -3.0f, false},
        {"no water", 0, kPlatformToEnd, -8.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPortalSet->waterEnabled = c.waterEnabled;
        const CVector at(4, c.y, 0);
        ferry.setPos(&at, nullptr);
        ferry.state = c.state;
        float& cell = water.heightRows[water.cellOf(at.z)][water.cellOf(at.x)];
        const float before = cell;
        CCollisionInfo q;
        q.setupRay(at + CVector(0, 5, 0), at - CVector(0, 5, 0));
        ASSERT_TRUE(ferry.collideWithMe(q));
        EXPECT_FLOAT_EQ(before - cell, c.wake ? 0.25f : 0.0f);
    }
    gPortalSet->waterEnabled = savedEnabled;
    water.kill();
    water.height = water.targetHeight = -33.5f;
}

// A spinner that emits light queues one spot a processed frame at its
// position along its orientation, with its texture, as itself, in mode 5
// for blend 0 and mode 1 otherwise; none when it emits no light or stands
// in a room out of sight.
TEST_F(RidingTest, ASpinnerThatEmitsLightQueuesItsSpotEveryFrame) {
    provideSlab("fan.smf", -1, -1, 1, 1, 0.2f);
    const int savedVisible = gPortalSet->potentiallyVisibleRoomCount, savedRoom = gPortalSet->potentiallyVisibleRooms[0];
    const int savedSpots = spotCount;
    gPortalSet->potentiallyVisibleRoomCount = 1;
    gPortalSet->potentiallyVisibleRooms[0] = 1;  // the east room (x >= 0) only
    const struct Case {
        const char* what;
        int emit, blend;
        float x;
        int mode;  // the spot's blend; 0: no spot
    } cases[] = {
        {"blend 0", 1, 0, 5.0f, 5},
        {"blend 1", 1, 1, 5.0f, 1},
        {"no light", 0, 0, 5.0f, 0},
        {"out of sight", 1, 0, -5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSpinner fan;
        snprintf(fan.name, sizeof fan.name, "fan");
        fan.model.setModelName("fan.smf");
        fan.emitLight = c.emit;
        fan.blendMode = c.blend;
        const CVector at(c.x, 2, 1), facing(0, 0.5f, 0);
        fan.setPos(&at, &facing);
        setUpActor(fan);
        spotCount = 0;
        fan.process(1.0f / 30.0f);
        ASSERT_EQ(spotCount, c.mode ? 1 : 0);
        if (!c.mode) continue;
        EXPECT_EQ(spotBlendList[0], c.mode);
        EXPECT_EQ(spotTexList[0], &fan.spotTex);
        EXPECT_STREQ(spotTexList[0]->name, "default_light.tif");
        EXPECT_EQ(spotOwnerList[0], &fan);
        EXPECT_FLOAT_EQ(spotList[0].position.x, c.x);
        EXPECT_FLOAT_EQ(spotList[0].orientation.y, 0.5f);
        EXPECT_FLOAT_EQ(spotList[0].focalLength, fan.spotFOV);
        fan.process(1.0f / 30.0f);
        EXPECT_EQ(spotCount, 2) << "one a frame";
    }
    spotCount = savedSpots;
    gPortalSet->potentiallyVisibleRoomCount = savedVisible;
    gPortalSet->potentiallyVisibleRooms[0] = savedRoom;
}

}  // namespace
