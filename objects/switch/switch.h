// Switches: wall switches and keypads that the hero presses (at the pressing
// moment of its animation). A press opens up to four doors, calls an elevator
// to a floor, toggles a group of switches sharing a group name while raising
// an on or an off event, or raises a single event once. The model's part
// "screen" blinks between a lit and a dark material and turns green once a
// single-use switch has been used.
#pragma once
#include "render/model/material.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CDoor;
class CElevator;

// What a press counts as (switchType).
enum ESwitchType : int {
    kSwitchSingleUse = 0,
    kSwitchToggle = 1,
    kSwitchRepeatable = 2,
};

// What a press drives (controlType).
enum ESwitchControl : int {
    kSwitchDoors = 0,
    kSwitchKeypad = 1,  // a toggle's group, a repeatable switch's elevator call
    kSwitchEvent = 2,
};

class CSwitch : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 100;
    static constexpr int kGroupNameSize = 32;
    static constexpr int kMaxGroup = 10;
    static constexpr int kDrawBatch = 10;  // meshes per draw of the shared list
    static constexpr float kRepressDelay = 2.0f;

    CModelInstance model;
    int soundHandle = 0;
    char switchOnEvent[kTextSize] = "";
    char switchOffEvent[kTextSize] = "";
    int switchState = 0;  // 0 off or unused, 1 on, 2 used
    int switchType = kSwitchRepeatable;
    int controlType = kSwitchKeypad;
    CDoor* doorsIControl[4] = {};
    CElevator* elevatorIControl = nullptr;
    int callFloorNum = 0;
    char connectedGroupName[kGroupNameSize] = "";
    CSwitch* group[kMaxGroup] = {};
    float repressDelay = 0.0f;
    float blinkTimer = 0.0f;
    bool lit = false;
    int screenPart = -1;

    // Shared by every switch; set up again by each switch's set-up.
    static CMaterial litMaterial, darkMaterial, deactivatedMaterial, elevatorLitMaterial, elevatorDarkMaterial;

    CSwitch();

    void process(float dt) override;
    bool render() override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

    // Finds the group (a toggle keypad: every switch of the scene with the
    // same group name, itself included) or clears what the control type does
    // not use. Fatal "CSwitch - Too many switches in the same group." for an
    // eleventh member.
    void setupGroup();
    // The hero's press: nothing within 2 seconds of the last; otherwise by
    // the switch type and the control type. Cannot fail.
    virtual void activateSwitch();
    // The material the part is drawn with (the screen's by the state).
    CMaterial* materialFor(int part, CMaterial* own);
};
