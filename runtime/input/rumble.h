// Rumble: one force-feedback slot per controller port, and the game events
// that start rumble patterns.
#pragma once
#include "platform/pad/pad.h"

// Game events with a rumble pattern (0..19; others use the pattern of 0).
enum EVibrationEvent {
    kVibrationDefault = 0,
    kVibrationHurt = 2,             // the hero taking damage (amount = damage)
    kVibrationExplosionShake = 6,   // camera shake of an explosion; length not scaled
    kVibrationGunFire = 7,
    kVibrationGunFireAmount = 8,    // scales with the amount
    kVibrationGunBurst = 9,
    kVibrationEventCount = 20,
};

// Which strengths of a pattern are used.
enum EVibrationMotor {
    kVibrationMotorBoth = 0,
    kVibrationMotorLeft = 1,   // the right strength becomes 0
    kVibrationMotorRight = 2,  // the left strength becomes 0
};

// A strength above 0 and below this is too weak to turn the motor.
constexpr float kRumbleWeakStrength = 0.3f;
// A motor runs at most this long at a stretch (s) ...
constexpr float kRumbleRunLimit = 10.0f;
// ... and then rests until this long after it started.
constexpr float kRumbleRestEnd = 13.0f;
// An idle slot repeats its stop command this often (s).
constexpr float kRumbleStopRepeat = 0.5f;

class CForceFeedback {
public:
    CForceFeedback();

    int port;        // port driven, -1 when unbound
    float timeLeft;  // seconds until the motor is stopped
    int enabled;     // 1 once the port's pad has connected
    unsigned char motorOn;  // the motor was last told to rumble
    float onTime;    // seconds of continuous running
};

class CForceFeedbackManager {
public:
    void toggle(int slot, float left, float right, float duration);
    void poll();

    CForceFeedback slot[PAD_MAX_CONTROLLERS];
};

extern CForceFeedbackManager ourForceFeedbackManager;
extern CForceFeedbackManager* gForceFeedback;

// The player's vibration preference, and whether a game is running.
extern unsigned char gVibrationEnabled;
extern unsigned char vibrationActive;

struct SVibrationPattern {
    float left;
    float right;
    float duration;  // seconds, before the time factor
};
// The pattern of a game event for the given amount and length.
SVibrationPattern vibrationPattern(int event, float amount, float length);

// Starts the event's pattern on the playing port's slot while vibration is
// on and a game runs; the length follows the frame clock's time factor,
// except for an explosion's shake. The playing port comes from the runtime's
// import record (gameControllerPort). Does nothing without a playing port.
void vibrationEvent(EVibrationEvent event, EVibrationMotor motor, float amount, float length);
void startVibration();
void stopVibration();
void pollVibration();
