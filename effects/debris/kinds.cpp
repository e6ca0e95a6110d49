// Grenades, shells and chunks: their launches, frames, impacts and drawing.
#include <cmath>
#include <cstdio>

#include "characters/character/character.h"
#include "effects/debris/debris.h"
#include "effects/fire/fire.h"
#include "effects/fire/firecalls.h"
#include "objects/breakable/breakable.h"
#include "objects/door/door.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "world/actor/actortype.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

// Launches, steps, bounces and draws grenades, shells and chunks. A launch function picks a pool
// slot, fills in the kind's own fields and calls create() with a start point, a velocity and a
// life. From then on the pool loops call process() and render() on live slots, while the hit()
// methods answer an impact by changing speed, spin or rest state and returning 0. The process()
// methods do their own timing and leave the motion to CVorakParticle::process().
CModelInstance CGrenade::grenadeModel;

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwentyDegrees = 0.349066f;
constexpr int kPurposeGrenadeContact = 2;
constexpr float kGrenadeLife = 5.0f;
constexpr float kShellLife = 1.25f;
constexpr float kChunkLife = 15.0f;
constexpr float kChunkMinPixels = 5.0f;
constexpr float kChunkRestTime = 0.666f;
const CVector kZero(0, 0, 0);

// Whether touching the actor sets a grenade off: a breakable, a door or a
// character other than the hero.
bool setsOffGrenade(CVorakActor* a) {
    if (!a) return false;
    if (actorCast(a, CBreakable::registryEntry.nameHash) || actorCast(a, CDoor::registryEntry.nameHash)) return true;
    // Slot 0 of gHeroList is the one character let through, because grenades must not go off on
    // the hero who throws them.
    return actorCast(a, CCharacter::registryEntry.nameHash) && a != gHeroList[0];
}
}  // namespace

// --- grenades ------------------------------------------------------------------

void launchGrenade(CVector* position, CVector* velocity, float fuse, int style) {
    SDebrisPools& p = debrisPools();
    CGrenade& g = p.grenadeList[p.grenadeCount];
    // The index runs 0 to 9 and wraps, so an eleventh launch takes over the first slot even if
    // that grenade is still flying.
    p.grenadeCount = (p.grenadeCount + 1) % kGrenadeSlots;
    // The slot's previous grenade may still have its fuse sound running. It has to be stopped
    // before fuseSound is zeroed below, or no handle would be left to stop it with.
    fireCalls().killSfx(g.fuseSound);
    g.fuse = fuse;
    g.style = style;
    g.spin = CVector(3.0f, 0, 0);
    g.orientation = kZero;
    g.trailTimer = 0.0f;
    g.bounceSound = 0;
    g.fuseSound = 0;
    g.collisionMode = 0;
    g.create(position, velocity, kGrenadeLife);
}

void CGrenade::process() {
    const SFireCalls& calls = fireCalls();
    const float dt = frameSeconds;
    // The sound is started again whenever it is found inactive, so a lit fuse stays audible until
    // the explosion.
    if (style == 1 && !calls.isSfxActive(fuseSound)) fuseSound = calls.startSfx(this, "dynomite-fuse.wav", nullptr);
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.ignoreWorld = true;
    q.purpose = kPurposeGrenadeContact;
    q.ignoreActor(gHeroList[0]);
    q.ignoreActorType("CGun");
    q.setupSphere(position, 1.0f);
    // A contact just drops the fuse below zero, so the test that follows explodes the grenade in
    // this same frame, as if its time had run out.
    if (worldImports().levelCollision(q) && setsOffGrenade(q.hitActor)) fuse = -1.0f;
    fuse -= dt;
    if (fuse < 0.0f) {
        gFire->startExplosion(position + CVector(0, 4.0f, 0), 10.0f, 100.0f, 2);
        // A life of 0 takes the slot out of processGrenades() and renderFadingKinds() from here
        // on. The return skips the trail and the base step.
        life = 0.0f;
        calls.killSfx(fuseSound);
        fuseSound = 0;
        return;
    }
    trailTimer -= dt;
    if (trailTimer < 0.0f) {
        // The timer is set afresh, not topped up, so a long frame still gives one emission. At 60
        // frames a second a frame lasts 0.0167 s, which is over 0.015, so the trail emits every
        // frame.
        trailTimer = 0.015f;
        if (style == 0) {
            CVector at = position;
            launchDebris(&at, kZero, kDebrisSmokePuff, 1.0f, 0, 3.0f, 0xFFFFFFFFu, 0);
        } else {
            CMatrix m;
            m.genMatrix(orientation);
            // The tip is given in the grenade's own axes, so it is turned by the orientation first
            // and moved to the grenade's position after.
            CVector tip = m.xformB2I(CVector(0, -0.05f, 0.625f)) + position;
            CVector v(1.0f, 1.0f, 1.0f);
            for (int i = 0; i < 3; ++i) {
                // The vector carries over from spark to spark and is scaled by 2 each time, so the
                // three sparks get factors of 2, 4 and 8.
                v = perterbVector(v, 2.0f * kPi) * 2.0f;
                launchDebris(&tip, v, kDebrisSpark, 0.03f, 1, 0.25f, 0xFFFFE6BEu, 0);
            }
        }
    }
    orientation = orientation + spin * dt;
    CVorakParticle::process();
}

// Two speed thresholds grade the impact. Above 20 it throws a flak puff sized by speed, so 30
// gives 1.5. Above 5.5 it also plays a bounce sound, and the number in the name runs from about
// 1.83 up to 2, which it reaches at speed 6.
int CGrenade::hit(CVector*) {
    velocity = perterbVector(velocity, kTwentyDegrees);
    const float s = velocity.length();
    if (s > 20.0f) {
        CVector at = position;
        launchDebris(&at, kZero, kDebrisFlak, s / 20.0f, 0, 1.0f, 0xFFFFFFFFu, 0);
    }
    if (s > 5.5f) {
        const SFireCalls& calls = fireCalls();
        // The previous bounce is cut off first, so quick bounces do not pile up sounds from one
        // grenade.
        calls.killSfx(bounceSound);
        char name[64];
        std::snprintf(name, sizeof name, "grend-bounce-ct-?.wav @%f", double(std::fmin(s / 3.0f, 2.0f)));
        bounceSound = calls.startSfx(this, name, &position);
    }
    return 0;
}

void CGrenade::render() {
    CMini3D::setOrigin(position);
    CMini3D::instance(orientation, kZero);
    if (grenadeModel.getModelPtr()) grenadeModel.render(nullptr);
    CMini3D::instanceRestore();
}

// --- shells --------------------------------------------------------------------

void launchShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model) {
    SDebrisPools& p = debrisPools();
    // The test comes before a slot is taken, so a shell too far off to matter does not overwrite a
    // nearer one. The distance is measured from the camera that renderOpaqueKinds() last recorded.
    if ((*position - p.lastViewPos).length() >= kShellMaxDistance) return;
    CShell& s = p.shellList[p.nextShell];
    p.nextShell = (p.nextShell + 1) % kShellSlots;
    s.collisionMode = 1;
    s.create(position, velocity, kShellLife);
    s.orientation = *orientation;
    s.model = model;
    s.spin.x = fRand(-2.0f * kPi, 2.0f * kPi);
    s.spin.y = fRand(-kPi, kPi);
    s.bounces = 0;
}

void CShell::process() {
    if (life <= 0.0f) return;
    CVorakParticle::process();
    orientation = orientation + spin * frameSeconds;
}

// The spin range shrinks with the bounces already made: factors 1, 0.75, 0.5, 0.25, then 0 from
// the fifth impact on. The count goes up after the draw, so the first impact has the full range.
int CShell::hit(CVector*) {
    const float k = std::fmax(0.0f, float(4 - bounces) * 0.25f);
    spin.x = k * fRand(-2.0f * kPi, 2.0f * kPi);
    spin.y = k * fRand(-kPi, kPi);
    ++bounces;
    return 0;
}

void CShell::render() {
    CMini3D::setOrigin(position);
    // The shell's point, at the origin just set.
    const CVector here(0, 0, 0);
    // This must stay ahead of instance(), since returning after it would skip the matching
    // instanceRestore().
    if (CMini3D::returnCodeWithFog(&here.x)) return;
    CMini3D::instance(orientation, kZero);
    if (model) model->render(nullptr);
    CMini3D::instanceRestore();
}

// --- chunks --------------------------------------------------------------------

void launchChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                 float size, int type, int burning, unsigned colour) {
    if (!mesh) return;  // nothing to draw or to measure
    SDebrisPools& p = debrisPools();
    const int slot = p.chunkCount < kChunkSlots ? p.chunkCount++ : randomDraw() % kChunkSlots;
    CChunk& c = p.chunkList[slot];
    // Slots are reused after exchanges and random overwrites, so old fields are wiped before the
    // new ones are set.
    c = CChunk();
    const CVector mn = mesh->boundingBox.min, mx = mesh->boundingBox.max;
    // The chunk turns about the middle of its box. A box from (0,0,0) to (2,4,2) gives centre
    // (1,2,1) and a box from (-1,-2,-1) to (1,2,1), and the start moves by the same centre.
    c.centre = (mn + mx) * 0.5f;
    c.boxMin = mn - c.centre;
    c.boxMax = mx - c.centre;
    CVector start = *origin + c.centre;
    c.collisionMode = 0;
    c.create(&start, velocity, kChunkLife);
    c.room = gPortalSet->findRoomForPoint(start);
    c.orientation = *orientation;
    c.mesh = mesh;
    c.material = material;
    c.spin.x = fRand(-4.0f * kPi, 4.0f * kPi);
    c.spin.z = fRand(-4.0f * kPi, 4.0f * kPi);
    c.spin.y = fRand(-4.0f * kPi, 4.0f * kPi);
    c.debrisType = type;
    c.size = size;
    c.burning = burning;
    c.colour = colour;
    c.restTime = 0.0f;
    c.restPoint = start;
    c.alive = 1;
    // The countdown starts at 4 s: the chunk is opaque down to 2 s and fades over the rest.
    c.fadeTime = 2.0f * float(kMaxFadeTime);
    c.lightCounter = randomDraw() & 15;
}

void CChunk::process() {
    if (!moving) {
        // A stopped chunk is dropped here, and processPacked() removes it on its next walk. A
        // fadeTime of exactly -1 exempts it, so it stays lying and is drawn opaque.
        if (fadeTime != -1.0f) {
            life = 0.0f;
            alive = 0;
        }
        return;
    }
    const float dt = frameSeconds;
    orientation = orientation + spin * dt;
    if (fadeTime > 0.0f) {
        fadeTime -= dt;
        if (fadeTime <= 0.0f) {
            fadeTime = 0.0f;
            moving = 0;
        }
    }
    CVorakParticle::process();
    room = gPortalSet->findRoomForPoint(position);
}

int CChunk::hit(CVector*) {
    if ((position - restPoint).length() < 1.0f) {
        restTime += frameSeconds;
        spin = spin * (0.75f * frameSeconds);
        // restTime grows only on impacts within 1 unit of the previous one. While a fade is
        // counting down the chunk is not stopped here, as process() does that when the countdown
        // ends.
        if (restTime > kChunkRestTime && fadeTime <= 0.0f) moving = 0;
    } else {
        restTime = 0.0f;
    }
    restPoint = position;
    velocity = velocity * 0.5f;
    return 0;
}

void CChunk::render() {
    if (!gPortalSet->isRoomPotentiallyVisible(room)) return;
    CMini3D::setOrigin(position);
    // The box is symmetrical about the centre, so the length of its corner is the radius of a
    // sphere around it.
    const float r = boxMax.length();
    CVector at = position;
    if (CMini3D::getPixelHeight(2.0f * r, &at.x) < kChunkMinPixels) return;
    if (!CMini3D::checkSphereVisWithFog(&at.x, r)) return;
    CMini3D::instance(orientation, kZero);
    if (CMini3D::setClippingWithFog(boxMin, boxMax)) {
        // Moves the mesh's box centre onto the chunk's position, so that the rotation set above
        // turns it about its middle.
        CMini3D::translate(kZero - centre);
        gSet->renderMesh(mesh, material);
        CMini3D::translateRestore();
    }
    CMini3D::enableClipping();
    CMini3D::instanceRestore();
}
