// Rumble: force-feedback slots and the game's vibration events.
#include "runtime/input/rumble.h"

#include "runtime/input/controls.h"
#include "runtime/base/frametime.h"
#include "runtime/imports/runtimeimports.h"

// A game event becomes a left and right strength with a duration, and toggle applies these to the
// slot of the playing port. The pad call takes no strength, so the two values just decide between
// running, stopping and leaving the motor as it is. After that, poll counts the time down, sends
// the stop and enforces the rest period. Events and polls have no effect until startVibration has
// set the active flag.
CForceFeedbackManager ourForceFeedbackManager;
CForceFeedbackManager* gForceFeedback = &ourForceFeedbackManager;

unsigned char gVibrationEnabled = 1;
unsigned char vibrationActive = 0;

namespace {

bool validPort(int port) { return port >= 0 && port < PAD_MAX_CONTROLLERS; }

bool connected(int port) { return gController[port].type != kControllerNone; }

float maxf(float a, float b) { return a > b ? a : b; }

// Left strength of the patterns that use the left motor only for strong hits.
float leftForStrong(float right) { return right > 0.75f ? 0.5f : 0.0f; }

}  // namespace

CForceFeedback::CForceFeedback() : port(-1), timeLeft(0.0f), enabled(0), motorOn(0), onTime(0.0f) {}

void CForceFeedbackManager::toggle(int index, float left, float right, float duration) {
    if (!validPort(index)) return;
    CForceFeedback& s = slot[index];
    // A slot that is not enabled refuses a start but still lets a stop through, which has both
    // strengths at 0.
    if (!s.enabled && (left != 0.0f || right != 0.0f)) return;
    if (!validPort(s.port) || !connected(s.port)) return;

    // A strength between 0 and 0.3 is dropped but remembered, so that a weak request does not stop
    // a motor already running. With left 0.2 and right 0 no command is sent, yet the duration
    // still replaces timeLeft.
    bool weak = false;
    if (left > 0.0f && left < kRumbleWeakStrength) {
        left = 0.0f;
        weak = true;
    }
    if (right > 0.0f && right < kRumbleWeakStrength) {
        right = 0.0f;
        weak = true;
    }

    if (left > 0.0f || right > 0.0f) {
        // While the motor rests after the running limit it is not started
        // again, so the rest really keeps it off.
        if (s.onTime < kRumbleRunLimit) {
            PADControlMotor(s.port, PAD_MOTOR_RUMBLE);
            s.motorOn = 1;
        }
    } else if (!weak) {
        PADControlMotor(s.port, PAD_MOTOR_STOP_HARD);
        s.motorOn = 0;
    }
    s.timeLeft = duration;
}

void CForceFeedbackManager::poll() {
    const float dt = static_cast<float>(deltaT / 65535.0);
    for (CForceFeedback& s : slot) {
        if (!s.enabled || !validPort(s.port)) continue;
        s.timeLeft -= dt;

        // onTime covers running and rest together. A motor stopped just past 10 s keeps counting
        // through the second condition until it passes 13 s, then returns to 0 and may start
        // again. A motor stopped after 4 s fails both conditions, so its count is cleared on the
        // next poll.
        if (s.motorOn || s.onTime >= kRumbleRunLimit) {
            s.onTime += dt;
            if (s.onTime > kRumbleRestEnd) s.onTime = 0.0f;
            if (s.motorOn && s.onTime > kRumbleRunLimit && connected(s.port)) {
                PADControlMotor(s.port, PAD_MOTOR_STOP_HARD);
                s.motorOn = 0;
                s.timeLeft = 0.0f;
            }
        } else {
            s.onTime = 0.0f;
        }

        // The strict test keeps the run-limit stop above, which sets timeLeft to 0, from being
        // sent twice in one poll.
        if (s.timeLeft < 0.0f) {
            if (connected(s.port)) {
                PADControlMotor(s.port, PAD_MOTOR_STOP_HARD);
                s.motorOn = 0;
            }
            s.timeLeft = kRumbleStopRepeat;
        }
    }
}

SVibrationPattern vibrationPattern(int event, float amount, float length) {
    if (event < 0 || event >= kVibrationEventCount) event = 0;
    float right = 0.0f, left = 0.0f, duration = 0.5f;
    switch (event) {
        case 0:
            right = left = 0.5f;
            duration = 0.75f;
            break;
        case 1:
            right = left = 0.75f;
            break;
        case 2:
        case 3:
        case 17:
            // An amount of 50 gives right 0.5 and left 0, while 80 gives 0.8 and brings in the
            // left at 0.5. The floor of 0.4 keeps small amounts above the weak limit.
            right = maxf(0.01f * amount, 0.4f);
            left = leftForStrong(right);
            break;
        case 4:
            right = 0.2f * amount;
            left = leftForStrong(right);
            break;
        case 5:
            right = left = 0.98f;
            duration = 1.5f;
            break;
        case 6:
            // There is no floor here: an amount of 350 gives 0.5, but 50 gives 0.2, which toggle
            // treats as too weak to start the motor.
            right = 0.001f * (150.0f + amount);
            left = leftForStrong(right);
            duration = length;
            break;
        case 7:
        case 18:
            right = left = 0.75f;
            duration = 1.0f;
            break;
        case 8:
            right = maxf(0.01f * (25.0f + amount), 0.4f);
            left = leftForStrong(right);
            break;
        case 9:
        case 14:
        case 16:
            right = 0.75f;
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 15:
            right = 0.4f;
            break;
        case 19:
            right = left = 0.75f;
            duration = 0.75f;
            break;
    }
    return SVibrationPattern{left, right, duration};
}

void vibrationEvent(EVibrationEvent event, EVibrationMotor motor, float amount, float length) {
    if (!gVibrationEnabled || !vibrationActive) return;
    SVibrationPattern p = vibrationPattern(event, amount, length);
    if (event != kVibrationExplosionShake) p.duration *= frameTimeFactor;
    const int port = runtimeImports().gameControllerPort();
    if (port < 0) return;
    if (motor == kVibrationMotorLeft) p.right = 0.0f;
    if (motor == kVibrationMotorRight) p.left = 0.0f;
    gForceFeedback->toggle(port, p.left, p.right, p.duration);
}

void startVibration() {
    if (gVibrationEnabled) vibrationActive = 1;
}

// The stops are sent from here because pollVibration does nothing once the active flag is down.
void stopVibration() {
    if (!gVibrationEnabled || !vibrationActive) return;
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) gForceFeedback->toggle(i, 0.0f, 0.0f, 0.0f);
    vibrationActive = 0;
}

void pollVibration() {
    if (gVibrationEnabled && vibrationActive) gForceFeedback->poll();
}
