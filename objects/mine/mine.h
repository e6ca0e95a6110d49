// The bouncing mine: a small model bobbing above its placed position,
// blinking a red glow at each end of the bob and beeping at the top while a
// hero is within 25 units. A hero within the trigger radius, or a shot while
// it is on screen, makes it leap (0.4 s up to 4 units above its place,
// spinning faster) and explode at the top: damage type 114 to everything in
// the trigger radius, pushed away toward the hero's side. While the hero is
// in fall mode it reacts within 3 units and explodes at once. An exploded
// mine stays, invisible and inert, until the mission is reset.
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CMine : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    enum { kArmed = 0, kLeaping = 1, kExploded = 2 };

    CModelInstance model;  // "mine.SMF"
    int mineState;
    u8 blinkOn;
    u8 rising;
    float bobPhase;  // 0 at fromPos, 1 at toPos
    CVector fromPos;
    CVector toPos;
    CVector leapPos;
    CVector spinRate;  // pitch, heading, bank per second
    float riseRate;    // phase units a second while rising
    int sfxHandle;
    float damageStrength;
    float triggerRadius;

    CMine();

    // Explodes the mine: the blast, the effect and the sound; then inert.
    void detonateNow();
    // The bob, the glow, the beep and the trigger; nothing once exploded.
    void process(float seconds) override;
    // Nothing once exploded; otherwise the model when the box is in view.
    bool render() override;
    bool renderPostHDR() override { return true; }
    // Bullet queries only, by the box.
    bool collideWithMe(CCollisionInfo& q) override;
    // A hit on an armed mine seen this frame or the last stops there and
    // starts the leap; every other hit does nothing.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // Caches the model (false with its message) and the blast effect, takes
    // the model's box and arms the mine at its position.
    bool setup(char* errorText, CStrList& cacheList) override;

    // Starts the leap (and explodes at once in fall mode).
    void startLeap();
};
