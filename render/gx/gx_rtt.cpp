// GX back end: the three render textures in the spare columns of the
// embedded frame buffer, and copies of the back buffer into them.
#include "render/gx/gx_backend.h"

CTexture renderTextureList[3];
void* videoTextureBuffer = nullptr;
CTexture* curRenderTexture = nullptr;
int curRenderTextureSlot = 0;
int gGCBigRenderTextureFlag = 0;

namespace {
constexpr u16 kFrameWidth = 512;
constexpr u16 kSquareSize = 128;
constexpr u16 kHalfSizeTexture = 256;

// Rows of the frame in the embedded frame buffer: 448 on NTSC and MPAL, 496
// on PAL (448 before the video is up).
u16 frameRows() { return mode.efbHeight ? mode.efbHeight : u16(448); }

// Slot 2 holds either the half-size frame (256 x 256) or, rendered into, a
// 128 x 128 square: its texture object describes what was copied last, so
// that a square drawn into it is sampled as the square it is.
void describeSlot2(u16 size) {
    CTexture& t = renderTextureList[2];
    if (!t.texObj || t.width == size) return;
    GXInitTexObj(t.texObj, t.mainPixels, size, size, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(t.texObj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    t.width = size;
    t.height = size;
}

void copySquareToSlot(int slot) {
    GXFlush();
    GXSetTexCopySrc(512, u16(128 * slot), 128, 128);
    GXSetTexCopyDst(128, 128, GX_TF_RGB565, GX_FALSE);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXCopyTex(renderTextureList[slot].mainPixels, GX_FALSE);
    GXPixModeSync();
    GXInvalidateTexAll();
    if (slot == 2) describeSlot2(kSquareSize);
}

// The whole frame at half size into slot 2 (its top frameRows() / 2 rows),
// or with the big flag its top-left 256 x 256 pixels unscaled.
void copyHalfSizeFrame() {
    describeSlot2(kHalfSizeTexture);
    if (gGCBigRenderTextureFlag) {
        GXSetTexCopySrc(0, 0, kHalfSizeTexture, kHalfSizeTexture);
        GXSetTexCopyDst(kHalfSizeTexture, kHalfSizeTexture, GX_TF_RGB565, GX_FALSE);
    } else {
        GXSetTexCopySrc(0, 0, kFrameWidth, frameRows());
        GXSetTexCopyDst(kHalfSizeTexture, kHalfSizeTexture, GX_TF_RGB565, GX_TRUE);
    }
    GXSetAlphaUpdate(GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXCopyTex(renderTextureList[2].mainPixels, GX_FALSE);
    GXPixModeSync();
    GXInvalidateTexAll();
}
}  // namespace

float backBufferCopyFill() { return float(frameRows() / 2) / float(kHalfSizeTexture); }

int APIDLLbeginRenderToTexture(int slot) {
    if (slot < 0 || slot > 2) return 0;
    curRenderTextureSlot = slot;
    curRenderTexture = &renderTextureList[slot];
    scaleX = 1.0f;
    scaleY = 1.0f;
    Mtx offset = {{1, 0, 0, 512}, {0, 1, 0, 128.0f * slot}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(offset, GX_PNMTX1);
    APIDLLsetViewport(0, 0, 128, 128, zMin, zMax);
    return 1;
}

int APIDLLendRenderToTexture() {
    if (!curRenderTexture) return 1;
    int slot = 0;
    for (int i = 0; i < 3; ++i)
        if (curRenderTexture == &renderTextureList[i]) slot = i;
    copySquareToSlot(slot);
    curRenderTexture = nullptr;
    scaleX = 0.8f;
    scaleY = screenScaleY;
    Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX1);
    return 1;
}

int APIDLLselectRenderTexture(int slot, int) {
    if (slot < 0 || slot > 2) return 0;
    desiredTexture[0] = &renderTextureList[slot];
    return 1;
}

int APIDLLcopyBackBufferToRenderTexture(int slot) {
    if (slot < 0 || slot > 2) return 0;
    if (slot == 2) {
        copyHalfSizeFrame();
        return 1;
    }
    GXPixModeSync();
    copyHalfSizeFrame();
    GXPixModeSync();
    float wx1, wy1, wx2, wy2;
    CMini3D::getWindow(&wx1, &wy1, &wx2, &wy2);
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::setAlphaRef(0);
    CMini3D::setTextureClamp(7, 7);
    APIDLLbeginRenderToTexture(slot);
    desiredTexture[0] = &renderTextureList[2];
    const float filled = backBufferCopyFill();
    SD3DTLVertex v[4] = {
        {0, 0, zMax, 1.0f / zMax, 0xFFFFFFFFu, 0, 0, 0},
        {0, 128, zMax, 1.0f / zMax, 0xFFFFFFFFu, 0, 0, filled},
        {128, 128, zMax, 1.0f / zMax, 0xFFFFFFFFu, 0, 1, filled},
        {128, 0, zMax, 1.0f / zMax, 0xFFFFFFFFu, 0, 1, 0},
    };
    const unsigned short indices[6] = {0, 2, 1, 2, 0, 3};
    APIDLLpolyListD3DTL(v, 4, indices, 2, 0x80);
    APIDLLendRenderToTexture();
    APIDLLsetViewport(wx1, wy1, wx2, wy2, zMin, zMax);
    return 1;
}

int APIDLLbeginCubeMapRender() { return 0; }
int APIDLLendCubeMapRender() { return 0; }
int APIDLLselectCubeTexture() { return 0; }
