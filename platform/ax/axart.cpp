// AXART library stand-in: articulators summed into mixer and rate settings.
#include "platform/ax/axart.h"

#include <cmath>

#include "platform/ax/mix.h"

namespace {

// Head of an intrusive doubly linked list. The nodes are the callers' own AXART_SOUND objects, so
// a sound must stay alive until AXARTRemoveSound takes it off.
AXART_SOUND* soundList = nullptr;
bool initialised = false;
f32 dopplerScale = 1.0f;
f32 distanceScale = 40.0f;
constexpr f32 kSpeedOfSound = 1116.4f;

// Turns the inputs into cached results. An angle of -pi/2 gives pan 127; a distance of 80 at scale
// 40 gives -200 log10(2), about -60 tenths. The Doppler factor is held to 0.25 .. 4, which keeps
// log2 defined and the shift within 2400 cents either way.
void service3D(AXART_3D& a) {
    s32 pan = static_cast<s32>(lrintf(64.0f - 63.0f * sinf(a.hAngle)));
    a.pan = static_cast<u32>(pan < 0 ? 0 : (pan > 127 ? 127 : pan));
    f32 db10 = 0.0f;
    if (distanceScale > 0.0f && a.dist > distanceScale) db10 = -200.0f * log10f(a.dist / distanceScale);
    if (db10 < -960.0f) db10 = -960.0f;
    a.attenuation = static_cast<s32>(db10 * 65536.0f);
    f32 factor = 1.0f + a.closingv * dopplerScale / kSpeedOfSound;
    if (factor < 0.25f) factor = 0.25f;
    if (factor > 4.0f) factor = 4.0f;
    a.dopplerCents = static_cast<s32>(1200.0f * log2f(factor) * 65536.0f);
    // The results now stand until the caller sets update again, so a new Doppler or distance scale
    // reaches this articulator at its next update.
    a.update = 0;
}

}  // namespace

void AXARTInit() {
    soundList = nullptr;
    dopplerScale = 1.0f;
    distanceScale = 40.0f;
    initialised = true;
}

void AXARTQuit() {
    soundList = nullptr;
    initialised = false;
}

void AXARTSet3DDopplerScale(f32 scale) { dopplerScale = scale; }
void AXARTSet3DDistanceScale(f32 scale) { distanceScale = scale; }

void AXARTAddSound(AXART_SOUND* sound) {
    if (!sound) return;
    // Linking a listed sound again would close the list into a loop, so it is searched first.
    for (AXART_SOUND* s = soundList; s; s = s->next)
        if (s == sound) return;
    sound->prev = nullptr;
    sound->next = soundList;
    if (soundList) soundList->prev = sound;
    soundList = sound;
    MIXInitChannel(sound->axvpb, MIX_SILENCE_DB10, 64);
}

void AXARTRemoveSound(AXART_SOUND* sound) {
    if (!sound) return;
    bool listed = false;
    for (AXART_SOUND* s = soundList; s; s = s->next)
        if (s == sound) listed = true;
    // The links of an unlisted sound mean nothing here: its null prev would make the code below
    // replace the list head.
    if (!listed) return;
    if (sound->prev) sound->prev->next = sound->next;
    else soundList = sound->next;
    if (sound->next) sound->next->prev = sound->prev;
    sound->next = sound->prev = nullptr;
    MIXReleaseChannel(sound->axvpb);
}

void AXARTInitArt3D(AXART_3D* art) {
    if (!art) return;
    *art = AXART_3D();
    art->art.type = AXART_TYPE_3D;
    art->pan = 64;
}

void AXARTInitArtPitch(AXART_PITCH* art) {
    if (!art) return;
    *art = AXART_PITCH();
    art->art.type = AXART_TYPE_PITCH;
}

void AXARTInitArtVolume(AXART_VOLUME* art) {
    if (!art) return;
    *art = AXART_VOLUME();
    art->art.type = AXART_TYPE_VOLUME;
}

void AXARTAddArticulator(AXART_SOUND* sound, AXART_ART* art) {
    if (!sound || !art) return;
    art->next = nullptr;
    AXART_ART** tail = &sound->articulators;
    while (*tail) tail = &(*tail)->next;
    *tail = art;
}

// Sums in 64 bits, so many articulators cannot overflow. Attenuations and cents add up, while the
// last 3D articulator decides the pan.
void AXARTServiceSounds() {
    if (!initialised) return;
    for (AXART_SOUND* s = soundList; s; s = s->next) {
        if (!s->axvpb) continue;
        s64 attenuation = 0, cents = 0;
        u32 pan = 64;
        for (AXART_ART* a = s->articulators; a; a = a->next) {
            switch (a->type) {
            case AXART_TYPE_3D: {
                // The cast relies on AXART_ART being the first member of each articulator type.
                AXART_3D* a3 = reinterpret_cast<AXART_3D*>(a);
                if (a3->update) service3D(*a3);
                pan = a3->pan;
                attenuation += a3->attenuation;
                cents += a3->dopplerCents;
                break;
            }
            case AXART_TYPE_PITCH:
                cents += reinterpret_cast<AXART_PITCH*>(a)->cents;
                break;
            case AXART_TYPE_VOLUME:
                attenuation += reinterpret_cast<AXART_VOLUME*>(a)->attenuation;
                break;
            default:
                break;
            }
        }
        f64 tenths = static_cast<f64>(attenuation) / 65536.0;
        s32 db10 = tenths <= -960.0 ? MIX_SILENCE_DB10 : static_cast<s32>(lrint(tenths));
        if (db10 > 600) db10 = 600;
        MIXSetInput(s->axvpb, db10);
        MIXSetPan(s->axvpb, pan);
        // A 22050 Hz sound raised by 1200 cents gets 22050 / 32000 × 2, about 1.378.
        f64 ratio = s->sampleRate / static_cast<f64>(AX_SAMPLE_RATE) *
                    pow(2.0, static_cast<f64>(cents) / 65536.0 / 1200.0);
        AXSetVoiceSrcRatio(s->axvpb, static_cast<f32>(ratio));
    }
}
