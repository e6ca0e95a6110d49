// Stand-in body of the severed body parts, until they are built.
#include "effects/bodypart/bodypart.h"

void CBodyPart::dismemberIntoMe(CDeformableModelInstance&, int) {
    // TODO: placeholder
}
