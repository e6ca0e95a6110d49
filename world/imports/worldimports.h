// What the world layer asks of the layers above it (the game's event list
// and mission, the sound manager, the characters, the combat effects, the
// front end). The world never includes their headers: it calls through this
// one record, which the composition root (system/wiring/) fills once at
// start-up. Until then, and for every entry it leaves alone, the record's
// own defaults apply: each does nothing and answers "none", so no call site
// tests an entry for null.
#pragma once

class CVector;

struct SWorldImports {
    // The event list: raises each event of a ';'-separated list.
    void (*raiseEvent)(const char* events) = [](const char*) {};
    // The event list's condition test; false by default.
    bool (*conditionActive)(const char* condition) = [](const char*) { return false; };
    // The hero's position; false (out untouched) when there is no hero.
    bool (*heroPosition)(CVector* out) = [](CVector*) { return false; };
};

// The record in force.
const SWorldImports& worldImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setWorldImports(const SWorldImports& imports);
