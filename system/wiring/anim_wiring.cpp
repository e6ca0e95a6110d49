// What the animation layer asks of the layers above it: a skinned instance
// cuts its severed parts into the combat effects' body parts. (The layer's
// collision seam keeps its default, the level's own query.)
#include "system/wiring/wiring.h"

#include "anim/imports/animimports.h"
#include "effects/bodypart/bodypart.h"

namespace {

void dismemberIntoBodyPart(CBodyPart* bodyPart, CDeformableModelInstance& instance, int part) {
    bodyPart->dismemberIntoMe(instance, part);
}

}  // namespace

void wireAnim() {
    SAnimImports imports;
    imports.dismemberIntoBodyPart = dismemberIntoBodyPart;
    setAnimImports(imports);
}
