// MIX library stand-in: per-voice input level, fader and pan, turned into
// the voices' left and right gains at each MIXUpdateSettings. Levels are in
// tenths of a decibel; -960 and below is silence. Pan runs from 0 (left)
// through 64 (centre) to 127 (right): the near channel keeps the full level
// and the far one falls linearly to 0 at the side. In
// mono mode both channels get the full level whatever the pan. Our own
// declarations and values.
#pragma once
#include "platform/ax/ax.h"

enum { MIX_SOUND_MODE_MONO = 0, MIX_SOUND_MODE_STEREO = 1, MIX_SOUND_MODE_SURROUND = 2 };
constexpr s32 MIX_SILENCE_DB10 = -960;

void MIXInit();
void MIXQuit();
void MIXSetSoundMode(u32 mode);
u32 MIXGetSoundMode();
// Sets a voice's channel up: input level, pan, fader 0 dB.
void MIXInitChannel(AXVPB* voice, s32 inputDb10, u32 pan);
void MIXReleaseChannel(AXVPB* voice);
void MIXSetInput(AXVPB* voice, s32 db10);
void MIXSetFader(AXVPB* voice, s32 db10);
void MIXSetPan(AXVPB* voice, u32 pan);
// Hands every changed channel's gains to its voice. Does nothing before MIXInit.
void MIXUpdateSettings();
// The linear gains of a level and pan in a sound mode (what MIXUpdateSettings
// sets). Host side, for tests.
void MIXHostGains(s32 db10, u32 pan, u32 mode, f32* left, f32* right);
