// Stand-in bodies of the scene's mesh renderer and view test, until the scene is built.
#include "world/scene/vorakset.h"

#include "runtime/base/gtfo.h"

#include "render/facade/mini3d.h"
#include "runtime/math/bbox.h"

void CVorakSet::renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    // TODO: placeholder
    (void)meshes;
    (void)materials;
    (void)count;
    (void)xforms;
}

bool CVorakSet::isBoxVisible(const CBoundingBox3D& box) {
    // TODO: placeholder
    return CMini3D::setClippingWithFog(box.min, box.max) != 0;
}

void CVorakSet::initScene() {
    // TODO: placeholder
}

void CVorakSet::killScene() {
    // TODO: placeholder
}

void CVorakSet::process() {
    // TODO: placeholder
}

void CVorakSet::processActors() {
    // TODO: placeholder
}

void CVorakSet::setSunlight(const CVector&, float) {
    // TODO: placeholder (obsolete in the game as well)
    GTFO("Old function CVorakSet::setSunlight called");
}
