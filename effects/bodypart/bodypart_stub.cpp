// Stand-in body of the severed body parts, until they are built.
#include "effects/bodypart/bodypart.h"

void CBodyPart::dismemberIntoMe(CDeformableModelInstance&, int) {
    // TODO: placeholder
}

void CBodyPart::finalize() {
    // TODO: placeholder
}

void CBodyPart::attachSound(int) {
    // TODO: placeholder
}

CBodyPart* createBodyPart(const CVector&, const CVector&, const CVector*, const CVorakActor*, int) {
    // TODO: placeholder (one stand-in part serves every cut)
    static CBodyPart part;
    return &part;
}

void checkForBodyPartsInExplosion(CVector, float) {
    // TODO: placeholder
}
