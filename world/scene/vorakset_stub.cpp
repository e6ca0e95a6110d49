// Stand-in bodies of the scene's mesh renderer, until the scene is built.
#include "world/scene/vorakset.h"

void CVorakSet::renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    // TODO: placeholder
    (void)meshes;
    (void)materials;
    (void)count;
    (void)xforms;
}
