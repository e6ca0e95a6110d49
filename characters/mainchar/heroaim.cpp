// The hero's aim within the play plane, its aim points, its alliance test
// and the reticle.
#include <cmath>
#include <initializer_list>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "effects/particles/ptclsys.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/math/hudtimer.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kDegToRad = 0.017453293f;
// Shared by the aim target and the wall ray, so the aim point lies at most this far from the
// shoulder along that ray.
constexpr float kAimDistance = 10.0f;
constexpr float kAimSweepLength = 48.0f;
constexpr float kAimSweepRadius = 4.0f;

textureStruct reticleMainTex = {0, 0, "reticule_main.tif", 0};
textureStruct reticleInnerTex = {0, 0, "reticule_inner.tif", 0};
textureStruct reticleOuterTex = {0, 0, "reticule_outer.tif", 0};
textureStruct reticuleTex = {0, 0, "reticule.tif", 0};  // cached, never drawn

// Zero and NaN both give 0, so such input never moves the pitch.
float sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

void CMainCharacter::cacheReticleTextures() {
    for (textureStruct* t : {&reticuleTex, &reticleInnerTex, &reticleOuterTex, &reticleMainTex}) CMini3D::texture(t, 0);
}

// Turns the input into a pitch, places aimTarget in body space from it, then derives the
// world-space aimPoint. The last steps run even without input, so the aim keeps following the hero
// and whatever stands before him.
void CMainCharacter::aimWeapon() {
    if (softBodyState > 0 || !model.model) return;
    const float t = frameSeconds;
    const CVector shoulder = model.getBoneOrgInBodySpace(heroBones[kHeroBoneRForeArm]);
    // aimSpeed is in degrees per second: 180 over a 1/60 s frame gives 3 degrees, about 0.052
    // radians.
    const float maxStep = aimSpeed * kDegToRad * t;
    if (heroMode == kHeroModeBoss) {
        if (controls.look != 0.0f) aimPitch = limit(-kHalfPi, aimPitch + maxStep * sign(controls.look), kHalfPi);
        CMatrix m;
        // The comparison is exact, so only a yaw equal to this very constant selects the negative
        // quarter turn. Boss mode returns below without the actor sweep or the wall ray.
        m.genMatrix(CVector(aimPitch, orient.y == kHalfPi ? -kHalfPi : kHalfPi, 0.0f));
        aimTarget = m.xformB2I(CVector(0, 0, kAimDistance));
        aimTarget.y += shoulder.y;
        aimPoint = location.pos() + dirMat.xformB2I(aimTarget);
        return;
    }
    const float horizontal = gGame->controlMode == kControlTraditional ? controls.move : controls.turn;
    if (horizontal != 0.0f || controls.look != 0.0f) {
        float wanted;
        // Look alone steps the pitch directly. Otherwise both axes are smoothed and the pitch
        // comes from the stick's direction.
        if (controls.look != 0.0f && controls.turn == 0.0f) {
            wanted = aimPitch + maxStep * sign(controls.look);
        } else {
            aimStickVertical = lag(controls.look, 4.0f, aimStickVertical, t);
            float h = lag(horizontal, 4.0f, aimStickHorizontal, t);
            // The smoothed value is fed back on the next frame, so a non-finite one must not be
            // stored.
            if (!std::isfinite(h)) h = 0.0f;
            aimStickHorizontal = limit(-1.0f, h, 1.0f);
            wanted = delta2Orient(CVector(0.0f, -aimStickVertical, aimStickHorizontal)).x;
        }
        aimPitch = limit(-kHalfPi, rateLimit(wanted, aimSpeed * kDegToRad, aimPitch, t), kHalfPi);
    }

    CMatrix pitch;
    pitch.genMatrix(CVector(aimPitch, 0.0f, 0.0f));
    aimTarget = pitch.xformB2I(CVector(0, 0, kAimDistance));
    const CVector shoulderWorld = location.pos() + dirMat.xformB2I(shoulder);
    CVector along = dirMat.xformB2I(aimTarget - shoulder);
    if (along.length() > 0.0f) along.normalize();
    CCollisionInfo q;
    q.setupMovingSphere(shoulderWorld, kAimSweepRadius, along * kAimSweepLength);
    // The sweep starts inside the hero's own body, so he has to be left out of it.
    q.ignoreActor(this);
    q.ignoreActorType("CDoor|CElevator|CPowerup");
    // Only the sideways x is taken from the hit, which leans the aim toward the actor while y and
    // z still follow the pitch. Hitting bare world geometry changes nothing.
    if (gSet->collisionDetection(q) && q.hitActor)
        aimTarget.x = dirMat.xformI2B(q.hitPoint - location.pos()).x;
    aimTarget.y += shoulder.y;
    aimPoint = location.pos() + dirMat.xformB2I(aimTarget);

    CVector toTarget = dirMat.xformB2I(aimTarget - shoulder);
    if (toTarget.length() > 0.0f) toTarget.normalize();
    CCollisionInfo ray;
    ray.setupRay(shoulderWorld, shoulderWorld + toTarget * kAimDistance);
    ray.ignoreAllActors();
    // intersectT is the fraction of the ray travelled: 0.4 puts the point 4 units from the
    // shoulder. Only aimPoint is pulled in; aimTarget keeps its full distance.
    if (gSet->collisionDetection(ray)) aimPoint = shoulderWorld + toTarget * (kAimDistance * ray.intersectT);
}

// The caller's array needs room for seven points, in body space. Skipped parts leave no gaps, so
// an index does not tell which part a point belongs to.
int CMainCharacter::getAimPoint(CVector* out) {
    static const struct {
        int part, bone;
    } kPairs[7] = {
        {kHeroPartRShin, kHeroBoneRCalf},      {kHeroPartLShin, kHeroBoneLCalf},
        {kHeroPartLForeArm, kHeroBoneLForeArm}, {kHeroPartLArm, kHeroBoneLUpperArm},
        {kHeroPartRArm, kHeroBoneRUpperArm},   {kHeroPartTorsoTop, kHeroBoneSpine},
        {kHeroPartHead, kHeroBoneHead},
    };
    if (!model.model) return 0;
    int n = 0;
    for (const auto& p : kPairs) {
        const int part = heroParts[p.part], bone = heroBones[p.bone];
        // A negative index marks a part or bone this model lacks, and must be caught before it is
        // used for a lookup.
        if (part < 0 || bone < 0 || !model.getPartStatus(part)) continue;
        out[n++] = model.getBoneOrgInBodySpace(bone);
    }
    return n;
}

int CMainCharacter::getAlliance(CCharacter* other) {
    // The conditional binds last: just an armed character not holding position gives -100, while
    // null gives 100.
    return other && !other->holdPosActive && other->armed ? -100 : 100;
}

void createBillboard(const CVector& c, float s, unsigned colour, SD3DLVertex* v, float roll) {
    // The particles' camera-facing quad: the view's axes turned by the roll
    // as a particle's angle turns them.
    CVector a, b;
    billboardAxes(&a, &b);
    CParticle square{};
    square.position = c;
    square.size = s;
    square.rotation = roll;
    square.color = colour;
    SD3DLVertex q[4];
    billboardCorners(square, a, b, 0.0f, 1.0f, q);
    // c + s(a + b) at (1, 0), c + s(a - b) at (1, 1), c - s(a + b) at
    // (0, 1), c + s(b - a) at (0, 0).
    v[0] = q[0];
    // Corners 1 and 3 trade places, which reverses the order around the quad but keeps its
    // starting corner.
    v[1] = q[3];
    v[2] = q[2];
    v[3] = q[1];
}

bool CMainCharacter::renderReticle() {
    // The hero must already have been marked visible in the current frame, so this has to run
    // after that.
    if (heroMode == kHeroModeFall || getLastFrameNumberVisible() != u32(gFrameNumber) || getDeadState() != 0 ||
        gMainView->isIdle() || gSet->getShadowRenderMode() != 0)
        return false;
    static CHUDTimer* expand = nullptr;
    static CHUDTimer expandTimer(0.0f, 1.0f, 2.0f, kTimerHold);
    static int lastCount = 0;
    if (!expand) expand = &expandTimer;

    const int saveBlend = CMini3D::blendFlag;
    CMini3D::enableBlend();
    CMini3D::setPolyType(0x40);
    // An out-of-range weapon falls back to slot 0, keeping the array access valid.
    const int slot = currentWeapon >= 0 && currentWeapon < kHeroGunCount ? currentWeapon : 0;
    const int count = int(gunList[slot].getAmmoCount());
    if (count != lastCount || gunList[0].firing) {
        lastCount = count;
        // Restarting only past a quarter keeps continuous fire from holding the pulse at its
        // start.
        if (expand->value > 0.25f) expand->reset(false);
    }
    expand->update();

    float size = reticleSize / 1.5f;
    // Squaring makes the pulse shrink fast, then settle: a value of 0.25 gives 0.5625, so the
    // outer ring is drawn at about 1.28 times its size.
    const float e = (1.0f - expand->value) * (1.0f - expand->value);
    CVector at = aimPoint;
    if (heroMode == kHeroModeBoss) size *= 2.5f;
    else at.z = kPlayPlaneZ;

    static unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    SD3DLVertex quad[4];
    struct {
        textureStruct* tex;
        float roll;
        float scale;
        unsigned bright;
    } layers[3] = {
        {&reticleMainTex, 0.0f, 1.0f, 0xFFDCDCDCu},
        {&reticleInnerTex, -reticleRotation, 1.0f, 0xFFFFFFFFu},
        {&reticleOuterTex, reticleRotation, e > 0.0f ? 1.0f + 0.5f * e : 1.0f, 0xFFDCDCDCu},
    };
    // Each layer goes down twice on the same quad, bright and then dark, with its own destination
    // blend set before each draw. The inner and outer rings turn in opposite directions.
    for (const auto& l : layers) {
        CMini3D::texture(l.tex, 0);
        createBillboard(at, size * l.scale, l.bright, quad, l.roll);
        CMini3D::setDestBlend(1);
        CMini3D::polyList(quad, 4, indices, 2);
        createBillboard(at, size * l.scale, 0xFF232323u, quad, l.roll);
        CMini3D::setDestBlend(5);
        CMini3D::polyList(quad, 4, indices, 2);
    }
    CMini3D::setDestBlend(0);
    // Blending is switched off only if it was off on entry; the destination blend and poly type go
    // to fixed values instead of being restored.
    if (!saveBlend) CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    return true;
}
