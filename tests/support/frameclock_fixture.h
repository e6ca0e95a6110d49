// Puts the frame clock (runtime/base/frametime.h) back as it was, whatever
// the test did to it and however it ended: a member of the fixture (made
// before SetUp, gone after TearDown) or a local of the test, made before the
// test sets the clock.
#pragma once
#include "runtime/base/frametime.h"

class ScopedFrameClock {
public:
    ScopedFrameClock()
        : deltaT_(deltaT), videoDeltaT_(videoDeltaT), frameSeconds_(frameSeconds), frameTimeFactor_(frameTimeFactor) {}
    ~ScopedFrameClock() {
        deltaT = deltaT_;
        videoDeltaT = videoDeltaT_;
        frameSeconds = frameSeconds_;
        frameTimeFactor = frameTimeFactor_;
    }
    ScopedFrameClock(const ScopedFrameClock&) = delete;
    ScopedFrameClock& operator=(const ScopedFrameClock&) = delete;

private:
    int deltaT_;
    float videoDeltaT_, frameSeconds_, frameTimeFactor_;
};
