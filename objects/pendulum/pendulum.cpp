// The pendulum: archive, set-up (period and bob from the model's box), the
// swing with its decay and sounds, and solidity.
#include "objects/pendulum/pendulum.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "objects/platform/modelshape.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Swings an actor by setting its bank angle from the sine of param, a phase counted in turns from
// 0 to 1. setup derives the period from the model's height and picks the starting phase. Each
// frame process checks the start or stop event, then updatePosition advances the phase, fades the
// swing, turns the actor and plays the sounds whose phases were passed. process last derives solid
// from the amplitude, so the pendulum can be hit only when it has almost stopped.
ACTOR_TYPE_DEFINE(CPendulum, CVorakActor, 8);

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kGravity = 32.0f;  // units a second squared
constexpr float kSlowest = 0.85f;
constexpr float kFastest = 1.1764705f;  // 1 / 0.85
constexpr float kSolidBelow = 0.1f;

// Also right below zero: -0.25 gives 0.75.
float fraction(float x) { return x - std::floor(x); }

}  // namespace

// Shifts a by whole turns to within half a turn of p, then b to at most one turn after a, and asks
// whether p lies between them. From 0.95 to 0.05 across 0, a becomes -0.05 and b stays 0.05, so
// the phase was crossed.
bool pendulumPhaseCrossed(float a, float b, float p) {
    // A bias read from a record may be anything: nothing crosses a phase that
    // is not a number, and a phase beyond a few turns is first brought within
    // half a turn of zero (the answer is the same a whole turn on), so that
    // the wrapping below ends.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(p)) return false;
    for (float* x : {&a, &b, &p})
        if (std::fabs(*x) > 4.0f) *x = std::remainder(*x, 1.0f);
    while (a > p + 0.5f) a -= 1.0f;
    while (a <= p - 0.5f) a += 1.0f;
    if (a > p) return false;
    while (b < a) b += 1.0f;
    while (b > a + 1.0f) b -= 1.0f;
    // A step that ends exactly on p does not count, while one that starts there does, so two steps
    // meeting at p report it once.
    return b > p;
}

CPendulum::CPendulum()
    : moving(1),
      param(0.5f),
      period(0.0f),
      maxAngle(0.5235988f),
      swooshPhaseBias(0.0f),
      bobOffset(0, 0, 0),
      bobPos(0, 0, 0),
      killHero(0),
      killEnemy(0),
      decay(0.0f),
      decayTimer(0.0f),
      groundType(0),
      oneShot(0),
      solid(0),
      amplitude(1.0f) {
    model.setModelName("question.smf");
    snprintf(startEvent, sizeof startEvent, "%s", "true");
    snprintf(stopEvent, sizeof stopEvent, "%s", "none");
    swooshSound[0] = creak1Sound[0] = creak2Sound[0] = '\0';
}

void CPendulum::archive() {
    CVorakActor::archive();
    // Fields newer than the file keep the constructor's values: a version 6 file leaves stopEvent
    // at "none".
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    archiveString(startEvent, "startEvent");
    archiveInt(&moving, "moving");
    archiveFloat(&param, "param");
    archiveFloat(&maxAngle, "maxAngle");
    if (v >= 2) archiveString(swooshSound, "swooshSound");
    if (v >= 3) {
        archiveString(creak1Sound, "creak1Sound");
        archiveString(creak2Sound, "creak2Sound");
        archiveFloat(&swooshPhaseBias, "swooshPhaseBias");
    }
    if (v >= 4) {
        archiveInt(&killHero, "killHero");
        archiveInt(&killEnemy, "killEnemy");
    }
    if (v >= 5) {
        archiveFloat(&decay, "decay");
        archiveFloat(&decayTimer, "decayTimer");
    }
    if (v >= 6) archiveInt(&groundType, "groundType");
    if (v >= 7) archiveString(stopEvent, "stopEvent");
    if (v >= 8) archiveInt(&oneShot, "oneShot");
}

bool CPendulum::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    if (!model.cache(errorText, cacheList)) return false;
    const CBoundingBox3D box = *model.getBoundingBox();
    setBoundingBox(box);
    const float height = box.max.y - box.min.y;
    if (height > 0.0f) {
        // The period of a simple pendulum as long as the model is high. A height of 8 gives 8 / 32
        // = 0.25, root 0.5, so about 3.14 seconds.
        period = kTwoPi * std::sqrt(height / kGravity);
    } else {
        period = 0.0f;
        solid = 1;
        debugPrintf("Pendulum %s: model %s has no height; it will not swing\n", name, model.modelName);
    }
    // The bob is the centre of the box's bottom face, in body space.
    bobOffset = CVector(0.5f * (box.min.x + box.max.x), box.min.y, 0.5f * (box.min.z + box.max.z));
    bobPos = location.pos() + dirMat.xformB2I(bobOffset);
    // Replaces the archived phase, so that pendulums placed together do not swing in step.
    param = fRand0To1();
    return true;
}

void CPendulum::updatePosition(float dt) {
    // Written as a negated comparison so that a period that is not a number stops here too, before
    // the division.
    if (!(period > 0.0f)) {
        // Nothing to swing by: it hangs still and solid.
        amplitude = 0.0f;
        return;
    }
    const float oldPhase = fraction(param);
    // The speed varies at random from step to step. With dt 0.05 and a period of 2 the plain step
    // is 0.025, and the actual one lies between about 0.021 and 0.029.
    param += dt / period * fRand(kSlowest, kFastest);
    // A one-shot pendulum skips the first half of each new turn: 1.02 becomes 1.52 and then 0.52.
    // The sine is near 0 at both phases, so the pose hardly jumps, and from then on it swings to
    // one side.
    if (oneShot && param > 1.0f) param += 0.5f;
    param = fraction(param);

    if (moving)
        decayTimer += dt;
    else
        decayTimer = 0.0f;
    // A decay of 0 keeps the full swing. With 0.1 the amplitude is about 0.37 after 10 seconds and
    // falls to the solid limit after about 23.
    amplitude = std::exp(-decay * decayTimer);

    CVector pose = orient;
    pose.z = amplitude * maxAngle * std::sin(kTwoPi * param);
    setPos(nullptr, &pose);
    bobPos = location.pos() + dirMat.xformB2I(bobOffset);

    // The limit is the one process uses for solid, so a pendulum that has become solid is silent.
    // The creaks belong to phases 0 and 0.5, where the angle is zero; the swooshes belong to 0.25
    // and 0.75, the two ends of the swing, moved by swooshPhaseBias.
    if (dt > 0.0f && amplitude > kSolidBelow) {
        const float newPhase = param;
        if (creak1Sound[0] && pendulumPhaseCrossed(oldPhase, newPhase, 0.0f)) startSfx(creak1Sound);
        if (swooshSound[0] && pendulumPhaseCrossed(oldPhase, newPhase, 0.25f + swooshPhaseBias))
            worldImports().startSfxAt(this, swooshSound, bobPos);
        if (creak2Sound[0] && pendulumPhaseCrossed(oldPhase, newPhase, 0.5f)) startSfx(creak2Sound);
        if (swooshSound[0] && pendulumPhaseCrossed(oldPhase, newPhase, 0.75f + swooshPhaseBias))
            worldImports().startSfxAt(this, swooshSound, bobPos);
    }
}

void CPendulum::process(float dt) {
    if (!moving) {
        // While stopped, nothing below runs, so the pose and solid stay as the last step left
        // them.
        if (!worldImports().conditionActive(startEvent)) return;
        moving = 1;
    } else if (worldImports().conditionActive(stopEvent)) {
        decayTimer = 0.0f;
        moving = 0;
    }
    updatePosition(dt);
    solid = amplitude <= kSolidBelow ? 1 : 0;
}

bool CPendulum::render() {
    if (gSet->getShadowRenderMode() != 0) return false;
    return drawActorModel(*this, model);
}

bool CPendulum::collideWithMe(CCollisionInfo& q) {
    if (!solid) return false;
    if (!collideWithMyBoundingBox(q)) return false;
    // Written after the box test, so a miss leaves the query's ground type alone.
    q.hitGroundType = groundType;
    return true;
}
