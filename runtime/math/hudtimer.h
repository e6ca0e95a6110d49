// CHUDTimer: a value that moves from a start toward an end at a rate per
// second of game time, advanced once per frame, with a chosen behaviour at
// the end. Owners call update() once per frame and read the public value;
// they may also write end, start, rate and value directly.
#pragma once
#include <cstdint>

// deltaT: the game's frame time, which update() steps by.
#include "runtime/base/frametime.h"

// What happens when the value reaches the end. Values 4 and above behave as
// kTimerNone (the type is a full int32, so they are valid values).
enum ETimerMethod : int32_t {
    kTimerNone = 0,     // the value runs on past the end
    kTimerReflect = 1,  // turn back at the end, run back to the start, then on again
    kTimerWrap = 2,     // start again from the start
    kTimerHold = 3,     // stop at the end
};

class CHUDTimer {
public:
    int direction;        // 1 while moving toward the end; -1 after reaching it
    float end;
    float start;
    float value;
    int count;            // ends and turns reached since the last reset
    float rate;           // change of value per second; its sign gives the way to the end
    ETimerMethod method;
    float span;           // |end - start|, computed at construction
    int skipNext;         // when set, the next update only clears it
    float lastDt;         // the frame time, in seconds, seen by the last update

    CHUDTimer(float start, float end, float rate, ETimerMethod method);
    ~CHUDTimer() = default;

    // Back to the start (or, with randomStart, to a random value between
    // start and end); the next update does not move the value.
    void reset(bool randomStart);
    // Advances the value by one frame of deltaT.
    void update();
};
