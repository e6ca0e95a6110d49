// The frame time: one measurement per presented frame in units of 1/65536
// second, taken from the console's tick count (18 ticks a unit), with a
// minimum length, a cap and the time factor that slow motion and scripts
// set, written into the frame clock (runtime/base/frametime.h). The tick
// count is read through the game record's frameTimeClock (getTime, which
// headless runs answer from the virtual clock), where tests script it.
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "render/model/material.h"
#include "runtime/base/console.h"
#include "runtime/base/frametime.h"

namespace {
u32 readClock() { return gameImports().frameTimeClock(); }

// units x factor truncated toward zero. A factor that is not a number gives
// 0 and a product beyond an int saturates, so no factor makes the cast
// undefined.
int scaleUnits(int units, float factor) {
    const float scaled = (float)units * factor;
    if (scaled != scaled) return 0;
    if (scaled >= 2147483520.0f) return 2147483520;
    if (scaled <= -2147483520.0f) return -2147483520;
    return (int)scaled;
}
}  // namespace

void CGame::initFrameTime() {
    lastTime = readClock();
    deltaT = kInitialFrameUnits;
    videoDeltaT = frameSeconds = 1.0f / 30.0f;
}

void CGame::computeFrameTime(int) {
    // 1. The minimum length: a busy wait on the clock.
    u32 now;
    int units;
    for (;;) {
        now = readClock();
        // The tick count is a signed free-running word: differences wrap.
        units = (int)(now - lastTime) / (int)kTicksPerTimeUnit;
        if (units < 0) {
            units = 0;
            lastTime = now;
        }
        if (units >= kFrameMinUnits) break;
    }
    // 2, 3. The next measurement starts here; a long frame is capped.
    lastTime = now;
    if (units > kFrameMaxUnits) units = kFrameMaxUnits;
    // 4. Unscaled time.
    const float realDt = (float)units / (float)kFrameUnitsPerSecond;
    videoDeltaT = realDt;
    // 5. The factor tween, stepped with real time.
    if (timeFactorTweenLeft > realDt) {
        frameTimeFactor += realDt * (timeFactorTarget - frameTimeFactor) / timeFactorTweenLeft;
        timeFactorTweenLeft -= realDt;
    } else {
        frameTimeFactor = timeFactorTarget;
        timeFactorTweenLeft = 0.0f;
    }
    // 6 to 10. Scaled time, a whole number of units.
    units = scaleUnits(units, frameTimeFactor);
    deltaT = units;
    frameSeconds = (float)units / (float)kFrameUnitsPerSecond;
    CMaterial::currentTime += frameSeconds;
}

void CGame::setTimeFactor(float factor, float seconds) {
    timeFactorTarget = factor;
    if (seconds > 0.0f) {
        timeFactorTweenLeft = seconds;
    } else {
        frameTimeFactor = factor;
        timeFactorTweenLeft = 0.0f;
    }
}

void CGame::resetTimeFactor() {
    timeFactorTarget = frameTimeFactor = 1.0f;
    timeFactorTweenLeft = 0.0f;
}
