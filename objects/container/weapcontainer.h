// Weapon containers: a glass canister with a powerup floating inside and two
// red lights running up and down its tube while it is whole. Shooting its
// glass, or any sonic hit, wears its glass down; once the glass has taken
// more than it holds, the canister breaks at its next frame: the pieces fly
// outward as mesh chunks, glass splinters burst, two explosions go off and
// the powerup inside is free for the hero. The powerup is the container's
// own (set up, processed, drawn and tested for pickup through it), not an
// actor of the level. A reloaded level starts every container whole.
#pragma once
#include <cstdint>

#include "objects/powerup/powerup.h"
#include "render/model/modelinstance.h"
#include "runtime/math/spline.h"
#include "world/actor/actor.h"

// A container's state.
enum EContainerState : int {
    kContainerIntact = 0,
    kContainerBreaking = 1,  // the break runs at the next process
    kContainerBroken = 2,
};

// The glass pieces a container breaks into.
constexpr int kContainerPieces = 29;

class CWeapContainer : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr const char* kGlassFxFilename = "glassDebris.fx";
    static constexpr const char* kCoolFxFilename = "tube.fx";
    // The glass holds this much damage; more breaks it.
    static constexpr float kGlassStrength = 15.0f;

    // The part numbers every container shares (one model serves them all;
    // each setup finds them again by name): -1 until found.
    static int main_broken;
    static int main_intact;
    static int glass_part;
    static int collision_glass;
    static int busted_pieces[kContainerPieces];

    CModelInstance model;
    int containerState = kContainerIntact;
    float hitPoints = 7.5f;
    int powerupType = kPowerupTypeShotgun;
    CPowerup powerup;
    uint32_t glassEffect[2] = {0, 0};
    uint32_t tubeEffect[2] = {0, 0};  // 0: not running
    CVector tubePointLow = CVector(0, 0, 0);
    CVector tubePointHigh = CVector(0, 0, 0);
    CWaveformControl tubeWave = {kWaveSine, 0.0f, 0.5f, 0.5f, 0.0f};
    float tubeWaveTime = 0.0f;

    CWeapContainer();

    // The state's step (the tube lights, the break), then the powerup's.
    void process(float dt) override;
    // Puts both tube lights out.
    void stopProcessing(EStopProcessingReason reason) override;
    // Draws the canister and the powerup inside; whether its box was in view.
    bool render() override;
    // The powerup's pickup test, then the canister's shown collision parts
    // (the first hit names its part in the query).
    bool collideWithMe(CCollisionInfo& q) override;
    // Every hit stops here; glass hits and sonic hits wear the glass down.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // The canister's model and parts (a missing part is fatal "Can't find
    // part %s in model %s"), then the powerup inside; false when the base
    // or the powerup refuses or the model cannot be cached.
    bool setup(char* errorText, CStrList& cacheList) override;

private:
    void runTubeLight(int which, CVector& point, float move);
    void breakOpen();
};
