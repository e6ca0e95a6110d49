// Lifecycle, frames and vertex memory of the facade.
#include <cstdint>
#include <cstring>

#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "tests/support/mini3d_fixture.h"

using Mini3DFrame = Mini3DTest;

// A vertex takes 32 bytes. Just before the block lie its count (four bytes) and, at -5, the
// distance back to the raw allocation. The header needs at least 5 bytes and alignment adds up to
// 31, hence 5 to 36; when the heap itself returns 32-byte aligned memory the distance is 32.
TEST_F(Mini3DFrame, Alloc32BlocksAreAlignedWithTheirHeader) {
    for (int count : {1, 7, 2048, 500000}) {
        u8* block = static_cast<u8*>(CMini3D::alloc32(count));
        ASSERT_NE(block, nullptr) << count;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << count;
        u32 stored;
        std::memcpy(&stored, block - 4, 4);
        EXPECT_EQ(stored, (u32)count);
        int diff = block[-5];
        EXPECT_GE(diff, 5);
        EXPECT_LE(diff, 36);
        // The raw allocation (32-byte aligned from the heap) lies diff bytes before.
        EXPECT_EQ((reinterpret_cast<uintptr_t>(block) - (uintptr_t)diff) % 32, 0u);
        block[32 * count - 1] = 0xAB;   // the whole block is usable
        CMini3D::free32(block);
    }
    CMini3D::free32(nullptr);
}

TEST_F(Mini3DFrame, Alloc32RefusesBadCounts) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
    // last good count is 500000, used in the test above; one more, zero or a negative count stops
    // the program with code 10.
    EXPECT_EXIT(CMini3D::alloc32(0), testing::ExitedWithCode(10), "CMini3D::alloc32 - vertexCount=0");
    EXPECT_EXIT(CMini3D::alloc32(500001), testing::ExitedWithCode(10), "CMini3D::alloc32 - vertexCount=500001");
    EXPECT_EXIT(CMini3D::alloc32(-3), testing::ExitedWithCode(10), "CMini3D::alloc32 - vertexCount=-3");
}

TEST_F(Mini3DFrame, Free32DetectsBadBlocks) {
    u8* block = static_cast<u8*>(CMini3D::alloc32(16));
    EXPECT_EXIT(CMini3D::free32(block + 4), testing::ExitedWithCode(10), "CMini3D::free32 - pointer isn't aligned!");
    u32 zero = 0;
    std::memcpy(block - 4, &zero, 4);
    EXPECT_EXIT(CMini3D::free32(block), testing::ExitedWithCode(10),
                "CMini3D::free32 - memory corrupt \\(diff=[0-9]+, sz=0\\)");
    u32 sixteen = 16;
    // The good count goes back so that the next check sees a bad distance alone; 40 is above the
    // largest possible 36.
    std::memcpy(block - 4, &sixteen, 4);
    u8 diff = block[-5];
    block[-5] = 40;
    EXPECT_EXIT(CMini3D::free32(block), testing::ExitedWithCode(10),
                "CMini3D::free32 - memory corrupt \\(diff=40, sz=16\\)");
    block[-5] = diff;
    // The exits happened in child processes, so the block is still allocated here; with its header
    // repaired it frees normally.
    CMini3D::free32(block);
}

TEST_F(Mini3DFrame, ValidStatesResetEverything) {
    bindFake();
    CMini3D::setNearFarClippingPlane(3.0f, 1600.0f);
    CMini3D::setFog(10, 20, 30, 5.0f, 50.0f);
    CMini3D::enableFog();
    CMini3D::enableBlend();
    CMini3D::setOpacity(0.25f);
    CMini3D::setZoom(3.0f);
    // Drops whatever the setup above sent, so the one viewport counted below comes from
    // setValidStates.
    fake().viewports.clear();
    CMini3D::setValidStates();
    ASSERT_EQ(fake().viewports.size(), 1u);
    EXPECT_FLOAT_EQ(fake().viewports[0].n, 3.0f);      // sent with the distances in force before
    EXPECT_FLOAT_EQ(fake().viewports[0].f, 1600.0f);
    EXPECT_FLOAT_EQ(fake().viewports[0].x2, 640.0f);
    EXPECT_FLOAT_EQ(CMini3D::nearClip, 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::farClip, 2550.0f);
    EXPECT_FLOAT_EQ(CMini3D::zoom, 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::fogMin, 100.0f);
    EXPECT_FLOAT_EQ(CMini3D::fogMax, 1000.0f);
    EXPECT_EQ(CMini3D::theFogColor32, 0u);
    EXPECT_EQ(CMini3D::fogFlag, 0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);
    EXPECT_EQ(gOpacity, 255);
    EXPECT_EQ(CMini3D::constantColorARGB >> 24, 0xFFu);
    // 1 / sqrt(3), the size of each component of a unit vector along (-1, -1, 1).
    const float k = 0.57735026f;
    expectNear3(CMini3D::vptr->lightDir[0], -k, -k, k);
    expectNear3(CMini3D::vptr->lightDir[1], 0, 0, 0);
    EXPECT_EQ(CMini3D::newMatrixFlag, 1);
}

// The frame count goes up with or without a back end bound; a bound one also gets the toggle call.
TEST_F(Mini3DFrame, ToggleCountsFramesAndResetsTheTwoDDepth) {
    const int frame = gFrameNumber;
    CMini3D::getNext2DZ();
    CMini3D::toggle();   // empty table
    EXPECT_EQ(gFrameNumber, frame + 1);
    EXPECT_FLOAT_EQ(CMini3D::z2d, 3.0f);
    bindFake();
    CMini3D::toggle();
    EXPECT_EQ(fake().toggles, 1);
    EXPECT_EQ(gFrameNumber, frame + 2);
}

TEST_F(Mini3DFrame, ClearFlags) {
    bindFake();
    CMini3D::setFog(0x12, 0x34, 0x56, 1, 2);
    CMini3D::setARGB(0x80FF0000u);
    // In these cases a clear with bit 1 or 4 goes to the back end, while 8 or 16 alone sends
    // nothing. Bit 32 picks the fog colour and 16 the constant colour, and 16 wins when both are
    // set: 49 = 32 + 16 + 1 sends 0x80FF0000. With neither, the colour is 0.
    const struct { int flags; bool sent; unsigned colour; } cases[] = {
        {8, false, 0}, {16, false, 0}, {1, true, 0}, {3, true, 0}, {33, true, 0x00123456u},
        {17, true, 0x80FF0000u}, {49, true, 0x80FF0000u}, {41, true, 0x00123456u}, {4, true, 0}};
    for (const auto& c : cases) {
        fake().clears.clear();
        CMini3D::clear(c.flags);
        ASSERT_EQ(fake().clears.size(), c.sent ? 1u : 0u) << c.flags;
        if (c.sent) {
            EXPECT_EQ(fake().clears[0].first, c.flags);
            EXPECT_EQ(fake().clears[0].second, c.colour) << c.flags;
        }
    }
}

TEST_F(Mini3DFrame, SoftwareClearWipesColourAndDepth) {
    CMini3D::boxFill(0, 0, 639, 479);
    EXPECT_EQ(litPixels(), 640 * 480);
    CMini3D::clear(2);
    EXPECT_EQ(litPixels(), 640 * 480);   // depth only
    CMini3D::clear(1);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(Mini3DFrame, FrameLock) {
    EXPECT_EQ(CMini3D::lockFrame(), 1);   // software path: nothing to lock
    EXPECT_EQ(CMini3D::frameIsLocked, 0);
    bindFake();
    CMini3D::unlockFrame();               // no lock granted: nothing changes
    EXPECT_EQ(APImode, 1);
    fake().lockResult = 0;
    EXPECT_EQ(CMini3D::lockFrame(), 0);
    EXPECT_EQ(APImode, 1);
    fake().lockResult = 1;
    // A granted lock sets APImode to 0, so drawing takes the software path until unlockFrame puts
    // it back to 1. A refused lock leaves the mode as it was.
    EXPECT_EQ(CMini3D::lockFrame(), 1);
    EXPECT_EQ(APImode, 0);
    EXPECT_EQ(CMini3D::frameIsLocked, 1);
    CMini3D::unlockFrame();
    EXPECT_EQ(APImode, 1);
    EXPECT_EQ(CMini3D::frameIsLocked, 0);
}

TEST_F(Mini3DFrame, KillReleasesTheVertexMemory) {
    SVertex v[3] = {{-1, -1, 5, 0, 0, -1, 0, 0}, {0, 1, 5, 0, 0, -1, 0, 0}, {1, -1, 5, 0, 0, -1, 0, 0}};
    unsigned short idx[3] = {0, 1, 2};
    CMini3D::polyList(v, 3, idx, 1);   // the software workspace comes into being
    ASSERT_NE(CMini3D::vertexList, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CMini3D::vertexList) % 64, 0u);
    EXPECT_EQ(CMini3D::vertexList, CMini3D::vertexListT);
    // The pointers must be null after kill, so that nothing goes on using freed memory and init
    // can build the buffers afresh.
    CMini3D::kill();
    EXPECT_EQ(CMini3D::tempVertexBuffer, nullptr);
    EXPECT_EQ(CMini3D::vertexListAlloc, nullptr);
    EXPECT_EQ(CMini3D::vertexList, nullptr);
    EXPECT_EQ(CMini3D::init(), 1);
    EXPECT_NE(CMini3D::tempVertexBuffer, nullptr);
}
