// Severed body parts: the pieces of a character's skinned model that fly off
// when a part is cut. Each is a physical particle (effects/fire/particle.h)
// holding a frozen copy of the character's pose for the parts it holds; it
// tumbles, thuds by surface when it lands, bleeds droplets while it moves,
// and stays on the ground afterwards.
//
// There is a fixed pool of 50, taken in order and, once full, replaced at
// random (possibly a piece still in the air). The gore steps, draws and
// empties the pool (effects/gore/gore.h); explosions push the pieces in
// their radius.
#pragma once
#include "effects/fire/particle.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"
#include "world/scene/scenelights.h"

class CDeformableModel;
class CDeformableModelInstance;
class CVorakActor;

constexpr int kMaxBodyParts = 50;
constexpr int kBodyPartMaxBones = 120;
constexpr int kBodyPartMaxParts = 100;

class CBodyPart : public CVorakParticle {
public:
    CVector orientation;     // pitch, heading, bank of the piece
    CVector launchVelocity;  // given at creation
    CVector spin;            // radians per second
    const CDeformableModel* model = nullptr;  // the parts' model; null: free
    bool partIncluded[kBodyPartMaxParts] = {};
    // The model's bone matrices at the cut, re-centred on the piece.
    CXForm bones[kBodyPartMaxBones];
    int boneCount = 0;
    int bloodType = 0;
    CBoundingBox3D bounds;   // of the included parts, around the origin
    float restTime = 0.0f;   // seconds spent bouncing in place
    CVector restPoint;       // the last impact point
    int room = -1;
    SOmniLightInfo lights{};
    bool lightsFound = false;  // lights looked up at least once

    // Moves one model part of a character's instance into this piece and
    // hides it there. Nothing when the part is already hidden. Refused, with
    // a warning on the debug output and the part left hidden on the
    // character: a part of another model than the one the piece holds, a
    // part outside 0..99 or the model's parts, a skeleton of more than 120
    // bones.
    void dismemberIntoMe(CDeformableModelInstance& instance, int part);
    // Centres the piece on its parts' box and launches it (10 s of flight,
    // a random spin). Nothing when no part was moved in.
    void finalize();

    // Rest after two thirds of a second of bouncing in place; otherwise a
    // thud by surface for red blood; always bounces.
    int hit(CVector* normal) override;
    // Draws the included parts in the frozen pose.
    void render() override;
    // Empties the slot.
    void clear();
};

// A new severed body part at a position and orientation, moving at velocity
// (null: a random upward throw at 10; a nonzero one shorter than 3 is
// stretched to 3), of the bleeding character's blood type (EBloodType);
// source is ignored. Never null.
CBodyPart* createBodyPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                          const CVorakActor* source, int bloodType);
// Pushes every piece within radius of the centre up at 20 to 25 and away at
// 10.5 to 12.5, for 10 s of flight. Each damaging explosion calls it once.
void checkForBodyPartsInExplosion(CVector centre, float radius);
// One frame of all pieces (dt seconds); called by the gore's frame.
void processBodyParts(float dt);
// Draws all pieces, sorted by model; called by the gore's opaque pass.
void renderBodyParts();
// Empties the pool; called when the gore resets.
void resetBodyParts();

// The pool, for inspection: the slots and how many are taken.
CBodyPart* bodyPartSlots();
int bodyPartsTaken();
