// Character movement and collision: the capsule, the cached floor under the
// feet, gravity, the frame's capsule step that sweeps and slides through
// the world, stepping down and falling, turning toward a point and path
// following with crowd steering among allies.
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <cstring>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "objects/door/door.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/actor/attach.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

// Turns a wanted motion into a collided position. pathFind redirects the animation's displacement
// into moveDelta and its heading into deltaHeading; handleCollisionDetection then passes a
// body-frame move to collisionDetection, which rotates it into the world and lets bumpAround sweep
// the capsule and place it with setPos. The bumping flag chooses between flight driven by
// bodyVelocity and the walking step that keeps to the floor. These steps share floorHeightCache,
// which setPos drops when the character moves sideways or far vertically, so a floor height read
// before a move may be stale after it.
constexpr float kOnFloorTolerance = 0.01f;
constexpr float kFloorProbeDrop = 30.0f;
constexpr int kPurposeFloor = 8;
constexpr float kSweepExtension = 0.005f;
constexpr float kStepDownLimit = 3.0f;
constexpr float kFriction = 1.0f;
constexpr float kCrowdRadius = 5.0f;
constexpr float kDisableBelowFallOut = 200.0f;
constexpr int kPathFlagDirect = 0x200;

// True when the name holds "noCollision" anywhere, whatever the case.
bool namesNoCollision(const char* name) {
    // Kept in lower case because only the characters of the name are lowered before the
    // comparison.
    static const char kWord[] = "nocollision";
    const size_t n = sizeof kWord - 1;
    for (const char* p = name; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] && std::tolower(static_cast<unsigned char>(p[i])) == kWord[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// Falls back to a thirtieth of a second so that dividing a displacement by it never divides by
// zero.
float seconds() { return frameSeconds > 0.0f ? frameSeconds : 1.0f / 30.0f; }

}  // namespace

// --- the capsule and the floor ---------------------------------------------------------

void CCharacter::getCapsule(CVector* bottom, CVector* top, float* r) const {
    *bottom = location.pos() + dirMat.xformB2I(CVector(0.0f, radius + capsuleHeightAdjust, 0.0f));
    *top = location.pos() + dirMat.xformB2I(CVector(0.0f, height - radius, 0.0f));
    *r = radius;
}

// Sweeps a slightly thinner sphere down 30 units from the upper body, and the sphere's lowest
// point at contact is the floor. With height 6, radius 1 and feet on a flat floor, the centre
// starts 4.99 up and travels 4, and 4.99 - 4 - 0.99 gives 0. The call also changes state: it
// attaches to or releases a supporting actor and updates groundType and waterHeight, but only when
// the cache is empty.
float CCharacter::getFloorHeight() {
    if (floorHeightCache != kInvalidFloorHeight) return floorHeightCache;
    const float r = radius - 0.01f;
    const CVector start(location.x, location.y + (height - radius) - 0.01f, location.z);
    CCollisionInfo q;
    q.purpose = kPurposeFloor;
    q.setupMovingSphere(start, r, CVector(0.0f, -kFloorProbeDrop, 0.0f));
    q.ignoreActorType("CCharacter");
    float floor;
    if (gSet->collisionDetection(q)) {
        floor = start.y - kFloorProbeDrop * q.intersectT - r;
        if (q.hitActor && getHowImPositioned() != 3) restOnActor(q.hitActor);
        else stopRestingOnActor();
        groundType = q.hitGroundType;
    } else {
        stopRestingOnActor();
        // Nothing within reach: the floor is taken to lie where the sphere ended, 26 units below
        // the feet in the same example.
        floor = start.y - r - kFloorProbeDrop;
    }
    floorHeightCache = floor;
    waterHeight = gSet->getWaterHeight(location.pos());
    if (waterHeight > floor) groundType = 6;
    return floor;
}

bool CCharacter::isOnGround() { return std::fabs(location.y - getFloorHeight()) <= kOnFloorTolerance; }

// Compares squared distances, so a character exactly r away keeps its cached floor.
void CCharacter::notifySetGeometryChanged(const CVector& point, float r) {
    const CVector d = location.pos() - point;
    if (d * d < r * r) invalidateFloorHeight();
}

void CCharacter::restingOnActorNotify(SRestingOnActorNotify& notice) {
    if (!restingOn) return;
    // The support carries the character along only if the feet are touching it and it still
    // exists.
    if (std::fabs(location.y - getFloorHeight()) <= kOnFloorTolerance && notice.kind != kRestingSupportDestroyed)
        setPos(&notice.newPos, &notice.newOrient);
    stopRestingOnActor();
    // A small vertical ride leaves the cache intact in setPos, so it is dropped here by hand; the
    // new probe then attaches to whatever actor is underneath now.
    invalidateFloorHeight();
    getFloorHeight();
}

void CCharacter::setPos(const CVector* pos, const CVector* orientation) {
    // Must run before the base call, while location still holds the old position. Vertical moves
    // of up to 5 units keep the cache, because the floor below the same spot is normally
    // unchanged; this lets the snap to the floor avoid another probe.
    if (pos && (pos->x != location.x || pos->z != location.z || std::fabs(pos->y - location.y) > 5.0f))
        invalidateFloorHeight();
    CVorakActor::setPos(pos, orientation);
}

void CCharacter::warpTo(const CVector& pos, const CVector& orientation) {
    CVorakActor::warpTo(pos, orientation);
    // Speed gathered at the old place must not carry into the new one.
    bodyVelocity = CVector(0, 0, 0);
}

void CCharacter::addGravity(float dt, float factor) {
    if (model.model && namesNoCollision(model.getCurMotionPtr()->name)) {
        // collisionDetection does not move the character during such a motion, so gravity must not
        // build up a speed that would be released when it ends.
        bodyVelocity = CVector(0, 0, 0);
        return;
    }
    bodyVelocity.y -= factor * dt * gGame->gravity;
}

// --- the frame's capsule step ----------------------------------------------------------

bool CCharacter::shouldTurnoffCollision(int) { return false; }

// Run when collision comes back on, so that characters already overlapping can walk apart instead
// of being treated as blocking each other. Only this character's list is emptied first; the other
// may still hold an entry from before, hence the duplicate check.
void CCharacter::refillTempIgnoreList() {
    tempIgnoreCount = 0;
    CVorakActor* near[100];
    const int found = gSet->findActorsInVicinity(location.pos(), 50.0f, near, 100, "CCharacter");
    for (int i = 0; i < found; ++i) {
        auto* other = static_cast<CCharacter*>(actorCast(near[i], CCharacter::registryEntry.nameHash));
        if (!other || other == this || !overlapsForIgnore(other)) continue;
        // Both keep the other until they part.
        for (CCharacter* a : {static_cast<CCharacter*>(this), other}) {
            CCharacter* b = a == this ? other : this;
            bool listed = false;
            for (int k = 0; k < a->tempIgnoreCount; ++k) listed = listed || a->tempIgnoreList[k] == b;
            if (listed) continue;
            // One full list does not spoil the pair, since shouldCollideWithCharacter accepts an
            // entry on either side.
            if (a->tempIgnoreCount >= kTempIgnoreMax) {
                debugPrintf("CHARACTER: **WARNING** Too many actors in temporary ignore collision list for "
                            "character '%s'.\n",
                            a->name);
                continue;
            }
            a->tempIgnoreList[a->tempIgnoreCount++] = b;
        }
    }
}

void CCharacter::handleCollisionDetection(int motionState, float dt) {
    if (shouldTurnoffCollision(motionState)) {
        tempIgnoreCount = 0;
        collisionOff = 1;
    } else if (collisionOff) {
        collisionOff = 0;
        refillTempIgnoreList();
    }

    const float floor = getFloorHeight();
    // Feet more than 0.01 above the floor put the character in flight, even if the flag was
    // cleared during the last frame.
    if (location.y > floor && location.y - floor > kOnFloorTolerance) bumping = 1;
    if (bumping) {
        CVector move = bodyVelocity * dt;
        collisionDetection(move);
        // collisionDetection may clear bumping on landing or at low speed, in which case the
        // walking step below runs in the same frame; the vertical part is removed so it does not
        // add to the fall.
        moveDelta.y = 0.0f;
    }
    if (!bumping) {
        CVector move = moveDelta + model.displacement;
        if (holdPosFlag && holdPosActive) move.x = move.z = 0.0f;
        collisionDetection(move);
    } else {
        // Still in flight: the walking motion is discarded so it cannot pile up and be released on
        // landing.
        moveDelta = CVector(0, 0, 0);
        model.displacement = CVector(0, 0, 0);
    }
}

// Takes a move in body coordinates and applies it in world coordinates. Contact records are
// cleared first, so after an early return they read as no contact.
void CCharacter::collisionDetection(CVector& move) {
    contactCount = 0;
    contactFlag = 0;
    for (int i = 0; i < kMaxContacts; ++i) {
        contactFaceIds[i] = -1;
        contactNormals[i] = contactMoves[i] = CVector(0, 0, 0);
    }
    for (CVector& c : contactTriangles) c = CVector(0, 0, 0);
    contactActor = nullptr;
    contactGroundType = 1;

    if (model.model && namesNoCollision(model.getCurMotionPtr()->name)) {
        bodyVelocity = CVector(0, 0, 0);
        return;
    }
    const CVector w = dirMat.xformB2I(move);
    const bool grounded = std::fabs(location.y - getFloorHeight()) <= kOnFloorTolerance && w.y <= 0.0f;
    // Standing still on the floor needs no sweep.
    if (grounded && w.x == 0.0f && w.z == 0.0f) {
        bumping = 0;
        bodyVelocity = CVector(0, 0, 0);
        return;
    }
    const CVector start = location.pos();
    if (bumping) {
        bumpAround(w);
        // Velocity is derived again from the distance really covered, so whatever a wall or floor
        // stopped is lost. Below 10 units per second flight ends for this frame;
        // handleCollisionDetection resumes it next frame if the floor is still out of reach.
        bodyVelocity = dirMat.xformI2B((location.pos() - start) / seconds());
        if (bodyVelocity.length() < 10.0f) bumping = 0;
    } else {
        // Sideways first, vertical second: the floor has to be read at the new spot before the
        // height can be settled.
        if (w.x != 0.0f || w.z != 0.0f) bumpAround(CVector(w.x, 0.0f, w.z));
        float floor = getFloorHeight();
        // Walking onto slightly higher ground leaves the feet below the new floor, so they are
        // lifted to it directly, without a sweep.
        if (location.y <= floor && requestedSoftBodyState <= 0) {
            CVector onFloor = location.pos();
            onFloor.y = floor;
            setPos(&onFloor, nullptr);
        }
        const float gap = (location.y + w.y) - floor;
        float vertical = w.y;
        bool snapped = false;
        // Either the move would end below the floor, or a grounded character meets a drop of less
        // than 3 units and follows it down. With no vertical move, a drop of 2 gives vertical -2;
        // a drop of 4 leaves the height alone, and the next frame starts a fall.
        if (gap <= 0.0f || (grounded && gap < kStepDownLimit)) {
            vertical = floor - location.y;
            snapped = true;
        }
        if (vertical != 0.0f) bumpAround(CVector(0.0f, vertical, 0.0f));
        if (std::fabs(location.y - getFloorHeight()) <= kOnFloorTolerance) {
            bodyVelocity = CVector(0, 0, 0);
        } else if (snapped || contactFlag) {
            bodyVelocity = dirMat.xformI2B((location.pos() - start) / seconds());
            const float l = bodyVelocity.length();
            if (l > 100.0f) bodyVelocity = bodyVelocity * (100.0f / l);
        }
    }

    const float fallOut = gSit->fallOutHeight;
    // Below the fall-out height a living character is killed once; 200 units further down the
    // actor is disabled as well.
    if (location.y < fallOut) {
        if (getDeadState() == 0) killMe(kDeathFall, nullptr, 0.0f);
        if (location.y < fallOut - kDisableBelowFallOut) gSit->enableActor(this, false);
    }
}

// Sweeps the capsule along move, stops short of what it hits and retries with the part of the move
// that slides along the surface, for at most three passes. The contact arrays keep filling across
// calls within one collisionDetection, so the sideways and vertical sweeps share their capacity.
void CCharacter::bumpAround(CVector move) {
    float firstLength = move.length();
    const CVector firstDir = firstLength > 0.0f ? move / firstLength : CVector(0, 0, 0);
    CCollisionInfo q;
    for (int pass = 0; pass < 3; ++pass) {
        const float length = move.length();
        if (contactCount >= kMaxContacts || length <= 0.0f) break;
        // Looks 0.005 units beyond the move so that a surface just past its end is noticed: a move
        // of length 1 is swept at 1.005.
        const float extension = 1.0f + kSweepExtension / length;
        const CVector sweep = move * extension;
        CVector a, b;
        float r;
        // Fetched anew on each pass because setPos has moved the character since.
        getCapsule(&a, &b, &r);
        q.setDefaults();
        q.setupCapsule(a, b, r, sweep);
        q.ignoreActor(this);
        // Written before the outcome is known, which is why the contact count is checked at the
        // top of the pass.
        contactMoves[contactCount] = move;
        const bool hit = gSet->collisionDetection(q);
        if (hit) {
            contactFaceIds[contactCount] = q.hitFaceIndex;
            contactNormals[contactCount] = q.hitNormal;
            for (int k = 0; k < 3; ++k) contactTriangles[contactCount * 3 + k] = q.hitTriangle[k];
            if (q.hitActor) {
                contactActor = q.hitActor;
                if (actorCast(q.hitActor, CDoor::registryEntry.nameHash)) bumpedFlag = 1;
            }
            contactFlag = 1;
            contactGroundType = q.hitGroundType;
            ++contactCount;
        }
        // A miss uses 2, which the clamp below turns into the whole move.
        float t = hit ? q.intersectT : 2.0f;
        // Rounding noise around zero must not count as starting inside a surface.
        if (std::fabs(t) < 0.000001f) t = 0.0f;
        CVector n = hit ? q.hitNormal : CVector(0, 0, 0);
        if (t < 0.0f) {
            // Started inside: out along the normal by the depth and a little.
            const CVector out = location.pos() + n * ((n * (sweep * t)) + kSweepExtension);
            // The move itself is untouched, so the next pass tries it again from the freed
            // position.
            setPos(&out, nullptr);
            continue;
        }
        if (n.length() > 0.0f) n.normalize();
        if (hit) {
            // Converts the hit from a fraction of the longer sweep to one of move, then backs off
            // so that about 0.005 remains between capsule and surface. Head on with length 1 and a
            // wall at 0.5, intersectT is about 0.4975, t becomes 0.5 and ends at 0.495. The cosine
            // is held to at least 0.1, which limits the retreat at grazing angles to 0.05 units.
            t *= extension;
            const float c = std::fmax(std::fabs(move * n) / length, 0.1f);
            t -= kSweepExtension / (length * c);
            if (t < 0.0f) t = 0.0f;
        }
        if (t > 1.0f) t = 1.0f;
        const CVector to = location.pos() + move * t;
        setPos(&to, nullptr);

        const CVector remaining = move * (1.0f - t);
        // Negative when moving into the surface; subtracting this part leaves only the motion
        // along it.
        const float along = remaining * n;
        CVector slide = remaining - n * along;
        if (bumping || slide.y < -0.9f) {
            // Friction takes as much length from the slide as was pressed into the surface. On
            // flat ground a remainder of (4, -3, 0) slides on by 1, while (3, -4, 0) stops and
            // ends the flight. After a miss both lengths are zero, so a free fall keeps bumping
            // set.
            const float f = -along * kFriction;
            const float slideLength = slide.length();
            if (slideLength < f) {
                slide = CVector(0, 0, 0);
                bumping = 0;
                break;
            }
            if (slideLength > 0.0f) slide = slide * ((slideLength - f) / slideLength);
        }
        move = slide;
        if (t > 0.9f) break;
        const float l = move.length();
        // A roughly level move that has been deflected nearly straight up or down ends here, so
        // walking into a wall does not climb or slide down it.
        if (firstDir.y > -0.3f && firstDir.y < 0.5f && l > 0.0f && std::fabs(move.y / l) > 0.9f) break;
    }
}

// Either character can veto the collision, through collisionOff or through its own ignore list.
bool CCharacter::shouldCollideWithCharacter(CCharacter* other) {
    if (!other || collisionOff || other->collisionOff) return false;
    for (int i = 0; i < tempIgnoreCount; ++i)
        if (tempIgnoreList[i] == other) return false;
    for (int i = 0; i < other->tempIgnoreCount; ++i)
        if (other->tempIgnoreList[i] == this) return false;
    return true;
}

// --- turning ---------------------------------------------------------------------------

void CCharacter::rotateToFace(const CVector& point) {
    // turnRate is the turn still allowed and is set to zero once used, so a second call does
    // nothing until it is refilled. With turnRate 0.1, a yaw of 0.3 turns by 0.1 at full control,
    // and a yaw of 0.05 gives a control of 0.5.
    if (turnRate <= 0.0f) return;
    const float yaw = delta2Orient(dirMat.xformI2B(point - location.pos())).y;
    deltaHeading = limit(-turnRate, yaw, turnRate);
    controls.turn = limit(-1.0f, deltaHeading / turnRate, 1.0f);
    turnRate = 0.0f;
}

void CCharacter::applyDeltaHeading() {
    if (deltaHeading == 0.0f) return;
    CVector o = orient;
    o.y += deltaHeading;
    // Cleared once taken, so a turn is applied only once.
    deltaHeading = 0.0f;
    setOrient(o);
}

// --- path following --------------------------------------------------------------------

bool CCharacter::isDisplacementSignificant(const CVector& d) {
    return d.x > 0.01f || d.x < -0.01f || d.y > 0.01f || d.y < -0.01f || d.z > 0.01f || d.z < -0.01f;
}

// Has a lasting effect: point stays in pathQuery as the destination that pathFind steers for.
bool CCharacter::determinePathFindValidity(const CVector& point) {
    pathQuery.start = location.pos();
    pathQuery.dest = point;
    return pathQuery.pathFind() != kPathFindFailed;
}

// Returns 1 on arrival, 0 while under way and -1 when no path is found. Needs pathQuery.dest set
// beforehand, and must run before handleCollisionDetection, which consumes the moveDelta built
// here.
int CCharacter::pathFind(bool direct, float arriveRadius) {
    const CVector d = pathQuery.dest - location.pos();
    // Arrival is tested against a box, not a circle, and allows almost 4 units of height
    // difference.
    const bool arrived =
        std::fabs(d.y) < 4.0f && std::fabs(d.x) < arriveRadius + 0.01f && std::fabs(d.z) < arriveRadius + 0.01f;

    const CVector travel = model.displacement;
    // The animation's travel is taken out here and returned through moveDelta in the path's
    // direction; left in place, it would be counted twice. On a failed path it is simply dropped.
    model.displacement = CVector(0, 0, 0);
    pathQuery.start = location.pos();
    const int result = pathQuery.pathFind();
    if (result == kPathFindFailed) {
        pathTarget = pathTargetFar = CVector(0, 0, 0);
        if (arrived) return 1;
        pathQuery.nextFlags = -1;
        pathQuery.linkFlags = -1;
        return -1;
    }

    // A jump pending near the character: it turns toward the far end.
    const CVector next = pathQuery.next;
    if (pathQuery.linkFlags != 0 && next.x < kUnsetPosition && std::fabs(next.x - location.x) <= 5.0f &&
        std::fabs(next.y - location.y) <= 3.0f && std::fabs(next.z - location.z) <= 5.0f) {
        if (turnRate > 0.0f) rotateToFace(pathQuery.linkPoint);
        pathTarget = pathTargetFar = CVector(0, 0, 0);
        return 0;
    }
    // The sign test matters: the -1 stored after a failure has every bit set and would otherwise
    // read as direct.
    if (pathQuery.nextFlags > 0 && (pathQuery.nextFlags & kPathFlagDirect)) direct = true;

    CVector desired = dirMat.xformI2B(next - location.pos());
    desired.y = 0.0f;

    // Crowd steering among allies within 5 units, not behind.
    CVector separation(0, 0, 0), cohesion(0, 0, 0), alignment(0, 0, 0);
    int n = 0;
    for (int i = 0; i < kMaxNearCharacters; ++i) {
        CCharacter* c = gSet->nearCharacterList[i].character;
        // The list is filled from the front, so the first empty slot ends it.
        if (!c) break;
        if (c == this || getAlliance(c) < 100 || c->getDeadState() != 0) continue;
        const CVector toC = c->location.pos() - location.pos();
        const float dist = toC.length();
        if (dist > kCrowdRadius) continue;
        // Skips allies more than 135 degrees off the facing direction, on either side.
        if (std::fabs(delta2Orient(dirMat.xformI2B(toC)).y) > 2.35619f) continue;
        // An ally without a path direction of its own gets a push 4 units long, which its next
        // pathFind adds to its course. This comes before the priority test, so lower-priority
        // allies are pushed too, although they do not affect the steering here.
        if (!isDisplacementSignificant(c->pathTarget)) {
            const float l = desired.length();
            c->pathTargetFar = l > 0.0f ? desired * (4.0f / l) : CVector(0, 0, 0);
        }
        if (c->processPriority < processPriority) continue;
        // Falls from 1 at no distance to 0 at 5 units; an ally 2 units away weighs 0.6.
        const float w = (kCrowdRadius - dist) / kCrowdRadius;
        if (dist > 0.0f) separation += (location.pos() - c->location.pos()) / dist;
        cohesion += c->location.pos() * w;
        alignment += c->pathTarget * w;
        ++n;
    }
    if (n > 0) {
        cohesion = (cohesion + location.pos()) / float(n + 1);
        if (cohesion.length() > 0.0f) cohesion.normalize();
        alignment = (alignment + pathTarget) / float(n + 1);
        if (alignment.length() > 0.0f) alignment.normalize();
        const float s = separation.length();
        const float total = (separation + cohesion + alignment).length();
        if (total > 0.0f) {
            // The larger the separation's share of the total, the less the other two pulls count.
            cohesion = cohesion * (1.0f - s / total);
            alignment = alignment * (1.0f - s / total);
        }
        separation.y = cohesion.y = alignment.y = 0.0f;
        CVector steer = separation + cohesion + alignment;
        // Only the axis across the main direction of travel is kept, so the crowd shifts the
        // character sideways without directly speeding it up or holding it back.
        if (std::fabs(desired.x) > std::fabs(desired.z)) steer.x = 0.0f;
        else steer.z = 0.0f;
        desired += steer;
    }
    desired += pathTargetFar;
    const float length = desired.length();

    float speedFactor = 1.0f;
    if (direct) {
        if (length > 0.0f) {
            // Direct movement strafes toward the point, leaving both the heading and turnRate
            // alone.
            controls.move = desired.z / length;
            controls.strafe = desired.x / length;
        }
    } else {
        const float yaw = delta2Orient(desired).y;
        const bool turned = turnRate > 0.0f;
        if (turned) {
            deltaHeading = limit(-turnRate, yaw, turnRate);
            controls.turn = deltaHeading / turnRate;
        }
        turnRate = 0.0f;
        const float a = std::fabs(yaw);
        // Speed depends on the angle before this turn: none beyond 90 degrees, full within 45 and
        // a straight ramp between. At 60 degrees it is about 0.67. With no turn left to spend the
        // character stays in place.
        if (!turned || a > 1.5708f) speedFactor = 0.0f;
        else if (a < 0.785398f) speedFactor = 1.0f;
        else speedFactor = (1.5708f - a) / (1.5708f - 0.785398f);
        controls.move = speedFactor;
    }

    const float travelLength = travel.length();
    if (travelLength > 0.0f && length > 0.0f) {
        // Keeps the animation's stride length but points it along desired, shortened if the target
        // is nearer. A stride of 0.3 toward a point 2 units away scales desired by 0.15.
        CVector redirected = length > travelLength ? desired * (travelLength / length) : desired;
        moveDelta += redirected * speedFactor;
    }
    // Kept for the allies, whose alignment reads it, and for this character's own next call.
    pathTarget = desired;
    // A push from an ally lasts for one call only.
    pathTargetFar = CVector(0, 0, 0);
    return arrived ? 1 : 0;
}
