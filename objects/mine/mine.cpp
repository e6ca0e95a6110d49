// The bouncing mine: archive, set-up, the bob and its glow and beep, the
// leap and the blast.
#include "objects/mine/mine.h"

#include <cmath>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "objects/imports/objectsimports.h"
#include "objects/platform/modelshape.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

// Runs a mine through three states: armed, leaping, exploded. Its place is a blend between fromPos
// and toPos by bobPhase, and startLeap reuses that blend by giving it new ends and a faster rate.
// The leap begins from process, when a hero is near, or from getHurt; process then calls
// detonateNow when the phase reaches 1. Once exploded, process and render return at once, and
// setup is what arms the mine again.
ACTOR_TYPE_DEFINE(CMine, CVorakActor, 2);

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kBobHeight = 1.0f;
constexpr float kLeapHeight = 4.0f;
constexpr float kArmedRiseRate = 2.0f;
constexpr float kLeapRiseRate = 2.5f;
constexpr float kBeepDistance = 25.0f;
constexpr float kFallModeRadius = 3.0f;
constexpr float kPushStrength = 10.0f;
constexpr int kPurposeBlast = 2;  // the blast's query: as explosions
constexpr int kPurposeBullet = 5;
constexpr unsigned kGlowColour = 0xFFFF6464u;  // alpha, red, green, blue
constexpr float kGlowSize = 10.0f;
const char* const kBlastFx = "bouncingBetty.fx";

// The first hero when it is the main character in fall mode.
bool heroInFallMode() {
    CVorakActor* h = gHeroList[0];
    if (!h) return false;
    // The first hero may be some other kind of actor; the cast then gives null and the answer is
    // false.
    auto* hero = static_cast<CMainCharacter*>(actorCast(h, CMainCharacter::registryEntry.nameHash));
    return hero && hero->heroMode == kHeroModeFall;
}

}  // namespace

// The three positions are relative to the origin for now; setup replaces them with world positions
// once the mine has its place.
CMine::CMine()
    : mineState(kArmed),
      blinkOn(0),
      rising(1),
      bobPhase(0.0f),
      fromPos(0, 0, 0),
      toPos(0, kBobHeight, 0),
      leapPos(0, kLeapHeight, 0),
      spinRate(0, kHalfPi, 0),
      riseRate(kArmedRiseRate),
      sfxHandle(0),
      damageStrength(10.0f),
      triggerRadius(7.0f) {
    model.setModelName("mine.SMF");
}

void CMine::archive() {
    CVorakActor::archive();
    archiveModelName(&model, "modelName");
    // A version 1 file leaves the strength at the constructor's 10.
    if (fileVersion >= 2) archiveFloat(&damageStrength, "damageStrength");
}

bool CMine::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    const CVector at = location.pos();
    mineState = kArmed;
    blinkOn = 0;
    rising = 1;
    bobPhase = 0.0f;
    fromPos = at;
    toPos = at + CVector(0, kBobHeight, 0);
    leapPos = at + CVector(0, kLeapHeight, 0);
    spinRate = CVector(0, kHalfPi, 0);
    riseRate = kArmedRiseRate;
    sfxHandle = 0;
    objectsImports().cacheEffect(kBlastFx);
    return true;
}

void CMine::startLeap() {
    sfxHandle = startSfxTracked("beep-02.wav");
    mineState = kLeaping;
    rising = 1;
    // The leap starts from wherever the bob has got to, so the mine does not jump. leapPos was
    // fixed in setup, so the top is the same from any point of the bob.
    fromPos = location.pos();
    toPos = leapPos;
    bobPhase = 0.0f;
    riseRate = kLeapRiseRate;
    // Added to the bob's spin: heading goes from a quarter turn to a half turn per second, and
    // bank starts at a quarter turn.
    spinRate += CVector(0, kHalfPi, kHalfPi);
    if (heroInFallMode()) detonateNow();
}

void CMine::process(float seconds) {
    if (mineState == kExploded) return;
    bool halfCycleDone = false;
    const bool wasRising = rising != 0;
    if (rising) {
        // The rise uses riseRate and the descent a fixed rate of 1, so an armed bob takes half a
        // second up and a full second down.
        bobPhase += seconds * riseRate;
        if (bobPhase >= 1.0f) {
            bobPhase = 1.0f;
            if (mineState == kLeaping) {
                // setPos has not run yet in this call, so the blast is centred where the last
                // frame left the mine.
                detonateNow();
                return;  // exploded: no glow, no trigger
            }
            halfCycleDone = true;
        }
    } else {
        bobPhase -= seconds;
        if (bobPhase <= 0.0f) {
            bobPhase = 0.0f;
            halfCycleDone = true;
        }
    }

    const CVector pos = fromPos * (1.0f - bobPhase) + toPos * bobPhase;
    const CVector turn = orient + spinRate * seconds;
    setPos(&pos, &turn);

    if (halfCycleDone) {
        if (wasRising && heroIsWithinDistance(location.pos(), kBeepDistance))
            sfxHandle = startSfx("beep-01.wav@.5");
        // Both flags flip together. An armed mine starts rising and dark, so it glows on the way
        // down and is dark on the way up.
        rising = rising ? 0 : 1;
        blinkOn = blinkOn ? 0 : 1;
    }
    if (blinkOn) {
        CVector at = location.pos();
        objectsImports().addGlow(&at, kGlowSize, kGlowColour);
    }
    if (mineState == kArmed) {
        // The field keeps the smaller value once set, and detonateNow uses it as the blast's
        // radius too.
        if (heroInFallMode()) triggerRadius = kFallModeRadius;
        if (heroIsWithinDistance(location.pos(), triggerRadius)) startLeap();
    }
}

void CMine::detonateNow() {
    CVector push(0, 0, 0);
    if (CVorakActor* h = gHeroList[0]) {
        CVector d = h->location.pos() - location.pos();
        // The push is level and has a fixed length of 10. A hero offset by (3, 5, 4) becomes (3,
        // 0, 4) with length 5, which gives (6, 0, 8). A hero straight above leaves a length of 0
        // and no push, which avoids the division.
        d.y = 0.0f;
        const float len = d.length();
        if (len > 0.0f) push = d * (kPushStrength / len);
    }
    CCollisionInfo q;
    q.purpose = kPurposeBlast;
    q.setupSphere(location.pos(), triggerRadius);
    q.ignoreActor(this);
    SDamageInfo hit;
    hit.damageType = kDamageMine;
    hit.amount = damageStrength;
    hit.attackId = SDamageInfo::getNextAttackId();
    hit.inflictor = this;
    hit.attacker = this;
    hit.origin = location.pos();
    // One push, worked out from the first hero, goes to everything the blast hits.
    hit.push = push;
    hit.attackVectorA = push;
    hit.attackVectorB = push;
    objectsImports().damageWorld(q, hit);
    mineState = kExploded;
    blinkOn = 0;
    const CVector zero(0, 0, 0);
    objectsImports().startEffect(kBlastFx, location.pos(), zero, 0.5f);
    startSfx("EXPLODE?.WAV@3");
}

bool CMine::render() {
    if (mineState == kExploded) return false;
    return drawActorModel(*this, model);
}

bool CMine::collideWithMe(CCollisionInfo& q) {
    // Other queries get no hit, so the mine does not block movement; its trigger works by distance
    // in process.
    if (q.purpose != kPurposeBullet) return false;
    return collideWithMyBoundingBox(q);
}

void CMine::getHurt(SDamageInfo& hit) {
    // Testing for kArmed keeps a second shot from starting the leap again from a new height.
    if (mineState != kArmed || !wasVisible()) return;
    hit.stopped = true;
    startLeap();
}
