// What the sound manager asks of the layers above it (the game, its views,
// its event list and the hero) beyond what the world's record already
// answers (the hero's position: world/imports/worldimports.h). The sound
// layer never includes their headers: it calls through this one record,
// which the composition root (system/wiring/) fills once at start-up. Until
// then, and for every entry it leaves alone, the record's own defaults
// apply: each does nothing and answers "none", so no call site tests an
// entry for null.
#pragma once

class CVector;

struct SSoundImports {
    // The hero as the main character: the gun in hand (0..7), its
    // ammunition and whether its trigger is held; false (outs untouched)
    // when there is no such hero, the default.
    bool (*heroGun)(int* type, int* ammo, bool* triggerHeld) = [](int*, int*, bool*) { return false; };
    // The running mission's index; -1 (none) by default.
    int (*currentMissionIndex)() = [] { return -1; };
    // Starts the event list's named looping sounds again where they
    // stopped; nothing by default.
    void (*restartEventSounds)() = [] {};
    // The main view's camera position; false (out untouched) without a
    // view, the default.
    bool (*cameraPosition)(CVector* out) = [](CVector*) { return false; };
    // The screen's safe-area border in pixels, left and top; 0, 0 (the
    // screen's corner) by default.
    void (*safeAreaBorder)(int* left, int* top) = [](int* left, int* top) { *left = *top = 0; };
};

// The record in force.
const SSoundImports& soundImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setSoundImports(const SSoundImports& imports);
