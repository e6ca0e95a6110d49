// The switch: its archive, group, presses, blinking screen and drawing.
#include "objects/switch/switch.h"

#include <cstdio>

#include "objects/door/door.h"
#include "objects/elevator/elevator.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Turns a press into opened doors, an elevator call, a group toggle or a raised event, and shows
// the state on a blinking screen part. setup() first drops references of the wrong class, then
// caches the model, resets the timers and lets setupGroup() settle the group and clear what the
// control type does not use. activateSwitch() changes switchState and acts on it, while process()
// only runs the repress delay and the blink. render() asks materialFor() for each part, which
// combines the state with the blink. The materials and the draw list are shared by all switches.
ACTOR_TYPE_DEFINE(CSwitch, CVorakActor, 3);

CMaterial CSwitch::litMaterial, CSwitch::darkMaterial, CSwitch::deactivatedMaterial, CSwitch::elevatorLitMaterial,
    CSwitch::elevatorDarkMaterial;

namespace {

constexpr float kFirstBlink = 0.5f;
constexpr float kLitTime = 0.75f;
constexpr float kDarkTime = 0.25f;
constexpr int kUsed = 2;

// Starts from the defaults, so repeated calls from several switches end in the same material. The
// texture name and flags are filled in before cache() is called.
void sharedMaterial(CMaterial& m, const char* texture, bool selfIlluminated) {
    m.setDefaults();
    m.blendMode = 0;  // opaque
    snprintf(m.diffuseTexture.name, sizeof m.diffuseTexture.name, "%s", texture);
    if (selfIlluminated) m.flags |= CMaterial::kUnlit;
    m.cache();
}

// The shared draw list: at most kDrawBatch meshes at a time.
CMesh* drawMeshes[CSwitch::kDrawBatch];
CMaterial* drawMaterials[CSwitch::kDrawBatch];

}  // namespace

CSwitch::CSwitch() { model.setModelName("keypad.smf"); }

void CSwitch::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    archiveInt(&switchType, "switchType");
    archiveInt(&controlType, "controlType");
    archiveString(connectedGroupName, "connectedGroupName");
    archiveString(switchOnEvent, "switchOnEvent");
    archiveString(switchOffEvent, "switchOffEvent");
    if (v >= 2) {
        // These fields are absent from version 1 records, so on reading one they keep the values
        // they had before.
        archiveInt(&switchState, "switchState");
        archiveActorPtr(&doorsIControl[0], "doorsIControl1");
        archiveActorPtr(&doorsIControl[1], "doorsIControl2");
        archiveActorPtr(&doorsIControl[2], "doorsIControl3");
        archiveActorPtr(&doorsIControl[3], "doorsIControl4");
        archiveActorPtr(&elevatorIControl, "elevatorIControl");
    }
    if (v >= 3) archiveInt(&callFloorNum, "callFloorNum");
}

void CSwitch::setupGroup() {
    // Emptied first because the group is filled only for a toggle keypad; on the other paths no
    // old member may remain.
    for (CSwitch*& g : group) g = nullptr;
    switch (controlType) {
        case kSwitchDoors:
            elevatorIControl = nullptr;
            connectedGroupName[0] = 0;
            break;
        case kSwitchKeypad:
            for (CDoor*& d : doorsIControl) d = nullptr;
            if (switchType == kSwitchToggle) {
                elevatorIControl = nullptr;
                int n = 0;
                for (int i = 0; i < gSet->actorCount; ++i) {
                    // Entries that are not switches come back null from the cast and are passed
                    // over. The names are compared without regard to case.
                    auto* s = static_cast<CSwitch*>(actorCast(gSet->actorList[i], registryEntry.nameHash));
                    if (!s || stricmp(s->connectedGroupName, connectedGroupName)) continue;
                    // Tested before the write, so the tenth member still fits in the last slot and
                    // the next one stops the program instead of running past the array.
                    if (n == kMaxGroup) GTFO("CSwitch - Too many switches in the same group.");
                    group[n++] = s;
                }
            } else if (switchType == kSwitchRepeatable) {
                switchOffEvent[0] = 0;
                connectedGroupName[0] = 0;
            }
            break;
        case kSwitchEvent:
            // An event switch is forced to single use whatever the archive said, and starts unused
            // after each set-up.
            switchType = kSwitchSingleUse;
            switchState = 0;
            break;
        default: break;
    }
}

bool CSwitch::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // Replaces whatever model name was archived, so it has to come before the model is cached and
    // its box and screen part are read.
    if (controlType == kSwitchKeypad) model.setModelName("keypad.smf");
    // References read from a level may name actors of other classes.
    for (CDoor*& d : doorsIControl)
        if (d && !actorCast(d, CDoor::registryEntry.nameHash)) d = nullptr;
    if (elevatorIControl && !actorCast(elevatorIControl, CElevator::registryEntry.nameHash)) elevatorIControl = nullptr;
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    repressDelay = 0;
    // The screen starts dark and first lights after half a second; from then on it is lit for 0.75
    // and dark for 0.25.
    blinkTimer = kFirstBlink;
    lit = false;
    screenPart = model.findPartByName("screen", 0);
    soundHandle = 0;
    if (switchType == kSwitchRepeatable) switchState = 0;
    setupGroup();
    sharedMaterial(litMaterial, "red.tif", true);
    sharedMaterial(darkMaterial, "darkred.tif", false);
    sharedMaterial(deactivatedMaterial, "green.tif", true);
    sharedMaterial(elevatorLitMaterial, "elevator_switch_on.tif", true);
    sharedMaterial(elevatorDarkMaterial, "elevator_switch_off.tif", false);
    return true;
}

void CSwitch::activateSwitch() {
    if (repressDelay > 0) return;
    // Set before the switch type is looked at, so a press on a used switch also restarts the
    // delay.
    repressDelay = kRepressDelay;
    bool counts = false;
    switch (switchType) {
        case kSwitchSingleUse:
            // Only state 0 counts; the change to used makes later presses end before the sound and
            // the action.
            counts = switchState == 0;
            if (counts) switchState = kUsed;
            break;
        case kSwitchToggle:
            counts = true;
            switchState = switchState != 0 ? 0 : 1;
            break;
        case kSwitchRepeatable: counts = true; break;
        default: break;
    }
    if (!counts) return;
    const char* sfx = controlType == kSwitchEvent ? "node_network_power.wav @3" : "env_elevator_call.wav @3";
    soundHandle = startSfx(sfx);
    switch (controlType) {
        case kSwitchDoors:
            for (CDoor* d : doorsIControl)
                if (d) d->open();
            break;
        case kSwitchKeypad:
            if (switchType == kSwitchToggle) {
                // The state has already been flipped, so the event matches the new state. With A
                // and B both at 0, pressing A raises A's on event and sets both to 1; pressing B
                // then raises B's off event and sets both to 0.
                raiseEvent(switchState == 0 ? switchOffEvent : switchOnEvent);
                for (CSwitch* s : group)
                    if (s) s->switchState = switchState;
            } else if (switchType == kSwitchRepeatable) {
                if (elevatorIControl) elevatorIControl->callElevator(callFloorNum);
            }
            break;
        case kSwitchEvent: raiseEvent(switchOnEvent); break;
        default: break;
    }
}

void CSwitch::process(float dt) {
    repressDelay -= dt;
    if (repressDelay < 0) repressDelay = 0;
    // A used event switch stops blinking here. Other used switches go on flipping lit, but
    // materialFor() tests the used state first, so it does not show.
    if (switchState == kUsed && controlType == kSwitchEvent) {
        blinkTimer = 0;
        lit = false;
        return;
    }
    blinkTimer -= dt;
    if (blinkTimer <= 0) {
        lit = !lit;
        blinkTimer = lit ? kLitTime : kDarkTime;
    }
}

CMaterial* CSwitch::materialFor(int part, CMaterial* own) {
    if (part != screenPart) return own;
    if (switchState == kUsed) return &deactivatedMaterial;
    if (lit) return controlType == kSwitchKeypad ? &elevatorLitMaterial : &litMaterial;
    return controlType == kSwitchKeypad ? &elevatorDarkMaterial : &darkMaterial;
}

bool CSwitch::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    const CModel* m = model.getModelPtr();
    if (visible && m) {
        // A model of more meshes than the shared list holds is drawn in
        // batches of the list's size.
        int n = 0;
        for (int part = 0; part < m->partCount; ++part) {
            drawMeshes[n] = m->parts[part];
            drawMaterials[n] = materialFor(part, &m->materials[m->partMaterial[part]]);
            // With 23 parts this draws 10, 10 and then 3 after the loop; with 20 the last batch is
            // already out and n is 0. The arrays are refilled from the start after each draw, so
            // renderMesh must have finished with them when it returns.
            if (++n == kDrawBatch) {
                gSet->renderMesh(drawMeshes, drawMaterials, n, nullptr);
                n = 0;
            }
        }
        if (n) gSet->renderMesh(drawMeshes, drawMaterials, n, nullptr);
    }
    // Pairs with instance() above and runs even when nothing was drawn, which is why the result is
    // kept in visible until after it.
    instanceRestore();
    return visible;
}
