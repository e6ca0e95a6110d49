// The emitter: switching, periods, ticks, effect, glow and sound.
#include "objects/emitter/emitter.h"

#include <algorithm>
#include <cmath>

#include "characters/character/character.h"
#include "effects/fire/fire.h"
#include "objects/imports/objectsimports.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Emits flames, bolts, blood, debris, explosions or grenades at a steady rate while switched on.
// Each frame process first applies the on and off events, then decides from the emit and wait
// timers whether this is an emitting frame, and then turns the elapsed time into ticks, each of
// which calls emitOnce. emitterActive says whether the emitter is switched on, emitterState
// whether it is in an emitting spell or waiting. Named effects and the sound are not emitted by
// ticks but kept through handles, which are cleared whenever the thing behind them is stopped.
ACTOR_TYPE_DEFINE(CEmitter, CVorakActor, 24);

namespace {

constexpr int kPurposeSeven = 7;
constexpr int kTypeGunFlames = 4;
constexpr int kTypePointBolt = 6;
constexpr int kTypeTargetBolt = 8;
constexpr int kTypeBlood = 12;
constexpr int kTypeDebris = 13;
constexpr int kTypeEffect = 15;
constexpr int kTypeExplosion = 17;
constexpr int kTypeGrenade = 18;
constexpr int kTypeEnemy = 19;
constexpr int kTypeBoxBolt = 20;
constexpr int kTypeSteam = 21;
constexpr int kDebrisSpark = 13;
constexpr int kDebrisOldSpark = 14;
constexpr int kDebrisNewSpark = 24;
constexpr int kBloodGlobKind = 1;
constexpr unsigned kGlowColour = 0xFFFFDCC8u;  // alpha 255, red 255, green 220, blue 200
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int kMostTicks = 1000;

// These types hold one running effect by handle; emitOnce has no case for them, so their ticks do
// nothing.
bool runsEffect(int type) { return type == kTypeEffect || type == kTypeSteam; }
bool trailedDebris(int kind) { return kind == 13 || kind == 14 || kind == 17 || kind == 18; }

}  // namespace

CEmitter::CEmitter() { model.setModelName("question.smf"); }

void CEmitter::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    // Must come first, since the laser and enemy fields further down are present only for their
    // own types. A field newer than the data's version is skipped and keeps the value it had.
    archiveInt(&emitterType, "emitterType");
    archiveVector(&emitterSize, "emitterSize");
    archiveString(eventOn, "eventOn");
    archiveString(eventOff, "eventOff");
    if (v >= 2) archiveInt(&emitterActive, "emitterActive");
    if (emitterType == 2) {
        archiveInt(&laserR, "laserR");
        archiveInt(&laserG, "laserG");
        archiveInt(&laserB, "laserB");
        if (v >= 3) archiveInt(&laserType, "laserType");
    }
    if (v >= 3) {
        archiveFloat(&maxEmitTime, "maxEmitTime");
        archiveFloat(&emitPeriod, "emitPeriod");
    }
    if (v >= 4) {
        archiveModelName(&model, "modelName");
        archiveFloat(&rockSpeed, "rockSpeed");
    }
    if (v >= 5) {
        archiveInt(&periodicFlag, "periodicFlag");
        archiveFloat(&maxWaitTime, "maxWaitTime");
    }
    if (v >= 6) archiveActorPtr(&destActor, "destActor");
    if (v >= 7) {
        archiveString(wavName, "wavName");
        archiveInt(&sfxType, "sfxType");
    }
    if (v >= 8) archiveFloat(&windResist, "windResist");
    if (v >= 9) archiveFloat(&soundRadius, "soundRadius");
    if (v >= 10) archiveFloat(&maxSpeed, "maxSpeed");
    if (v >= 11) {
        archiveInt(&EFireflyType, "EFireflyType");
        archiveInt(&fizzle, "fizzle");
        archiveInt(&bright, "bright");
        archiveInt(&deltaMult, "deltaMult");
    }
    if (v >= 12) archiveFloat(&FFSize, "FFSize");
    if (v >= 13) archiveFloat(&emitRadius, "emitRadius");
    if (v >= 14) archiveFloat(&bloodVel, "bloodVel");
    if (v >= 15) {
        archiveInt(&debrisType, "debrisType");
        archiveInt(&staticSparkType, "staticSparkType");
    }
    if (v >= 16) archiveFloat(&spread, "spread");
    if (v >= 17) archiveInt(&SteamJetType, "SteamJetType");
    if (v >= 18) archiveFloat(&lifeTimer, "lifeTimer");
    if (v >= 19) {
        archiveFloat(&minWaitTime, "minWaitTime");
        archiveFloat(&minEmitTime, "minEmitTime");
        archiveInt(&emitterState, "emitterState");
    }
    if (v >= 20) archiveInt(&oneShot, "oneShot");
    if (v >= 21) {
        archiveInt(&debrisRed, "debrisRed");
        archiveInt(&debrisGreen, "debrisGreen");
        archiveInt(&debrisBlue, "debrisBlue");
    }
    if (emitterType == kTypeEnemy) {
        archiveString(enemyClassName, "enemyClassName");
        if (v >= 22) archiveString(enemyAnimationName, "enemyAnimationName");
    }
    if (v >= 23) {
        archiveFloat(&lightningSize1, "lightningSize1");
        archiveFloat(&lightningSize2, "lightningSize2");
    }
    if (v >= 24) archiveString(fxName, "fxName");
}

bool CEmitter::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // Covers an emitter archived in the emitting state, which enters process without drawing a
    // time of its own.
    emitTimer = maxEmitTime;
    effectHandle = 0;
    if (runsEffect(emitterType)) objectsImports().cacheEffect(fxName);
    if (emitterType == kTypeBlood) model.cache(errorText, cacheList);
    if (!destActor) destActor = gHeroList[0];
    sfxHandle = 0;
    lastEmitterState = emitterState;
    CBoundingBox3D box;
    // The box is used twice: render tests it for visibility and randomBoxPoint draws from it. With
    // a sound it spans the sound radius, otherwise the emitter size standing on the origin; the
    // 0.1 margin keeps a size with zero height from being flat.
    if (wavName[0]) {
        box.min = CVector(-soundRadius, -soundRadius, -soundRadius);
        box.max = CVector(soundRadius, soundRadius, soundRadius);
    } else {
        box.min = CVector(-emitterSize.x / 2, -0.1f, -emitterSize.z / 2);
        box.max = CVector(emitterSize.x / 2, emitterSize.y + 0.1f, emitterSize.z / 2);
    }
    setBoundingBox(box);
    computeBoundsCenter();
    // Only the minimum decides: a minimum of 0 with a maximum of 5 still emits until the off
    // event.
    emitForever = minEmitTime == 0.0f;
    // Keeps the simulation range well past the sound radius, so process can still cut the sound
    // once the hero has left it. A radius of 60 asks for at least 120.
    if (wavName[0] && simDistance < 2.0f * soundRadius) simDistance = 2.0f * soundRadius;
    return true;
}

CVector CEmitter::randomBoxPoint() const {
    // Drawn in the emitter's own frame and then turned, so the points follow its orientation.
    const CVector p(fRand(boundingBox.min.x, boundingBox.max.x), fRand(boundingBox.min.y, boundingBox.max.y),
                    fRand(boundingBox.min.z, boundingBox.max.z));
    return location.pos() + dirMat.xformB2I(p);
}

CVector CEmitter::aimedDirection() const {
    const CVector forward(dirMat.m[0][2], dirMat.m[1][2], dirMat.m[2][2]);
    CMatrix turn;
    // Turns the forward axis by up to spread degrees either way about each axis. Turning keeps the
    // length, so the result carries the speed bloodVel; a negative one points backward.
    turn.genMatrix(CVector(fRand(-spread, spread) * kDegrees, fRand(-spread, spread) * kDegrees,
                           fRand(-spread, spread) * kDegrees));
    return turn.xformB2I(forward * bloodVel);
}

void CEmitter::emitOnce() {
    const SObjectsImports& o = objectsImports();
    CVector at = location.pos();
    switch (emitterType) {
    case kTypeGunFlames: {
        CVector from = randomBoxPoint();
        CVector direction = aimedDirection();
        gFire->createFlamesFromGun(&from, &direction, 0, 0);
        break;
    }
    case kTypePointBolt:
        gFire->createLightningBolt(&at, emitterSize.y, 0, emitterSize.x * 0.5f);
        break;
    case kTypeTargetBolt:
        // setup falls back to the hero, but there may be none, and then no bolt is made. The bolt
        // ends at the centre of the target's box, not at its origin.
        if (destActor) {
            CVector to = destActor->location.pos() +
                         destActor->dirMat.xformB2I((destActor->boundingBox.min + destActor->boundingBox.max) * 0.5f);
            o.createLightningBolt2(&at, &to, 0, lightningSize1, lightningSize2);
        }
        break;
    case kTypeBlood: {
        const CVector forward(dirMat.m[0][2], dirMat.m[1][2], dirMat.m[2][2]);
        // The speed grows with the square of bloodVel: 2 gives 40. The square also drops the sign,
        // so blood goes forward even for a negative value.
        CVector velocity = forward * (10.0f * bloodVel * bloodVel);
        o.createBloodGlobs(&at, &velocity, 3, kBloodGlobKind);
        break;
    }
    case kTypeDebris: {
        // Changes the member itself, so later ticks use the new kind as well.
        if (debrisType == kDebrisOldSpark) debrisType = kDebrisNewSpark;
        CVector from = randomBoxPoint();
        // The masks keep each channel within its own byte. Red 255, green 128, blue 0 packs to
        // 0xFFFF8000.
        const unsigned colour = 0xFF000000u | unsigned(debrisRed & 0xFF) << 16 | unsigned(debrisGreen & 0xFF) << 8 |
                                unsigned(debrisBlue & 0xFF);
        worldImports().createDebris(&from, aimedDirection(), debrisType, FFSize, trailedDebris(debrisType) ? 1 : 0,
                                    lifeTimer, colour, 1.0f, 0);
        // Only a note for process, which adds a single glow after the tick loop however many
        // sparks were made.
        if (debrisType == kDebrisSpark) debrisGlow = true;
        break;
    }
    case kTypeExplosion: {
        CVector from = randomBoxPoint();
        // Drawn once, so the blast and its sparks share the same direction.
        const CVector direction = aimedDirection();
        worldImports().createExplosion(&from, FFSize, 1000.0f, FFSize, debrisType, direction);
        worldImports().createDebris(&from, direction, kDebrisSpark, 0.1f, 1, lifeTimer, 0xFFFFFFFFu, 1.0f, 0);
        break;
    }
    case kTypeGrenade: {
        CVector velocity = aimedDirection();
        SDamageInfo damage;
        damage.damageType = kDamageBullet;
        damage.amount = 0.0f;
        damage.bloodSpray = 0.4f;
        damage.attacker = this;
        o.createGrenade(&at, &velocity, &damage, 3.0f, 0);
        break;
    }
    case kTypeEnemy:
        GTFO("Use a spawner not an emitter for enemies!!! ");
        break;
    case kTypeBoxBolt: {
        CVector from = randomBoxPoint();
        CVector to = randomBoxPoint();
        o.createLightningBolt2(&from, &to, 0, lightningSize1, lightningSize2);
        break;
    }
    default:
        break;
    }
}

void CEmitter::process(float seconds) {
    const SWorldImports& w = worldImports();
    const SObjectsImports& o = objectsImports();
    // Switching.
    if (!emitterActive) {
        if (w.conditionActive(eventOn)) emitterActive = 1;
    } else if (w.conditionActive(eventOff)) {
        // Effect and sound are cut at once here. Clearing the sound handle also keeps the fade
        // further down from running on a killed sound.
        if (runsEffect(emitterType) && effectHandle) o.killEffect(effectHandle);
        if (runsEffect(emitterType)) effectHandle = 0;
        w.killSfx(sfxHandle);
        sfxHandle = 0;
        emitterActive = 0;
    }

    // The emitting decision of this frame.
    bool emitting = false;
    if (!emitterActive) {
        emitterState = 0;
    } else if (oneShot) {
        // Set again each frame until a tick falls due; the tick loop then switches the emitter
        // off. With a period longer than a frame the shot may come several frames after the on
        // event.
        emitterState = 1;
        emitting = true;
    } else if (emitterState == 1) {
        if (emitForever) {
            emitting = true;
        } else {
            emitTimer -= seconds;
            if (emitTimer > 0.0f) {
                emitting = true;
            } else {
                // The spell is over and this frame emits nothing. A periodic emitter draws a
                // random wait and starts again by itself, any other switches off until its on
                // event.
                emitTimer = 0.0f;
                emitterState = 0;
                if (periodicFlag)
                    waitTimer = fRand(minWaitTime, maxWaitTime);
                else
                    emitterActive = 0;
            }
        }
    } else if (periodicFlag) {
        waitTimer -= seconds;
        if (waitTimer <= 0.0f) {
            waitTimer = 0.0f;
            emitTimer = fRand(minEmitTime, maxEmitTime);
            emitterState = 1;
            emitting = true;
        }
    } else {
        // A newly switched on emitter without periods starts its spell in the same frame.
        emitTimer = fRand(minEmitTime, maxEmitTime);
        emitterState = 1;
        emitting = true;
    }

    if (emitterState == 1) {
        // Also restarts an effect that has run out, but only while render has lately seen the
        // emitter, so nothing is started out of view.
        if (runsEffect(emitterType) && wasVisible() && !o.isEffectActive(effectHandle))
            effectHandle = o.startEffect(fxName, location.pos(), CVector(0, 0, 0), 0.0f);
        debrisGlow = false;
        emitClock += seconds;
        // A period of 0 or less (or not a number) would never end the loop:
        // one tick a frame. A frame holds at most kMostTicks, however short
        // the period or long the frame; the clock beyond them is dropped.
        const bool positive = emitPeriod > 0.0f;
        const float period = positive ? emitPeriod : 0.0f;
        const int most = positive ? kMostTicks : 1;
        int ticks = 0;
        while (ticks < most && emitClock >= period) {
            // The remainder stays on the clock, so the rate does not depend on the frame length.
            // With a period of 0.1, a clock of 0.05 and a frame of 0.27, three ticks run and 0.02
            // is carried over.
            emitClock = positive ? emitClock - period : 0.0f;
            ++ticks;
            // Reached only after a one-shot has fired: the loop goes on using up the clock without
            // emitting again.
            if (!emitting) continue;
            emitOnce();
            if (oneShot) {
                emitterActive = 0;
                emitterState = 0;
                emitting = false;
            }
        }
        // After the cap, drops the whole periods left and keeps the fraction, so a long frame
        // causes no burst in the next ones.
        if (emitClock >= period) emitClock = positive ? std::fmod(emitClock, period) : 0.0f;
        if (emitting && debrisGlow) {
            CVector at = location.pos();
            o.addGlow(&at, std::clamp(std::fabs(bloodVel), 3.0f, 30.0f), kGlowColour);
        }
        if (wavName[0] && !w.isSfxActive(sfxHandle)) {
            const CVector p = location.pos();
            // Sound type 1 starts only on the frame a spell begins, so if it is out of range then,
            // it stays silent for that spell. Other types start again whenever the sound has
            // ended.
            if (w.soundIsWithinDistance(p.x, p.y, p.z, soundRadius) && !(sfxType == 1 && lastEmitterState == 1))
                sfxHandle = startSfx(wavName);
        }
    }
    if (emitterState == 0 && sfxHandle) {
        o.fadeSfx(sfxHandle, 0.0f, 0.5f, 1);
        sfxHandle = 0;
    }
    // Stored only after the sound start above, which needs the previous frame's state to recognise
    // the beginning of a spell.
    lastEmitterState = emitterState;

    if (sfxHandle && w.isSfxActive(sfxHandle)) {
        CVorakActor* hero = gHeroList[0];
        // Without a hero the distance counts as 0 and the sound plays at full volume.
        const float d = hero ? (hero->location.pos() - location.pos()).length() : 0.0f;
        if (d > soundRadius) {
            w.killSfx(sfxHandle);
            sfxHandle = 0;
        } else {
            // Falls off with the square of the distance: 0.75 at half the radius, near 0 at its
            // edge, where the clamp holds it at 0.01.
            const float volume = 1.0f - d * d / (soundRadius * soundRadius);
            o.setSfxVolume(sfxHandle, std::clamp(volume, 0.01f, 1.0f));
        }
    }
}

void CEmitter::stopProcessing(EStopProcessingReason reason) {
    CVorakActor::stopProcessing(reason);
    // A handle may outlive its effect or sound, so each is checked before it is killed. Both are
    // then cleared, so that process starts new ones if the emitter runs again.
    if (runsEffect(emitterType) && effectHandle && objectsImports().isEffectActive(effectHandle))
        objectsImports().killEffect(effectHandle);
    if (runsEffect(emitterType)) effectHandle = 0;
    if (sfxHandle && worldImports().isSfxActive(sfxHandle)) worldImports().killSfx(sfxHandle);
    sfxHandle = 0;
}

bool CEmitter::render() {
    // Draws nothing and only records that the box is in view, which process needs before it starts
    // an effect. Shadow passes are left out, so being seen by one does not count.
    if (!gSet->getShadowRenderMode()) {
        instance();
        if (gSet->isBoxVisible(boundingBox)) updateLastFrameNumberVisible();
        instanceRestore();
    }
    return wasVisible();
}

bool CEmitter::collideWithMe(CCollisionInfo& q) {
    // Answers this purpose alone, with a fixed cube of 2 units about the origin whatever the
    // emitter's size. The query is moved into the emitter's frame, and the result is carried back
    // only on a hit.
    if (q.purpose != kPurposeSeven) return false;
    CCollisionInfo local;
    q.instance(location.pos(), dirMat, &local);
    CBoundingBox3D box;
    box.min = CVector(-1, -1, -1);
    box.max = CVector(1, 1, 1);
    if (!local.intersectBox(box)) return false;
    q.instanceRestore(location.pos(), dirMat, local);
    return true;
}
