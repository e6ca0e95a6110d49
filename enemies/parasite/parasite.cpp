// The parasite: construction, set-up, archive and spawn; the frame with the
// needle's flight, the bob, the knock-back and the air step; the AI (attack,
// evade beyond the hero, attack again); the needle, its hit test and the
// bounce shield's reversal; hurt, the sonic stagger, burning and the rag-doll
// death; voice and drawing.
#include "enemies/parasite/parasite.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "anim/softbody/softbody.h"
#include "characters/mainchar/mainchar.h"
#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/hudtimer.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/level/pathgraph.h"
#include "world/scene/vorakset.h"

// Runs a flying enemy that shoots a needle from its tail, then tries to cross to the far side of
// the hero before it shoots again. process moves a live needle first, then runs either the rag
// doll or handleRegularSim. An attack passes through several methods: tryToAttack presses button
// 0, needleButton takes it and stores the aim, and an animation event calls fireProjectile.
// evadePending links that shot to the evade that follows. Running out of hit points leads through
// startDeath into the rag doll, and getDeadState tells the frame how far the death has come.
ACTOR_TYPE_DEFINE(CParasite, CCharacter, 1);

// Bone indices and the burnt material are static, so all parasites share them, and each setup
// looks the bones up again.
int CParasite::Tail_2Bone = -1;
int CParasite::Head_1Bone = -1;
CMaterial CParasite::burntMaterial;
const char* const CParasite::kBulletFxFilename = "roachshot.fx";

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kParasiteHitPoints = 20.0f;
constexpr float kBurningDeath = 1.5f;
// Passed as `which` to checkForDamage to select the needle instead of the tail, whatever the
// motion state is.
constexpr int kNeedleTest = 99;

// Rejects NaN as well as the infinities, because every comparison with NaN is false.
bool finite(float v) { return v >= -FLT_MAX && v <= FLT_MAX; }
bool finite(const CVector& p) { return finite(p.x) && finite(p.y) && finite(p.z); }

CVector unit(const CVector& v) {
    const float l = v.length();
    // A zero vector stays zero instead of dividing by zero, so a knock-back that has run out can
    // be normalised every frame.
    return l > 0.0f ? v * (1.0f / l) : CVector(0, 0, 0);
}

// A moving sphere that meets level geometry and doors alone. A caller that
// asks for the hit point gets the nearest contact: a query that stops at the
// first contact it meets may report the ground under a platform rather than
// the platform's top, and the evade's height bounds and its stop short of a
// wall are measured from that point. Without a point, the first contact
// answers.
bool sweepHits(const CVector& from, const CVector& to, float radius, CVector* hitPoint) {
    CCollisionInfo q;
    q.setupMovingSphere(from, radius, to - from);
    q.ignoreActorType("!CDoor");
    q.stopAtFirstHit = hitPoint == nullptr;
    if (!gSet->collisionDetection(q)) return false;
    if (hitPoint) *hitPoint = q.hitPoint;
    return true;
}

bool needleFilter(const CCollisionInfo& hit, SDamageInfo* damage, void* context) {
    return static_cast<CParasite*>(context)->handleProjectileDamage(hit, damage, context);
}

}  // namespace

// True means the whole way is clear. A non-finite end counts as blocked. hitPoint is written only
// when the sweep meets something, so a caller that wants to tell the two failures apart must
// preset it, as tryToEvade does.
bool okToFlyHere(CCharacter*, const CVector& from, const CVector& to, float radius, CVector& hitPoint) {
    if (!finite(from) || !finite(to)) return false;
    return !sweepHits(from, to, radius, &hitPoint);
}

// True means blocked, the reverse of okToFlyHere, and level geometry counts as well as doors. A
// non-finite end gives false here, which reads as a clear way, so the path point is tested with
// finite before it is relied on.
bool doorInMyWay(CCharacter*, const CVector& from, const CVector& to, float radius) {
    if (!finite(from) || !finite(to)) return false;
    return sweepHits(from, to, radius, nullptr);
}

CParasite::CParasite() {
    // The allocation may give null instead of throwing, so each use of softBody tests it first.
    // The parasite owns it and deletes it in the destructor, as it does hoverTimer.
    softBody = new (std::nothrow) CSoftBsimList;
    creatureConstruct(*this, kParasiteHitPoints, "ENEMY_PARASITE.dfm", kBloodGreen);
    radius = 0.75f;
    height = 2.5f;
    victimHeight = 200.0f;
    // Drawn once per parasite, so members of a group fly at different speeds: applyAirMovement
    // multiplies it by 10, giving limits from 9 to 17 units a second.
    airSpeedFactor = fRand(0.9f, 1.7f);
    needleModel.setModelName("parasite_bullet.smf");
    creatureMaterial(burntMaterial, "inferno.tif");
}

CParasite::~CParasite() {
    delete hoverTimer;
    hoverTimer = nullptr;
    delete softBody;
    softBody = nullptr;
}

int CParasite::motionState() const { return model.model ? model.getCurState() : 0; }

void CParasite::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CParasite::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    needleModel.cache();
    Tail_2Bone = creatureFindBone(*this, "Tail_2");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    model.setToMotion();

    bodyState = 0;
    aiTimers[kAllyAlertTimer] = 0.0f;
    needleCooldown = 0.0f;
    attackVector = CVector(0, 0, 0);
    hitPoints = kParasiteHitPoints;
    creatureSetupValues(*this, 64.0f);
    // The parasite's routes are the path graph's air cells.
    pathQuery.setPathKey(kPathfindingCapabilitiesAir);
    // Needs the air key set just above, because the patrol list is built for the key it is given.
    if (getPatrolStatus()) buildPatrolList(pathQuery.getPathKey());
    knockSpeed = 0.0f;
    knockDirection = CVector(0, 0, 0);
    burnTime = sonicTimer = 0.0f;
    // Created only once, so a repeated setup reuses the timer instead of leaking it. Its value
    // wraps at two pi, which lets the sine of the bob run on without a jump.
    if (!hoverTimer) hoverTimer = new (std::nothrow) CHUDTimer(0.0f, 2.0f * kPi, 2.0f, kTimerWrap);
    if (hoverTimer) hoverTimer->reset(true);
    bobOffset = 0.0f;
    if (!CCharacter::setup(errorText, cacheList)) return false;
    if (softBody) {
        softBody->reset();
        setupSoftBodyState(kSoftBodyInitial, true);
    }
    creatureAddBurnableBone(*this, Head_1Bone);
    creatureAddBurnableBone(*this, Tail_2Bone);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    needleSfx = 0;
    needleEffect = 0;
    needleActive = 0;
    needlePosition = needleOrient = needleVelocity = CVector(0, 0, 0);
    needleLife = 0.0f;
    cacheEffect(kBulletFxFilename);
    return true;
}

void CParasite::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CParasite::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    lastAirDest = CVector(0, 0, 0);
}

void CParasite::stopProcessing(EStopProcessingReason) {
    if (needleEffect) killEffect(needleEffect);
}

// --- the frame -----------------------------------------------------------------------------

void CParasite::stopNeedle() {
    // The flight is over, however it ended: a needle that struck something
    // leaves no life behind that would hold back the next attack for ever.
    needleActive = 0;
    needleLife = 0.0f;
    // Both handles are checked before they are killed, so this may be called every frame with no
    // needle in flight.
    if (needleEffect && isEffectActive(needleEffect)) killEffect(needleEffect);
    if (creatureSfxPlays(needleSfx)) gameImports().killSfx(needleSfx);
}

void CParasite::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    // The needle is handled before the corpse test below, so a shot already fired flies on while
    // its owner falls.
    if (needleActive) {
        needleLife -= dt;
        if (needleLife < 0.0f) stopNeedle();
        needlePosition += needleVelocity * dt;
        needleOrient += CVector(2.5f * kPi, 5.0f * kPi, 0.0f) * dt;
        checkForDamage(motionState(), kNeedleTest);
        if (needleEffect && isEffectActive(needleEffect)) setEffectPosition(needleEffect, needlePosition);
    } else {
        // Also clears up after getDeadState, which drops needleActive without ending the effect or
        // the sound.
        stopNeedle();
    }
    // The corpse rests only when the rag doll has finished, no parts are flying, and it is pooled
    // and on the ground. From then on only burnTime advances, up to 10.
    if (getDeadState() == 2 && requestedSoftBodyState <= 0 && !goreUnderWay && poolMe && isOnGround()) {
        burnTime = burnTime + dt < 10.0f ? burnTime + dt : 10.0f;
        return;
    }
    turnRate = 4.0f * kPi * dt;
    // Can start the death and so request the rag doll, which is why it runs before the choice
    // between rag doll and regular step below.
    bodyState = getBodyState(dt);
    if (hoverTimer) hoverTimer->update();
    decrementTimer(aiTimers[kAllyAlertTimer], dt);
    decrementTimer(needleCooldown, dt);
    decrementTimer(sonicTimer, dt);
    updateTimers(dt);
    if (requestedSoftBodyState != softBodyState) processNewSoftBody(dt);
    if (requestedSoftBodyState > 0) processSoftBody(dt);
    else handleRegularSim(dt, motionState());
    // The movement of this frame has been used by now; clearing it keeps it from being applied
    // again in the next one.
    if (model.model) model.displacement = CVector(0, 0, 0);
    moveDelta = CVector(0, 0, 0);
}

// The step shared by pad, script and AI: each only presses button 0, and the shot starts here.
// Without a press the parasite is asked to hover.
void CParasite::needleButton() {
    if (!takeButton(controls, 0)) {
        setState(kParasiteHover);
        return;
    }
    // The aim is fixed at the press, not when the needle leaves the tail, so a victim who moves
    // during the wind-up can get out of the line.
    if (victimInfo.victim) attackVector = victimInfo.victim->boundsCentre;
    currentAttackId = SDamageInfo::getNextAttackId();
    say(5);
    // Makes getDesiredGoal choose Evading the next time it handles a chase or attack with a victim
    // of status 1.
    evadePending = 1;
    setState(kParasiteNeedle);
}

void CParasite::handleRegularSim(float dt, int state) {
    softBodyState = requestedSoftBodyState;
    creatureControlOwner(
        *this, dt, kParasiteHover, [&] { needleButton(); }, [&] { processAI(state, dt); });
    if (aiThinking) findSomethingToLookAt(dt, kLookAtNothing, nullptr);
    else findSomethingToLookAt(dt, nullptr, victimInfo.victim);

    // The push fades by 60 units a second: a knock of 24 is gone after 0.4 seconds. The direction
    // is then rescaled to the new speed, so its length is the speed left.
    knockSpeed = knockSpeed - 60.0f * dt > 0.0f ? knockSpeed - 60.0f * dt : 0.0f;
    knockDirection = unit(knockDirection) * knockSpeed;
    applyAirMovement(dt);

    CVector p = location.pos();
    // The offset of the last frame is taken out before the new one goes in, so the bob never adds
    // up to a drift in height. At 60 frames a second it stays within about 0.067 units.
    p.y -= bobOffset;
    bobOffset = std::sin(hoverTimer ? hoverTimer->value : 0.0f) * 4.0f * dt;
    p.y += bobOffset;
    setPos(&p, &orient);
    applyDeltaHeading();
    creatureAnimate(*this, dt, [this](int event) {
        if (event == 5000) fireProjectile();
    });
}

// Chooses one velocity for the frame: the knock-back if there is one, otherwise the flight toward
// the path point or the destination while hovering with a goal. In other cases the velocity stays
// zero and only the position is written back.
void CParasite::applyAirMovement(float dt) {
    const float m = 10.0f * airSpeedFactor;
    const float r = radius + 0.5f;
    const CVector at = location.pos();
    CVector v(0, 0, 0);
    // Only x and z are limited here. The height difference is taken whole, so a climb is closed at
    // a rate proportional to what remains.
    auto toward = [&](const CVector& target) {
        return CVector(limit(target.x - at.x, m), target.y - at.y, limit(target.z - at.z, m));
    };
    if (isDisplacementSignificant(knockDirection)) {
        const CVector target = at + dirMat.xformB2I(knockDirection);
        CVector hit;
        if (okToFlyHere(this, at, target, r, hit)) {
            v = toward(target);
            // Marks the current path point as used, so that after the push the parasite heads
            // straight for its destination instead of returning to that point.
            lastAirDest = pathQuery.next;
        }
    } else if (motionState() == kParasiteHover && goal != kGoalRelaxed) {
        const CVector i = pathQuery.next;
        const CVector d = desiredDestination;
        // Once the path point is used up, reached or not finite, the parasite tries the direct way
        // to the destination. If that is blocked, lastAirDest becomes its own position, which
        // normally differs from the path point, so the next frame can follow the path again.
        if ((i.x == lastAirDest.x && i.y == lastAirDest.y && i.z == lastAirDest.z) || atDest(i, 1.5f, 3.0f) ||
            !finite(i)) {
            if (doorInMyWay(this, at, d, r)) {
                lastAirDest = at;
            } else {
                v = toward(d);
                lastAirDest = i;
            }
        } else if (!doorInMyWay(this, at, i, r)) {
            // Toward a path point all three axes are limited, unlike the direct flight above.
            const CVector delta = i - at;
            v = CVector(limit(delta.x, m), limit(delta.y, m), limit(delta.z, m));
        }
    }
    moveDelta = v * dt;
    const CVector next = at + moveDelta;
    setPos(&next, &orient);
}

// --- the AI --------------------------------------------------------------------------------

bool CParasite::shouldProcessAI(int state, float dt) {
    static constexpr SThinkState kStates[] = {
        {kParasiteNeedle, EThink::Busy},
        {kParasiteHurt, EThink::Busy},
        {kParasiteTailStab, EThink::Own},
        {kParasiteSonic, EThink::Own},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        if (s == kParasiteSonic) {
            handleSonicDamage();
            return;
        }
        const float z = creatureZone(*this);
        // The stab can strike only between zones 1 and 2. Past 2 evadePending is set, which also
        // stops checkForDamage from accepting the tail until the evade has been tried.
        if (z >= 1.0f && z <= 2.0f) checkForDamage(kParasiteTailStab, 0);
        else if (z > 2.0f) evadePending = 1;
    });
}

// Order matters: the goal gives the destination, the controls are reset, an attack may press the
// button, the path step steers, and needleButton takes the press at the end of the same pass.
void CParasite::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        // A button pressed from elsewhere is still taken while the AI may not think, unless the
        // position is held.
        if (!holdPosActive) needleButton();
        return;
    }
    getDesiredGoal(dt);
    const CVector own = location.pos();
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed: desiredDestination = own; break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            } else if (v.victimDistance > getAttackRange()) {
                desiredDestination = v.victim->location.pos() + CVector(0, 2.0f, 0);
            } else {
                desiredDestination = own;
            }
            break;
        case kGoalEvading:
            // getDesiredGoal leaves the destination unset to ask for an evade point. If none is
            // found the own position stands in, which counts as reached, so the parasite goes back
            // to Attack instead of waiting in Evading.
            if (creatureIsUnset(desiredDestination) && !tryToEvade()) desiredDestination = own;
            break;
        default: break;
    }
    // Must come before tryToAttack, or the press would be wiped before needleButton sees it.
    controls.reset();
    aiVictimInfo = victimInfo;
    // Only the copy forgets the victim, so tryToAttack and the facing stop while victimInfo keeps
    // what was sensed.
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        if (goal == kGoalChase || goal == kGoalAttack) {
            desiredDestination = own;
            goal = kGoalRelaxed;
        }
    }
    auto face = [this] {
        rotateToFace(aiVictimInfo.victim->location.pos());
        if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
    };
    if (goal == kGoalRelaxed) {
        if (aiVictimInfo.victim) face();
        needleButton();
        return;
    }
    if (goal == kGoalAttack && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1) tryToAttack();
    pathQuery.dest = desiredDestination;
    bool moving = true;
    if (creatureIsUnset(desiredDestination)) {
        moving = false;
    } else if (!atDest(desiredDestination, calculateAtDestDist(), 3.0f) || isDisplacementSignificant(pathTarget)) {
        if (pathFind(true, 0.1f) == -1) {
            goal = kGoalRelaxed;
            // Replaces the stale path point with the own position, so applyAirMovement does not go
            // on flying toward a route that failed.
            pathQuery.next = own;
            moving = false;
        }
    } else {
        pathTarget = CVector(0, 0, 0);
    }
    if (moving && aiVictimInfo.victim && controls.turn == 0.0f) face();
    if (!moving) goal = kGoalRelaxed;
    needleButton();
}

void CParasite::getDesiredGoal(float dt) {
    if (const CCharacter* hero = gHeroList[0]) {
        const CVector d = hero->location.pos() - location.pos();
        // Compares squared lengths: with a guard distance of 20 the victim is chosen anew while
        // the hero is within 400 squared units. Beyond that the last victimInfo stays as it is.
        if (d * d <= guardDistance * guardDistance) chooseVictim(dt);
    }
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed:
            if (creaturesIgnoreHero() && !getPatrolStatus() && !scriptVictim) break;
            say(kVoiceAmbient);
            if (v.victim) {
                resetPatrolPoints();
                goal = v.victimStatus == 1 ? kGoalAttack : kGoalChase;
            }
            break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                debugPrintf("%s is attacking, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else if (v.victimStatus == 2) {
                goal = kGoalChase;
                say(kVoiceAmbient);
            } else if (v.victimStatus == 0) {
                goal = kGoalRelaxed;
            } else {
                // Reached only with a victim of status 1. A shot or a finished stab leaves
                // evadePending set, and the unset destination tells processAI to look for an evade
                // point in this same pass.
                if (evadePending) {
                    goal = kGoalEvading;
                    desiredDestination = creatureUnset();
                } else {
                    goal = kGoalAttack;
                }
                say(kVoiceAmbient);
            }
            break;
        case kGoalEvading:
            // Tested before the destination is chosen again, so arriving switches to Attack and
            // the next shot can follow at once.
            if (atDest(desiredDestination, calculateAtDestDist(), 3.0f)) {
                const CVector at = location.pos();
                debugPrintf("%s has evaded to (%.2f, %.2f, %.2f)\n", name, double(at.x), double(at.y), double(at.z));
                goal = kGoalAttack;
            }
            break;
        default: break;
    }
}

// Only presses the button when every condition holds; the motion and the needle come later. The
// cheap tests run first, and the line of sight is tested only when the parasite already faces the
// victim.
bool CParasite::tryToAttack() {
    if (onFire) return false;
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    // One needle at a time: a flight that still has life blocks the next shot, even after the
    // cooldown has run out.
    if (needleLife > 0.0f || needleCooldown > 0.0f) return false;
    const CVector at = victim->location.pos();
    if (!isFacingVictim(at, 5.0f)) return false;
    // The line runs a unit above the victim's feet, so that it does not end
    // on the floor the victim stands on.
    if (!creatureAttackLineClear(*this, at, 1.0f)) return false;
    if (aiVictimInfo.victimDistance > getAttackRange()) return false;
    pressButton(controls, 0);
    return true;
}

// Tries up to three targets in turn: beyond the hero, just short of the wall that blocked that
// way, and straight up or down at the own x. evadePending is cleared first, so a failed search is
// not repeated until the next attack.
bool CParasite::tryToEvade() {
    evadePending = 0;
    const float r = radius + 0.5f;
    const CVector own = location.pos();
    const CVector up = dirMat.xformB2I(CVector(0, 10.0f, 0));
    CVector h;
    // The height drawn keeps the radius and a margin clear of a floor met
    // below and of a ceiling met above.
    const float lower = okToFlyHere(this, own, own - up, r, h) ? -10.0f : -(own.y - h.y - radius - 0.2f);
    // With radius 0.75 a ceiling 6 units up leaves 6 - 0.75 - 0.2 = 5.05, and a floor 4 units down
    // gives a lower bound of -3.05. A floor closer than 0.95 makes the lower bound positive, which
    // forces a climb.
    const float upper = okToFlyHere(this, own, own + up, r, h) ? 10.0f : (h.y - own.y) - radius - 0.2f;
    const CCharacter* hero = gHeroList[0];
    const CVector heroAt = hero ? hero->location.pos() : own;
    float d = heroAt.x - own.x;
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    // The target lies as far beyond the hero as the parasite is before him, but a gap under 6
    // becomes 10. With the hero 8 to the right it is 8 past him; with the hero 3 to the right, 10
    // past him.
    if (std::fabs(d) < 6.0f) d = 10.0f * sign;
    const auto evadeTo = [&](const CVector& to) {
        desiredDestination = to;
        debugPrintf("%s evades from (%.2f, %.2f, %.2f) past the hero at x %.2f to (%.2f, %.2f, %.2f)\n", name,
                    double(own.x), double(own.y), double(own.z), double(heroAt.x), double(to.x), double(to.y),
                    double(to.z));
        return true;
    };
    CVector e(heroAt.x + d, own.y + fRand(lower, upper), heroAt.z);
    // Preset to infinity, because okToFlyHere leaves h alone when it refuses without a contact.
    // The finite test below then skips the wall target instead of using an old point.
    h = CVector(FLT_MAX * 2.0f, 0, 0);
    if (okToFlyHere(this, own, e, r, h)) return evadeTo(e);
    if (finite(h)) {
        CVector back = e;
        // Steps back from the contact by the radius and a margin, 0.95 with radius 0.75, on the
        // side the parasite comes from. The height and z of the first target are kept, so the way
        // is swept again.
        back.x = h.x - sign * (radius + 0.2f);
        if (okToFlyHere(this, own, back, r, h)) return evadeTo(back);
    }
    e.x = own.x;
    if (okToFlyHere(this, own, e, r, h)) return evadeTo(e);
    debugPrintf("%s finds no way past the hero at x %.2f and stays at (%.2f, %.2f, %.2f)\n", name, double(heroAt.x),
                double(own.x), double(own.y), double(own.z));
    return false;
}

// --- the needle ------------------------------------------------------------------------------

bool CParasite::checkForDamage(int state, int which) {
    CVector centre;
    float amount;
    if (which == kNeedleTest) {
        centre = needlePosition;
        amount = fRand(4.0f, 8.0f);
    } else if (state == kParasiteTailStab && !evadePending) {
        centre = creatureBoneWorld(*this, Tail_2Bone);
        amount = fRand(3.0f, 7.0f);
    } else {
        return false;
    }
    CCollisionInfo q;
    q.setupSphere(centre, 1.0f);
    // A needle turned back by the shield leaves out the hero instead, and the parasite is no
    // longer excluded from the test.
    if (which == kNeedleTest && needleReflected) {
        q.ignoreActorType("CMainCharacter");
    } else {
        q.ignoreActor(this);
        q.ignoreActorType("!CMainCharacter");
    }
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, amount);
    blow.bloodSpray = 1.0f;
    const int damaged = gSet->damageWorld(q, blow, needleFilter, this);
    // A room index of zero or more means level geometry was met, so the needle ends at a wall even
    // when nobody was hurt.
    if (damaged <= 0 && q.hitRoom < 0) return false;
    if (which == kNeedleTest) stopNeedle();
    return true;
}

bool CParasite::handleProjectileDamage(const CCollisionInfo& hit, SDamageInfo*, void*) {
    CVorakActor* a = hit.hitActor;
    if (!a || a != gHeroList[0] || !a->isOfType("CMainCharacter")) return true;
    // An active bounce shield on the first hero reverses the needle and gives it 4 new seconds.
    // needleReflected then keeps the hero out of later tests, so the needle cannot strike him
    // again on its way back. The type test above has to precede this cast.
    if (!(static_cast<CMainCharacter*>(a)->bounceTimer > 0.0f)) return true;
    needleVelocity = needleVelocity * -1.0f;
    needleReflected = 1;
    needleLife = 4.0f;
    return false;
}

void CParasite::fireProjectile() {
    // Set before the victim is checked, so a shot that finds its victim gone still costs the full
    // cooldown.
    needleCooldown = fRand(3.0f, 4.0f);
    aiTimers[kEvadeTimer] = fRand(1.5f, 3.0f);
    needleReflected = 0;
    if (!victimInfo.victim) return;
    const float speed = fRand(18.0f, 23.0f);
    needlePosition = creatureBoneWorld(*this, Tail_2Bone);
    needleVelocity = attackVector - needlePosition;
    // The orientation is taken from the aim line before that line is scaled to the drawn speed.
    needleOrient = delta2Orient(unit(needleVelocity));
    needleLife = fRand(2.0f, 2.5f);
    needleVelocity = unit(needleVelocity) * speed;
    CCollisionInfo q;
    q.setupParticle(needlePosition, needleVelocity, CVector(0, 0, 0), 999.0f);
    q.ignoreAllActors();
    // The first level contact replaces the random life, with half a second added when it is
    // farther than 0.5 away: 1.2 becomes 1.7, while 0.3 stays 0.3. Actors are left out, since they
    // may have moved by then.
    if (gSet->collisionDetection(q)) needleLife = q.intersectT > 0.5f ? q.intersectT + 0.5f : q.intersectT;
    needleActive = 1;
    if (creatureSfxPlays(needleSfx)) gameImports().killSfx(needleSfx);
    needleSfx = gSound->startSfx(this, "ene_parasite-needle-attack-0?.wav", needlePosition);
    if (!needleEffect || !isEffectActive(needleEffect))
        needleEffect = startEffect(kBulletFxFilename, needlePosition, CVector(0, 0, 0), CVector(0, 0, 0),
                                   CVector(0, 0, 0), 0.0f);
}

// --- hurt and death ------------------------------------------------------------------------

void CParasite::startDeath(SDamageInfo& damage) {
    const int type = damage.damageType;
    if (getDeadState() == 0) {
        if (type == kDamageFire) dying = 1;
        setupSoftBodyHurt(kSoftBodyDead, damage);
        // Makes getDeadState probe the ground once before it first reports the corpse as resting.
        restCheckPending = 1;
        if (creatureSfxPlays(lastVoiceHandle) || bodyState != 0) shutUp();
        say(kVoiceDie);
    } else if (type != kDamageFire) {
        setupSoftBodyHurt(kSoftBodyDead, damage);
    }
    // Once: a death that cannot enter the rag doll starts again every frame.
    if (!killBonusGiven) {
        killBonusGiven = 1;
        gameImports().scoreAddEventBonus(0);
    }
    if (type == kDamageBullet && getDeadState() == 0 && softBody) {
        const CCharacter* hero = gHeroList[0];
        CVector p = unit(hero ? hero->location.pos() - location.pos() : CVector(0, 0, 0));
        p.y += height - 2.0f;
        softBody->explosion(p, 0.25f);
    }
}

// Every early return here skips the loss of hit points. The type is saved first because the
// character's own hurt can change damageType to refused, and the refusal test must read the
// changed field.
void CParasite::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!wasVisible() && type != kDamageStake && type != kDamageExplosion && type != kDamageSonic) return;
    CCharacter::getHurt(damage);
    if (damage.damageType == kDamageRefused || damage.attacker == this) return;
    if (type == kDamageSoftBody && requestedSoftBodyState > 0) return;
    damage.stopped = true;
    if (getDeadState() != 0) {
        // The corpse takes the push of the hit.
        if (type != kDamageFire && (softBodyState == kSoftBodyDead || softBodyState == kSoftBodyDeadAtRest))
            setupSoftBodyHurt(kSoftBodyDead, damage);
        return;
    }
    if (type == kDamageSonic) {
        // A sonic hit takes no hit points itself. It starts the stagger with 2 to 3 seconds on the
        // timer, and handleSonicDamage kills when that runs out. A second hit during the stagger
        // does not restart the timer.
        if (motionState() != kParasiteSonic) {
            setState(kParasiteSonic);
            sonicTimer = fRand(2.0f, 3.0f);
        }
        return;
    }
    damage.appliedAmount = damage.amount;
    damage.notifyAttacker(this);
    creatureSprayBlood(*this, damage);
    // Drawn before the direction is computed, as the direction is built with this speed.
    // handleRegularSim then lets both fade.
    knockSpeed = fRand(20.0f, 25.0f);
    knockDirection = creatureKnockDirection(*this, damage.attackVectorA, knockSpeed);
    hitPoints -= damage.amount;
    if (creatureCatchFire(*this, damage)) aiTimers[kEvadeTimer] = 10.0f;
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        startDeath(damage);
        return;
    }
    say(kVoiceHurt);
    setState(kParasiteHurt);
}

// Notices deaths that did not come through getHurt, such as 1.5 seconds of burning, and starts
// them as a plain death. It always returns 0, so bodyState stays 0 after the call.
int CParasite::getBodyState(float) {
    if (burnTime >= kBurningDeath) hitPoints = 0.0f;
    if (getDeadState() == 0 && hitPoints <= 0.0f) {
        SDamageInfo d = creaturePlainDeath(*this, kDamageGeneric);
        d.hitPoint = location.pos();
        startDeath(d);
    }
    return 0;
}

void CParasite::handleSonicDamage() {
    // Called during the stagger, so this holds the death back until the timer set by the sonic hit
    // has run out.
    if (sonicTimer > 0.0f) return;
    hitPoints = 0.0f;
    SDamageInfo d = creaturePlainDeath(*this, kDamageSonic);
    startDeath(d);
}

// Gives 0 while alive or not yet in the rag doll, 1 while dying and 2 when finished or not
// enabled. It is not a plain query: it can clear restCheckPending, end the needle and restart the
// rag doll, so an added call can change the course of a death.
int CParasite::getDeadState() {
    if (enableWord != kActorEnabled) return 2;
    if (hitPoints > 0.0f) return 0;
    if (softBodyState != kSoftBodyDead && softBodyState != kSoftBodyDeadAtRest) return 0;
    if (!poolMe) return 1;
    if (!restCheckPending) {
        needleActive = 0;
        return 2;
    }
    restCheckPending = 0;
    CCollisionInfo q;
    const CVector at = location.pos();
    // Sweeps a unit sphere from 3 above the position to 5 below it. If it meets ground, the rag
    // doll is started once more from there; either way this call gives 1, and 2 can follow only on
    // a later one.
    q.setupMovingSphere(at + CVector(0, 3.0f, 0), 1.0f, CVector(0, -8.0f, 0));
    q.ignoreAllActors();
    q.stopAtFirstHit = true;
    if (gSet->collisionDetection(q)) {
        SDamageInfo d;
        d.damageType = kDamageGeneric;
        d.hitPoint = at;
        setupSoftBodyHurt(kSoftBodyDead, d);
    }
    return 1;
}

void CParasite::setupSoftBodyHurt(ESoftBodyState state, SDamageInfo& damage) {
    const ESoftBodyState before = softBodyState;
    // Read before setupSoftBodyState, which may change the requested state. It tells a fresh start
    // from a push to a rag doll already running, just as `before` keeps the earlier state for the
    // bullet case.
    const bool setup = requestedSoftBodyState <= 0;
    if (!setupSoftBodyState(state, setup) || !softBody) return;
    CVector point = dirMat.xformB2I(damage.hitPoint);
    // Falls back to the general push when the hit carries no attack vector. This writes into the
    // caller's damage record.
    if (damage.attackVectorA.length() == 0.0f) damage.attackVectorA = damage.push;
    startSoftBodyHurtPose(before, setup, state, damage.attackVectorB);
    const CVector& impulse = damage.attackVectorA;
    switch (damage.damageType) {
        case kDamageBullet: {
            const float l = impulse.length();
            // Caps a bullet's impulse at 0.45 and keeps its direction: a length of 0.9 is scaled
            // by one half, and 0.3 passes unchanged.
            const CVector limited = l > 0.45f ? impulse * (0.45f / l) : impulse;
            if (softBodyState == kSoftBodyDead && before == kSoftBodyDead) softBody->explosion(point, limited.length());
            else softBody->projectile(point, limited);
            break;
        }
        case kDamageExplosion:
            // Mirrors the blast point so that it never lies above zero: a y of 1.2 becomes -1.2.
            if (point.y > 0.0f) point.y = -point.y;
            softBody->explosion(point, impulse.length());
            break;
        default: softBody->explosion(point, impulse.length()); break;
    }
}

void CParasite::setAnimationForSoftBodySimStart(ESoftBodyState state) {
    // State 4 is not in this list but is in the one for the end of the simulation, so it changes
    // the motion only there.
    if (state != 0 && state != 2 && state != 3 && state != 6) return;
    if (!model.model) return;
    model.skipToMotion("standdefault", 0.0f);
    model.setDesiredState(kParasiteHover);
}

void CParasite::setAnimationForSoftBodySimEnd(ESoftBodyState state) {
    if (!model.model) return;
    if (state == 0 || state == 2 || state == 3 || state == 4 || state == 6) {
        model.skipToMotion("standdefault", 0.0f);
        model.setDesiredState(kParasiteHover);
    }
    model.setToMotion();
    // Advances the motion by one frame at once, and the signal this raises still goes through the
    // standard handler.
    float time = speed * frameSeconds;
    handleStandardSignal(model.advance(&time));
}

// --- small operations, voice, drawing ----------------------------------------------------

int CParasite::getAlliance(CCharacter* other) { return creatureAlliance(other); }

bool CParasite::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

void CParasite::say(int voice) {
    if (voice == 22) {
        char sound[48];
        snprintf(sound, sizeof sound, "ene_parasite-needle-attack-0%d.wav", iRand(1, 2));
        creatureAttackCry(*this, sound);
        return;
    }
    saySomething(voice, "ene_parasite");
}

bool CParasite::render() {
    const bool visible = creatureRender(*this);
    // A live needle keeps the result true when the body itself is out of view; the needle is drawn
    // later in renderPostHDR.
    return visible || needleActive;
}

bool CParasite::renderTransparent() {
    // The overlay grows with the burn time: 1.5 seconds give a strength of 0.15, and 10 give the
    // full 1.0.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}

bool CParasite::renderPostHDR() {
    if (!needleActive) return false;
    creatureRenderProjectile(needleModel, needlePosition, needleOrient);
    return true;
}
