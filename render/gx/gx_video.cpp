// GX back end: video set-up, the external frame buffer, screen geometry,
// clears, frame presentation and shut-down.
#include <cstring>

#include "platform/vi/vi.h"
#include "render/gx/gx_backend.h"
#include "runtime/memory/aram.h"
#include "runtime/base/gtfo.h"

int rendgcInitialized = 0;
GXRenderModeObj mode;
GXFifoObj* fifo = nullptr;
void* frameBuffer = nullptr;
int frameBufferSize = 0;
int nextFrameBuffer = 0;
u8 gGCFullScreenVideo = 0;
void* dummyBuff = nullptr;
int pixelsX = 640, pixelsY = 448;
float windowX1 = 0, windowY1 = 0;
float scaleX = 0.8f;
float screenScaleY = 14.0f / 15.0f;
float scaleY = screenScaleY;
float zMin = 1.0f, zMax = 8192.0f;
int updateProjectionMatrix = 1;
int enableVSync = 1;
u8 gClearZBufferHack = 0;
int memTrackerUpdate = 0;
u8 quickClear = 0;

namespace {
alignas(32) u8 fifoBuffer[131072];
u32 lastPresentRetrace = 0;
bool firstToggle = true;

const unsigned short kQuadIndices[6] = {0, 2, 1, 2, 0, 3};

// The back end's own white texture: one 4 x 4 RGBA8 tile. The clears draw
// with it when the facade's white texture cannot be selected (no texture
// system, or the software mode), so that a clear never samples whatever
// texture the scene bound last.
alignas(32) u8 whiteTile[64];
GXTexObj whiteObject;
CTexture whiteRecord;

CTexture* clearTexture() {
    if (!whiteRecord.texObj) {
        memset(whiteTile, 0xFF, sizeof whiteTile);
        GXInitTexObj(&whiteObject, whiteTile, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        whiteRecord.texObj = &whiteObject;
        whiteRecord.mainPixels = whiteTile;
        whiteRecord.width = whiteRecord.height = 4;
        whiteRecord.format = 17;
        whiteRecord.pixelSize = int(sizeof whiteTile);
    }
    return &whiteRecord;
}

// Selects the facade's white texture for stage 0, or the back end's own.
void selectClearTexture() {
    desiredTexture[0] = nullptr;
    CMini3D::selectWhiteTexture(0);
    if (!desiredTexture[0]) desiredTexture[0] = clearTexture();
}

// The display copy into frameBuffer with the geometry frameBuffer was made
// for, whatever copy sizes another caller left behind: the copy never
// writes past the frameBufferSize bytes allocated.
void copyToFrameBuffer(GXBool clear) {
    if (!frameBuffer) return;
    const u16 width = u16(mode.fbWidth), height = u16(mode.xfbHeight);
    GXSetDispCopySrc(0, 0, width, height);
    GXSetDispCopyDst(width, height);
    GXSetDispCopyYScale(f32(mode.xfbHeight) / f32(mode.efbHeight));
    GXCopyDisp(frameBuffer, clear);
}

void makeRenderTexture(int slot, u16 size) {
    CTexture& t = renderTextureList[slot];
    u32 bytes = GXGetTexBufferSize(size, size, GX_TF_RGB565, GX_FALSE, 0);
    u8* pixels = new u8[bytes];
    GXTexObj* obj = new GXTexObj;
    if (!pixels || !obj) GTFO("Out of memory");
    memset(pixels, 0, bytes);
    GXInitTexObj(obj, pixels, size, size, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    t.mainPixels = pixels;
    t.texObj = obj;
    t.width = size;
    t.height = size;
    t.format = 4;
    t.pixelSize = int(bytes);
}
}  // namespace

int APIDLLinit(void*, void*) {
    if (rendgcInitialized) return 1;
    rendgcInitialized = 1;
    memset(lightEnabled, 0, sizeof lightEnabled);

    GXRenderModeObj chosen;
    switch (VIGetTvFormat()) {
    case VI_PAL:
        chosen = GXPal528IntDf;
        screenScaleY = scaleY = 31.0f / 30.0f;
        break;
    case VI_MPAL: chosen = GXMpal480IntDf; break;
    default: chosen = GXNtsc480IntDf; break;
    }
    GXAdjustForOverscan(&chosen, &mode, 0, 16);
    mode.viWidth = 640;
    mode.fbWidth = 512;
    VIConfigure(&mode);

    fifo = GXInit(fifoBuffer, sizeof fifoBuffer);
    aramInit();

    frameBufferSize = ((mode.fbWidth + 15) & ~15) * mode.xfbHeight * 2;
    frameBuffer = new u8[frameBufferSize];
    if (!frameBuffer) GTFO("Out of memory");
    memset(frameBuffer, 0, frameBufferSize);

    pixelsX = mode.fbWidth;
    pixelsY = mode.xfbHeight;
    GXSetViewport(0, 0, f32(pixelsX), f32(pixelsY), 0, 1);
    GXSetScissor(0, 0, u32(pixelsX), u32(pixelsY));
    GXSetScissorBoxOffset(0, 0);
    GXSetCopyFilter(GXBool(mode.aa), mode.sample_pattern, GX_TRUE, mode.vfilter);
    GXSetPixelFmt(mode.aa ? GX_PF_RGB565_Z16 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);

    copyToFrameBuffer(GX_TRUE);
    GXSetDispCopyGamma(GX_GM_1_0);
    VISetNextFrameBuffer(frameBuffer);
    VIFlush();
    VIWaitForRetrace();
    if (mode.viTVmode & 1) VIWaitForRetrace();

    Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX1);
    GXLoadNrmMtxImm(identity, GX_PNMTX1);
    GXSetNumChans(1);
    GXSetCullMode(GX_CULL_BACK);
    setRenderStates(0xC1, 0);
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZCompLoc(GX_TRUE);

    makeRenderTexture(0, 128);
    makeRenderTexture(1, 128);
    makeRenderTexture(2, 256);
    videoTextureBuffer = renderTextureList[2].mainPixels;

    memset(desiredTexture, 0, sizeof desiredTexture);
    return 1;
}

int setupScreen() { return APIDLLinit(nullptr, nullptr); }

int APIDLLtoggle() {
    if (enableVSync && VIGetRetraceCount() - lastPresentRetrace < 2) {
        // At most every second retrace: let one pass, then wait for the next.
        if (VIGetRetraceCount() - lastPresentRetrace < 1) VIWaitForRetrace();
        VIWaitForRetrace();
    }
    lastPresentRetrace = VIGetRetraceCount();
    if (!gGCFullScreenVideo) copyToFrameBuffer(GX_FALSE);
    GXDrawDone();
    if (gGCFullScreenVideo) {
        if (nextFrameBuffer == 0) {
            VISetNextFrameBuffer(frameBuffer);
            nextFrameBuffer = 1;
        } else {
            VISetNextFrameBuffer(dummyBuff);
            nextFrameBuffer = 0;
        }
    } else {
        VISetNextFrameBuffer(frameBuffer);
    }
    if (firstToggle) {
        firstToggle = false;
        VISetBlack(FALSE);
    }
    VIFlush();
    if (mode.field_rendering) GXSetViewportJitter(0, 0, f32(pixelsX), f32(pixelsY), 0, 1, VIGetNextField());
    if (--memTrackerUpdate < 0) {
        memTrackerUpdate = 200;
        if (textureCacheHit > 0xEFFFFFFFu) {
            textureCacheHit = 1;
            textureCacheMiss = 0;
        }
    }
    return 1;
}

int APIDLLclear(int flags, unsigned colour) {
    if (quickClear) return 0;
    const float w = curRenderTexture ? 128.0f : 640.0f;
    const float h = curRenderTexture ? 128.0f : 480.0f;
    CTexture* saved[8];
    memcpy(saved, desiredTexture, sizeof saved);
    SD3DTLVertex v[4];
    const float xy[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    if (flags & 9) {
        selectClearTexture();
        for (int i = 0; i < 4; ++i)
            v[i] = SD3DTLVertex{xy[i][0], xy[i][1], 1.0f, 1.0f, 0xFF000000u | colour, 0, uv[i][0], uv[i][1]};
        APIDLLpolyListD3DTL(v, 4, kQuadIndices, 2, 0);
    }
    if (flags & 2) {
        gClearZBufferHack = 1;
        selectClearTexture();
        srcBlend = GX_BL_SRCALPHA;
        destBlend = GX_BL_INVSRCALPHA;
        blendMode = GX_BM_BLEND;
        GXSetCullMode(GX_CULL_BACK);
        for (int i = 0; i < 4; ++i)
            v[i] = SD3DTLVertex{xy[i][0], xy[i][1], zMax, 1.0f / zMax, 0, 0, 0.5f, 0.5f};
        // The quad is wholly transparent: blended, it leaves every colour
        // and alpha as it was, which the writes turned off leave too without
        // blending each pixel. (Nothing else turns them off.)
        GXSetColorUpdate(GX_FALSE);
        GXSetAlphaUpdate(GX_FALSE);
        APIDLLpolyListD3DTL(v, 4, kQuadIndices, 2, 0xA0);
        GXSetColorUpdate(GX_TRUE);
        GXSetAlphaUpdate(GX_TRUE);
        gClearZBufferHack = 0;
    }
    memcpy(desiredTexture, saved, sizeof saved);
    return 1;
}

int APIDLLsetViewport(float x1, float y1, float x2, float y2, float nearZ, float farZ) {
    float rx1 = x1 * scaleX, ry1 = y1 * scaleY, rx2 = x2 * scaleX, ry2 = y2 * scaleY;
    if (curRenderTexture) {
        int slot = -1;
        for (int i = 0; i < 3; ++i)
            if (curRenderTexture == &renderTextureList[i]) slot = i;
        if (slot < 0) GTFO("Hell froze");
        rx1 += 512; rx2 += 512;
        ry1 += 128.0f * slot; ry2 += 128.0f * slot;
    }
    windowX1 = rx1;
    windowY1 = ry1;
    // An inverted window gives an empty viewport, not a wrapped size.
    float w = rx2 > rx1 ? rx2 - rx1 : 0.0f, h = ry2 > ry1 ? ry2 - ry1 : 0.0f;
    pixelsX = int(unsigned(w));
    pixelsY = int(unsigned(h));
    zMin = nearZ;
    zMax = farZ;
    GXSetViewport(rx1, ry1, w, h, 0, 1);
    GXSetScissor(rx1 > 0 ? u32(rx1) : 0u, ry1 > 0 ? u32(ry1) : 0u, u32(w), u32(h));
    updateProjectionMatrix = 1;
    return 1;
}

int APIDLLkill() {
    GXDrawDone();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    for (CTexture& t : textureList) t.kill();
    // A later start in the same process (tests, the movie player's hand-over
    // of the device, a return to the front end) finds the display blanked:
    // its first presentation shows it again.
    memset(desiredTexture, 0, sizeof desiredTexture);
    firstToggle = true;
    return 1;
}

int die() { return APIDLLkill(); }

int APIDLLsetVideoMode2(int, int, int, void*, int) { return 1; }
int APIDLLrestoreVideoMode() { return 1; }
int APIDLLbeginScene() { return 1; }
int APIDLLendScene() { return 1; }
int APIDLLlockFrame() { return 0; }
int APIDLLunlockFrame() { return 0; }
int APIDLLselectCard() { return 0; }
int APIDLLbuildCardList() { return 0; }
int APIDLLgetTextureInfo() { return 0; }
int APIDLLhasShaderSupport() { return 0; }
int APIDLLvideoSave() { return 0; }
int APIDLLvideoRestore() { return 0; }
int APIDLLdrawPixels() { return 0; }

GXRenderModeObj* getGCRenderModeObj() { return &mode; }

void brightenScreenGC(unsigned colour, float width, float height) {
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::tempVertexBuffer);
    SD3DTLVertex local[4];
    if (!v) v = local;
    const float xy[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    for (int i = 0; i < 4; ++i) v[i] = SD3DTLVertex{xy[i][0], xy[i][1], 1.0f, 1.0f, colour, 0, 0.5f, 0.5f};
    unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::selectWhiteTexture(0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::polyList(v, 4, indices, 2);
    CMini3D::disableBlend();
}

