// MIX library stand-in: levels and pans into voice gains.
#include "platform/ax/mix.h"

#include <cmath>

namespace {

// Settings of one voice. The changed flag lets MIXUpdateSettings skip channels whose gains would
// come out the same.
struct Channel {
    bool used = false;
    bool changed = false;
    s32 input = MIX_SILENCE_DB10;
    s32 fader = 0;
    u32 pan = 64;
};

Channel channelTable[AX_MAX_VOICES];
bool initialised = false;
u32 soundMode = MIX_SOUND_MODE_STEREO;

Channel* channelOf(AXVPB* voice) {
    if (!voice || voice->index >= AX_MAX_VOICES) return nullptr;
    return &channelTable[voice->index];
}

}  // namespace

void MIXInit() {
    for (Channel& c : channelTable) c = Channel();
    initialised = true;
}

void MIXQuit() {
    for (Channel& c : channelTable) c = Channel();
    initialised = false;
}

// An unknown mode falls back to stereo. Each used channel is marked, because its gains depend on
// the mode.
void MIXSetSoundMode(u32 mode) {
    soundMode = mode > u32(MIX_SOUND_MODE_SURROUND) ? u32(MIX_SOUND_MODE_STEREO) : mode;
    for (Channel& c : channelTable) c.changed = c.used;
}

u32 MIXGetSoundMode() { return soundMode; }

// Starts from a fresh Channel, so a fader left by the voice's previous user does not carry over.
void MIXInitChannel(AXVPB* voice, s32 inputDb10, u32 pan) {
    Channel* c = channelOf(voice);
    if (!c) return;
    *c = Channel();
    c->used = true;
    c->changed = true;
    c->input = inputDb10;
    c->pan = pan > 127 ? 127 : pan;
}

// Sends nothing to the voice: an unused channel is skipped by the next update.
void MIXReleaseChannel(AXVPB* voice) {
    Channel* c = channelOf(voice);
    if (c) *c = Channel();
}

void MIXSetInput(AXVPB* voice, s32 db10) {
    Channel* c = channelOf(voice);
    if (c && c->input != db10) { c->input = db10; c->changed = true; }
}

void MIXSetFader(AXVPB* voice, s32 db10) {
    Channel* c = channelOf(voice);
    if (c && c->fader != db10) { c->fader = db10; c->changed = true; }
}

void MIXSetPan(AXVPB* voice, u32 pan) {
    Channel* c = channelOf(voice);
    if (pan > 127) pan = 127;
    if (c && c->pan != pan) { c->pan = pan; c->changed = true; }
}

void MIXHostGains(s32 db10, u32 pan, u32 mode, f32* left, f32* right) {
    // Tenths of a decibel to linear gain: -60 gives 10^-0.3, about 0.5.
    f32 g = db10 <= MIX_SILENCE_DB10 ? 0.0f : powf(10.0f, static_cast<f32>(db10) / 200.0f);
    f32 l = g, r = g;
    if (mode != MIX_SOUND_MODE_MONO) {
        if (pan > 127) pan = 127;
        // The centre is 64, so the left side has 64 steps and the right side 63. Pan 32 halves the
        // right gain; pan 96 leaves the left 31/63 of it.
        if (pan < 64) r = g * static_cast<f32>(pan) / 64.0f;
        else if (pan > 64) l = g * static_cast<f32>(127 - pan) / 63.0f;
    }
    *left = l;
    *right = r;
}

void MIXUpdateSettings() {
    if (!initialised) return;
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        Channel& c = channelTable[i];
        if (!c.used || !c.changed) continue;
        f32 l, r;
        // Input and fader add as decibels: -60 and -60 make -120, a gain of about 0.25.
        MIXHostGains(c.input + c.fader, c.pan, soundMode, &l, &r);
        AXSetVoiceMix(AXHostVoice(i), l, r);
        c.changed = false;
    }
}
