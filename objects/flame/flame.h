// Flames: a placed fire of three camera-facing strips drawn additively from
// a flipbook, a flickering glow and a crackling torch sound, whose four
// voices all flames near the listener share. Events light it and put it
// out; it grows in over its first second and dies out over the last second
// of its life span, or burns for ever.
#pragma once
#include "render/texture/texture.h"
#include "world/actor/actor.h"

// One of the torch voices the flames share: its sound and where the flame
// that holds it stands.
struct STorchVoice {
    int handle = 0;
    CVector at;
};

class CFlame : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 100;
    static constexpr int kTorchVoices = 4;
    // A flame farther from the listener than this (squared) starts no torch.
    static constexpr float kTorchRangeSq = 2500.0f;

    // The strips' flipbooks, "FLAMESTRIP1.TIF" to "FLAMESTRIP3.TIF".
    static textureStruct flameTexture[3];
    // The glow's size, shared by all flames.
    static float glowSize;
    static STorchVoice torchVoices[kTorchVoices];

    CVector flameSize = CVector(1.0f, 2.0f, 1.0f);  // width, height, depth
    int whichFlame = 0;        // 3: no strips
    float globeScalar = 0.0f;  // glow scale; 0 or less: no glow
    int torchHandle = 0;
    int flameState = 1;  // 1 burning, 0 out
    char onEvent[kTextSize] = "";
    char offEvent[kTextSize] = "";
    float intensity = 1.0f;
    float randomness = 0.05f;
    int burnHero = 0, burnEnemy = 0;  // stored only
    int mirrored = 0;                 // chosen at setup
    int playSound = 0;
    float frame = 0.0f;      // flipbook position, 0 to frameCount
    float frameRate = 0.0f;  // chosen at setup
    bool perpetual = false;
    float lifeSpan = 4.0f;
    float age = 0.0f;
    bool smoking = true;  // stored only
    int frameCount = 32;
    int castShadows = 0;

    CFlame();

    // Ages the flame, answers its events, runs the flipbook and, while it
    // burns, its torch sound and its glow.
    void process(float seconds) override;
    // The three strips (none for whichFlame 3 or while out, unless the
    // debug display shows it); true when the flame was visible this frame or
    // the last. Nothing while shadows render.
    bool renderTransparent() override;
    void archive() override;
    // The base set-up (false when it refuses), then the strips' textures,
    // the random mirror, frame and rate, and the box.
    bool setup(char* errorText, CStrList& cacheList) override;

    // The torch voice this flame may take: the first not playing, else the
    // one farthest from the listener if farther than this flame; -1 when
    // none. distSq is this flame's squared distance to the listener.
    static int chooseTorchVoice(float distSq);
};
