// Severed body parts: the pieces of a character's skinned model that fly off
// when a part is cut, each a physical particle drawn with the parts copied
// into it.
#pragma once

class CDeformableModelInstance;

class CBodyPart {
public:
    // Copies one part of the instance's model, posed by the instance's bone
    // matrices, into this body part. Cannot fail.
    void dismemberIntoMe(CDeformableModelInstance& instance, int part);
};
