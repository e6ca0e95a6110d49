// TODO: placeholder — stand-ins for the rendering facade and the GX texture
// store until their own modules replace them. They do only what the GX back
// end and its tests need.
#include <cstring>

#include "render/gx_backend.h"
#include "render/mini3d.h"

// TODO: placeholder (GX texture store)
CTexture textureList[kTextureListSize];
CTexture* desiredTexture[8];
CTexture* lastTexture[8];
unsigned textureCacheHit = 1, textureCacheMiss = 0;

// TODO: placeholder
void resetLastTextures() {
    for (int stage = 0; stage < 2; ++stage) {
        desiredTexture[stage] = nullptr;
        lastTexture[stage] = nullptr;
    }
}

// TODO: placeholder: releases what the record holds and forgets it.
void CTexture::kill() {
    for (CTexture*& t : lastTexture)
        if (t == this) t = nullptr;
    width = height = 0;
    format = 0;
    resident = 0;
}

// TODO: placeholder: binds the texture object (built on first use from the
// main-memory copy) with the clamp modes in force.
void CTexture::load(int map) {
    if (!texObj && mainPixels) {
        texObj = new GXTexObj;
        if (!texObj) return;
        GXInitTexObj(texObj, mainPixels, width, height, format == 11 ? GX_TF_CMPR : GX_TF_RGBA8,
                     GXTexWrapMode(clampModeS), GXTexWrapMode(clampModeT), GX_FALSE);
    }
    if (!texObj) return;
    GXInitTexObjWrapMode(texObj, GXTexWrapMode(clampModeS), GXTexWrapMode(clampModeT));
    GXLoadTexObj(texObj, GXTexMapID(map));
}

// TODO: placeholder (texture store entries of the dispatch table)
int APIDLLallocateTexture(const SAPITextureFormat*, int) { return 0; }
int APIDLLregisterTexture() { return 0; }
int APIDLLunregisterTexture() { return 0; }
int APIDLLuploadTexture(int, STextureEntry*) { return 0; }
int APIDLLselectTexture(int handle, int stage) {
    if (stage < 0 || stage >= 8) return 0;
    desiredTexture[stage] = handle > 0 && handle < kTextureListSize ? &textureList[handle] : nullptr;
    return 1;
}
int APIDLLfreeTexture(int handle) {
    if (handle > 0 && handle < kTextureListSize) textureList[handle].kill();
    return 1;
}
int APIDLLresetTextureCache() {
    for (CTexture& t : textureList) t.kill();
    memset(lastTexture, 0, sizeof lastTexture);
    memset(desiredTexture, 0, sizeof desiredTexture);
    return 1;
}

// TODO: placeholder (texture system: the white texture of stage selection)
namespace {
CTexture whiteTexture;
alignas(32) u8 whitePixels[32];
GXTexObj whiteObj;
}  // namespace

void CMini3D::selectWhiteTexture(int stage) {
    if (!whiteTexture.texObj) {
        memset(whitePixels, 0xFF, sizeof whitePixels);
        GXInitTexObj(&whiteObj, whitePixels, 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
        whiteTexture.texObj = &whiteObj;
        whiteTexture.mainPixels = whitePixels;
        whiteTexture.width = whiteTexture.height = 4;
    }
    if (stage >= 0 && stage < 8) desiredTexture[stage] = &whiteTexture;
}
// TODO: placeholder (texture system: clamp modes to the back end)
void CMini3D::setTextureClamp(int s, int t) { APIDLLsetTextureClamp(s, t); }
