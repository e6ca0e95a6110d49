// World collision and area damage: every collision query walks the BSP into
// the half-spaces it reaches, tests the rooms of the leaves it reaches (their
// collision parts by the query's purpose, then their breakable pieces) and
// the actors filed at every node it visits. Area damage walks the same tree.
#include <cstring>
#include <initializer_list>

#include "runtime/base/gtfo.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/breaker.h"
#include "world/level/portbsp.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

namespace {

// Query purposes with a meaning of their own here.
constexpr int kPurposeLineOfSight = 1;
constexpr int kPurposeDamage = 2;
constexpr int kPurposeBreakersOnly = 3;

constexpr int kMaxDamagedActors = 512;

// The collision-part flags that keep a part out of a query of this purpose.
int excludedPartFlags(int purpose) {
    switch (purpose) {
    case 0:
    case 2:
    case 8:
    case 9:
        // A part flagged 0x200 is left out of a purpose 1 query but met by purposes 0, 2, 8 and 9,
        // while one flagged 0x4000 is the other way round. Flag 0x4 keeps a part out of every
        // purpose listed here.
        return 0x4 | 0x4000;
    case 1:
        return 0x4 | 0x200;
    case 4:
        return 0x4 | 0x80;
    case 5:
        return 0x4 | 0x400;
    case 6:
        return 0x4 | 0x800;
    default:
        // No purpose-specific exclusion: the caller still adds the disabled flag, so hidden parts
        // stay out even here.
        return 0;
    }
}

// Covers both the negative index that stands for a missing child and the root of -1 that means no
// BSP, so the walks may pass child indices on unchecked.
bool validNode(int n) { return n >= 0 && n < bspNodeCount; }

// Which sides of a node's plane a set of points lies on.
void addSides(const SBspNode& n, const CVector& p, bool* front, bool* back) {
    // A point exactly on the plane counts as front, as the node's own definition of its front side
    // has it.
    if (n.side(p) >= 0.0f) *front = true;
    else *back = true;
}

}  // namespace

// --- one part, one room -------------------------------------------------------------------

bool CRoom::CCollisionPart::collisionDetection(CCollisionInfo& q, const CVector& at) {
    // The box is tested before unpacking, so a part the query cannot touch takes no space in the
    // shared triangle cache and pushes no other part out of it.
    if (triCount <= 0 || q.trivialRejectBox(box)) return false;
    unpack(at);
    if (!q.intersectTriList(tris, triCount)) return false;
    q.hitGroundType = groundType;
    return true;
}

// Without stopAtFirstHit the loops go on after a hit, and the hit fields end up describing the
// last part or breaker that reported one. A caller that wants just a yes or no sets the flag and
// returns at the first.
bool CRoom::collisionDetection(CCollisionInfo& q) {
    if (q.trivialRejectBox(box)) return false;
    bool hit = false;
    if (q.purpose != kPurposeBreakersOnly) {
        // For purpose 1 this gives 0x4 | 0x200 | 0x1000 = 0x1204, and a part with any of those
        // bits is skipped.
        const int excluded = excludedPartFlags(q.purpose) | kRoomPartFlagDisabled;
        for (int p = 0; p < collisionPartCount; ++p) {
            CCollisionPart& part = collisionParts[p];
            if (part.flags & excluded) continue;
            if (!part.collisionDetection(q, origin)) continue;
            q.hitRoomPart = p;
            q.hitPartFlags = part.flags;
            hit = true;
            if (q.stopAtFirstHit) return true;
        }
    }
    const CPortalSet& set = *gPortalSet;
    if (firstBreaker >= 0 && firstBreaker < set.breakerCount) {
        // A room does not carry its own index, so it is taken from the room's first breaker. The
        // loop relies on a room's breakers lying next to each other in the list and ends at the
        // first that belongs to another room.
        const int me = set.breakers[firstBreaker].room;
        for (int b = firstBreaker; b < set.breakerCount && set.breakers[b].room == me; ++b) {
            if (!set.breakers[b].collisionDetection(q)) continue;
            q.hitRoom = me;
            q.hitBreaker = b;
            hit = true;
            if (q.stopAtFirstHit) return true;
        }
    }
    return hit;
}

// --- the walk ---------------------------------------------------------------------------

bool CPortalSet::collisionDetection(CCollisionInfo& q) {
    // This shortcut reports a hit without filling in any hit field, so it is kept to rays that ask
    // for line of sight and stop at the first hit, where the yes or no is the answer.
    if (q.purpose == kPurposeLineOfSight && q.kind == kCollisionRay && q.stopAtFirstHit) {
        // Rooms that cannot see each other block the line without a look at
        // their geometry.
        if (!canPossiblySeeRoomFromOtherRoom(findRoomForPoint(q.rayStart), findRoomForPoint(q.rayEnd))) return true;
    }
    // The marks are one global array used by each query in turn; left uncleared, rooms tested by
    // the previous query would be skipped in this one.
    memset(rayTraceVisitedRoomMark, 0, sizeof rayTraceVisitedRoomMark);
    if (!validNode(bspRoot)) return false;
    return collideWithBspNode(bspRoot, q);
}

// Visits the children (or the leaf's rooms) first and the actors filed at this node last. The side
// the shape starts on is walked before the far side, so a near hit can end the walk early or
// shorten what the far side has to be tested against.
bool CPortalSet::collideWithBspNode(int node, CCollisionInfo& q) {
    if (!validNode(node)) return false;
    const SBspNode& n = bspNodeList[node];
    bool result = false;
    // Walks a child; true when the walk must stop (a hit with the
    // stop-at-first-hit flag).
    auto walk = [&](int child) {
        // A hit below is remembered in result even when the walk goes on, so the final return
        // value covers the whole subtree.
        if (!collideWithBspNode(child, q)) return false;
        result = true;
        return q.stopAtFirstHit;
    };

    if (n.isLeaf()) {
        if (!q.ignoreWorld) {
            for (int leaf = node; leaf >= 0; leaf = bspNodeList[leaf].nextLeaf) {
                const int r = bspNodeList[leaf].room;
                // A room can fill several leaves; the mark makes the query test its geometry once,
                // however many of them it reaches.
                if (rayTraceVisitedRoomMark[r]) continue;
                const bool hit = rooms[r]->collisionDetection(q);
                rayTraceVisitedRoomMark[r] = 1;
                if (!hit) continue;
                q.hitRoom = r;
                if (q.stopAtFirstHit) return true;
                result = true;
            }
        }
    } else {
        switch (q.kind) {
        case kCollisionRay: {
            const bool nearFront = n.side(q.rayStart) > 0.0f;
            if (walk(nearFront ? n.front : n.back)) return true;
            // The end point is worked out after the near side was walked, so a hit there that
            // lowered intersectT can leave the far side out. With the start 4 in front and a delta
            // that loses 6, the end is at -2 for intersectT 1 and the back is walked; at 0.5 it is
            // at 1 and the back is skipped.
            const float s = n.side(q.rayStart + q.rayDelta * q.intersectT);
            if (nearFront ? s <= 0.0f : s >= 0.0f)
                if (walk(nearFront ? n.back : n.front)) return true;
            break;
        }
        case kCollisionSphere:
        case kCollisionFindTris: {
            // The centre's side goes first, and the other side only when the plane is nearer than
            // the radius. With radius 3, a centre 2 in front walks front and then back, while one
            // 5 in front walks the front alone.
            const float s = n.side(q.center);
            if (s > 0.0f) {
                if (walk(n.front)) return true;
                if (s < q.radius && walk(n.back)) return true;
            } else {
                if (walk(n.back)) return true;
                if (s > -q.radius && walk(n.front)) return true;
            }
            break;
        }
        case kCollisionMovingMesh:
        case kCollisionStillMesh: {
            // Each mesh point is classified twice, where it is now and where the motion scaled by
            // intersectT takes it, so a mesh that starts on one side and ends on the other reaches
            // both.
            bool front = false, back = false;
            for (int i = 0; i < q.meshPointCount && i < kCollisionMaxMeshPoints; ++i) {
                for (const CVector& p : {q.meshPoints[i], q.meshPoints[i] + q.meshMotion * q.intersectT}) {
                    if (n.side(p) > 0.0f) front = true;
                    else back = true;
                }
            }
            if (!back) {
                if (walk(n.front)) return true;
            } else if (!front) {
                if (walk(n.back)) return true;
            } else if (n.normal * q.meshMotion > 0.0f) {
                // The motion runs along the normal, from back to front, so the back is met first.
                // The || keeps the second child from being walked once the first has asked to
                // stop.
                if (walk(n.back) || walk(n.front)) return true;
            } else {
                if (walk(n.front) || walk(n.back)) return true;
            }
            break;
        }
        case kCollisionMovingSphere:
        case kCollisionParticle:
        case kCollisionCapsule: {
            // Each of these shapes has a different starting point, which only decides the side to
            // walk first; whether the far side is reached is left to the corners of sweepBounds.
            const CVector& p = q.kind == kCollisionMovingSphere ? q.center
                               : q.kind == kCollisionParticle   ? q.particleStart
                                                                : q.capsuleA;
            const bool nearFront = n.side(p) > 0.0f;
            if (walk(nearFront ? n.front : n.back)) return true;
            bool reachesFar = false;
            // One corner beyond the plane is enough. The box is no smaller a test than the shape
            // inside it, so this may walk a far side the shape itself misses, and the later tests
            // sort that out.
            for (int c = 0; c < 8 && !reachesFar; ++c) {
                const float s = n.side(q.sweepBounds.corner(c));
                reachesFar = nearFront ? s < 0.0f : s > 0.0f;
            }
            if (reachesFar && walk(nearFront ? n.back : n.front)) return true;
            break;
        }
        default:
            break;
        }
    }

    // An ignoreCount of -1 means that no actor is tested at all, rather than a list of ignored
    // ones.
    if (q.ignoreCount != -1 && q.purpose != kPurposeBreakersOnly) {
        for (CVorakActor* a = n.actors; a;) {
            CVorakActor* next = a->bspNext;
            // The cheap tests come first, so collideWithMe runs only for actors whose bounding
            // sphere the query can reach.
            if (!a->collisionOff && !q.trivialRejectSphere(a->boundsCentre, a->boundingRadius) &&
                !q.isActorIgnored(a) && a->collideWithMe(q)) {
                q.hitActor = a;
                if (q.stopAtFirstHit) return true;
                result = true;
            }
            a = next;
        }
    }
    return result;
}

// --- area damage -------------------------------------------------------------------------

namespace {

// The rooms one damageWorld call has reached. A room may fill several
// leaves of the BSP (the splits of its neighbours cut through it), and the
// walk must hurt its breakers, and meet its geometry, once per call however
// many of its leaves the shape reaches. Each call keeps its own marks, so a
// damage handler that damages the world again does not disturb them; none
// while no call is in progress.
u8* damageVisitedRoomMark = nullptr;

}  // namespace

int CPortalSet::damageWorld(CCollisionInfo& query, const SDamageInfo& damage,
                            bool (*filter)(const CCollisionInfo& hit, SDamageInfo* damage, void* user), void* user) {
    // The marks live on this call's stack and the pointer to the outer call's marks is put back
    // below, so nested calls each see only their own. An early return added between the two would
    // leave the pointer aimed at a dead array.
    u8 visited[kMaxPortalRooms] = {};
    u8* const outer = damageVisitedRoomMark;
    damageVisitedRoomMark = visited;
    // The walk tests actors and breakers against this copy, while the caller's query itself is
    // used on the room geometry and may be changed by it. The copy keeps those changes from
    // altering who gets hurt.
    CCollisionInfo* shape = query.cloneTemp();
    const int count = damageWorldRecursive(bspRoot, shape, query, damage, filter, user);
    shape->deleteMeTemp();
    damageVisitedRoomMark = outer;
    return count;
}

// Returns how many hits were handed to getHurt in this subtree. The node's actors are handled
// before its rooms or children, because actors may be filed at interior nodes as well as leaves.
int CPortalSet::damageWorldRecursive(int node, CCollisionInfo* shape, CCollisionInfo& query,
                                     const SDamageInfo& damage,
                                     bool (*filter)(const CCollisionInfo& hit, SDamageInfo* damage, void* user),
                                     void* user) {
    if (!validNode(node)) return 0;
    const SBspNode& n = bspNodeList[node];
    int count = 0;

    if (shape->ignoreCount != -1) {
        for (CVorakActor* a = n.actors; a;) {
            // Read before getHurt runs, so the loop can go on even if the actor leaves this list
            // while being hurt.
            CVorakActor* next = a->bspNext;
            if (!shape->trivialRejectSphere(a->boundsCentre, a->boundingRadius) && !shape->isActorIgnored(a)) {
                CCollisionInfo* copy = shape->cloneTemp();
                if (a->collideWithMe(*copy)) {
                    copy->hitActor = a;
                    SDamageInfo hurt = damage;
                    // The world hit point becomes an offset from the actor's position, turned into
                    // the actor's own axes. Breakers, further down, get the world point unchanged.
                    hurt.hitPoint = a->dirMat.xformI2B(copy->hitPoint - a->getPos());
                    hurt.hitPart = copy->hitPart;
                    hurt.hitGroundType = copy->hitGroundType;
                    // The filter gets a pointer to this victim's own copy of the damage, so it may
                    // alter it without touching the next victim's; returning false spares the
                    // victim and leaves it uncounted.
                    if (!filter || filter(*copy, &hurt, user)) {
                        a->getHurt(hurt);
                        ++count;
                    }
                }
                copy->deleteMeTemp();
            }
            a = next;
        }
    }

    if (n.isLeaf()) {
        const int r = n.room;
        if (damageVisitedRoomMark) {
            // Returns count rather than 0, since the actors filed at this leaf have already been
            // hurt even when its room was dealt with through another leaf.
            if (damageVisitedRoomMark[r]) return count;
            damageVisitedRoomMark[r] = 1;
        }
        if (!shape->ignoreWorld) {
            for (int b = rooms[r]->firstBreaker; b >= 0 && b < breakerCount && breakers[b].room == r; ++b) {
                CBreaker& breaker = breakers[b];
                if (shape->trivialRejectBox(breaker.box)) continue;
                CCollisionInfo* copy = shape->cloneTemp();
                if (breaker.collisionDetection(*copy)) {
                    copy->hitBreaker = b;
                    SDamageInfo hurt = damage;
                    hurt.hitPoint = copy->hitPoint;
                    hurt.hitPart = copy->hitPart;
                    hurt.hitGroundType = copy->hitGroundType;
                    if (!filter || filter(*copy, &hurt, user)) {
                        breaker.getHurt(hurt);
                        ++count;
                    }
                }
                copy->deleteMeTemp();
            }
        }
        // Run on the caller's query and not on a copy, so the caller can read where the shape met
        // the world after damageWorld returns.
        if (!query.ignoreWorld && rooms[r]->collisionDetection(query)) query.hitRoom = r;
        return count;
    }

    bool front = false, back = false;
    switch (shape->kind) {
    case kCollisionRay:
        addSides(n, shape->rayStart, &front, &back);
        addSides(n, shape->rayStart + shape->rayDelta, &front, &back);
        break;
    case kCollisionSphere: {
        const float s = n.side(shape->center);
        // A sphere that just touches the plane goes down both sides: with radius 5, a centre at 5
        // gives front and back, one at 6 only front.
        front = !(s < -shape->radius);
        back = !(s > shape->radius);
        break;
    }
    case kCollisionMovingMesh:
    case kCollisionStillMesh:
        for (int i = 0; i < shape->meshPointCount && i < kCollisionMaxMeshPoints; ++i)
            addSides(n, shape->meshPoints[i], &front, &back);
        break;
    default:
        break;
    }
    if (front) count += damageWorldRecursive(n.front, shape, query, damage, filter, user);
    if (back) count += damageWorldRecursive(n.back, shape, query, damage, filter, user);
    return count;
}

// Gathers actors by a sphere around the query, then tests each one exactly. The caller's
// structures are changed: damage gets the origin and the summed appliedAmount, and query keeps the
// damage purpose afterwards.
int CPortalSet::damageActors(CCollisionInfo& query, SDamageInfo& damage) {
    static const int characterHash = actorNameHash("CCharacter");
    CVector centre, origin;
    float radius;
    switch (query.kind) {
    case kCollisionSphere:
        centre = origin = query.center;
        radius = query.radius;
        break;
    case kCollisionRay:
        centre = (query.rayStart + query.rayEnd) * 0.5f;
        // Half the length about the midpoint covers the whole ray: a ray 10 long gives a sphere of
        // radius 5 that touches both ends.
        radius = 0.5f * query.rayLength;
        origin = query.rayStart;
        break;
    case kCollisionMovingMesh:
    case kCollisionMovingSphere:
    case kCollisionParticle:
    case kCollisionCapsule:
    case kCollisionStillMesh:
        centre = origin = (query.sweepBounds.min + query.sweepBounds.max) * 0.5f;
        radius = query.sweepBounds.computeBoundingSphereRadiusFromCenter();
        break;
    default:
        GTFO("CPortalSet::damageActors - bogus primitive type");
    }
    damage.origin = origin;

    CVorakActor* near[kMaxDamagedActors];
    const int found = findActorsInVicinity(centre, radius, near, kMaxDamagedActors, nullptr);
    query.purpose = kPurposeDamage;

    int count = 0;
    for (int i = 0; i < found; ++i) {
        CVorakActor* a = near[i];
        if (query.isActorIgnored(a)) continue;
        // Every actor meets the query as it was: a hit on one actor must not
        // hide the actors farther in.
        CCollisionInfo* q = query.cloneTemp();
        if (a->collideWithMe(*q)) {
            // The victim writes what it took; an actor that writes nothing
            // took nothing.
            SDamageInfo hurt = damage;
            // Cleared for each victim, because the copied damage may already carry the sum taken
            // by earlier ones, which would then be counted again.
            hurt.appliedAmount = 0.0f;
            CVector boneOrigin;
            if (q->kind == kCollisionSphere) {
                hurt.hitPoint = a->dirMat.xformI2B(q->center - a->getPos());
            } else if (q->kind == kCollisionStillMesh && q->hitPart >= 0 && actorCast(a, characterHash) &&
                       worldImports().bodyPartBoneOrigin(a, q->hitPart, &boneOrigin)) {
                // The body part goes to the victim only in this case; in the others hitPart stays
                // as the caller's damage had it.
                hurt.hitPoint = boneOrigin;
                hurt.hitPart = q->hitPart;
            } else {
                hurt.hitPoint = a->dirMat.xformI2B(q->hitPoint - a->getPos());
            }
            a->getHurt(hurt);
            // Only actors that report an amount above zero are counted, so the result can be lower
            // than the number of actors hit.
            if (hurt.appliedAmount > 0.0f) {
                damage.appliedAmount += hurt.appliedAmount;
                ++count;
            }
        }
        q->deleteMeTemp();
    }
    return count;
}
