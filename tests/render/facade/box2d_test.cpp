// 2D boxes, colours and the rising 2D depth.
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "tests/support/mini3d_fixture.h"

using Mini3DBox = Mini3DTest;

// Each 2D box takes a depth 0.01 nearer than the last, starting below 3.0, so later boxes lie in
// front of earlier ones. From 2.98 it takes 198 steps to reach the near clip at 1.0; the 300 calls
// show that it stops there, and toggle starts it again.
TEST_F(Mini3DBox, TwoDDepthRisesTowardTheViewerAndStopsAtTheNearClip) {
    bindFake();
    CMini3D::boxFill(0, 0, 10, 10);
    CMini3D::boxFill(0, 0, 10, 10);
    ASSERT_EQ(fake().tlZ.size(), 2u);
    EXPECT_FLOAT_EQ(fake().tlZ[0], 2.99f);
    EXPECT_FLOAT_EQ(fake().tlZ[1], 2.98f);
    EXPECT_EQ(fake().polyListFlags[0], 0x204);   // the box's own polygon flags
    for (int i = 0; i < 300; ++i) CMini3D::getNext2DZ();
    EXPECT_FLOAT_EQ(CMini3D::z2d, CMini3D::nearClip);
    EXPECT_FLOAT_EQ(CMini3D::getNext2DZ(), 1.0f);
    CMini3D::toggle();
    EXPECT_FLOAT_EQ(CMini3D::getNext2DZ(), 2.99f);
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);          // restored after each box
    EXPECT_EQ(CMini3D::basePolyFlag, 0x205);
}

TEST_F(Mini3DBox, BoxCoversItsInclusiveCorners) {
    CMini3D::setARGB(0xFF20C040u);
    CMini3D::boxFill(10, 10, 10, 10);
    EXPECT_EQ(litPixels(), 1);
    EXPECT_NE(pixel(10, 10), 0u);
    clearSoftware();
    // Both corners are drawn: 100 to 139 is 40 columns and 50 to 59 is 10 rows, so 400 pixels.
    CMini3D::boxFill(100, 50, 139, 59);
    EXPECT_EQ(litPixels(), 40 * 10);
    EXPECT_NE(pixel(100, 50), 0u);
    EXPECT_NE(pixel(139, 59), 0u);
    EXPECT_EQ(pixel(140, 59), 0u);
    EXPECT_EQ(pixel(139, 60), 0u);
    // The colour comes through the 16-bit multipliers: 255 becomes 254.
    u32 p = pixel(120, 55);
    EXPECT_NEAR((int)((p >> 16) & 0xFF), 0x20, 1);
    EXPECT_NEAR((int)((p >> 8) & 0xFF), 0xC0, 1);
    EXPECT_NEAR((int)(p & 0xFF), 0x40, 1);
}

TEST_F(Mini3DBox, OutlineDrawsFourSides) {
    bindFake();
    CMini3D::boxOutline(5, 5, 20, 5);   // one pixel high: top and bottom are the same row
    EXPECT_EQ(fake().tlZ.size(), 4u);
    APImode = 0;
    CMini3D::boxOutline(5, 5, 20, 15);
    // Columns 5 to 20 give 16 pixels in each horizontal side. Rows 5 to 15 are 11, less the two
    // corner rows, leaving 9 in each vertical side: 50 in total.
    EXPECT_EQ(litPixels(), 2 * 16 + 2 * 9);
    EXPECT_EQ(pixel(12, 10), 0u);
}

TEST_F(Mini3DBox, Colours) {
    bindFake();
    CMini3D::setARGB(0x80FF0000u);
    EXPECT_FLOAT_EQ(CMini3D::constantColorR, 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::constantColorG, 0.0f);
    EXPECT_FLOAT_EQ(CMini3D::opacity, 128.0f / 255.0f);
    EXPECT_EQ(scolor, 0x00FF0000u);
    EXPECT_EQ(fake().opacityCalls, 1);
    CMini3D::setARGB(0x80123456u);   // same alpha: no back-end call
    EXPECT_EQ(fake().opacityCalls, 1);

    // Arguments run alpha, red, green, blue, and each is scaled by 255 with the fraction dropped:
    // 0.5 gives 127 (0x7F) and 0.25 gives 63 (0x3F).
    CMini3D::setARGB(0.5f, 1.0f, 0.25f, 0.0f);
    EXPECT_EQ(CMini3D::constantColorARGB, 0x7FFF3F00u);
    EXPECT_EQ(scolor, 0x00FF3F00u);

    // setRGB takes the alpha byte from gOpacity and leaves the float opacity alone, so the two can
    // differ.
    gOpacity = 255;
    CMini3D::setRGB(0x0000FF00u);
    EXPECT_EQ(CMini3D::constantColorARGB, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(CMini3D::constantColorG, 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::opacity, 0.5f);   // unchanged by setRGB
}

TEST_F(Mini3DBox, BoxesPartlyOffScreenAreClipped) {
    CMini3D::boxFill(-50, -50, 100, 100);
    // Clipped to columns and rows 0 to 100; the next box keeps columns 600 to 639 and rows 400 to
    // 479.
    EXPECT_EQ(litPixels(), 101 * 101);
    EXPECT_NE(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(101, 50), 0u);
    clearSoftware();
    CMini3D::boxFill(600, 400, 700, 500);
    EXPECT_EQ(litPixels(), 40 * 80);
    EXPECT_NE(pixel(639, 479), 0u);
    clearSoftware();
    CMini3D::boxFill(700, 10, 800, 20);   // wholly off the screen
    EXPECT_EQ(litPixels(), 0);
}
