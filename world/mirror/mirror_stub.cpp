// Stand-ins of the scene's mirror views and shadow maps, until they are
// built. No mirror draws meanwhile, and no shadow map.
#include "world/scene/vorakset.h"

bool CVorakSet::renderMirrorView(CVorakActor* glass) {
    // TODO: placeholder
    (void)glass;
    return false;
}

void CVorakSet::renderShadowPS2() {
    // TODO: placeholder
}

void CVorakSet::selectBackBufferTexture() {
    // TODO: placeholder
}

int CVorakSet::getShadowRenderMode() {
    // TODO: placeholder
    return 0;
}
