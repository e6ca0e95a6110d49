// What the renderer asks of the layers above it: model instances draw
// through the scene's mesh renderer.
#include "system/wiring/wiring.h"

#include "render/imports/renderimports.h"
#include "world/scene/vorakset.h"

namespace {

void renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    gSet->renderMesh(meshes, materials, count, xforms);
}

}  // namespace

void wireRender() {
    SRenderImports imports;
    imports.renderMesh = renderMesh;
    setRenderImports(imports);
}
