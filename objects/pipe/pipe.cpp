// The pipe: its types, the jet and its damage, the burst, the sprinkler's
// fire check and the part query's side effects.
#include "objects/pipe/pipe.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "characters/character/character.h"
#include "objects/imports/objectsimports.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

// The third argument matches the newest record version that archive() tells apart: records up to 2
// hold a jet direction, records from 3 an editor position.
ACTOR_TYPE_DEFINE(CPipe, CBreakable, 3);

namespace {

constexpr int kMetalGround = 5;
constexpr float kJetTurn = 0.5235988f;  // 30 degrees
constexpr float kFireCheckRadius = 15.0f;
constexpr int kFireCheckMost = 10;
// Compared with sprayTimer, which counts down: a sprinkler's jet starts at 10, so fires are left
// alone until 10 - 7 = 3 seconds have gone by.
constexpr float kSprinklerFireDelay = 7.0f;  // the first 3 s of its 10

bool modelIs(const CModelInstance& m, const char* name) { return strcasecmp(m.modelName, name) == 0; }

// The loop sound of a type while it sprays (null for none).
const char* loopSound(int type) {
    switch (type) {
    case 1:
    case 4:
        return "sprinkler.wav @2";
    case 2:
    case 3:
    case 7:
        return "Steam?.wav @3";
    case 5:
        return "sprinkler.wav @3";
    case 6:
        return "volcano.wav @3";
    default:
        return nullptr;
    }
}

// The length test keeps a zero vector from being divided by zero; it comes back as zero.
CVector normalisedOrZero(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? v * (1.0f / l) : CVector(0, 0, 0);
}

}  // namespace

CPipe::CPipe() {
    model.setModelName("pipe_break.smf");
    canBreak = 1;
    collisionFlag = 2;
    groundType = kMetalGround;
    shatterFromCollision = 0;
}

void CPipe::archive() {
    CBreakable::archive();
    const int v = fileVersion;
    archiveInt(&pipeState, "pipeState");
    archiveInt(&pipeType, "pipeType");
    // For types 1 to 7 setupPipeType() overwrites the direction read here, so an old record's
    // value lasts only for type 0.
    if (v <= 2) archiveVector(&particleEmitterDir, "particleEmitterDir");
    if (v >= 3) archiveVector(&editParticleEmitterPos, "editParticleEmitterPos");
}

const char* CPipe::effectName() const {
    switch (pipeType) {
    case 1:
        return "water.fx";
    case 2:
        return "steam.fx";
    case 3:
        return "gas.fx";
    case 4:
        // For a fixture the model picks the effect. With another model name the result is null, so
        // setup() caches nothing and startJet() starts nothing.
        if (modelIs(model, "toilet.smf")) return "toilet.fx";
        if (modelIs(model, "urinal.smf") || modelIs(model, "sink.smf")) return "toilet2.fx";
        return nullptr;
    case 5:
        return "sprinkler2.fx";
    case 6:
        return "volcano.fx";
    case 7:
        return "quillorPipe.fx";
    default:
        return nullptr;
    }
}

// Types 1 and 4 draw a new length on each call, so callers store the result in sprayTimer once and
// use that for both the effect and the count-down.
float CPipe::jetSeconds() const {
    switch (pipeType) {
    case 1:
        return fRand(5.0f, 10.0f);
    case 4:
        return fRand(4.0f, 8.0f);
    case 6:
        return 7.0f;
    case 7:
        return 8.0f;
    default:
        return 10.0f;
    }
}

bool CPipe::setup(char* errorText, CStrList& cacheList) {
    // These names replace whatever the record held, and have to be in place before the breakable's
    // set-up runs.
    if (pipeType == 5) model.setModelName("sprinkler.smf");
    if (pipeType == 7) model.setModelName("pipe_break.smf");
    if (!CBreakable::setup(errorText, cacheList)) return false;
    // A bursting pipe gets a cube 4 units a side in place of the box left by the breakable's
    // set-up. This has to come before setupPipeType(), which takes the aim point from the box.
    if (pipeType == 7) {
        CBoundingBox3D box;
        box.min = CVector(-2, -2, -2);
        box.max = CVector(2, 2, 2);
        setBoundingBox(box);
        computeBoundsCenter();
    }
    setupPipeType();
    if (const char* fx = effectName()) propEffects().cacheEffect(fx);
    return true;
}

// Offsets and directions are written in body axes and turned into the world by the pipe's
// orientation. The results are stored, not followed: a pipe moved or turned afterwards needs this
// run again for its nozzle and jet to match.
void CPipe::setupPipeType() {
    CVector direction(0, 0, 0);
    switch (pipeType) {
    case 1:
    case 2:
        emitterOffset = CVector(0, 0, 2.5f);
        direction = CVector(0, 0, -1);
        break;
    case 3:
        emitterOffset = modelIs(model, "pipe_ubend.smf") ? CVector(0, 0.5f, 1.5f) : CVector(0, 2.0f, 4.5f);
        direction = CVector(0, 0, 1);
        break;
    case 4:
        emitterOffset = modelIs(model, "toilet.smf")   ? CVector(0, 1.0f, -0.25f)
                        : modelIs(model, "urinal.smf") ? CVector(0, 1.5f, -0.5f)
                        : modelIs(model, "sink.smf")   ? CVector(0, 2.0f, 0)
                                                       : CVector(0, 0, 0);
        // Up and forward in equal parts: (0, 1, 1) becomes about (0, 0.71, 0.71).
        direction = normalisedOrZero(CVector(0, 1, 1));
        break;
    case 5:
        emitterOffset = CVector(-1, 0, 0);
        direction = CVector(0, -1, 0);
        break;
    case 6:
        emitterOffset = CVector(0, 15, 0);
        direction = CVector(0, 1, 0);
        break;
    case 7:
        emitterOffset = CVector(0, 0, 0.5f);
        direction = CVector(0, 0, 1);
        break;
    default:
        break;
    }
    // Type 0 keeps the offset and direction it has; its nozzle is at the
    // pipe when the offset is the default.
    emitterPos = location.pos() + dirMat.xformB2I(emitterOffset);
    if (pipeType >= 1 && pipeType <= 7) particleEmitterDir = dirMat.xformB2I(direction);
    aimCentre = (boundingBox.min + boundingBox.max) * 0.5f;
}

// The effect takes its position, direction and length from the fields, so sprayTimer and
// particleEmitterDir must be set before the call. A pipe without an effect leaves sprayEffect as
// it was.
void CPipe::startJet() {
    if (const char* fx = effectName())
        sprayEffect = propEffects().startEffect(fx, emitterPos, particleEmitterDir, sprayTimer);
}

void CPipe::blowupPipe() {
    // The part query can ask for the burst again and again; only the first call on an intact pipe
    // gets through. A pipe already opened by its damaged look also stops here, and so makes no
    // burst sound.
    if (pipeState != kPipeIntact) return;
    pipeState = kPipeSpraying;
    // Set before checkForDamage(), which works out the reach of a gas jet from the time left.
    sprayTimer = jetSeconds();
    checkForDamage();
    hitPoints = 0.0f;
    // Each burst throws its jet a different way, turned at random from a fixed slant, and replaces
    // the direction set-up gave. It must be chosen before startJet() reads it.
    if (pipeType == 7) particleEmitterDir = normalisedOrZero(perterbVector(CVector(0.5f, 0.25f, 0.5f), kJetTurn));
    startJet();
    switch (pipeType) {
    case 2:
    case 3:
    case 7:
        // Kept in the same handle as the loop, so process() holds the loop back until this sound
        // has ended.
        spraySfx = startSfx("Steam_start.wav @3");
        break;
    case 4:
        // The handle of the breaking sound is dropped; only the water sound is tracked, and killed
        // when the jet ends.
        startSfx("clay-vase?.wav @3");
        spraySfx = startSfx("sprinkler.wav @2");
        break;
    default:
        break;
    }
}

// More than a query: asking for the part can start the jet or burst the pipe. The state test lets
// that happen once, however often it is asked.
int CPipe::getPartIndex() {
    const int part = CBreakable::getPartIndex();
    if (part >= 0 && part == damagedPart) {
        if (pipeState == kPipeIntact) {
            sprayTimer = jetSeconds();
            if (!propEffects().isEffectActive(sprayEffect)) {
                if (pipeType == 7)
                    particleEmitterDir = normalisedOrZero(perterbVector(CVector(0.5f, 0.5f, 0.5f), kJetTurn));
                startJet();
            }
            pipeState = kPipeSpraying;
        }
        // Set on every query that gives the damaged part, not just the one that starts the jet.
        CBoundingBox3D box;
        box.min = CVector(-6, -6, -30);
        box.max = CVector(6, 6, 0);
        setBoundingBox(box);
    } else if (part >= 0 && part == brokenPart) {
        blowupPipe();
    }
    return part;
}

void CPipe::getDamagePosition(CVector& out) {
    CVector offset(0, 0, 0);
    if (pipeType == 1) offset = CVector(0, 0, 2);
    if (pipeType == 5) offset = CVector(0, -10, 0);
    if (pipeType == 6) offset = CVector(0, 5, 0);
    // The offset is added to the nozzle, not to the pipe. For type 6 the nozzle is 15 up and the
    // offset 5, so damage is centred 20 above the pipe in its own axes.
    out = emitterPos + dirMat.xformB2I(offset);
}

void CPipe::checkForDamage() {
    if (pipeType == 4 || pipeType == 7) return;
    CVector at;
    getDamagePosition(at);
    // The reach grows over the first second of a 10 second jet: with 9.5 left it is 30 x 0.5 = 15,
    // from 9 down it stays 30. Only type 3 uses it.
    const float reach = std::min(30.0f, 30.0f * (10.0f - sprayTimer));
    CCollisionInfo q;
    float radius = 3.0f;
    int kind = kDamageBreakable;
    CVector push(0, 1.5f, -7.5f);
    if (pipeType == 5) kind = kDamagePipe, push = CVector(0, -50, 0);
    if (pipeType == 6) kind = kDamageFire, radius = 12.0f, push = CVector(0, 50, 0);
    if (pipeType == 0) radius = 1.0f;
    // Gas sweeps its sphere along the body's z axis, the way its jet points; the other types test
    // one sphere at the damage point.
    if (pipeType == 3)
        q.setupMovingSphere(at, radius, dirMat.xformB2I(CVector(0, 0, reach)));
    else
        q.setupSphere(at, radius);
    // The pipe lies close to its own jet and would otherwise be a candidate for the damage.
    q.ignoreActor(this);
    CMatrix turn;
    // The push is written relative to the jet, so it is turned by a matrix built from the jet's
    // direction before it goes into the hit.
    turn.genMatrix(particleEmitterDir);
    SDamageInfo hit;
    hit.damageType = kind;
    hit.amount = fRand(1000.0f, 2000.0f);
    hit.attacker = hit.inflictor = this;
    hit.origin = at;
    hit.push = turn.xformB2I(push);
    objectsImports().damageActors(q, hit);
}

void CPipe::checkForFireInVicinity() {
    if (sprayTimer > kSprinklerFireDelay) return;
    // The effect may still be running when the count-down has reached 0; from then on it puts out
    // no more fires.
    if (pipeState == kPipeSpraying && sprayTimer <= 0.0f) return;
    CVorakActor* found[kFireCheckMost] = {};
    const int n = objectsImports().findActorsInVicinity(location.pos(), kFireCheckRadius, found, kFireCheckMost,
                                                        "CCharacter");
    // Bounded by the array's size as well as by the count returned, so a larger count cannot run
    // past found.
    for (int i = 0; i < n && i < kFireCheckMost; ++i) {
        auto* c = static_cast<CCharacter*>(actorCast(found[i], CCharacter::registryEntry.nameHash));
        if (!c || !c->burning) continue;
        if (pipeState == kPipeIntact) {
            blowupPipe();
            // One burning character is enough to open it. The fire itself is left for later steps,
            // once the 3 seconds are over.
            return;
        }
        if (pipeState == kPipeSpraying) c->extinguishFire();
    }
}

void CPipe::process(float dt) {
    sprayTimer = std::max(0.0f, sprayTimer - dt);
    if (pipeState == kPipeSpent) return;
    const SWorldImports& w = worldImports();
    // A pipe opened here or by the fire check goes on into the spraying part below in the same
    // step.
    if (breakEvent[0] && w.conditionActive(breakEvent)) blowupPipe();
    if (pipeType == 5) checkForFireInVicinity();
    if (pipeState != kPipeSpraying) return;
    checkForDamage();
    // The effect, not sprayTimer, decides when the pipe is spent. The loop sound is restarted
    // whenever its handle has gone quiet, and killed with the jet.
    if (propEffects().isEffectActive(sprayEffect)) {
        const char* loop = loopSound(pipeType);
        if (loop && !w.isSfxActive(spraySfx)) spraySfx = startSfx(loop);
    } else {
        w.killSfx(spraySfx);
        spraySfx = 0;
        pipeState = kPipeSpent;
    }
}

// A spraying pipe counts as visible even when the usual test says no, since its jet reaches well
// outside its box.
bool CPipe::amIVisible() { return pipeState == kPipeSpraying || CVorakActor::amIVisible(); }

bool CPipe::render() {
    CBreakable::render();
    return true;
}

bool CPipe::collideWithMe(CCollisionInfo& q) { return collideWithMyBoundingBox(q); }

int CPipe::getAimPoint(CVector* points) {
    points[0] = aimCentre;
    return 1;
}

void CPipe::getHurt(SDamageInfo& hit) {
    if (pipeState != kPipeSpent) CBreakable::getHurt(hit);
}
