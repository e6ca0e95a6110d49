// The pool of severed body parts: taking a slot, moving parts in, launch,
// the frame, thuds, explosion pushes and drawing.
#include "effects/bodypart/bodypart.h"

#include <cmath>
#include <cstdio>

#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "effects/fire/firecalls.h"
#include "effects/gore/gore.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "world/ground/groundtype.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kMinLaunchSpeed = 3.0f;
constexpr float kRandomLaunchSpeed = 10.0f;
constexpr float kFlightLife = 10.0f;
constexpr float kRelaunchLife = 5.0f;
constexpr float kBleedChance = 0.08f;
constexpr float kRestDistance = 1.0f;
constexpr float kRestSeconds = 0.666f;
constexpr float kMinPixels = 5.0f;
constexpr int kImpactSounds = 4;

// The state shared by the functions below. Slots 0 to count - 1 of list are taken, and count falls
// only in resetBodyParts. A slot is taken by createBodyPart, filled by one or more dismemberIntoMe
// calls and launched by finalize, in that order; processBodyParts and renderBodyParts then work on
// it. sorted points into list, and sounds is a ring of the latest thuds, shared by all parts.
struct SBodyParts {
    CBodyPart list[kMaxBodyParts];
    CBodyPart* sorted[kMaxBodyParts] = {};
    int count = 0;
    int sounds[kImpactSounds] = {};
    int nextSound = 0;
};
SBodyParts& pool() {
    static SBodyParts p;
    return p;
}

// Only parts with red blood are affected. They are neither moved nor drawn but keep their slot and
// state, so they carry on when the flag clears.
bool suppressed(const CBodyPart& b) { return b.bloodType == kBloodRed && gGame->bloodSuppressed; }

// Angles per second: up to 2.5 turns either way about x and z, and up to 4.5 about y.
void newSpin(CBodyPart& b) {
    b.spin.x = fRand(-5.0f * kPi, 5.0f * kPi);
    b.spin.z = fRand(-5.0f * kPi, 5.0f * kPi);
    b.spin.y = fRand(-9.0f * kPi, 9.0f * kPi);
}

// The ground type whose thud is played for the one hit; -1: none.
int thudGround(int ground) {
    // Ground types with a similar case share one sound: 0, 2 and 15 all use the file named for
    // type 2. Types 1, 6 and 12 have no case and stay silent.
    switch (ground) {
        case 0: case 2: case 15: return 2;
        case 3: case 4: case 14: case 17: return 3;
        case 5: return 5;
        case 7: case 10: return 7;
        case 8: return 8;
        case 9: case 11: case 16: return 9;
        case 13: return 13;
        default: return -1;
    }
}

// Comparing model addresses gives no meaningful order, but it brings equal models together. Only
// pointers are swapped, so the slots stay put and pointers to them remain valid.
void sortByModel() {
    SBodyParts& p = pool();
    for (int i = 0; i < p.count; ++i) p.sorted[i] = &p.list[i];
    for (int i = 0; i < p.count; ++i)
        for (int j = i + 1; j < p.count; ++j)
            if (p.sorted[j]->model < p.sorted[i]->model) {
                CBodyPart* t = p.sorted[i];
                p.sorted[i] = p.sorted[j];
                p.sorted[j] = t;
            }
}

// Without a portal set the answer is -1, and render then skips its room visibility test.
int roomOf(const CVector& at) { return gPortalSet ? gPortalSet->findRoomForPoint(at) : -1; }
}  // namespace

CBodyPart* bodyPartSlots() { return pool().list; }
int bodyPartsTaken() { return pool().count; }

// The null model is what makes processBodyParts and render pass over the slot. Bones, bounds and
// included parts keep old values until dismemberIntoMe and finalize write them.
void CBodyPart::clear() {
    position = orientation = launchVelocity = CVector(0, 0, 0);
    model = nullptr;
    life = 0.0f;
    lights = SOmniLightInfo{};
    lightsFound = false;
    boneCount = 0;
}

CBodyPart* createBodyPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                          const CVorakActor*, int bloodType) {
    SBodyParts& p = pool();
    // Once the pool is full a random slot is overwritten and count stays at the limit, so a
    // pointer kept from an earlier call may come to stand for a different part.
    CBodyPart* b = p.count < kMaxBodyParts ? &p.list[p.count++] : &p.list[randomDraw() % kMaxBodyParts];
    b->clear();
    b->position = position;
    b->orientation = orientation;
    if (velocity) {
        b->launchVelocity = *velocity;
        const float l = velocity->length();
        // A speed of 1.5 is doubled to reach 3, with the direction kept. A zero velocity stays
        // zero, which also avoids dividing by zero.
        if (l > 0.0f && l < kMinLaunchSpeed) b->launchVelocity = *velocity * (kMinLaunchSpeed / l);
    } else {
        // The elevation lies between 45 and 90 degrees, so of the speed of 10 at least about 7.07
        // points upwards; the heading is free.
        const float e = fRand(kPi / 4.0f, kPi / 2.0f);
        const float h = fRand(0.0f, 2.0f * kPi);
        b->launchVelocity = CVector(kRandomLaunchSpeed * std::cos(e) * std::cos(h), kRandomLaunchSpeed * std::sin(e),
                                    kRandomLaunchSpeed * std::cos(e) * std::sin(h));
    }
    b->bloodType = bloodType;
    sortByModel();
    return b;
}

void CBodyPart::dismemberIntoMe(CDeformableModelInstance& instance, int part) {
    // The model's own name (the instance's is empty when it was bound
    // without one).
    const char* name = instance.model && instance.model->modelName[0] ? instance.model->modelName
                                                                       : instance.getModelName();
    if (!instance.model || part < 0 || part >= kBodyPartMaxParts || part >= instance.model->getPartCount()) {
        debugPrintf("BODYPART WARNING: Part %d is not a part of model '%s'\n", part, name);
        return;
    }
    // The status is cleared as a part is taken, so a second call for the same part ends here.
    if (!instance.getPartStatus(part)) return;
    instance.setPartStatus(part, false);
    // One slot holds one set of bones, so the parts gathered in it must all come from the same
    // model.
    if (model && model != instance.model) {
        debugPrintf("BODYPART WARNING: Tried to dismember from model '%s',\n  but body part was already setup with "
                    "model '%s'\n",
                    name, model->modelName);
        return;
    }
    if (!model) {
        // Checked before the model is stored: on refusal the slot stays empty, and the copy below
        // cannot run past the end of bones.
        if (instance.boneCount < 0 || instance.boneCount > kBodyPartMaxBones) {
            debugPrintf("BODYPART WARNING: Model '%s' has %d bones, more than a body part holds\n",
                        name, instance.boneCount);
            return;
        }
        model = instance.model;
        for (bool& f : partIncluded) f = false;
        // The pose is copied once, with the first part, and later parts reuse it. The matrices are
        // cached first because getOneMatrix is read for each bone right after.
        instance.cacheAllMatrices();
        boneCount = instance.boneCount;
        for (int i = 0; i < boneCount; ++i) bones[i] = instance.getOneMatrix(i);
    }
    partIncluded[part] = true;
}

// Call it after the last dismemberIntoMe, since the box is measured over the parts included so
// far.
void CBodyPart::finalize() {
    if (!model) return;
    model->calcBoundingBox(&bounds, bones, partIncluded);
    const CVector c = (bounds.min + bounds.max) * 0.5f;
    // Moves the box centre to the origin, so that the piece spins about its own middle and not
    // about the model's origin.
    for (int i = 0; i < boneCount; ++i) {
        bones[i].m[0][3] -= c.x;
        bones[i].m[1][3] -= c.y;
        bones[i].m[2][3] -= c.z;
    }
    CMatrix m;
    m.genMatrix(orientation);
    // Makes up for the shift of the bones so the piece does not jump. With no rotation and a
    // centre of (0, 1, 0), the bones go down by 1 and the position goes up by 1.
    position = position + m.xformB2I(c);
    // The bones have moved, so the box is measured again. render relies on it being centred when
    // it takes the length of bounds.max as the radius.
    model->calcBoundingBox(&bounds, bones, partIncluded);
    collisionMode = 0;
    CVector at = position, v = launchVelocity;
    create(&at, &v, kFlightLife);
    newSpin(*this);
    restTime = 0.0f;
    restPoint = position;
    room = roomOf(position);
    lights = SOmniLightInfo{};
    lightsFound = false;
}

int CBodyPart::hit(CVector*) {
    const float dt = frameSeconds;
    // restPoint is where the previous hit happened, so this asks whether the piece has hardly
    // moved between two hits. Such hits add up frame time: at 0.05 seconds a frame the 14th in a
    // row passes 0.666 and stops the piece. One hit farther away starts the count again.
    if ((restPoint - position).length() < kRestDistance) {
        restTime += dt;
        spin = spin * 0.5f;
        if (restTime > kRestSeconds) moving = 0;
    } else {
        restTime = 0.0f;
        if (bloodType == kBloodRed) {
            const CVector size = bounds.max - bounds.min;
            // Speed times box volume stands for the weight of the blow. At 20 or less there is no
            // thud; 32 gives a volume of 0.7, and from 83.2 upwards it stays at 1.5.
            const float m = velocity.length() * size.x * size.y * size.z;
            const int ground = thudGround(hitGroundType);
            if (m > 20.0f && ground >= 0) {
                const float volume = std::fmin(1.5f, 0.2f + m / 64.0f);
                SBodyParts& p = pool();
                // With four places in the ring, a fifth thud cuts off the oldest one.
                p.nextSound = (p.nextSound + 1) % kImpactSounds;
                fireCalls().killSfx(p.sounds[p.nextSound]);
                char name[96];
                std::snprintf(name, sizeof name, "bodypart-%s.wav @ %f", getGroundTypeCode(ground), double(volume));
                p.sounds[p.nextSound] = fireCalls().startSfx(this, name, &position);
            }
        }
    }
    restPoint = position;
    return 0;
}

void processBodyParts(float dt) {
    SBodyParts& p = pool();
    for (int i = 0; i < p.count; ++i) {
        CBodyPart& b = p.list[i];
        if (!b.model || suppressed(b)) continue;
        if (b.life <= 0.0f || !b.moving) {
            // A resting piece is checked against the room part it last hit. Each index is tested
            // before it is used, and if that part is now disabled the piece is launched again from
            // a standstill with 5 seconds of life.
            if (b.hitRoom >= 0 && b.hitRoomPart >= 0 && gPortalSet && b.hitRoom < gPortalSet->roomCount &&
                gPortalSet->rooms[b.hitRoom] && b.hitRoomPart < gPortalSet->rooms[b.hitRoom]->collisionPartCount &&
                (gPortalSet->rooms[b.hitRoom]->collisionParts[b.hitRoomPart].flags & kRoomPartFlagDisabled)) {
                CVector at = b.position, still(0, 0, 0);
                b.create(&at, &still, kRelaunchLife);
            }
            continue;
        }
        b.process();
        b.orientation = b.orientation + b.spin * dt;
        // At 0.05 seconds a frame this takes off 5 percent of the spin each frame.
        b.spin = b.spin * (1.0f - dt);
        // The chance is drawn once per frame, so at 30 frames a second a fast piece sheds about
        // 2.4 globs a second.
        if (b.velocity.length() > 1.0f && randBool(kBleedChance)) {
            CVector at = b.position, zero(0, 0, 0);
            gGore->createBloodGlob(&at, &zero, static_cast<EBloodType>(b.bloodType));
        }
        b.room = roomOf(b.position);
    }
}

void checkForBodyPartsInExplosion(CVector centre, float radius) {
    SBodyParts& p = pool();
    for (int i = 0; i < p.count; ++i) {
        CBodyPart& b = p.list[i];
        if ((centre - b.position).length() > radius) continue;
        const float k = fRand(10.5f, 12.5f);
        newSpin(b);
        b.restTime = 0.0f;
        CVector u = centre - b.position;
        const float l = u.length();
        // A piece exactly at the centre has no direction; the zero vector avoids the division and
        // sends it straight up.
        u = l > 0.0f ? u * (1.0f / l) : CVector(0, 0, 0);
        const float up = fRand(20.0f, 25.0f);
        // u points towards the centre, so the signs are turned to push outwards: with u = (-1, 0,
        // 0) and k = 11 the x speed is +11. The height difference is ignored in favour of the
        // random upward speed.
        CVector v(-u.x * k, up, -u.z * k), at = b.position;
        b.create(&at, &v, kFlightLife);
        b.restPoint = b.position;
    }
}

void CBodyPart::render() {
    if (!model || suppressed(*this)) return;
    if (gPortalSet && room >= 0 && !gPortalSet->isRoomPotentiallyVisible(room)) return;
    // The sphere test runs in the piece's frame: origin at its position.
    CMini3D::setOrigin(position);
    const float radius = bounds.max.length();
    float centre[3] = {0.0f, 0.0f, 0.0f};
    const bool onScreen =
        CMini3D::fogFlag ? CMini3D::checkSphereVisWithFog(centre, radius) : CMini3D::checkSphereVis(centre, radius);
    if (!onScreen || CMini3D::getPixelHeight(2.0f * radius, centre) < kMinPixels) return;
    gSet->setOmniLightsFromInfo(&lights, position, nullptr, 1);
    CMini3D::instance(orientation, CVector(0, 0, 0));
    if (gSet->isBoxVisible(bounds)) {
        // While a piece has life left its lights are looked up at each draw, as it may have moved.
        // After that the last result is kept.
        if (life > 0.0f || !lightsFound) {
            gSet->findOmniLightsOnPoint(&lights, position, (bounds.max - bounds.min).length(), room, true);
            lightsFound = true;
        }
        model->render(0, bones, partIncluded, nullptr);
    }
    // Stands outside the box test so that the instance call above is undone even when nothing was
    // drawn.
    CMini3D::instanceRestore();
}

void renderBodyParts() {
    SBodyParts& p = pool();
    for (int i = 0; i < p.count; ++i)
        if (p.sorted[i]) p.sorted[i]->render();
}

// The sorted pointers are cleared together with the slots, so nothing is drawn until
// createBodyPart sorts again.
void resetBodyParts() {
    SBodyParts& p = pool();
    p.count = 0;
    for (CBodyPart& b : p.list) b.clear();
    for (CBodyPart*& s : p.sorted) s = nullptr;
}
