// The value timer.
//
// Ends and turns are tested in the direction of travel, so count-downs (a
// negative rate toward an end below the start) reflect and wrap as count-ups
// do: reflection mirrors the overshoot about the end, and wrapping keeps the
// overshoot within the span from the start.
#include "runtime/math/hudtimer.h"

#include <cmath>

#include "runtime/math/mathutil.h"

CHUDTimer::CHUDTimer(float startValue, float endValue, float rateValue, ETimerMethod how)
    : direction(1),
      end(endValue),
      start(startValue),
      value(startValue),
      count(0),
      rate(rateValue),
      method(how),
      span(std::fabs(endValue - startValue)),
      skipNext(1),
      lastDt(0.0f) {}

void CHUDTimer::reset(bool randomStart) {
    count = 0;
    direction = 1;
    if (randomStart) {
        value = fRand(start, end);
        if (value < 0.0f && method == kTimerReflect) direction = -1;
    } else {
        value = start;
    }
    skipNext = 1;
    lastDt = 0.0f;
}

void CHUDTimer::update() {
    const float dt = (float)deltaT / 65536.0f;
    lastDt = dt;
    if (skipNext) {
        skipNext = 0;
        return;
    }

    if (direction == 1) {
        bool reached = false;
        if (rate > 0.0f) {
            value += dt * rate;
            reached = value >= end;
        } else if (rate < 0.0f) {
            value += dt * rate;
            reached = value <= end;
        }
        if (!reached) return;
        switch (method) {
        case kTimerReflect:
            value = end - (value - end);
            direction = -1;
            ++count;
            break;
        case kTimerWrap:
            // A zero span has nowhere to wrap to: the value stays at the end.
            value = end != start ? start + std::fmod(value - start, end - start) : end;
            direction = -1;
            ++count;
            break;
        case kTimerHold:
            value = end;
            direction = -1;
            ++count;
            break;
        default:
            break;  // the value keeps its overshoot
        }
        return;
    }

    switch (method) {
    case kTimerReflect: {
        value -= dt * rate;
        const bool back = rate >= 0.0f ? value <= start : value >= start;
        if (back) {
            value = start;
            direction = 1;
            ++count;
        }
        break;
    }
    case kTimerWrap:
        value = start;
        direction = 1;
        break;
    case kTimerHold:
        value = end;
        break;
    default:
        break;
    }
}
