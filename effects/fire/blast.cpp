// Explosions, lightning bolts and muzzle flashes.
#include "effects/fire/blast.h"

#include <cmath>

#include "characters/character/character.h"
#include "characters/weapon/gun.h"
#include "effects/bodypart/bodypart.h"
#include "effects/fire/firecalls.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"

// Runs and draws the fire's explosions, lightning bolts and muzzle flashes. An explosion glows for
// several frames but deals its damage in one pass, limited by distance to the actor's box and by
// distance through the rooms. Lightning works out its side vector in process() and render() builds
// the quad from it, so the step has to come before the drawing. A muzzle flash gets its life from
// the gun type at the start and takes its place from the weapon again at each drawing.
CModelInstance machineGunMuzz;
CModelInstance chainGunMuzz;
CModelInstance shotGunMuzz;
CModelInstance nailGunMuzz;
textureStruct lightningTex = {0, 0, "LBOLT2.TIF", 0};
textureStruct craterTexture[2] = {{0, 0, "BLAST1.TIF", 0}, {0, 0, "BLASTCRACK.TIF", 0}};
const char* const kExplosionFxFilename = "explosion.fx";
const char* const kFlamingDebrisFxFilename = "debris.fx";

namespace {
constexpr float kExplosionPush = 40.0f;
constexpr int kPurposeDamageQuery = 2;

// Whether one of the actor's rooms lies nearer than reach through the
// portals, by the simulation distances just measured from the blast.
bool reachedThroughRooms(const CVorakActor* a, float reach) {
    for (int i = 0; i < a->roomCount && i < kActorMaxRooms; ++i) {
        const int r = a->rooms[i];
        if (r < 0 || r >= gPortalSet->roomCount || !gPortalSet->rooms[r]) continue;
        if (gPortalSet->rooms[r]->simulationDistance < reach) return true;
    }
    // An actor with no valid room ends up here and so takes no damage, however near it is.
    return false;
}

CVector normalised(const CVector& v) {
    const float l = v.length();
    // A zero vector comes back as zero instead of being divided by its length.
    return l > 0.0f ? v * (1.0f / l) : CVector(0, 0, 0);
}
}  // namespace

void CExplosion::process() {
    const float dt = frameSeconds;
    // The glow shrinks evenly with glowTime. A radius of 10 gives a size of 400 at the full 4 s,
    // 200 after 2 s and 0 at the end, where the clamp below keeps it from going negative.
    fireCalls().addGlow(position, radius * 10.0f * glowTime, kExplosionGlowColour);
    glowTime -= dt;
    if (glowTime < 0.0f) glowTime = 0.0f;
    if (!active) return;
    // Cleared at once so that the damage runs a single time, while later frames go on with the
    // glow alone.
    active = 0;
    gPortalSet->resetSimDistances();
    gPortalSet->updateSimDistancesFromPoint(position);
    // The way through the rooms may be longer than the radius by a fifth of it, held between 10
    // and 100. A radius of 10 allows 20, a radius of 100 allows 120.
    const float reach = limit(10.0f, 0.2f * radius, 100.0f) + radius;
    CVorakActor* found[kExplosionMaxActors];
    const int count = gSet->findActorsInVicinity(position, radius, found, kExplosionMaxActors, nullptr);
    SDamageInfo damage;  // one attack id for the whole pass
    for (int i = 0; i < count; ++i) {
        CVorakActor* a = found[i];
        if (!a) continue;
        if (kind == 2 && a == gHeroList[0]) continue;
        CCollisionInfo q;
        q.purpose = kPurposeDamageQuery;
        q.setupSphere(position, radius);
        if (!a->collideWithMe(q)) continue;
        // The blast point is turned into the actor's own axes, where its box is axis-aligned, and
        // the closest point found there is turned back into the world.
        const CVector local = a->dirMat.xformI2B(position - a->location.pos());
        const CVector nearest = a->location.pos() + a->dirMat.xformB2I(a->boundingBox.closestPointTo(local));
        float d = (nearest - position).length();
        if (d > radius) continue;
        if (!reachedThroughRooms(a, reach)) continue;
        // Distances under 1 count as 1. With strength 100 and radius 10, an actor at the centre
        // takes 90, one at 5.5 takes 45 and one at the edge takes 0.
        if (d < 1.0f) d = 1.0f;
        damage.damageType = kDamageExplosion;
        damage.hitPart = q.hitPart;
        damage.push = normalised(position - nearest) * kExplosionPush;
        damage.amount = strength * (radius - d) / radius;
        damage.hitPoint = local;
        damage.breakForce = 1.0f;
        a->getHurt(damage);
    }
    checkForBodyPartsInExplosion(position, radius);
}

void CLightning::process() {
    midpoint = (from + to) * 0.5f;
    const CVector axis = normalised(to - from);
    const CVector view = normalised(midpoint - CMini3D::getViewPosition());
    // The side is at right angles to both the bolt and the line of sight, which turns the ribbon's
    // flat face to the camera. Looking straight along the bolt makes it zero, and the quad
    // collapses.
    side = normalised(view.crossProduct(axis));
    life -= frameSeconds;
    if (life <= 0.0f) active = 0;
}

void CLightning::render() {
    // One random level fills the three upper bytes while the lowest stays at 255, so 128 gives
    // 0x808080FF. A fresh draw at each drawing makes the bolt flicker, and the random flips below
    // mirror the texture for the same effect.
    const unsigned g = unsigned(int(fRand(1.0f, 255.0f))) & 0xFFu;
    const unsigned colour = (g << 24) | (g << 16) | (g << 8) | 0xFFu;
    const bool flipU = randBool(0.5f), flipV = randBool(0.5f);
    const float u0 = flipU ? 1.0f : 0.0f, u1 = 1.0f - u0, v0 = flipV ? 1.0f : 0.0f, v1 = 1.0f - v0;
    const CVector p[4] = {to + side * endHalfWidth, from + side * startHalfWidth, from - side * startHalfWidth,
                          to - side * endHalfWidth};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
    SD3DLVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {p[i].x, p[i].y, p[i].z, 0, colour, 0, us[i], vs[i]};
    unsigned short faces[6] = {0, 3, 2, 0, 2, 1};
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::disableFog();
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::texture(&lightningTex, 0);
    CMini3D::polyList(v, 4, faces, 2);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::enableFog();
}

void CMuzzleFlash::start(const CVector& at, const CMatrix& direction, CWeapon* w) {
    position = at;
    orientation = direction.extractPBH();
    weapon = w;
    // The slot's life is cleared for the guns without a flash, so that
    // nothing left in it shows.
    const CGun* gun = dynamic_cast<const CGun*>(w);
    // The cast gives null for a null weapon as well as for one that is no gun, so -1 sends both to
    // the default.
    switch (gun ? gun->gunType : -1) {
        case 0:
        case 1:
        case 5: life = 0.02f; break;
        case 3: life = 0.01f; break;
        default: life = 0.0f; break;
    }
}

void CMuzzleFlash::follow() {
    if (!weapon) return;
    position = weapon->location.pos() + weapon->dirMat.xformB2I(weapon->gunTip());
    orientation = weapon->orient;
}

void CMuzzleFlash::render() {
    if (life <= 0.0f) return;
    // The weapon may have moved since start(), so the pose is taken again just before drawing.
    // Without a weapon the pose given at the start stays.
    follow();
    const CGun* gun = dynamic_cast<const CGun*>(weapon);
    CModelInstance* model = nullptr;
    switch (gun ? gun->gunType : -1) {
        case 0: model = &machineGunMuzz; break;
        case 5: model = &chainGunMuzz; break;
        case 1: model = &shotGunMuzz; break;
        case 3: model = &nailGunMuzz; break;
        default: break;
    }
    // Fog may already be off, so its state is noted here and it is switched back on at the end
    // only if it was on.
    const int fog = CMini3D::fogFlag;
    CMini3D::setLightEnable(0);
    CMini3D::setOrigin(position);
    CMini3D::instance(orientation, CVector(0, 0, 0));
    CMini3D::setPolyType(64);
    CMini3D::setDestBlend(1);
    CMini3D::disableFog();
    CMini3D::setOpacity(0.5f);
    CMini3D::setCullMode(2);
    CMini3D::enableBlend();
    if (model && model->getModelPtr()) model->render(nullptr);
    CMini3D::instanceRestore();
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(192);
    CMini3D::setLightEnable(1);
    if (fog) CMini3D::enableFog();
    CMini3D::setCullMode(0);
}
