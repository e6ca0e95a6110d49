// Stand-in bodies of the scene's mesh renderer, until the scene is built.
#include "world/scene/vorakset.h"

#include "render/facade/mini3d.h"
#include "world/level/portalset.h"

void CVorakSet::renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    // TODO: placeholder
    (void)meshes;
    (void)materials;
    (void)count;
    (void)xforms;
}

unsigned CVorakSet::lightVertex(SVertex* v) {
    // TODO: placeholder
    float r = 0, g = 0, b = 0;
    gPortalSet->getLightOnVertex(v, &r, &g, &b);
    return (unsigned(gOpacity) << 24) | (unsigned(int(r)) << 16) | (unsigned(int(g)) << 8) | unsigned(int(b));
}
