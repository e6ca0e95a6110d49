// Stand-ins of the scene's HDR pass and its four vision-mode renderers, until
// they are built. A vision mode draws the plain scene meanwhile.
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
