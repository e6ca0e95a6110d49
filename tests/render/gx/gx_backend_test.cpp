// The GX back end drawn headless: dispatch table, clears, blending, alpha
// compare, fog, lights, projected textures, the render-state cache, the
// viewport and frame presentation.
#include <gtest/gtest.h>

#include <csignal>

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/host/host.h"
#include "platform/os/byteorder.h"
#include "platform/vi/vi.h"
#include "tests/support/bytes.h"
#include "tests/support/gx_backend_support.h"

using namespace gxtest;

namespace {

TEST(GxDispatch, LoadBindsTheSixtyThreeEntriesAndUnloadClearsAll) {
    resetScene();
    const int nulls[] = {29, 30, 31, 32, 36, 38, 59, 60, 61, 65, 66, 67, 68, 69, 70, 71};
    ASSERT_EQ(loadDLL(), 1);
    int bound = 0;
    for (int n = 1; n <= kAPIDLLEntryCount; ++n) {
        bool shouldBeNull = std::find(std::begin(nulls), std::end(nulls), n) != std::end(nulls);
        EXPECT_EQ(apiDLLEntryBound(n), !shouldBeNull) << n << " " << apiDLLEntryName(n);
        bound += apiDLLEntryBound(n);
    }
    EXPECT_EQ(bound, 63);
    EXPECT_EQ(isDLLLoaded, 1);
    EXPECT_EQ(pAPIDLLclear, &APIDLLclear);
    EXPECT_EQ(pAPIDLLsetDestBlend, &APIDLLsetDestBlend);
    EXPECT_STREQ(apiDLLEntryName(58), "copyBackBufferToRenderTexture");

    unloadDLL();
    for (int n = 1; n <= kAPIDLLEntryCount; ++n) EXPECT_FALSE(apiDLLEntryBound(n)) << n;
    EXPECT_EQ(APImode, 0);
    EXPECT_EQ(isDLLLoaded, 0);

    // init was done at start-up: both starts succeed at once, with the
    // remembered (null) window.
    EXPECT_EQ(initAccelerator(nullptr), 1);
    EXPECT_EQ(initAccelerator(nullptr), 1);
    EXPECT_EQ(lastHwnd, nullptr);
    EXPECT_EQ(pAPIDLLlockFrame(), 0);
    EXPECT_EQ(pAPIDLLsetVideoMode2(640, 480, 16, nullptr, 0), 1);
    APImode = 1;
}

TEST(GxVideo, InitChoosesTheNtscFrameGeometry) {
    resetScene();
    EXPECT_EQ(getGCRenderModeObj()->fbWidth, 512);
    EXPECT_EQ(getGCRenderModeObj()->xfbHeight, 448);
    EXPECT_EQ(getGCRenderModeObj()->viWidth, 640);
    EXPECT_EQ(frameBufferSize, 512 * 448 * 2);
    EXPECT_FLOAT_EQ(screenScaleY, 14.0f / 15.0f);
    EXPECT_EQ(APIDLLinit(nullptr, nullptr), 1);  // already up: nothing redone
    EXPECT_EQ(renderTextureList[2].width, 256);
    EXPECT_EQ(videoTextureBuffer, renderTextureList[2].mainPixels);
}

TEST(GxVideo, ClearFlagsSelectColourAndDepth) {
    resetScene();
    struct Case { int flags; bool colour; bool depth; };
    const Case cases[] = {{1, true, false}, {8, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Known colour and depth everywhere first.
        APIDLLclear(1, 0x204060);
        for (u16 y = 200; y < 210; ++y)
            for (u16 x = 200; x < 210; ++x) GXPokeZ(x, y, 0x123456);
        APIDLLclear(c.flags, 0xC08010);
        auto p = realPixel(205, 205);
        if (c.colour) EXPECT_RGB(p, 0xC0, 0x80, 0x10, 0);
        else EXPECT_RGB(p, 0x20, 0x40, 0x60, 0);
        u32 z;
        GXPeekZ(205, 205, &z);
        EXPECT_EQ(z, c.depth ? 0xFFFFFFu : 0x123456u);
        // The whole 512 x 448 frame, and nothing beyond it.
        if (c.colour) {
            EXPECT_RGB(realPixel(0, 0), 0xC0, 0x80, 0x10, 0);
            EXPECT_RGB(realPixel(511, 447), 0xC0, 0x80, 0x10, 0);
            EXPECT_NE(realPixel(512, 10)[0], 0xC0);
        }
    }
}

// A clear draws white times its colour whatever texture the scene bound last,
// also when the facade has no white texture to select (no texture system).
TEST(GxVideo, ClearNeverSamplesTheTextureBoundBefore) {
    resetScene();
    alignas(32) static u8 darkTile[32 * 2];
    memset(darkTile, 0, sizeof darkTile);  // RGB565 black
    static GXTexObj darkObject;
    GXInitTexObj(&darkObject, darkTile, 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    static CTexture dark;
    dark.texObj = &darkObject;
    dark.mainPixels = darkTile;
    dark.width = dark.height = 4;
    for (bool textureSystem : {true, false}) {
        SCOPED_TRACE(textureSystem ? "facade white texture" : "no texture system");
        if (!textureSystem) killTexture();
        for (int flags : {1, 3}) {
            SCOPED_TRACE(flags);
            desiredTexture[0] = &dark;
            APIDLLclear(flags, 0x80C040);
            EXPECT_RGB(realPixel(256, 224), 0x80, 0xC0, 0x40, 1);
            EXPECT_EQ(desiredTexture[0], &dark);  // the selection comes back
        }
    }
    initTexture(1024);
}

// The frame copy of a presentation writes the frame buffer the back end made,
// and nothing after it, whatever copy sizes another caller left set.
TEST(GxVideo, PresentationCopyStaysInsideTheFrameBuffer) {
    resetScene();
    APIDLLclear(1, 0x3060A0);
    // 640 x 528 lines at 2 bytes: 217,088 bytes more than the frame buffer.
    std::vector<u8> guarded(size_t(frameBufferSize) + 262144, 0xEE);
    void* const saved = frameBuffer;
    frameBuffer = guarded.data();
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetDispCopyDst(640, 528);
    GXSetDispCopyYScale(1.0f);
    APIDLLtoggle();
    frameBuffer = saved;
    VISetNextFrameBuffer(frameBuffer);
    VIFlush();
    VIWaitForRetrace();
    // The whole frame was copied: its last line holds the clear colour.
    std::vector<u8> rgba(512 * 448 * 4);
    gxXfbToRGBA(guarded.data(), 512, 448, rgba.data());
    const std::vector<u8> tail(guarded.begin() + frameBufferSize, guarded.end());
    EXPECT_EQ(tail, std::vector<u8>(tail.size(), 0xEE));
    const u8* last = &rgba[(size_t(447) * 512 + 256) * 4];
    EXPECT_NEAR(last[0], 0x30, 3);
    EXPECT_NEAR(last[1], 0x60, 3);
    EXPECT_NEAR(last[2], 0xA0, 3);
}

// After APIDLLkill the back end starts again in the same process: the next
// start draws, and its first presentation shows the display again.
TEST(GxVideo, StartsAgainAfterKill) {
    resetScene();
    APIDLLtoggle();
    VIWaitForRetrace();
    EXPECT_FALSE(VIHostIsBlack());
    killAccelerator();
    VIWaitForRetrace();
    EXPECT_TRUE(VIHostIsBlack());
    ASSERT_EQ(initAccelerator(nullptr), 1);
    APImode = 1;
    CMini3D::selectWhiteTexture(0);
    EXPECT_NE(desiredTexture[0], nullptr);
    APIDLLclear(3, 0x00FF00);
    EXPECT_RGB(realPixel(256, 224), 0, 255, 0, 1);
    APIDLLtoggle();
    VIWaitForRetrace();
    EXPECT_FALSE(VIHostIsBlack());
}

TEST(GxVideo, ClearDuringRenderToTextureCoversOnlyTheTargetSquare) {
    resetScene();
    APIDLLclear(3, 0x000000);
    ASSERT_EQ(APIDLLbeginRenderToTexture(1), 1);
    APIDLLsetViewport(0, 0, 128, 128, 1, 8192);
    APIDLLclear(3, 0x00FF00);
    EXPECT_RGB(realPixel(512, 128), 0, 255, 0, 0);
    EXPECT_RGB(realPixel(639, 255), 0, 255, 0, 0);
    EXPECT_RGB(realPixel(511, 200), 0, 0, 0, 0);
    EXPECT_RGB(realPixel(600, 127), 0, 0, 0, 0);
    EXPECT_RGB(realPixel(600, 256), 0, 0, 0, 0);
    EXPECT_RGB(realPixel(100, 100), 0, 0, 0, 0);
    APIDLLendRenderToTexture();
    EXPECT_FLOAT_EQ(scaleX, 0.8f);
    EXPECT_FLOAT_EQ(scaleY, screenScaleY);
}

TEST(GxVideo, ViewportMapsVirtualToRealPixelsAndTargets) {
    resetScene();
    APIDLLsetViewport(100, 60, 300, 240, 2, 500);
    EXPECT_FLOAT_EQ(windowX1, 80.0f);
    EXPECT_FLOAT_EQ(windowY1, 56.0f);
    EXPECT_EQ(pixelsX, 160);
    EXPECT_EQ(pixelsY, 168);
    EXPECT_EQ(zMin, 2.0f);
    EXPECT_EQ(updateProjectionMatrix, 1);
    // Begin with a bad slot leaves the viewport alone.
    EXPECT_EQ(APIDLLbeginRenderToTexture(3), 0);
    EXPECT_FLOAT_EQ(windowX1, 80.0f);
    ASSERT_EQ(APIDLLbeginRenderToTexture(2), 1);
    APIDLLsetViewport(0, 0, 128, 128, 1, 8192);
    EXPECT_FLOAT_EQ(windowX1, 512.0f);
    EXPECT_FLOAT_EQ(windowY1, 256.0f);
    EXPECT_EQ(pixelsX, 128);
    APIDLLendRenderToTexture();
    EXPECT_EQ(curRenderTexture, nullptr);
    EXPECT_EQ(APIDLLendRenderToTexture(), 1);  // no target: nothing happens
}

TEST(GxVideoDeathTest, ViewportWithAForeignTargetIsFatal) {
    // The GL driver runs threads: the child starts afresh instead of forking them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            resetScene();
            static CTexture other;
            curRenderTexture = &other;
            APIDLLsetViewport(0, 0, 10, 10, 1, 100);
        },
        // The report's own frame sets the viewport again and finds the same
        // target: the second report gives the screen up and still resets.
        testing::ExitedWithCode(10), "Hell froze(.|\n)*Hell froze(.|\n)*RESET kind=0");
}

TEST(GxStates, SubtractBlendingDarkensWhatIsBehind) {
    resetScene();
    APIDLLclear(1, 0xC8C8C8);
    APIDLLsetDestBlend(5);
    EXPECT_EQ(blendMode, GX_BM_SUBTRACT);
    screenQuad(0, 0, 320, 480, 0xFF324B64, 0x20);  // blending on: frame minus source
    screenQuad(320, 0, 640, 480, 0xFF324B64, 0);   // blending off: replaces
    EXPECT_RGB(virtualPixel(100, 100), 0xC8 - 0x32, 0xC8 - 0x4B, 0xC8 - 0x64, 0);
    EXPECT_RGB(virtualPixel(500, 100), 0x32, 0x4B, 0x64, 0);
    // Below zero the frame stays at black.
    APIDLLclear(1, 0x101010);
    screenQuad(0, 0, 640, 480, 0xFF808080, 0x20);
    EXPECT_RGB(virtualPixel(100, 100), 0, 0, 0, 0);
    APIDLLsetDestBlend(0);
}

TEST(GxStates, DestinationBlendTable) {
    resetScene();
    struct Case { int mode; unsigned src; int r; };
    // Frame 0x60 red, source red 0x80 with alpha 0x40 (a quarter).
    const Case cases[] = {
        {0, 0x40800000, 0x60 * 3 / 4 + 0x20},  // transparency
        {1, 0x40800000, 0x60 + 0x20},          // additive: frame + source x alpha
        {4, 0x40800000, 0x20},                 // source only
        {99, 0x40800000, 0x60 * 3 / 4 + 0x20}, // unknown: as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        APIDLLclear(1, 0x600000);
        APIDLLsetDestBlend(c.mode);
        screenQuad(0, 0, 640, 480, c.src, 0x20);
        EXPECT_NEAR(virtualPixel(300, 200)[0], c.r, 1);
    }
    APIDLLsetDestBlend(0);
}

TEST(GxStates, AlphaCompareDiscardsAtOrBelowTheReference) {
    resetScene();
    APIDLLclear(1, 0x000000);
    APIDLLsetAlphaRef(128);
    screenQuad(0, 0, 200, 200, 0x80FF0000, 0);   // alpha 128: not greater
    screenQuad(200, 0, 400, 200, 0x81FF0000, 0); // alpha 129: drawn
    EXPECT_RGB(virtualPixel(100, 100), 0, 0, 0, 0);
    EXPECT_RGB(virtualPixel(300, 100), 255, 0, 0, 0);
    for (int ref : {0, -5}) {
        APIDLLsetAlphaRef(ref);
        screenQuad(0, 200, 200, 400, 0x0000FF00, 0);
        SCOPED_TRACE(ref);
        EXPECT_RGB(virtualPixel(100, 300), 0, 255, 0, 0);
        APIDLLclear(1, 0);
    }
}

TEST(GxStates, LinearFogByDistanceAndLatchedWhileOn) {
    resetScene();
    APIDLLsetFog(0, 0, 1, 100, 300);
    // A white pre-lit quad at depth 200: half fogged.
    prelitQuad(-150, -150, 150, 150, 200, 0xFFFFFFFF, 0x08);
    EXPECT_RGB(virtualPixel(320, 240), 128, 128, 255, 2);
    // Nearer than the start: no fog; beyond the end: all fog.
    clearAll();
    prelitQuad(-50, -50, 50, 50, 90, 0xFFFFFFFF, 0x08);
    EXPECT_RGB(virtualPixel(320, 240), 255, 255, 255, 1);
    clearAll();
    prelitQuad(-400, -400, 400, 400, 350, 0xFFFFFFFF, 0x08);
    EXPECT_RGB(virtualPixel(320, 240), 0, 0, 255, 1);
    // New fog values while fog stays on are not used (no clear here: its
    // unfogged quad would turn fog off)...
    APIDLLsetFog(1, 0, 0, 100, 300);
    prelitQuad(-150, -150, 150, 150, 200, 0xFFFFFFFF, 0x08);
    EXPECT_RGB(virtualPixel(320, 240), 128, 128, 255, 2);
    // ...until a batch turns fog off and on again.
    prelitQuad(-1, -1, 1, 1, 200, 0xFFFFFFFF, 0);
    prelitQuad(-150, -150, 150, 150, 200, 0xFFFFFFFF, 0x08);
    EXPECT_RGB(virtualPixel(320, 240), 255, 128, 128, 2);
    prelitQuad(-1, -1, 1, 1, 200, 0xFFFFFFFF, 0);
}

TEST(GxStates, RepeatedBatchIssuesNoGxCall) {
    resetScene();
    APIDLLsetDestBlend(1);
    setRenderStates(0xE9, 0);
    u64 before = gxHostStats().apiCalls;
    setRenderStates(0xE9, 0);
    EXPECT_EQ(gxHostStats().apiCalls, before);
    // A changed group is sent again, alone.
    APIDLLsetDestBlend(0);
    setRenderStates(0xE9, 0);
    EXPECT_EQ(gxHostStats().apiCalls, before + 1);
    // Blend factors do not matter while blending is off.
    setRenderStates(0xC9, 0);
    before = gxHostStats().apiCalls;
    APIDLLsetDestBlend(3);
    setRenderStates(0xC9, 0);
    EXPECT_EQ(gxHostStats().apiCalls, before);
    APIDLLsetDestBlend(0);
}

TEST(GxStates, MultiTextureModeSwitchesTheLightSet) {
    resetScene();
    APIDLLsetMultiTextureBlend(31);
    EXPECT_EQ(multiTextureBlendMode, 10);
    EXPECT_EQ(lightEnabled[0] + lightEnabled[1] + lightEnabled[2], 0);
    EXPECT_EQ(lightEnabled[3], 1);
    APIDLLsetMultiTextureBlend(0);
    EXPECT_EQ(lightEnabled[0] + lightEnabled[1] + lightEnabled[2], 3);
    EXPECT_EQ(lightEnabled[3], 0);
    struct Case { int in; int s; int t; };
    const Case clamps[] = {{0, GX_REPEAT, GX_REPEAT}, {1, GX_CLAMP, GX_REPEAT}, {2, GX_REPEAT, GX_CLAMP}, {7, GX_CLAMP, GX_CLAMP}};
    for (const Case& c : clamps) {
        APIDLLsetTextureClamp(c.in, 0);
        EXPECT_EQ(clampModeS, c.s);
        EXPECT_EQ(clampModeT, c.t);
    }
    APIDLLsetOpacity(0.5f);
    EXPECT_EQ(gOpacity, 127);
    APIDLLsetOpacity(1.5f);  // held at the top instead of wrapping
    EXPECT_EQ(gOpacity, 255);
}

// Three directional lights on a quad facing the camera, and their colours.
TEST(GxLights, ThreeDirectionalLightsAddUp) {
    resetScene();
    SViewRecord view = identityView();
    // Light 0 straight at the surface (red), light 1 at 60 degrees (green,
    // half), light 2 from behind (blue, nothing).
    view.lightDir[0][2] = 1;
    view.lightDir[1][0] = std::sin(float(M_PI / 3)); view.lightDir[1][2] = 0.5f;
    view.lightDir[2][2] = -1;
    APIDLLsetLightColor(0, 1, 0, 0);
    APIDLLsetLightColor(1, 0, 1, 0);
    APIDLLsetLightColor(2, 0, 0, 1);
    APIDLLsetTransform(&view, 1, 1);
    EXPECT_EQ(lightEnabled[0] + lightEnabled[1] + lightEnabled[2], 3);
    CMini3D::selectWhiteTexture(0);
    litQuad(-100, -100, 100, 100, 200, 0xC0);
    const float centre[3] = {0, 0, 200};
    const int green = int(255 * distantLightFactor(view.lightDir[1], centre));
    EXPECT_NEAR(green, 145, 2);  // 60 degrees, seen from a light 2048 away
    EXPECT_RGB(virtualPixel(320, 240), 255, green, 0, 3);
    // Ambient is added in the TEV after lighting.
    APIDLLsetAmbientLightColor(0, 0, 0.25f);
    clearAll();
    litQuad(-100, -100, 100, 100, 200, 0xC0);
    EXPECT_RGB(virtualPixel(320, 240), 255, green, 63, 3);
    // Lighting off: the material colour (white) unlit.
    APIDLLenableLighting(0);
    APIDLLsetAmbientLightColor(0, 0, 0);
    clearAll();
    litQuad(-100, -100, 100, 100, 200, 0xC0);
    EXPECT_RGB(virtualPixel(320, 240), 255, 255, 255, 1);
    APIDLLenableLighting(1);
}

// Multi-texture blend 21 (the drones' overlay) draws the texture alone,
// unlit: a quad that no light reaches comes out in the texture's colour.
TEST(GxLights, TheDroneOverlayBlendDrawsTheTextureUnlit) {
    resetScene();
    SViewRecord view = identityView();
    APIDLLsetTransform(&view, 1, 1);
    CMini3D::selectWhiteTexture(0);
    clearAll();
    litQuad(-100, -100, 100, 100, 200, 0xC0);
    EXPECT_RGB(virtualPixel(320, 240), 0, 0, 0, 0);
    APIDLLsetMultiTextureBlend(21);
    clearAll();
    litQuad(-100, -100, 100, 100, 200, 0xC0);
    EXPECT_RGB(virtualPixel(320, 240), 255, 255, 255, 1);
    APIDLLsetMultiTextureBlend(0);
}

TEST(GxLights, DirectionLengthScalesTheColourAndIsHeldAt255) {
    resetScene();
    struct Case { float length; float colour; int expected; };
    // 0.5 x 255 = 127; 1.5 x 255 = 382 is held at 255 (not wrapped to 126).
    const Case cases[] = {{0.5f, 1.0f, 127}, {1.0f, 0.5f, 127}, {1.5f, 1.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SViewRecord view = identityView();
        view.lightDir[0][2] = c.length;
        APIDLLsetLightColor(0, c.colour, 0, 0);
        APIDLLsetTransform(&view, 1, 1);
        clearAll();
        litQuad(-100, -100, 100, 100, 200, 0xC0);
        EXPECT_NEAR(virtualPixel(320, 240)[0], c.expected, 2);
    }
    // A zero direction switches the light off.
    SViewRecord view = identityView();
    APIDLLsetTransform(&view, 1, 1);
    EXPECT_EQ(lightEnabled[0], 0);
    clearAll();
    litQuad(-100, -100, 100, 100, 200, 0xC0);
    EXPECT_RGB(virtualPixel(320, 240), 0, 0, 0, 0);
}

// A display-list packet of format 5 (16-bit positions, colour, coordinates)
// drawn in the omni-light pass: a quad whose four corners are all at the
// same distance from the light.
std::vector<u8> omniPacket(float halfSize, float z) {
    std::vector<u8> b(32, 0);
    b.push_back(0);
    b.push_back(u8(GX_QUADS | 5));
    putBE16(b, 4);
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& c : xy) {
        putBE16(b, int(c[0] * halfSize * 4)); putBE16(b, int(c[1] * halfSize * 4)); putBE16(b, int(z * 4));
        b.push_back(0x11); b.push_back(0x22); b.push_back(0x33); b.push_back(0xFF);  // own colour, dropped
        putBE16(b, 0); putBE16(b, 0);
    }
    size_t dlSize = b.size() - 32;
    byteorder::writeBE32(&b[0], u32(dlSize));
    byteorder::writeBE32(&b[4], u32(b.size()));
    byteorder::writeBE32(&b[8], 32);
    byteorder::writeBE32(&b[12], 1);
    byteorder::writeBE32(&b[16], 2);  // posShift: quarter units
    byteorder::writeBE32(&b[28], 1);  // 16-bit positions
    return b;
}

TEST(GxLights, OmniLightPassFallsOffLinearlyToItsRadius) {
    resetScene();
    const float half = 60, z = 200;
    std::vector<u8> packet = omniPacket(half, z);
    CVector centre = {0, 0, z};
    const float cornerDistance = std::sqrt(2.0f) * half;
    struct Case { float radius; int expected; };
    const Case cases[] = {{1e6f, 255}, {2 * cornerDistance, 127}, {cornerDistance, 0}, {cornerDistance / 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        APIDLLsetMultiTextureBlend(10);
        APIDLLsetOmniLight(&centre, c.radius, 0xFF8040);
        CMini3D::selectWhiteTexture(0);
        clearAll();
        APIDLLpolyListGCPackedD3DLVertex(packet.data(), packet.data() + 32, int(packet.size() - 32), 0xC0);
        auto p = virtualPixel(320, 240);
        EXPECT_NEAR(p[0], c.expected, 1);
        EXPECT_NEAR(p[1], c.expected * 0x80 / 255, 1);
        EXPECT_NEAR(p[2], c.expected * 0x40 / 255, 1);
    }
    // The 13-byte indexed packets are skipped in this pass.
    EXPECT_EQ(APIDLLpolyListGCPackedSVertex(packet.data(), 4, nullptr, 0, 0), 0);
    APIDLLsetMultiTextureBlend(0);
}

TEST(GxLights, HardwareOmniLightIsAtThirtyPercentAtItsRadius) {
    resetScene();
    // Mode 10 lights with the omni light alone, attenuated by distance.
    APIDLLsetMultiTextureBlend(10);
    struct Case { float lightZ; float radius; float expected; };
    const Case cases[] = {{100, 100, 0.3f}, {150, 50, 0.3f}, {100, 400, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        CVector at = {0, 0, c.lightZ};
        APIDLLsetOmniLight(&at, c.radius, 0xFFFFFF);
        SViewRecord view = identityView();
        APIDLLsetTransform(&view, 1, 1);
        clearAll();
        CMini3D::selectWhiteTexture(0);
        // Lit per vertex: a small quad straight in front of the light, so
        // that its corners see attenuation only.
        litQuad(-4, -4, 4, 4, 200, 0xC0);
        float d = 200 - c.lightZ;
        float b = 0.3f, k1 = 0.5f * (1 - b) / (b * c.radius), k2 = 0.5f * (1 - b) / (b * c.radius * c.radius);
        float expected = c.expected > 0 ? c.expected : 1.0f / (1 + k1 * d + k2 * d * d);
        EXPECT_NEAR(virtualPixel(320, 240)[0], 255 * expected, 2);
    }
    APIDLLsetMultiTextureBlend(0);
}

TEST(GxLights, WorldToLightMatrixCentresTheAxis) {
    resetScene();
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    APIDLLsetTransformW2L(identity, 0, 0);
    for (float Z : {1.0f, 7.5f, 300.0f}) {
        float s = w2l[0][2] * Z + w2l[0][3], t = w2l[1][2] * Z + w2l[1][3], q = w2l[2][2] * Z + w2l[2][3];
        EXPECT_FLOAT_EQ(s / q, 0.5f) << Z;
        EXPECT_FLOAT_EQ(t / q, 0.5f) << Z;
    }
    // u = 0.5 + 0.5 X / Z, v = 0.5 - 0.5 Y / Z
    float s = w2l[0][0] * 50 + w2l[0][2] * 100, q = w2l[2][2] * 100;
    EXPECT_FLOAT_EQ(s / q, 0.75f);
    float t = w2l[1][1] * 50 + w2l[1][2] * 100;
    EXPECT_FLOAT_EQ(t / q, 0.25f);

    // Drawn: a texture red on its left half and blue on its right, projected
    // from the eye onto a quad spanning X = -Z..Z.
    alignas(32) static u8 pixels[4 * 4 * 2];
    std::vector<u8> rgba(16 * 4, 0);
    for (int i = 0; i < 16; ++i) {
        bool left = (i % 4) < 2;
        rgba[i * 4] = left ? 255 : 0; rgba[i * 4 + 2] = left ? 0 : 255; rgba[i * 4 + 3] = 255;
    }
    gxEncodeTexture(GX_TF_RGB565, 4, 4, rgba.data(), pixels);
    static GXTexObj obj;
    GXInitTexObj(&obj, pixels, 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    static CTexture projected;
    projected.texObj = &obj;
    projected.mainPixels = pixels;
    projected.width = projected.height = 4;
    desiredTexture[0] = &projected;
    litQuad(-200, -150, 200, 150, 200, 0x400 | 0xC0);
    EXPECT_RGB(virtualPixel(200, 240), 255, 0, 0, 0);
    EXPECT_RGB(virtualPixel(440, 240), 0, 0, 255, 0);
    CMini3D::selectWhiteTexture(0);
}

TEST(GxLights, AspectChangeRebuildsTheProjectionOnce) {
    resetScene();
    SViewRecord view = identityView();
    APIDLLsetTransform(&view, 1.0f, 1.0f);
    EXPECT_EQ(updateProjectionMatrix, 0);
    APIDLLsetTransform(&view, 2.0f, 1.5f);
    EXPECT_FLOAT_EQ(projectionMatrix[0][0], 2.0f);
    EXPECT_FLOAT_EQ(projectionMatrix[1][1], 1.5f);
    // Near maps to -1 and far to 0.
    const float n = zMin, f = zMax;
    EXPECT_NEAR((projectionMatrix[2][2] * -n + projectionMatrix[2][3]) / n, -1.0f, 1e-5);
    EXPECT_NEAR((projectionMatrix[2][2] * -f + projectionMatrix[2][3]) / f, 0.0f, 1e-5);
    u64 before = gxHostStats().apiCalls;
    APIDLLsetTransform(&view, 2.0f, 1.5f);
    u64 sameAspect = gxHostStats().apiCalls - before;
    before = gxHostStats().apiCalls;
    APIDLLsetTransform(&view, 1.0f, 1.0f);
    EXPECT_EQ(gxHostStats().apiCalls - before, sameAspect + 1);  // one GXSetProjection more
}

TEST(GxVideo, PresentsAtMostEverySecondRetrace) {
    resetScene();
    APIDLLtoggle();
    u32 first = VIGetRetraceCount();
    APIDLLtoggle();
    EXPECT_GE(VIGetRetraceCount() - first, 2u);
    // With enough retraces gone by, no wait.
    u32 second = VIGetRetraceCount();
    VIWaitForRetrace();
    VIWaitForRetrace();
    VIWaitForRetrace();
    APIDLLtoggle();
    EXPECT_EQ(VIGetRetraceCount(), second + 3);
}

TEST(GxVideo, TextureCacheCountersRestartBeforeOverflow) {
    resetScene();
    textureCacheHit = 0xF0000000u;
    textureCacheMiss = 77;
    for (int i = 0; i < 202; ++i) APIDLLtoggle();
    EXPECT_EQ(textureCacheHit, 1u);
    EXPECT_EQ(textureCacheMiss, 0u);
}

TEST(GxVideo, BrightenAddsGreyToTheScreen) {
    resetScene();
    APIDLLclear(1, 0x304050);
    brightenScreenGC(0xFF202020, 640, 480);
    EXPECT_RGB(virtualPixel(10, 10), 0x50, 0x60, 0x70, 0);
    EXPECT_RGB(virtualPixel(630, 470), 0x50, 0x60, 0x70, 0);
}

TEST(GxPresent, DumpFramesWritesTheTelevisionPicture) {
    resetScene();
    char dir[] = "/tmp/gx-frames-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string saved = hostOptions().dumpFramesDir;
    hostOptions().dumpFramesDir = dir;
    APIDLLclear(1, 0xFF0000);
    GXCopyDisp(frameBuffer, GX_FALSE);
    gxPresentFrame(frameBuffer, 512, 448);
    hostOptions().dumpFramesDir = saved;
    // Find the file written (its number counts presented frames).
    std::string found;
    for (int n = 1; n < 100000 && found.empty(); ++n) {
        char path[256];
        snprintf(path, sizeof path, "%s/frame-%05d.png", dir, n);
        if (access(path, F_OK) == 0) found = path;
    }
    ASSERT_FALSE(found.empty());
    FILE* f = fopen(found.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 640u);
    EXPECT_EQ(png_get_image_height(png, info), 480u);
    std::vector<u8> row(png_get_rowbytes(png, info));
    for (int y = 0; y <= 240; ++y) png_read_row(png, row.data(), nullptr);
    EXPECT_NEAR(row[320 * 4], 255, 3);
    EXPECT_NEAR(row[320 * 4 + 1], 0, 3);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    remove(found.c_str());
    rmdir(dir);
}

}  // namespace
