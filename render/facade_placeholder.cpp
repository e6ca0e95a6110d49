// TODO: placeholder — stand-ins for the rendering facade and the GX texture
// store until their own modules replace them. They do only what the GX back
// end and its tests need.
#include <cstring>

#include "render/gx_backend.h"

// TODO: placeholder (GX texture store)
CTexture textureList[kTextureListSize];
CTexture* desiredTexture[8];
CTexture* lastTexture[8];
unsigned textureCacheHit = 1, textureCacheMiss = 0;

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

// TODO: placeholder (OS ROM font): a header of three big-endian words
// holding the sheet width, height and GX format.
void fontSheetLayout(const OSFontHeader* header, u16* sheetWidth, u16* sheetHeight, u32* sheetFormat) {
    const u8* p = reinterpret_cast<const u8*>(header);
    auto word = [&](int i) { return (u32(p[4 * i]) << 24) | (u32(p[4 * i + 1]) << 16) | (u32(p[4 * i + 2]) << 8) | p[4 * i + 3]; };
    *sheetWidth = u16(word(0));
    *sheetHeight = u16(word(1));
    *sheetFormat = word(2);
}

// TODO: placeholder (rendering facade)
void* CMini3D::tempVertexBuffer = nullptr;
CTexture CMini3D::whiteTexture;
namespace {
float winX1 = 0, winY1 = 0, winX2 = 640, winY2 = 480;
bool blendOn = false;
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
void CMini3D::getWindow(float* x1, float* y1, float* x2, float* y2) {
    *x1 = winX1; *y1 = winY1; *x2 = winX2; *y2 = winY2;
}
void CMini3D::setWindow(float x1, float y1, float x2, float y2) {
    winX1 = x1; winY1 = y1; winX2 = x2; winY2 = y2;
    APIDLLsetViewport(x1, y1, x2, y2, zMin, zMax);
}
void CMini3D::enableBlend() { blendOn = true; }
void CMini3D::disableBlend() { blendOn = false; }
void CMini3D::setSrcBlend(int mode) { APIDLLsetSrcBlend(mode); }
void CMini3D::setDestBlend(int mode) { APIDLLsetDestBlend(mode); }
void CMini3D::setAlphaRef(int ref) { APIDLLsetAlphaRef(ref); }
void CMini3D::setTextureClamp(int s, int t) { APIDLLsetTextureClamp(s, t); }
void CMini3D::resetTextureCache() {}
int CMini3D::polyList(const SD3DTLVertex* v, int vertexCount, unsigned short* indices, int triangleCount) {
    return APIDLLpolyListD3DTL(v, vertexCount, indices, triangleCount, blendOn ? 0x20 : 0);
}
