// AXART library stand-in: articulation of sounds on AX voices. A sound
// carries a list of articulators; AXARTServiceSounds (run from the audio
// frame callback) sums them per sound into the voice's mixer level and pan
// (platform/ax/mix.h) and its sample-rate ratio (platform/ax/ax.h):
// - volume: attenuation in tenths of a decibel as 16.16 fixed point
//   (-960, that is -96 dB, is silent; a volume of 0.5 is about -60);
// - pitch: cents as 16.16 fixed point;
// - 3D: the horizontal angle (radians; the heading of the direction from the
//   sound to the listener in the listener's axes, so negative angles lie to
//   the right) gives the pan 64 - 63 sin(angle); the distance beyond the
//   distance scale attenuates 20 log10(distance / scale) dB (200 log10 in
//   tenths); the closing
//   speed (units per second, positive when approaching) shifts the pitch by
//   the Doppler factor (1 + closing speed × Doppler scale / 1116.4), as
//   cents. The vertical angle is kept but does not change a stereo mix.
// The ratio is the sound's sample rate / 32000 × 2^(cents / 1200). Our own
// declarations and values.
#pragma once
#include "platform/ax/ax.h"

enum { AXART_TYPE_3D = 1, AXART_TYPE_PITCH = 2, AXART_TYPE_VOLUME = 3 };
constexpr s32 AXART_SILENCE = -960 * 65536;

struct AXART_ART {
    AXART_ART* next;
    u32 type;
};
struct AXART_3D {
    AXART_ART art;
    f32 hAngle;
    f32 vAngle;
    f32 dist;
    f32 closingv;
    u32 update;  // set by the caller after a change; cleared when serviced
    u32 pan;           // results of the last service
    s32 attenuation;   // 16.16 tenths of a dB
    s32 dopplerCents;  // 16.16
};
struct AXART_PITCH {
    AXART_ART art;
    s32 cents;  // 16.16
};
struct AXART_VOLUME {
    AXART_ART art;
    s32 attenuation;  // 16.16 tenths of a dB
};
struct AXART_SOUND {
    AXART_SOUND* next;
    AXART_SOUND* prev;
    AXVPB* axvpb;
    f32 sampleRate;
    AXART_ART* articulators;
};

void AXARTInit();
void AXARTQuit();
// Articulates every sound that has a voice. Does nothing before AXARTInit.
void AXARTServiceSounds();
// Adds a sound to the serviced list (twice is ignored) and sets its voice's
// mixer channel up, silent and centred. Null is ignored.
void AXARTAddSound(AXART_SOUND* sound);
void AXARTRemoveSound(AXART_SOUND* sound);
void AXARTInitArt3D(AXART_3D* art);
void AXARTInitArtPitch(AXART_PITCH* art);
void AXARTInitArtVolume(AXART_VOLUME* art);
// Appends to the sound's list.
void AXARTAddArticulator(AXART_SOUND* sound, AXART_ART* art);
void AXARTSet3DDopplerScale(f32 scale);
void AXARTSet3DDistanceScale(f32 scale);
