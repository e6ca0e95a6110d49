// Stand-ins of the scene's later passes, until they are built: the HDR pass,
// the four vision-mode renderers, the mirror views and the shadows. A vision
// mode draws the plain scene meanwhile; no mirror draws.
#include "world/scene/levelpasses.h"
#include "world/scene/vorakset.h"

void hdrCache() {
    // TODO: placeholder
}

void hdrRender(float x, float y, float w, float h) {
    // TODO: placeholder
    (void)x;
    (void)y;
    (void)w;
    (void)h;
}

void CVorakSet::renderAuraVision() {
    // TODO: placeholder
    renderScene();
}

void CVorakSet::renderZoomVision() {
    // TODO: placeholder
    renderScene();
}

void CVorakSet::renderSlowMo() {
    // TODO: placeholder
    renderScene();
}

void CVorakSet::renderBloodRage() {
    // TODO: placeholder
    renderScene();
}

bool CVorakSet::renderMirrorView(CVorakActor* glass) {
    // TODO: placeholder
    (void)glass;
    return false;
}

void CVorakSet::renderShadowPS2() {
    // TODO: placeholder
}
