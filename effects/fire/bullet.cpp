// Bullets and rockets: launch with the wall ray, flight through the actors,
// impact debris, fly-by and ricochet sounds, tracers.
#include "effects/fire/bullet.h"

#include <cstdio>

#include "characters/character/character.h"
#include "effects/fire/fire.h"
#include "effects/fire/firecalls.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

// Flies bullets and rockets from launch to impact. create() casts one ray through the world
// without actors and stores where the flight ends and what it meets there. process() then moves
// the bullet along that line, tests the actors in each step and uses the stored wall result when
// the end is reached. Actors may stop the bullet or let it through. throwDebris() turns an impact
// into a hole, particles and sometimes a ricochet, and all bullets share one small set of sound
// slots.
CModelInstance CBullet::bulletModel;
CModelInstance CBullet::bulletTime;
CModelInstance CBullet::rocketModel;

namespace {
constexpr int kPurposeBullet = 5;
constexpr int kMaxActorPasses = 5;
constexpr int kSoundSlots = 3;
constexpr float kBulletSpeed = 100.0f;
constexpr float kFastSpeed = 300.0f;
constexpr float kRocketStartSpeed = 20.0f;
constexpr float kRocketSpeedGain = 1.5f;
constexpr float kRocketTopSpeed = 125.0f;
constexpr float kHeroSpeedFactor = 1.5f;
constexpr float kHeroSweepRadius = 1.5f;
constexpr float kRocketGlowSize = 22.0f;
constexpr float kFlyByLead = 0.2f;
constexpr float kFlyByDistance = 10.0f;
constexpr int kPartNoMarks = 0x800;
constexpr int kGroundFlesh = 11;
constexpr int kGroundCharacter = 16;
constexpr unsigned kSparkColour = 0xFFFFE6BEu;
constexpr float kSprayAngle = 2.0944f;  // 120 degrees

struct SBulletSounds {
    // The slots are shared, so no more than three fly-by sounds play at once, and the same goes
    // for ricochets.
    int flyBy[kSoundSlots] = {};
    int ricochet[kSoundSlots] = {};
    int nextRicochet = 0;
};
SBulletSounds& sounds() {
    static SBulletSounds s;
    return s;
}

void rocketExplosion(const CVector& at) { gFire->startExplosion(at, 10.0f, 100.0f, 2); }

void debris(CVector& point, const CVector& v, int type, float size, int trail, float life, unsigned colour) {
    fireCalls().createDebris(&point, v, type, size, trail, life, colour);
}
}  // namespace

void resetBulletSounds() { sounds() = SBulletSounds(); }

CBullet::CBullet() : damage() {
    killEffect(uint32_t(trailEffect));
    trailEffect = -1;
}

void CBullet::reset() {
    active = 0;
    hitBreaker = -1;
    soundHandle = 0;
    // The trail is ended before its handle is dropped, or the effect would be left running with no
    // bullet to move or stop it.
    if (trailEffect != -1) killEffect(uint32_t(trailEffect));
    trailEffect = -1;
    width = 0.0f;
}

void CBullet::create(CVector* from, CVector* dir, SDamageInfo* info, unsigned head, unsigned tail, float halfWidth) {
    // Has to come first, as a reused bullet may still own the trail of an earlier rocket.
    reset();
    // The flight is measured from the damage's origin, while the tracer is drawn from the separate
    // point passed in, so the two can start apart.
    position = start = info->origin;
    direction = *dir;
    tracerHead = tracerTail = *from;
    damage = *info;
    owner = damage.attacker;

    CCollisionInfo q;
    // The world's hit is settled once here. Actors move during the flight, so they are left to the
    // test in each step of process().
    q.ignoreAllActors();
    q.purpose = kPurposeBullet;
    q.setupRay(start, start + direction * kBulletRange);
    if (worldImports().levelCollision(q)) {
        end = q.hitPoint;
        endNormal = q.hitNormal;
        marksSurface = (q.hitPartFlags & kPartNoMarks) ? 0 : 1;
        hitBreaker = q.hitBreaker;
        damage.hitGroundType = q.hitGroundType;
        damage.hitPart = q.hitPart;
        damage.hitPoint = q.hitPoint;
    } else {
        // Nothing was hit, so the flight ends at full range with a normal facing back along the
        // path and no mark. hitBreaker keeps the -1 that reset() gave it.
        end = start + direction * kBulletRange;
        endNormal = direction * -1.0f;
        marksSurface = 0;
    }

    speedGain = 0.0f;
    if (damage.weaponType == kAmmoRocket) {
        speed = kRocketStartSpeed;
        speedGain = kRocketSpeedGain;
        const uint32_t h = fireCalls().startEffect("rocketTrail.fx", position, direction * -1.0f, 0.0f);
        // A handle of 0 means no effect was started. It is stored as -1, the value the other
        // methods test for.
        trailEffect = h ? int(h) : -1;
    } else if (damage.weaponType == kAmmoFast) {
        speed = kFastSpeed;
    } else {
        speed = kBulletSpeed;
    }
    // The hero's shots fly half as fast again: 150 for a plain bullet, 450 for a fast one and 30
    // for a rocket's start. The rocket's top speed in process() stays 125 all the same.
    if (owner && owner == gHeroList[0]) speed *= kHeroSpeedFactor;

    rocketTimer = 0.0f;
    active = 1;
    colourHead = head;
    colourTail = tail;
    width = halfWidth;
}

void CBullet::process() {
    const float dt = frameSeconds;
    const bool rocket = damage.weaponType == kAmmoRocket;
    SBulletSounds& s = sounds();
    const SFireCalls& calls = fireCalls();
    if (rocket) {
        speed += speedGain * dt;
        if (speed > kRocketTopSpeed) speed = kRocketTopSpeed;
        if (trailEffect != -1) setEffectPosition(uint32_t(trailEffect), position);
        calls.addGlow(position, kRocketGlowSize, kExplosionGlowColour);
    } else if (!calls.isSfxActive(soundHandle)) {
        // Looks 0.2 s ahead so that the sound starts before the bullet passes. At speed 100 the
        // point tested lies 20 units in front. If all three slots are busy, the bullet goes by
        // silently.
        const CVector ahead = position + direction * (speed * kFlyByLead);
        if (calls.soundIsWithinDistance(ahead, kFlyByDistance)) {
            for (int& slot : s.flyBy) {
                if (calls.isSfxActive(slot)) continue;
                slot = calls.startSfx(this, "bullet-by?.wav", &position);
                soundHandle = slot;
                break;
            }
        }
    }

    const CVector step = direction * (speed * dt);
    CVector p = position + step;
    // The tracer's head moves with the bullet and its tail stays at the launch point, so the
    // distance between them grows with the flight.
    tracerHead = tracerHead + step;

    if ((p - start).length() > (end - start).length()) {
        // Cut back to the stored end before the actor test, so that actors behind the wall are not
        // reached. With the end at 50, the bullet at 49 and a step of 1.67, 50.67 becomes 50.
        p = end;
        active = 0;
        calls.killSfx(soundHandle);
        if (rocket) {
            // Set back 5 units along the path, so the blast starts in front of the surface and not
            // in it.
            rocketExplosion(end - direction * 5.0f);
            if (trailEffect != -1) killEffect(uint32_t(trailEffect));
            trailEffect = -1;
        } else {
            throwDebris(end, endNormal, damage.hitGroundType, marksSurface);
        }
        if (hitBreaker >= 0 && hitBreaker < gPortalSet->breakerCount) {
            // getHurt() gets a copy, so what it writes does not reach the bullet's own damage
            // data.
            SDamageInfo copy = damage;
            gPortalSet->breakers[hitBreaker].getHurt(copy);
        }
    }

    CCollisionInfo q;
    q.ignoreWorld = true;
    q.purpose = kPurposeBullet;
    q.ignoreActor(damage.attacker);
    // The hero's shots sweep a sphere of radius 1.5 and so also catch near misses. Other shots use
    // a thin ray.
    const bool sweep = owner && owner == gHeroList[0];
    CVector from = position;
    for (int pass = 0; pass < kMaxActorPasses; ++pass) {
        // The query is reused for each pass to keep its list of ignored actors, so the last hit's
        // distance and actor have to be cleared by hand.
        q.intersectT = kCollisionNoHitT;
        if (sweep)
            q.setupMovingSphere(from, kHeroSweepRadius, p - from);
        else
            q.setupRay(from, p);
        q.hitActor = nullptr;
        if (!worldImports().levelCollision(q) || !q.hitActor) break;
        CVorakActor* a = q.hitActor;
        SDamageInfo copy = damage;
        copy.hitPart = q.hitPart;
        // The hit point is handed over in the actor's own axes, relative to its position.
        copy.hitPoint = a->dirMat.xformI2B(q.hitPoint - a->location.pos());
        if (a != damage.attacker) a->getHurt(copy);
        // getHurt() reports through the copy whether the actor stopped the bullet. If not, that
        // actor is ignored and the search goes on from the hit point, for at most five passes in a
        // frame. A rocket that passes through loses its trail.
        if (!copy.stopped) {
            if (trailEffect != -1) killEffect(uint32_t(trailEffect));
            trailEffect = -1;
            if (q.ignoreCount >= kCollisionMaxIgnored) break;
            q.ignoreActor(a);
            from = q.hitPoint;
            continue;
        }
        if (rocket) {
            rocketExplosion(q.hitPoint - direction * 2.0f);
        } else if (q.hitGroundType != kGroundFlesh && q.hitGroundType != kGroundCharacter) {
            CVector hp = q.hitPoint, hn = q.hitNormal;
            throwDebris(hp, hn, q.hitGroundType, 0);
        }
        active = 0;
        calls.killSfx(soundHandle);
        if (trailEffect != -1) killEffect(uint32_t(trailEffect));
        trailEffect = -1;
        break;
    }
    position = p;
}

void CBullet::render() {
    if (damage.weaponType == kAmmoRocket) {
        CMini3D::setOrigin(position);
        CMini3D::instance(delta2Orient(direction), CVector(0, 0, 0));
        if (rocketModel.getModelPtr()) rocketModel.render(nullptr);
        CMini3D::instanceRestore();
        return;
    }
    // The tracer grows with the distance flown up to 7 units: 4 units flown give a length of 4,
    // and 20 give 7.
    float l = (tracerHead - tracerTail).length();
    if (l > 7.0f) l = 7.0f;
    const CVector b = tracerHead - direction * l;
    const CVector pts[4] = {position, b + CVector(0, width, 0), b + CVector(width, -width, 0),
                            b + CVector(-width, -width, 0)};
    const unsigned colours[4] = {colourHead, colourTail, colourTail, colourHead};
    auto* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
    for (int i = 0; i < 4; ++i) v[i] = {pts[i].x, pts[i].y, pts[i].z, 0, colours[i], 0, 0.5f, 0.5f};
    // Three faces meet in point 0, the bullet's position, and make a thin pyramid around the path
    // whose far end is left open.
    unsigned short faces[9] = {3, 1, 0, 2, 3, 0, 1, 2, 0};
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::selectWhiteTexture(0);
    CMini3D::enableBlend();
    CMini3D::setPolyType(64);
    CMini3D::polyList(v, 4, faces, 3);
    CMini3D::setPolyType(192);
    CMini3D::disableBlend();
}

void throwDebris(CVector& point, CVector& normal, int groundType, int marks) {
    if (marks) gGore->createBulletHole(&point, &normal);
    // The 10 added upwards outweighs a unit normal, so a wall facing (1,0,0) gives (1,10,0) before
    // the spread and particles mainly rise.
    const CVector d = perterbVector(normal + CVector(0, 10, 0), kSprayAngle);
    switch (groundType) {
        case 0:
        case 1: break;
        case 2:
        case 5:
            debris(point, d, 13, 0.03f, 1, 1.0f, kSparkColour);
            // The second spark is turned again from the first one's direction, so the pair flies
            // apart.
            debris(point, perterbVector(d, kSprayAngle), 13, 0.03f, 1, 1.0f, kSparkColour);
            break;
        case 3:
        case 4:
        case 8:
        case 9:
        case 10:
        case 14:
        case 15:
        case 17: debris(point, d, 11, 1.0f, 0, 0.5f, kSparkColour); break;
        case 6: debris(point, d, 17, 1.0f, 0, 3.0f, 0xFFFFFFFFu); break;
        case 7: debris(point, d, 5, 0.25f, 0, 1.0f, kSparkColour); break;
        case 11:
        case 16: debris(point, d, 7, 1.0f, 0, 0.6f, kSparkColour); break;
        case 12: debris(point, d, 5, 0.125f, 0, 10.0f, kSparkColour); break;
        case 13: debris(point, d, 17, 10.0f, 0, 5.0f, 0xFF828282u); break;
        default:
            // Numbers above 17 are reported, while negative ones pass without particles or a
            // message.
            if (groundType > 17) debugPrintf("groundType: %d Unknown\n", groundType);
            break;
    }
    if (randBool(0.3f)) {
        SBulletSounds& s = sounds();
        // The index moves on before use, so the slot taken is the one used longest ago, and its
        // sound is cut off. This happens for three impacts in ten, whatever the ground type.
        s.nextRicochet = (s.nextRicochet + 1) % kSoundSlots;
        fireCalls().killSfx(s.ricochet[s.nextRicochet]);
        char name[64];
        // The format gives "ric-mt0?.wav @4.000000".
        std::snprintf(name, sizeof name, "ric-%s0?.wav @%f", "mt", 4.0);
        s.ricochet[s.nextRicochet] = fireCalls().startSfx(nullptr, name, nullptr);
    }
}
