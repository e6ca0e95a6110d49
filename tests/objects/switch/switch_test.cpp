// The switch: the re-press delay, single use, toggle groups, elevator calls,
// event switches and the screen's material.
#include "objects/switch/switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/door/door.h"
#include "objects/elevator/elevator.h"
#include "tests/objects/objects_fixture.h"
#include "world/scene/vorakset.h"

namespace {

// A door that counts its openings.
class CountingDoor : public CDoor {
public:
    int opened = 0;
    void open() override { ++opened; }
};

// An elevator that records its calls.
class CallRecorder : public CElevator {
public:
    std::vector<int> calls;
    void callElevator(int floor) override { calls.push_back(floor); }
};

class SwitchTest : public objtest::ObjectsTest {
protected:
    std::vector<std::unique_ptr<CSwitch>> switches;
    CSwitch& make(int type, int control, const char* group = "") {
        switches.push_back(std::make_unique<CSwitch>());
        CSwitch& s = *switches.back();
        snprintf(s.name, sizeof s.name, "pad%d", int(switches.size()));
        s.switchType = type;
        s.controlType = control;
        snprintf(s.connectedGroupName, sizeof s.connectedGroupName, "%s", group);
        snprintf(s.switchOnEvent, sizeof s.switchOnEvent, "%sON", s.name);
        snprintf(s.switchOffEvent, sizeof s.switchOffEvent, "%sOFF", s.name);
        gSet->actorList[gSet->actorCount++] = &s;
        return s;
    }
    static void wait(CSwitch& s, float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) s.process(0.1f);
    }
};

TEST_F(SwitchTest, ASingleUseDoorSwitchOpensOnceAndIgnoresPressesWithinTwoSeconds) {
    CountingDoor d1, d3;
    CSwitch& s = make(kSwitchSingleUse, kSwitchDoors);
    s.doorsIControl[0] = &d1;
    s.doorsIControl[2] = &d3;
    s.setupGroup();
    s.activateSwitch();
    EXPECT_EQ(d1.opened, 1);
    EXPECT_EQ(d3.opened, 1);
    EXPECT_EQ(s.switchState, 2);
    EXPECT_EQ(takeEvents(), "sfx:env_elevator_call.wav @3");
    s.activateSwitch();  // within the delay
    wait(s, 2.1f);
    s.activateSwitch();  // used: no sound, nothing
    EXPECT_EQ(d1.opened, 1);
    EXPECT_EQ(takeEvents(), "");
    EXPECT_FLOAT_EQ(s.repressDelay, 2.0f) << "a press that does not count still sets the delay";
}

TEST_F(SwitchTest, ToggleKeypadsOfAGroupFollowEachOther) {
    CSwitch& a = make(kSwitchToggle, kSwitchKeypad, "Vault");
    CSwitch& b = make(kSwitchToggle, kSwitchKeypad, "vault");
    CSwitch& c = make(kSwitchToggle, kSwitchKeypad, "VAULT");
    make(kSwitchToggle, kSwitchKeypad, "other");
    for (CSwitch* s : {&a, &b, &c}) s->setupGroup();
    EXPECT_EQ(a.group[2], &c);
    EXPECT_EQ(a.group[3], nullptr);
    a.activateSwitch();
    EXPECT_EQ(takeEvents(), "sfx:env_elevator_call.wav @3 pad1ON");
    EXPECT_EQ(b.switchState, 1);
    EXPECT_EQ(c.switchState, 1);
    b.activateSwitch();
    EXPECT_EQ(takeEvents(), "sfx:env_elevator_call.wav @3 pad2OFF");
    EXPECT_EQ(a.switchState, 0);
    EXPECT_EQ(c.switchState, 0);
}

TEST_F(SwitchTest, AnEleventhMemberIsFatal) {
    for (int i = 0; i < 11; ++i) make(kSwitchToggle, kSwitchKeypad, "crowd");
    EXPECT_EXIT(switches[0]->setupGroup(), testing::ExitedWithCode(10), "CSwitch - Too many switches in the same group.");
}

TEST_F(SwitchTest, ARepeatableKeypadCallsTheElevatorOnEveryPressTwoSecondsApart) {
    CallRecorder car;
    CSwitch& s = make(kSwitchRepeatable, kSwitchKeypad, "lobby");
    s.elevatorIControl = &car;
    s.callFloorNum = 3;
    s.setupGroup();
    EXPECT_STREQ(s.connectedGroupName, "");
    EXPECT_STREQ(s.switchOffEvent, "");
    s.activateSwitch();
    s.activateSwitch();
    wait(s, 2.05f);
    s.activateSwitch();
    EXPECT_EQ(car.calls, (std::vector<int>{3, 3}));
}

TEST_F(SwitchTest, AnEventSwitchFiresOnceAndItsScreenStaysGreen) {
    CSwitch& s = make(kSwitchRepeatable, kSwitchEvent);
    s.setupGroup();
    EXPECT_EQ(s.switchType, kSwitchSingleUse);
    s.screenPart = 2;
    CMaterial own;
    s.lit = true;
    EXPECT_EQ(s.materialFor(2, &own), &CSwitch::litMaterial);
    EXPECT_EQ(s.materialFor(1, &own), &own);
    for (int i = 0; i < 3; ++i) {
        s.activateSwitch();
        wait(s, 2.1f);
    }
    EXPECT_EQ(takeEvents(), "sfx:node_network_power.wav @3 pad1ON");
    EXPECT_FALSE(s.lit);
    EXPECT_EQ(s.materialFor(2, &own), &CSwitch::deactivatedMaterial);
    // Without a screen every part keeps its own material.
    s.screenPart = -1;
    EXPECT_EQ(s.materialFor(0, &own), &own);
}

TEST_F(SwitchTest, TheScreenBlinksLitThreeQuartersDarkOneQuarter) {
    CSwitch& s = make(kSwitchRepeatable, kSwitchKeypad);
    s.blinkTimer = 0.5f;
    s.screenPart = 0;
    CMaterial own;
    s.process(0.5f);
    EXPECT_TRUE(s.lit);
    EXPECT_EQ(s.materialFor(0, &own), &CSwitch::elevatorLitMaterial);
    s.process(0.7f);
    EXPECT_TRUE(s.lit);
    s.process(0.06f);
    EXPECT_FALSE(s.lit);
    EXPECT_EQ(s.materialFor(0, &own), &CSwitch::elevatorDarkMaterial);
    EXPECT_FLOAT_EQ(s.blinkTimer, 0.25f);
}

}  // namespace
