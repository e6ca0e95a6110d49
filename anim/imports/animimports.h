// What the animation layer asks of the layers above it (the combat effects'
// severed body parts), and its one test seam. The layer never includes a
// higher layer's header: it calls up through this one record, which the
// composition root (system/wiring/) fills once at start-up. Until then, and
// for every entry it leaves alone, the record's own defaults apply: an
// upward entry does nothing and answers "none", so no call site tests an
// entry for null. The events the motion controller raises go through the
// world's record (world/imports/worldimports.h).
//
// The test seam: the rigid bodies, the simulated boxes and the soft body's
// triangle search put their collision queries to the level through
// levelCollision, whose default is the level's own query. Tests bind a small
// world of their own there (a floor, walls, boxes standing for actors) and
// count or force what it answers.
#pragma once

class CBodyPart;
class CCollisionInfo;
class CDeformableModelInstance;

// The level's own collision query (the portal set's collisionDetection):
// true on a hit, which q then holds (time, point, normal, what was hit);
// a triangle search collects into q's buffer.
bool levelCollisionDetection(CCollisionInfo& q);

struct SAnimImports {
    // The combat effects: copies one part of the instance's model, posed by
    // its bone matrices, into the severed body part. Nothing by default.
    void (*dismemberIntoBodyPart)(CBodyPart* bodyPart, CDeformableModelInstance& instance, int part) =
        [](CBodyPart*, CDeformableModelInstance&, int) {};
    // Test seam (a call down into the level): runs a collision query against
    // the level and the actors it does not ignore; true on a hit. The
    // level's own query by default.
    bool (*levelCollision)(CCollisionInfo& q) = levelCollisionDetection;
};

// The record in force.
const SAnimImports& animImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setAnimImports(const SAnimImports& imports);
