// A small world for the rigid bodies and simulated boxes, bound through
// the world's collision seam (SWorldImports::levelCollision): a
// floor, walls and blocks made of triangles, answered with the collision
// record's own triangle tests, and actors (boxes in the world) that answer
// unless the query ignores them. It counts the queries
// and the actors hit. Used by the rigid-body tests and benchmarks.
#pragma once
#include <vector>

#include "world/imports/worldimports.h"
#include "tests/support/imports_fixture.h"
#include "world/actor/actor.h"
#include "world/collision/collisioninfo.h"

namespace rigidtest {

struct SFakeWorld {
    struct SActorBox {
        CVorakActor* actor;
        CBoundingBox3D box;
    };
    std::vector<SCollisionTri> tris;
    std::vector<SActorBox> actors;
    int queries = 0;
    int actorHits = 0;

    void clear() {
        tris.clear();
        actors.clear();
        queries = actorHits = 0;
    }
    void addTri(const CVector& a, const CVector& b, const CVector& c) {
        SCollisionTri t;
        t.v0 = a;
        t.v1 = b;
        t.v2 = c;
        t.computeNormal();
        tris.push_back(t);
    }
    // A quad of corners in order a, b, c, d, counter-clockwise seen from the
    // side it faces.
    void addQuad(const CVector& a, const CVector& b, const CVector& c, const CVector& d) {
        addTri(a, b, c);
        addTri(a, c, d);
    }
    // A floor at height y facing up, over x and z in -half .. half.
    void addFloor(float y, float half) {
        addQuad(CVector(-half, y, -half), CVector(-half, y, half), CVector(half, y, half), CVector(half, y, -half));
    }
    // A wall across x = x0 facing -x (toward smaller x), y and z in
    // -half .. half.
    void addWallFacingMinusX(float x0, float half) {
        addQuad(CVector(x0, -half, -half), CVector(x0, -half, half), CVector(x0, half, half),
                CVector(x0, half, -half));
    }
    // A wall across x = x0 facing +x.
    void addWallFacingPlusX(float x0, float half) {
        addQuad(CVector(x0, -half, -half), CVector(x0, half, -half), CVector(x0, half, half),
                CVector(x0, -half, half));
    }
    // A wall across z = z0 facing -z, and one facing +z.
    void addWallFacingMinusZ(float z0, float half) {
        addQuad(CVector(-half, -half, z0), CVector(-half, half, z0), CVector(half, half, z0),
                CVector(half, -half, z0));
    }
    void addWallFacingPlusZ(float z0, float half) {
        addQuad(CVector(-half, -half, z0), CVector(half, -half, z0), CVector(half, half, z0),
                CVector(-half, half, z0));
    }
    // A room: the floor at 0 and four walls facing in at x and z = +-r.
    void addRoom(float r) {
        addFloor(0.0f, 2.0f * r);
        addWallFacingMinusX(r, 2.0f * r);
        addWallFacingPlusX(-r, 2.0f * r);
        addWallFacingMinusZ(r, 2.0f * r);
        addWallFacingPlusZ(-r, 2.0f * r);
    }
    void addActor(CVorakActor* actor, const CBoundingBox3D& box) { actors.push_back({actor, box}); }

    bool answer(CCollisionInfo& q) {
        ++queries;
        bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        for (const SActorBox& a : actors) {
            if (q.isActorIgnored(a.actor) || !q.intersectBox(a.box)) continue;
            q.hitActor = a.actor;
            ++actorHits;
            hit = true;
        }
        return hit;
    }
};

inline SFakeWorld& fakeWorld() {
    static SFakeWorld world;
    return world;
}

inline bool fakeCollisionDetection(CCollisionInfo& q) { return fakeWorld().answer(q); }

// Binds the fake world (emptied) for the scope and puts the record in
// place before back.
class SBindFakeWorld {
public:
    SBindFakeWorld() {
        fakeWorld().clear();
        SWorldImports fake = worldImports();
        fake.levelCollision = fakeCollisionDetection;
        setWorldImports(fake);
    }
    ~SBindFakeWorld() { fakeWorld().clear(); }
    SBindFakeWorld(const SBindFakeWorld&) = delete;
    SBindFakeWorld& operator=(const SBindFakeWorld&) = delete;
    SFakeWorld& world() { return fakeWorld(); }

private:
    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
};

}  // namespace rigidtest
