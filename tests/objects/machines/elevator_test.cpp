// The elevator: travel between stops on the rider's buttons and on calls
// (with the calls it ignores), reversal by the rider and by the level in the
// rider's way, the level announcement on arrival, the parasite squish with a
// fresh attack id, and its archive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "characters/character/character.h"
#include "objects/elevator/elevator.h"
#include "runtime/memory/aram.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "world/actor/damage.h"

namespace {

using machinestest::MachinesTest;
using machinestest::MachinesTestOn;
using machinestest::recorder;

class MachRider : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    std::vector<SDamageInfo> hurts;
    void getHurt(SDamageInfo& d) override { hurts.push_back(d); }
    bool collideWithMe(CCollisionInfo& q) override { return collideWithMyBoundingBox(q); }
};

// A creature the type tests take for a parasite: its entry carries the
// parasite's class name (the creature class itself is not in the program
// yet; once it is, the test uses it and this goes).
class MachParasite : public MachRider {
    ACTOR_TYPE_DECLARE()
};

}  // namespace

ACTOR_TYPE_DEFINE(MachRider, CCharacter, 1);
int MachParasite::fileVersion = 1;
CActorType MachParasite::registryEntry("CParasite", nullptr, &MachParasite::fileVersion, 1,
                                       &MachRider::registryEntry, int(sizeof(MachParasite)));

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// The hero slot held by a rider for the test, put back however it ends.
class HeroSlot {
public:
    explicit HeroSlot(CCharacter* hero) : saved_(gHeroList[0]) { gHeroList[0] = hero; }
    ~HeroSlot() { gHeroList[0] = saved_; }

private:
    CCharacter* saved_;
};

template <class Base>
class ElevatorOn : public MachinesTestOn<Base> {
protected:
    void SetUp() override {
        MachinesTestOn<Base>::SetUp();
        // The rider's test against the level takes its queries from scratch memory.
        if (!gScratchMemory) initScratchMemory();
        MachinesTestOn<Base>::provideBox("ELEVATOR_ANI.SMF", -8, 0, 1, 0, 14, 7.25f);
        snprintf(rider.name, sizeof rider.name, "hero");
    }
    void make(CElevator& car, std::initializer_list<int> stopList, int start = 0) {
        snprintf(car.name, sizeof car.name, "car");
        for (int f : stopList) car.stops[f] = 1;
        car.startingFloor = start;
        const CVector at(0, 16.0f * float(start), 0);
        car.setPos(&at, nullptr);
        MachinesTestOn<Base>::setUpActor(car);
    }
    // The rider standing on the car's floor, resting on it.
    void board(CElevator& car) {
        const CVector feet = car.boundsCentre - CVector(0, 7.0f, 0) + CVector(0, 0.5f, 0);
        rider.setPos(&feet, nullptr);
        rider.restOnActor(&car);
    }
    void press(int button) { rider.controls.buttons[button].state = SGameButton::kHeld; }
    // Frames until the car stands again; the seconds they took.
    float rideOut(CElevator& car) {
        float t = 0;
        for (int i = 0; i < 30 * 20 && car.moving; ++i) {
            car.process(kFrame);
            t += kFrame;
        }
        return t;
    }
    MachRider rider;
    HeroSlot slot{&rider};
};
using ElevatorTest = ElevatorOn<modeltest::ModelTest>;
using ElevatorLevelTest = ElevatorOn<leveltest::LevelTest>;

TEST_F(ElevatorTest, TheRidersButtonsTakeItBetweenStopsAtOneAndAHalfSecondsAFloor) {
    CElevator car;
    make(car, {0, 2, 5});
    EXPECT_EQ(car.processPriority, 50);
    EXPECT_FLOAT_EQ(car.simDistance, 200.0f);
    const struct Leg {
        int floor;
        float seconds, y;
    } legs[] = {{2, 3.0f, 32.0f}, {5, 4.5f, 80.0f}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.floor);
        board(car);
        press(kLogicalElevatorUp);
        car.process(kFrame);
        EXPECT_EQ(rider.controls.buttons[kLogicalElevatorUp].state, SGameButton::kUp);
        EXPECT_TRUE(car.moving);
        EXPECT_EQ(car.targetFloor, leg.floor);
        EXPECT_FLOAT_EQ(car.travelTime, leg.seconds);
        EXPECT_NEAR(rideOut(car) + kFrame, leg.seconds, kFrame * 1.01f);
        EXPECT_EQ(car.currentFloor, leg.floor);
        EXPECT_FLOAT_EQ(car.getPos().y, leg.y);
    }

    // The top stop: the press is taken and nothing travels.
    board(car);
    press(kLogicalElevatorUp);
    car.process(kFrame);
    EXPECT_EQ(rider.controls.buttons[kLogicalElevatorUp].state, SGameButton::kUp);
    EXPECT_FALSE(car.moving);
    // Down goes to the nearest stop below.
    press(kLogicalElevatorDown);
    car.process(kFrame);
    EXPECT_EQ(car.targetFloor, 2);
}

TEST_F(ElevatorTest, CallsToNoStopTheCurrentFloorOrWhileMovingAreIgnored) {
    CElevator car;
    make(car, {0, 2, 5}, 2);
    EXPECT_EQ(car.currentFloor, 2);
    for (int floor : {3, 2, -1, 10, 9}) {
        car.callElevator(floor);
        EXPECT_FALSE(car.moving) << floor;
    }
    car.callElevator(0);
    EXPECT_TRUE(car.moving);
    EXPECT_FLOAT_EQ(car.endPos.y, 0.0f);
    car.callElevator(5);
    EXPECT_EQ(car.targetFloor, 0);
    // The loop and the start sound follow the car.
    EXPECT_EQ(startedCount("env_elevator_loop.wav"), 1);
    EXPECT_EQ(startedCount("env_elevator_start.wav"), 1);
    for (const auto& s : recorder().started) EXPECT_TRUE(s.follows) << s.name;
    // A horizontal car goes 8 a floor along x.
    CElevator side;
    side.elevatorType = 1;
    make(side, {0, 3});
    side.callElevator(3);
    EXPECT_FLOAT_EQ(side.endPos.x, 24.0f);
    EXPECT_FLOAT_EQ(side.endPos.y, 0.0f);
}

TEST_F(ElevatorTest, DownWhileRisingReturnsTheRiderToTheFloorLeft) {
    CElevator car;
    make(car, {0, 2});
    board(car);
    car.callElevator(2);
    for (int i = 0; i < 45; ++i) car.process(kFrame);  // half way
    const float halfway = car.getPos().y;
    EXPECT_NEAR(halfway, 16.0f, 0.6f);
    press(kLogicalElevatorUp);  // with the travel: taken, no reversal
    car.process(kFrame);
    EXPECT_EQ(car.targetFloor, 2);
    press(kLogicalElevatorDown);
    car.process(kFrame);
    EXPECT_EQ(car.targetFloor, 0);
    EXPECT_EQ(car.currentFloor, 2);
    EXPECT_LT(car.getPos().y, halfway + 1.0f);
    rideOut(car);
    EXPECT_EQ(car.currentFloor, 0);
    EXPECT_NEAR(car.getPos().y, 0.0f, 1e-4f);
    EXPECT_EQ(startedCount("env_elevator_stop.wav"), 1);
}

TEST_F(ElevatorTest, ArrivingNearTheHeroAnnouncesTheBuildingLevel) {
    const struct Case {
        int base, from, to;
        float heroDistance;
        const char* expected;  // null: nothing announced
        bool debugLine;
    } cases[] = {
        {3, 0, 4, 0, "elevator-level-05.wav", false}, {1, 0, 1, 0, "elevator-level-01.wav", false},
        {14, 0, 4, 0, "elevator-level-16.wav", false}, {3, 0, 4, 30, nullptr, false},
        {-1, 0, 4, 0, nullptr, true},                   {15, 0, 4, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " at " << c.heroDistance);
        recorder().started.clear();
        CElevator car;
        car.physicalBaseLevel = c.base;
        make(car, {c.from, c.to}, c.from);
        car.callElevator(c.to);
        const std::string debug = debugTextOf([&] {
            while (car.moving) {
                // The hero keeps beside the car.
                const CVector beside = car.getPos() + CVector(c.heroDistance, 0, 0);
                rider.setPos(&beside, nullptr);
                car.process(kFrame);
            }
        });
        const machinestest::Started* said = nullptr;
        for (const auto& s : recorder().started)
            if (s.name.rfind("elevator-level", 0) == 0) said = &s;
        if (c.expected) {
            ASSERT_NE(said, nullptr);
            EXPECT_EQ(said->name, c.expected);
            EXPECT_FALSE(said->positioned);
            EXPECT_FLOAT_EQ(said->volume, 3.0f);
        } else {
            EXPECT_EQ(said, nullptr);
        }
        EXPECT_EQ(debug.find("Short bus has arrived. No physicalBaseLevel set for elevator car") != std::string::npos,
                  c.debugLine);
    }
}

TEST_F(ElevatorTest, TheArchiveReadsTheTenStopsAndTheBaseLevelFromVersionTwo) {
    CElevator written;
    snprintf(written.name, sizeof written.name, "car");
    written.stops[0] = written.stops[4] = written.stops[9] = 1;
    written.startingFloor = 4;
    written.physicalBaseLevel = 3;
    written.elevatorType = 1;
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        CElevator read;
        load(read, save(written, &CElevator::fileVersion, version), &CElevator::fileVersion, version);
        for (int f = 0; f < kElevatorFloors; ++f) EXPECT_EQ(read.stops[f], written.stops[f]) << f;
        EXPECT_EQ(read.startingFloor, 4);
        EXPECT_EQ(read.elevatorType, 1);
        EXPECT_EQ(read.physicalBaseLevel, version >= 2 ? 3 : -1);
    }
    // Whatever model the record names, the car is the car model.
    CElevator car;
    car.model.setModelName("crate.smf");
    make(car, {0});
    EXPECT_STREQ(car.model.modelName, "ELEVATOR_ANI.SMF");
}

TEST_F(ElevatorLevelTest, AStepThatWouldPushTheRiderIntoTheLevelReversesWithoutMoving) {
    leveltest::loadLevel(leveltest::twoRooms());
    const struct Case {
        float riderX;  // the wall of the east room stands at x = 10
        bool reverses;
    } cases[] = {{8.5f, true}, {2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.riderX);
        // A horizontal car in the east room travelling a floor toward the wall.
        CElevator car;
        car.elevatorType = 1;
        snprintf(car.name, sizeof car.name, "car");
        car.stops[0] = car.stops[1] = 1;
        const CVector at(9, -9, 0);
        car.setPos(&at, nullptr);
        setUpActor(car);
        board(car);
        rider.radius = 1.0f;
        const CVector standing(c.riderX, -8.5f, 0);
        rider.setPos(&standing, nullptr);
        car.callElevator(1);
        car.process(0.5f);
        if (c.reverses) {
            EXPECT_FLOAT_EQ(car.getPos().x, 9.0f);
            EXPECT_EQ(car.currentFloor, 1);
            EXPECT_EQ(car.targetFloor, 0);
        } else {
            EXPECT_NEAR(car.getPos().x, 9.0f + 8.0f / 3.0f, 1e-4f);
            EXPECT_EQ(car.targetFloor, 1);
        }
        rider.stopRestingOnActor();
    }
}

TEST_F(ElevatorLevelTest, ATravellingCarCrushesOnlyParasitesWithAFreshAttackId) {
    leveltest::loadLevel(leveltest::twoRooms());
    CElevator car;
    snprintf(car.name, sizeof car.name, "car");
    car.stops[0] = car.stops[1] = 1;
    const CVector at(5, -9, 0);
    car.setPos(&at, nullptr);
    setUpActor(car);
    const CVector squishCentre = at + CVector(-3.75f, 4.0f, 2.0f);
    MachParasite parasite;
    MachRider bystander;
    leveltest::place(parasite, squishCentre, 1.0f, "parasite");
    leveltest::place(bystander, squishCentre + CVector(0.5f, 0, 0), 1.0f, "bystander");
    // The last id handed out is the parasite's last attack: the squish's id
    // is neither that nor 0.
    nextAttackId = -1;
    parasite.lastAttackId = nextAttackId;
    gHeroList[0] = nullptr;
    car.callElevator(1);
    car.process(kFrame);
    ASSERT_EQ(parasite.hurts.size(), 1u);
    const SDamageInfo& hit = parasite.hurts[0];
    EXPECT_EQ(hit.damageType, kDamageGeneric);
    EXPECT_FLOAT_EQ(hit.amount, 1000.0f);
    EXPECT_EQ(hit.attacker, &car);
    EXPECT_FLOAT_EQ(hit.bloodSpray, 0.4f);
    EXPECT_FLOAT_EQ(hit.attackVectorA.y, 16.0f);
    EXPECT_EQ(hit.attackId, nextAttackId);  // the counter's, not a random draw
    EXPECT_NE(hit.attackId, 0);
    EXPECT_NE(hit.attackId, parasite.lastAttackId);
    EXPECT_TRUE(bystander.hurts.empty());
    // A standing car crushes nothing.
    rideOut(car);
    parasite.hurts.clear();
    car.process(kFrame);
    EXPECT_TRUE(parasite.hurts.empty());
    parasite.removeFromBsp();
    bystander.removeFromBsp();
}

}  // namespace
