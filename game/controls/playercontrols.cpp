// The player's controls: the control modes and their pad maps, the names of
// modes and buttons, and the per-frame reading of the pad into the hero's
// control record with its dead zones and power curves.
#include <cmath>
#include <cstring>

#include "game/controls/controlrecord.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/loop/menustate.h"
#include "game/script/script.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/message.h"
#include "runtime/input/controls.h"

namespace {

// Dead zones of the analog slots and the exponent of their power curve.
constexpr float kMoveDeadZone = 0.3f;
// A stick value from -0.3 to 0.3 counts as centred; shaped() stretches the remaining 0.3 to 1 back
// onto 0 to 1.
constexpr float kStrafeDeadZone = 0.3f;
constexpr float kLookDeadZone = 0.05f;
// shaped() multiplies f by |f| to this power, so the whole curve is of the fourth degree and small
// deflections give fine control.
constexpr float kCurvePower = 3.0f;
// With this cameraLock the look axis is read raw.
constexpr int kLinearLookLock = 3;
// debugDisplayMode steps 0, 1, ... 8, then back to 0.
constexpr int kDebugDisplayModes = 9;

// Indexed by ELogicalButton, so a new name must sit at its enum position. The strings are keys for
// messageLookup, and a null entry marks a button without a name.
const char* const kLogicalButtonNames[kLogicalButtonCount] = {
    "Weapon Attack", "Jet Pack", "Next Weapon", "Previous Weapon", "Elevator up", "Elevator down",
    "Activate",      "Crouch",   "Map",         "Lock Direction",  nullptr,       nullptr,
    nullptr,         "Screen Shot", "Debug",    nullptr,           nullptr,       nullptr,
    nullptr,         nullptr,    "Move Forward", "Move Backward",  nullptr,       nullptr,
    "Look Up",       "Look Down", "Turn Left",  "Turn Right",
};

// Indexed by EPlayerControlMode; like the button names these are keys for messageLookup.
const char* const kControlModeNames[kControlModeCount] = {"Traditional", "Dual Stick Simple",
                                                          "Dual Stick Advanced"};

// The pad buttons every mode maps.
struct SButtonMapping {
    // A pad of -1 leaves the logical button unmapped, and gamepadControls then skips it.
    int logical, pad;
};
// Logical buttons missing from this list keep the mapping they had when the mode changes. After
// defaultControls that is -1, as for the debug and screen shot buttons.
const SButtonMapping kModeButtons[] = {
    {kLogicalWeaponAttack, kPadR},  {kLogicalJetPack, kPadL},       {kLogicalNextWeapon, kPadX},
    {kLogicalPrevWeapon, kPadY},    {kLogicalElevatorUp, kPadUp},   {kLogicalElevatorDown, kPadDown},
    {kLogicalActivate, kPadA},      {kLogicalCrouch, -1},           {kLogicalMap, kPadB},
    {kLogicalLockDirection, kPadZ}, {kLogicalMoveMinus, kPadLeft},  {kLogicalMovePlus, kPadRight},
    {kLogicalMenu, kPadStart},
};

// The axis words of a mode, in the order of ELogicalAxis.
const int kModeAxes[kControlModeCount][kLogicalAxisCount] = {
    {kPadAxisStickX, -1, -1, kPadAxisStickY, kPadAxisStickX, kPadAxisStickY, kPadAxisCStickY},
    {kPadAxisStickX, -1, kPadAxisCStickX, kPadAxisCStickY, kPadAxisStickX, kPadAxisStickY, kPadAxisCStickY},
    {kPadAxisStickX, -1, kPadAxisCStickX, kPadAxisCStickY, kPadAxisStickX, kPadAxisStickY, kPadAxisCStickY},
};

// The controller record's value of a pad axis; 0 for none.
float padAxis(const SController& pad, int axis) {
    // An unmapped axis (-1) takes the default branch, so it reads like a centred stick and callers
    // need no test of their own.
    switch (axis) {
        case kPadAxisCStickX: return pad.cStickX;
        case kPadAxisCStickY: return pad.cStickY;
        case kPadAxisStickX: return pad.stickX;
        case kPadAxisStickY: return pad.stickY;
        case kPadAxisTriggerL: return pad.triggerL;
        case kPadAxisTriggerR: return pad.triggerR;
        default: return 0.0f;
    }
}

// A stick value with its dead zone cut out and the rest stretched back to
// -1..1, then raised to the curve: f |f|^3.
float shaped(float v, float deadZone) {
    // With a dead zone of 0.3, v = 0.65 gives f = 0.35 / 0.7 = 0.5 and a result of 0.5 * 0.125 =
    // 0.0625; v = 1 still gives 1. The curve uses |f|, so the sign of f survives.
    float f;
    if (v > deadZone) f = (v - deadZone) / (1.0f - deadZone);
    else if (v < -deadZone) f = (v + deadZone) / (1.0f - deadZone);
    else return 0.0f;
    return f * std::pow(std::fabs(f), kCurvePower);
}

// Guards the indexing of the controller's button arrays; the -1 of an unmapped button fails here.
bool validPadButton(int b) { return b >= 0 && b < kControllerButtonCount; }

}  // namespace

void CGame::installController() {}

void CGame::defaultControls() {
    // Clearing comes first, because setPlayerControlMode writes just the buttons in kModeButtons
    // and the rest must end up unmapped.
    for (int& b : padButtonMap) b = -1;
    controlType = 1;
    optionsMenuWord[0] = 2;
    // The current controlMode is kept: the call restores the pad map of that mode instead of
    // choosing another one.
    setPlayerControlMode(EPlayerControlMode(controlMode));
    invertMove = invertStrafe = invertTurn = invertLook = 0;
    turnScale = lookScale = 1.0f;
    optionsMenuWord[1] = 1;
}

bool CGame::setPlayerControlMode(EPlayerControlMode mode) {
    // A bad mode is refused before anything is written, so the previous map and mode stay whole.
    if (mode < 0 || mode >= kControlModeCount) return false;
    for (const SButtonMapping& m : kModeButtons) padButtonMap[m.logical] = m.pad;
    // The axis words are separate members; this array puts their addresses in ELogicalAxis order,
    // so that a row of kModeAxes can be copied by index.
    int* const axes[kLogicalAxisCount] = {&moveAxis,     &strafeAxis,   &turnAxis,   &lookAxis,
                                          &mapMoveXAxis, &mapMoveYAxis, &mapZoomAxis};
    for (int a = 0; a < kLogicalAxisCount; ++a) *axes[a] = kModeAxes[mode][a];
    controlMode = mode;
    return true;
}

const char* CGame::getPlayerControlModeText(EPlayerControlMode mode) {
    if (mode < 0 || mode >= kControlModeCount) GTFO("Invalid control mode");
    return messageLookup(kControlModeNames[mode]);
}

const char* CGame::getLogicalButtonName(ELogicalButton button) {
    // The range tests must stay ahead of the table read, which would otherwise index outside the
    // names.
    if (button < 0 || button >= kLogicalButtonCount || !kLogicalButtonNames[button]) return "bogus";
    return messageLookup(kLogicalButtonNames[button]);
}

bool CGame::setCameraMode(EGameCameraMode mode) {
    if (mode != kCameraModeNormal && mode != kCameraModeAlternate) return false;
    cameraMode = mode;
    return true;
}

// Gives the pad axis mapped to a logical axis. The answer -1 means either an unmapped axis or an
// unknown index.
int CGame::getLogicalAxis(int axis) const {
    switch (axis) {
        case kLogicalAxisMove: return moveAxis;
        case kLogicalAxisStrafe: return strafeAxis;
        case kLogicalAxisTurn: return turnAxis;
        case kLogicalAxisLook: return lookAxis;
        case kLogicalAxisMapMoveX: return mapMoveXAxis;
        case kLogicalAxisMapMoveY: return mapMoveYAxis;
        case kLogicalAxisMapZoom: return mapZoomAxis;
        default: return -1;
    }
}

void CGame::playerControls() {
    // While a menu is up the heroes' records are cleared rather than left alone, so a stick or
    // button held at its opening does not go on acting. The pad's own event latches are kept.
    if (gCurrentMenu != 0 || gScript->menuActive) {
        debounceControls(true);
        return;
    }
    const SGameImports& characters = gameImports();
    CVorakActor* hero = characters.hero(0);
    // Without a hero, or with a hero that has no controller port, the record is left untouched.
    if (!hero || characters.controllerPort(hero) < 0) return;
    if (heroControlsOff) {
        debounceControls(true);
        return;
    }
    controlType = 1;
    gamepadControls(characters.controls(hero), characters.controllerPort(hero));
}

void CGame::gamepadControls(SControls* controls, int player) {
    // Two steps lead to the pad: player (0 or 1) indexes controllerPort, and the port found there
    // indexes gController. Another player number gives -1 and so a zeroed record.
    const int port = player == 0 || player == 1 ? controllerPort[player] : -1;
    if (port < 0 || port >= PAD_MAX_CONTROLLERS) {
        controls->reset();
        return;
    }
    SController& pad = gController[port];

    for (int b = 0; b < kLogicalButtonCount; ++b) {
        const int m = padButtonMap[b];
        if (!validPadButton(m)) continue;
        // The previous frame's button state is the blocked argument. After a debounce a button
        // still held therefore starts no press until it has been up for a frame.
        controls->buttons[b].process(pad.buttonEvents[m] != 0, pad.prevButtons[m] != 0, frameSeconds);
    }

    controls->turn = padAxis(pad, turnAxis);
    controls->move = shaped(padAxis(pad, moveAxis), kMoveDeadZone);
    // The digital moves overwrite the stick value, so they come after both the button loop and the
    // shaping. Plus is tested last and wins when both are held.
    if (controls->buttons[kLogicalMoveMinus].state == SGameButton::kHeld) controls->move = -1.0f;
    if (controls->buttons[kLogicalMovePlus].state == SGameButton::kHeld) controls->move = 1.0f;
    const float look = padAxis(pad, lookAxis);
    controls->look = controls->cameraLock == kLinearLookLock ? look : shaped(look, kLookDeadZone);
    controls->strafe = shaped(padAxis(pad, strafeAxis), kStrafeDeadZone);

    // Inversion follows shaping and the digital moves, so an inverted move flips the digital
    // buttons too: move plus then gives -1.
    if (invertLook) controls->look = -controls->look;
    if (invertMove) controls->move = -controls->move;
    if (invertTurn) controls->turn = -controls->turn;
    if (invertStrafe) controls->strafe = -controls->strafe;
    controls->turn *= turnScale;
    controls->look *= lookScale;
    controls->spareAxes[0] = 0.0f;

    // This runs after the button loop, which has already seen the event. Zeroing the event makes
    // one press advance the display by one step; from 8 it goes to (8 + 1) % 9 = 0.
    const int debug = padButtonMap[kLogicalDebug];
    if (validPadButton(debug) && pad.buttonEvents[debug]) {
        pad.buttonEvents[debug] = 0;
        debugDisplayMode = (debugDisplayMode + 1) % kDebugDisplayModes;
    }
}

void CGame::debounceControls(bool keepPadLatches) {
    const SGameImports& characters = gameImports();
    CVorakActor* const first = characters.hero(0);
    // cameraLock has to be read before the loop below, since reset() zeroes the whole record. It
    // is saved and put back for hero slot 0 alone.
    const int cameraLock = first ? characters.controls(first)->cameraLock : 0;
    if (!keepPadLatches)
        for (SController& pad : gController) memset(pad.buttonEvents, 0, sizeof pad.buttonEvents);
    // Empty hero slots are skipped.
    for (int slot = 0; slot < kMaxHeroes; ++slot)
        if (CVorakActor* hero = characters.hero(slot)) characters.controls(hero)->reset();
    if (first) characters.controls(first)->cameraLock = cameraLock;
}
