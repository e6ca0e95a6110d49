// Services of the texture system and of the stand-in's presentation that the
// facade calls; they belong to other modules.
#include "render/mini3d.h"

// TODO: placeholder (texture system: empties the facade's texture cache slots
// and calls the back end's resetTextureCache).
void CMini3D::resetTextureCache() {}

// TODO: placeholder (texture system: records the mode in mtb and returns the
// back end's setMultiTextureBlend result, 0 when the entry is null).
int CMini3D::setMultiTextureBlend(int mode) {
    mtb = mode;
    return 0;
}


// TODO: placeholder (texture system: texture matrix to the back end).
void CMini3D::setTextureTransform(float*) {}


// TODO: placeholder (stand-in: shows and dumps a software-drawn frame).
void hostPresentSoftwareFrame(const u32*, u32, u32) {}
