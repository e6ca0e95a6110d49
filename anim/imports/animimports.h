// What the animation layer asks of the layers above it (the combat effects'
// severed body parts), and its one test seam. The layer never includes a
// higher layer's header: it calls up through this one record, which the
// composition root (system/wiring/) fills once at start-up. Until then, and
// for every entry it leaves alone, the record's own defaults apply: an
// upward entry does nothing and answers "none", so no call site tests an
// entry for null. The events the motion controller raises go through the
// world's record (world/imports/worldimports.h), and so do the collision
// queries that the rigid bodies, the simulated boxes and the soft body's
// triangle search put to the level (its levelCollision seam, where tests bind
// a small world of their own).
#pragma once

class CBodyPart;
class CDeformableModelInstance;

struct SAnimImports {
    // The combat effects: copies one part of the instance's model, posed by
    // its bone matrices, into the severed body part. Nothing by default.
    void (*dismemberIntoBodyPart)(CBodyPart* bodyPart, CDeformableModelInstance& instance, int part) =
        [](CBodyPart*, CDeformableModelInstance&, int) {};
};

// The record in force.
const SAnimImports& animImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setAnimImports(const SAnimImports& imports);
