// Stand-ins of the scene's mirror views and shadow maps, until they are
// built. No mirror draws meanwhile, and no shadow map.
#include "render/facade/mini3d.h"
#include "world/scene/vorakset.h"

bool CVorakSet::renderMirrorView(CVorakActor* glass) {
    // TODO: placeholder
    (void)glass;
    return false;
}

void CVorakSet::renderShadowPS2() {
    // TODO: placeholder
}

// Already the copy the HDR glow needs.
void CVorakSet::selectBackBufferTexture() {
    // TODO: placeholder
    CMini3D::endScene();
    CMini3D::copyBackBufferToRenderTexture(0);
    CMini3D::beginScene();
    setCameraView();
    CMini3D::selectRenderTexture(0, 0);
}
