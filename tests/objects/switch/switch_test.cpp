// The switch: the re-press delay, single use, toggle groups, elevator calls,
// event switches, the screen's material and the drawing of a model of more
// meshes than the shared draw list holds.
#include "objects/switch/switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/door/door.h"
#include "objects/elevator/elevator.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "runtime/files/stream.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tools/lib/smbwriter.h"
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

// A level's reference may name an actor of any class: at set-up a door
// reference to something that is no door, and an elevator reference to
// something that is no elevator, are dropped; the real ones stay.
TEST_F(SwitchTest, ReferencesToActorsOfAnotherClassAreDroppedAtSetUp) {
    objtest::Prop crate;
    CountingDoor door;
    CSwitch& doors = make(kSwitchSingleUse, kSwitchDoors);
    doors.doorsIControl[0] = reinterpret_cast<CDoor*>(&crate);
    doors.doorsIControl[1] = &door;
    setUp(doors);  // whether its model loads or not
    EXPECT_EQ(doors.doorsIControl[0], nullptr);
    EXPECT_EQ(doors.doorsIControl[1], &door);
    doors.activateSwitch();
    EXPECT_EQ(door.opened, 1);

    CallRecorder car;
    for (CVorakActor* target : {static_cast<CVorakActor*>(&crate), static_cast<CVorakActor*>(&car)}) {
        CSwitch& call = make(kSwitchRepeatable, kSwitchKeypad);
        call.elevatorIControl = reinterpret_cast<CElevator*>(target);
        setUp(call);
        EXPECT_EQ(call.elevatorIControl, target == &car ? &car : nullptr) << target->getClassName();
        call.activateSwitch();
    }
    EXPECT_EQ(car.calls, (std::vector<int>{0}));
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

// What the scene's mesh renderer was asked to do, in order: "select ownN"
// for the model's N-th material or the name of a shared screen material,
// "mesh N" for the N-th part of the model.
std::vector<std::string>& drawLog() {
    static std::vector<std::string> log;
    return log;
}
const CModel* drawnModel = nullptr;

std::string materialName(const CMaterial* m) {
    if (m == &CSwitch::litMaterial) return "lit";
    if (m == &CSwitch::darkMaterial) return "dark";
    if (m == &CSwitch::deactivatedMaterial) return "used";
    if (m == &CSwitch::elevatorLitMaterial) return "keypadLit";
    if (m == &CSwitch::elevatorDarkMaterial) return "keypadDark";
    for (int i = 0; i < drawnModel->materialCount; ++i)
        if (m == &drawnModel->materials[i]) return "own" + std::to_string(i);
    return "?";
}

// A model of 12 meshes, its last the "screen": drawn in batches of 10 and
// 2 (the renderer selects the material afresh at the start of each batch),
// every mesh once and in order, the screen with the switch's shared
// material and the others with the model's own; without a screen, every
// mesh with its own.
TEST_F(SwitchTest, AModelOfMoreMeshesThanTheDrawListIsDrawnInBatchesOfTen) {
    smb::Model m;
    m.materials.resize(1);
    for (smb::Material& material : m.materials) material.diffuse.clear();
    for (int i = 0; i < 12; ++i) {
        smb::Part part;
        part.name = i == 11 ? "screen" : "block" + std::to_string(i);
        smb::addBox(part, float(i), 0, 0, float(i) + 0.5f, 1, 0.5f);
        m.parts.push_back(part);
    }
    const std::vector<uint8_t> bytes = smb::writeModel(m);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__smf(0x5F736D66, "bigpad.smf", in);

    ScopedImports<SWorldImports, worldImports, setWorldImports> saved;
    SWorldImports r = worldImports();
    r.selectMaterial = [](CMaterial* mat) { drawLog().push_back("select " + materialName(mat)); };
    r.drawMesh = [](CMesh* mesh) {
        for (int i = 0; i < drawnModel->partCount; ++i)
            if (drawnModel->parts[i] == mesh) return drawLog().push_back("mesh " + std::to_string(i));
        drawLog().push_back("mesh ?");
    };
    setWorldImports(r);
    const float savedFog = CMini3D::fogMax;
    const CVector savedEye = CMini3D::getViewPosition(), savedLook = CMini3D::getViewOrientation();
    const int savedShadow = gSet->shadowRenderMode, savedSpec = gSpecMapFlag;
    CMini3D::fogMax = 1000.0f;
    CMini3D::setViewPosition(CVector(6, 0.5f, -20));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    gSet->shadowRenderMode = 0;
    gSpecMapFlag = 0;

    CSwitch& s = make(kSwitchRepeatable, kSwitchDoors);
    s.model.setModelName("bigpad.smf");
    setUp(s);
    drawnModel = s.model.getModelPtr();
    ASSERT_NE(drawnModel, nullptr);
    ASSERT_EQ(drawnModel->partCount, 12);
    EXPECT_EQ(s.screenPart, 11);
    s.lit = true;
    // Every mesh shares the model's one material: a selection shows where a
    // batch starts, or the screen's own.
    std::vector<std::string> want;
    for (int i = 0; i < 12; ++i) {
        if (i == 0 || i == 10) want.push_back("select own0");
        if (i == 11) want.push_back("select lit");
        want.push_back("mesh " + std::to_string(i));
    }
    drawLog().clear();
    EXPECT_TRUE(s.render());
    EXPECT_EQ(drawLog(), want);

    s.screenPart = -1;
    want.erase(want.end() - 2);
    drawLog().clear();
    EXPECT_TRUE(s.render());
    EXPECT_EQ(drawLog(), want);

    CMini3D::fogMax = savedFog;
    CMini3D::setViewPosition(savedEye);
    CMini3D::setViewOrientation(savedLook);
    gSet->shadowRenderMode = savedShadow;
    gSpecMapFlag = savedSpec;
    drawnModel = nullptr;
    modelManager_reset();
}

}  // namespace
