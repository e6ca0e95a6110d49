// Severed body parts: the pieces of a character's skinned model that fly off
// when a part is cut, each a physical particle drawn with the parts copied
// into it.
#pragma once

class CDeformableModelInstance;
#include "runtime/math/vector.h"
class CVorakActor;

class CBodyPart {
public:
    // Copies one part of the instance's model, posed by the instance's bone
    // matrices, into this body part. Cannot fail.
    void dismemberIntoMe(CDeformableModelInstance& instance, int part);
    // Completes the body part once every part has been cut into it. Cannot
    // fail.
    void finalize();
    // Makes a playing sound follow the piece (0 or a stale handle: nothing).
    void attachSound(int sfxHandle);
};

// A new severed body part at a position and orientation, moving at velocity
// (null: none), of the owner's blood type (EBloodType); null when none could
// be made.
CBodyPart* createBodyPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                          const CVorakActor* owner, int bloodType);
// Pushes the severed body parts within radius of the centre; each damaging
// explosion calls it once. Cannot fail.
void checkForBodyPartsInExplosion(CVector centre, float radius);
