// Emitters: an invisible point or box of a level that, while switched on,
// emits something at a steady tick: a data-driven effect, debris, blood,
// explosions, grenades or lightning, with an optional positional sound that
// fades with the distance to the hero. Events switch it on and off; an
// emitting period lasts for ever, a random time (then a random wait and
// again, when periodic) or one tick. Several types emit nothing; two are
// refused at their first tick with a fatal error (enemies come from spawn
// points, and the old gun flames are gone).
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CEmitter : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 100;
    static constexpr int kClassNameSize = 32;
    static constexpr int kAnimationNameSize = 64;

    uint32_t effectHandle = 0;
    char fxName[kTextSize] = "manhole_steam.fx";
    int emitterType = 21;
    CVector emitterSize = CVector(1.0f, 1.0f, 1.0f);  // width, height, depth
    int emitterState = 1;   // 1 in an emitting period
    int emitterActive = 1;  // 1 switched on
    char eventOn[kTextSize] = "none";
    char eventOff[kTextSize] = "none";
    float maxEmitTime = 0.0f, minEmitTime = 0.0f;
    int laserType = 1, laserR = 255, laserG = 0, laserB = 0;  // stored only
    CModelInstance model;                                     // cached for type 12; never drawn
    float rockSpeed = 20.0f, windResist = 100.0f, maxSpeed = 1.0f;  // stored only
    int EFireflyType = 0, fizzle = 16384, bright = 65536, deltaMult = 65535;  // stored only
    float FFSize = 0.4f;
    int debrisType = 1;
    int SteamJetType = 0, staticSparkType = 0;  // stored only
    int periodicFlag = 0;
    float maxWaitTime = 0.0f, minWaitTime = 0.0f;
    CVorakActor* destActor = nullptr;
    float soundRadius = 50.0f;
    char wavName[kTextSize] = "";
    int sfxHandle = 0;
    int sfxType = 0;  // 1: once an emitting period
    float waitTimer = 0.0f;
    char enemyClassName[kClassNameSize] = "CCharacter";
    char enemyAnimationName[kAnimationNameSize] = "";
    float emitClock = 0.0f;
    float emitPeriod = 0.1f;
    float emitTimer = 0.0f;
    int lastEmitterState = 1;
    float emitRadius = 0.0f;  // stored only
    float bloodVel = 1.0f;
    float spread = 1.0f;  // degrees
    float lifeTimer = 3.0f;
    int emitForever = 0;
    int oneShot = 0;
    int debrisRed = 128, debrisGreen = 128, debrisBlue = 128;
    float lightningSize1 = 2.0f, lightningSize2 = 2.0f;

    CEmitter();

    // Switching, the emitting and waiting periods, the ticks, the effect,
    // the glow and the sound. A period of 0 or less ticks once a frame;
    // no frame holds more than 1,000 ticks.
    void process(float seconds) override;
    // The effect and the sound stop.
    void stopProcessing(EStopProcessingReason reason) override;
    // Draws nothing; records the frame as seen when the box is in view
    // (not in the shadow pass); true when seen this frame or the last.
    bool render() override;
    bool renderPostHDR() override { return true; }
    // Queries of purpose 7 only, against the box (-1, -1, -1) to (1, 1, 1)
    // in the emitter's frame.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    // The base set-up (false when it refuses), the effect or model cached,
    // the lightning target, the box and the simulation range.
    bool setup(char* errorText, CStrList& cacheList) override;

    // One emission tick of the type. Fatal for types 4 and 19.
    void emitOnce();

private:
    CVector randomBoxPoint() const;
    CVector aimedDirection() const;
    bool debrisGlow = false;  // a kind 13 debris tick this frame
};
