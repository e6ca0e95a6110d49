// The options page's rows and what left, right and select do on each.
#include "frontend/menu/options.h"

#include <cmath>

#include "characters/mainchar/mainchar.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "game/loop/game.h"
#include "runtime/files/message.h"
#include "runtime/input/rumble.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/scene/vorakset.h"

namespace {

// Half of kOptionStep, so one step up from silence (0.005) is already audible, while a rounding
// residue left near 0 after stepping down still counts as silence.
constexpr float kSilencePct = 0.0025f;

float topVolume(int channel) { return channel == 1 ? 0.3f : 0.5f; }

float stepped(float value, int control) {
    if (control == MC_LEFT) value -= kOptionStep;
    if (control == MC_RIGHT) value += kOptionStep;
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Steps on the slider's logarithmic scale, not on the volume itself. No clamp is needed here
// because pctToVolume bounds both ends. Effects at 0, stepped right: share 0.005, volume about
// 0.0506, just over the bottom of 0.05. Select writes the volume back unchanged.
void stepVolume(int channel, int control) {
    float volume = getSfxChannelVol(channel);
    if (control == MC_LEFT || control == MC_RIGHT) {
        const float pct = volumeToPct(volume, channel) + (control == MC_LEFT ? -kOptionStep : kOptionStep);
        volume = pctToVolume(pct, channel);
    }
    setSfxChannelVol(channel, volume);
    gSound->setSfxChannelVols();
}

}  // namespace

// The two early returns also keep the logarithm away from 0. Effects at 0.158 lie halfway:
// log(0.158 / 0.05) / log(10) is about 0.5.
float volumeToPct(float volume, int channel) {
    const float top = topVolume(channel), bottom = top / 10.0f;
    if (volume <= bottom) return 0.0f;
    if (volume >= top) return 1.0f;
    return (std::log(volume) - std::log(bottom)) / (std::log(top) - std::log(bottom));
}

// Without the cut to 0 the lowest setting would still play at a tenth of the top, since a share of
// 0 maps to bottom.
float pctToVolume(float pct, int channel) {
    const float top = topVolume(channel), bottom = top / 10.0f;
    if (pct < kSilencePct) return 0.0f;
    if (pct >= 1.0f) return top;
    return std::exp(std::log(bottom) + pct * (std::log(top) - std::log(bottom)));
}

// The ids must match those given to the rows in buildOptionsPage. Select on an option row changes
// no setting but still returns true.
bool processOptionAction(int id, int control) {
    switch (id) {
    case 232:
        gAimSpeed = stepped(gAimSpeed, control);
        menuGame().setHeroAimSpeed(gAimSpeed);
        return true;
    case 204:
        if (control == MC_LEFT) gVibrationEnabled = 0;
        if (control == MC_RIGHT) gVibrationEnabled = 1;
        menuGame().stopVibration();
        return true;
    case 128:
        stepVolume(0, control);
        return true;
    case 129:
        stepVolume(1, control);
        return true;
    case 132:
        gameBrightness = stepped(gameBrightness, control);
        return true;
    case 229:
        if (control == MC_LEFT) gGame->setPlayerControlMode(EPlayerControlMode(0));
        if (control == MC_RIGHT) gGame->setPlayerControlMode(EPlayerControlMode(1));
        return true;
    default:
        return false;
    }
}

void buildOptionsPage() {
    addMenuItem_slider(232, messageLookup("Aim Speed"), gAimSpeed, nullptr);
    addMenuItem_toggle(204, messageLookup("Vibration"), messageLookup("Off"), messageLookup("On"),
                       gVibrationEnabled ? 1 : 0);
    addMenuItem_slider(128, messageLookup("Effects Volume"), volumeToPct(getSfxChannelVol(0), 0), nullptr);
    addMenuItem_slider(129, messageLookup("Music Volume"), volumeToPct(getSfxChannelVol(1), 1), nullptr);
    addMenuItem_slider(132, messageLookup("Brightness"), gameBrightness, nullptr);
    // Offered only from the front end; during play the page ends with brightness.
    if (!inTheGame)
        addMenuItem_toggle(229, messageLookup("Controller Scheme"), messageLookup("Scheme 1"), messageLookup("Scheme 2"),
                           gGame->controlMode == 1 ? 1 : 0);
}
