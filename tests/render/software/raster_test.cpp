// The software scan converter, the silhouette rasteriser and light matrices.
#include <cstring>

#include "tests/support/mini3d_fixture.h"
#include "tests/support/mini3d_scene.h"

namespace {

STLVertex screenVertex(float sx, float sy, float z, float r = 1, float g = 1, float b = 1) {
    STLVertex v{};
    v.sx = sx;
    v.sy = sy;
    v.z = z;
    v.rhw = 1.0f / z;
    v.red = r;
    v.green = g;
    v.blue = b;
    v.alpha = 1;
    return v;
}

void fillFrame(u32 colour) {
    for (int y = 0; y < kSoftwareHeight; ++y)
        for (int x = 0; x < kSoftwareWidth; ++x) rowTable[y][x] = colour;
}

}  // namespace

using Mini3DRaster = Mini3DTest;

TEST_F(Mini3DRaster, TriangleCoversItsArea) {
    // A right triangle of legs 100: about 5,000 pixels, inside its edges only.
    SD3DTLVertex v[3] = {{100, 100, 5, 0.2f, 0xFF00FF00u, 0, 0, 0},
                         {200, 100, 5, 0.2f, 0xFF00FF00u, 0, 0, 0},
                         {100, 200, 5, 0.2f, 0xFF00FF00u, 0, 0, 0}};
    unsigned short idx[3] = {0, 1, 2};
    CMini3D::polyList(v, 3, idx, 1);
    int lit = litPixels();
    EXPECT_NEAR(lit, 5000, 150);
    EXPECT_NE(pixel(110, 110), 0u);
    EXPECT_EQ(pixel(190, 190), 0u);
    EXPECT_EQ(pixel(99, 150), 0u);
    EXPECT_EQ((pixel(110, 110) >> 8) & 0xFF, 254u);
    // Turned the other way round it is a back face and culled.
    clearSoftware();
    unsigned short back[3] = {0, 2, 1};
    CMini3D::polyList(v, 3, back, 1);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(Mini3DRaster, EdgeRecords) {
    gPolyFlag = 0x2C5;
    CMini3D::ymin = kMaxRows;
    CMini3D::ymax = 0;
    CMini3D::edgePtr = 0;
    STLVertex a = screenVertex(10, 10.2f, 5), b = screenVertex(20, 10.9f, 5);
    CMini3D::generateEdgeRecord(&a, &b);   // both ends in row 10: no record
    EXPECT_EQ(CMini3D::edgePtr, 0);
    a = screenVertex(10, 10.5f, 5), b = screenVertex(20, 11.2f, 5);
    CMini3D::generateEdgeRecord(&a, &b);   // shorter than a row: zero steps
    ASSERT_EQ(CMini3D::edgePtr, 1);
    EXPECT_EQ(CMini3D::edgeList[0].dx, 0);
    EXPECT_EQ(CMini3D::edgeList[0].y0, 10);
    EXPECT_EQ(CMini3D::edgeList[0].y1, 11);
    a = screenVertex(10, 20, 5), b = screenVertex(30, 60, 5);
    CMini3D::generateEdgeRecord(&b, &a);   // ordered upper end first
    EXPECT_EQ(CMini3D::edgeList[1].y0, 20);
    EXPECT_EQ(CMini3D::edgeList[1].dx, 32768);            // half a pixel per row
    // Sampled half a row in: 10 + (1 / 40) x 20 = 10.5, plus the half pixel.
    EXPECT_EQ(CMini3D::edgeList[1].x, (10 << 16) + 32768 + 0x8000);
    EXPECT_EQ(CMini3D::ymin, 10);
    EXPECT_EQ(CMini3D::ymax, 60);
    // Three vertices on one row make no edges and draw nothing.
    a = screenVertex(10, 50.1f, 5), b = screenVertex(40, 50.3f, 5);
    STLVertex c = screenVertex(20, 50.8f, 5);
    CMini3D::cullMode = 2;
    CMini3D::drawPoly3(&a, &b, &c);
    EXPECT_EQ(CMini3D::edgePtr, 0);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(Mini3DRaster, BlendingAndDepthModes) {
    CMini3D::cullMode = 2;
    STLVertex a = screenVertex(10, 10, 5), b = screenVertex(60, 10, 5), c = screenVertex(10, 60, 5);
    // A black texel with blending leaves the frame as it is.
    static const u8 texel[1] = {0};
    static u8 palette[768] = {};
    texture_base = texel;
    texturePal = palette;
    fillFrame(0x00336699);
    gPolyFlag = 0x02 | 0x01 | 0x200;
    CMini3D::drawPoly3(&a, &b, &c);
    EXPECT_EQ(pixel(20, 20), 0x00336699u);
    texture_base = nullptr;
    texturePal = nullptr;
    // Additive blending: white over white stays 255.
    fillFrame(0x00FFFFFF);
    gPolyFlag = 0x02 | 0x200;
    gDestBlendFunction = 1;
    CMini3D::drawPoly3(&a, &b, &c);
    EXPECT_EQ(pixel(20, 20), 0x00FFFFFFu);
    // Normal blending over black at half opacity (flag 0x20) halves the colour.
    fillFrame(0);
    gOpacity = 128;
    gPolyFlag = 0x02 | 0x20 | 0x200;
    gDestBlendFunction = 0;
    CMini3D::drawPoly3(&a, &b, &c);
    EXPECT_NEAR((int)(pixel(20, 20) & 0xFF), 127, 2);
    gOpacity = 255;
    // Depth only: depth changes, colour does not.
    fillFrame(0);
    clearSoftware();
    gPolyFlag = 0x80;
    CMini3D::drawPoly3(&a, &b, &c);
    EXPECT_EQ(litPixels(), 0);
    EXPECT_EQ(depthAt(20, 20), (u32)((double)(1.0f / 5.0f) * 2147483648.0));
    EXPECT_EQ(depthAt(100, 100), 0u);
}

TEST_F(Mini3DRaster, DepthTestKeepsTheNearerSurface) {
    CMini3D::cullMode = 2;
    gPolyFlag = 0xC0 | 0x200 | 0x1;
    for (int order = 0; order < 2; ++order) {
        clearSoftware();
        STLVertex nearTri[3] = {screenVertex(0, 0, 10, 0, 1, 0), screenVertex(100, 0, 10, 0, 1, 0),
                                screenVertex(0, 100, 10, 0, 1, 0)};
        STLVertex farTri[3] = {screenVertex(0, 0, 20, 1, 0, 0), screenVertex(100, 0, 20, 1, 0, 0),
                               screenVertex(0, 100, 20, 1, 0, 0)};
        // 0xC0 alone would use linear depth; with other bits depth is 1/z.
        STLVertex* first = order ? farTri : nearTri;
        STLVertex* second = order ? nearTri : farTri;
        CMini3D::drawPoly3(&first[0], &first[1], &first[2]);
        CMini3D::drawPoly3(&second[0], &second[1], &second[2]);
        EXPECT_EQ(pixel(30, 30), 0x0000FE00u) << order;
    }
}

TEST_F(Mini3DRaster, LitCubeInSoftware) {
    mini3d_scene::draw();
    // The box in its red, and the cube somewhere round the centre.
    EXPECT_EQ(pixel(50, 40), 0x00DF2F1Fu);
    EXPECT_NE(pixel(320, 240), 0u);
    EXPECT_GT(litPixels(), 20000);
    EXPECT_EQ(pixel(5, 470), 0u);
    // Brightest where the face looks toward the light, never above white.
    u32 centre = pixel(320, 240);
    EXPECT_LE((centre >> 16) & 0xFF, 254u);
    EXPECT_GE((centre >> 16) & 0xFF, 51u);   // at least the ambient 0.2
}

TEST_F(Mini3DRaster, TexturedSpansReadThePalette) {
    // A 2 x 2 checker (index 0 black, 1 white) over one triangle.
    static const u8 tex[4] = {0, 1, 1, 0};
    static u8 pal[768] = {};
    pal[3] = pal[4] = pal[5] = 255;
    texture_base = tex;
    texturePal = pal;
    textureShiftU = 23;          // u in 0..1 x 2^24 -> texel column 0..1
    textureWrapMaskU = 1;
    textureShiftV = 22;          // row offset 2 per texel row
    textureWrapMaskV = 2;
    SD3DTLVertex v[3] = {{0, 0, 5, 0.2f, 0xFFFFFFFFu, 0, 0, 0},
                         {400, 0, 5, 0.2f, 0xFFFFFFFFu, 0, 1, 0},
                         {0, 400, 5, 0.2f, 0xFFFFFFFFu, 0, 0, 1}};
    unsigned short idx[3] = {0, 1, 2};
    CMini3D::polyList(v, 3, idx, 1);
    EXPECT_EQ(pixel(50, 50), 0u);              // texel (0, 0): black
    EXPECT_EQ(pixel(250, 50), 0x00FEFEFEu);    // texel (1, 0): white
    EXPECT_EQ(pixel(50, 250), 0x00FEFEFEu);    // texel (0, 1): white
}

TEST_F(Mini3DRaster, ShadowRasteriser) {
    CMini3D::shadowFlag = 1;
    CMini3D::cullMode = 2;
    SVertex v[3] = {{-1, -1, 5, 0, 0, 0, 0, 0}, {50, -1, 5, 0, 0, 0, 0, 0}, {0, 1, 5, 0, 0, 0, 0, 0}};
    unsigned short idx[3] = {0, 1, 2};
    // A list with one vertex at depth 1 or nearer draws nothing of itself.
    SVertex nearList[4] = {v[0], v[1], v[2], {0, 0, 1.0f, 0, 0, 0, 0, 0}};
    CMini3D::polyList(nearList, 4, idx, 1);
    EXPECT_EQ(litPixels(), 0);
    // A smaller window: spans are cut at its right edge and rows above it are skipped.
    SVertex tall[3] = {v[0], v[1], {0, 10, 5, 0, 0, 0, 0, 0}};
    CMini3D::setWindow(0, 250, 400, 480);
    CMini3D::polyList(tall, 3, idx, 1);
    static bool mask[kSoftwareHeight][kSoftwareWidth];
    int atRightEdge = 0, onTopRow = 0, lit = 0;
    for (int y = 0; y < kSoftwareHeight; ++y)
        for (int x = 0; x < kSoftwareWidth; ++x) {
            u32 p = pixel(x, y);
            mask[y][x] = p != 0;
            if (!p) continue;
            lit++;
            EXPECT_EQ(p, 0xFF000000u);
            ASSERT_GE(y, 250) << x;
            ASSERT_LT(x, 400) << y;
            atRightEdge += x == 399;
            onTopRow += y == 250;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_GT(atRightEdge, 10);
    EXPECT_GT(onTopRow, 0);
    // An 8-bit mask writes zero bytes where the 32-bit mask wrote words.
    fillFrame(0x11111111);
    CMini3D::shadowBPP = 8;
    CMini3D::polyList(tall, 3, idx, 1);
    for (int y = 0; y < kSoftwareHeight; ++y) {
        const u8* bytes = reinterpret_cast<const u8*>(rowTable[y]);
        for (int x = 0; x < kSoftwareWidth; ++x) ASSERT_EQ(bytes[x] == 0, mask[y][x]) << x << "," << y;
        for (int x = kSoftwareWidth; x < 4 * kSoftwareWidth; ++x) ASSERT_EQ(bytes[x], 0x11) << x << "," << y;
    }
    CMini3D::shadowBPP = 32;
    // Orthographic lists project without depth.
    clearSoftware();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setProjectionMode(1);
    SVertex o[3] = {{0, 0, -50, 0, 0, 0, 0, 0}, {100, 0, -50, 0, 0, 0, 0, 0}, {0, 60, -50, 0, 0, 0, 0, 0}};
    CMini3D::polyList(o, 3, idx, 1);
    EXPECT_EQ(pixel(330, 230), 0xFF000000u);
    CMini3D::setProjectionMode(0);
}

TEST_F(Mini3DRaster, ShadowMapSpanTestsTheOpacityMap) {
    static const u8 opacity[2] = {248, 247};
    opacity_base = opacity;
    textureShiftU = 24;
    textureWrapMaskU = 1;
    scolor = 0x00ABCDEF;
    edgeRecordStruct l{}, r{};
    l.x = 10 << 16;
    r.x = 12 << 16;
    l.u = 0;
    r.u = 2u << 24;
    l.depth = r.depth = 100;
    CMini3D::shadowMapSpan(20, &r, &l);
    EXPECT_EQ(pixel(10, 20), 0x00ABCDEFu);
    EXPECT_EQ(depthAt(10, 20), 100u);
    EXPECT_EQ(pixel(11, 20), 0u);
    // Behind what is stored: nothing.
    l.depth = r.depth = 50;
    scolor = 0x00111111;
    CMini3D::shadowMapSpan(20, &l, &r);
    EXPECT_EQ(pixel(10, 20), 0x00ABCDEFu);
}

TEST_F(Mini3DRaster, ObjectToLightMatrix) {
    bindFake();
    CMini3D::setViewPosition(CVector(1, 2, 3));
    CMini3D::setOrigin(vzero);
    CMini3D::instance(CVector(0.3f, 0.2f, 0.1f), CVector(4, 5, 6));
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    fake().setTransformCalls = 0;
    CMini3D::setWorldToLightMatrix(identity, 0.5f, 2.0f);
    EXPECT_EQ(fake().setTransformCalls, 1);
    EXPECT_EQ(fake().w2lCalls, 1);
    const float* o2l = CMini3D::getObjectToLightMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(o2l[i], CMini3D::o2w[i]) << i;
    EXPECT_NEAR(o2l[12], 4.0f, 1e-4f);   // the object's origin in the world
    CMini3D::instanceRestore();
}

namespace {
// A square facing the camera at depth 10 (object frame as given), drawn lit.
void litSquare(const float n[3], const float* axisU, const float* axisV, const float* centre) {
    SVertex v[4];
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        v[k] = SVertex{centre[0] + su[k] * axisU[0] + sv[k] * axisV[0], centre[1] + su[k] * axisU[1] + sv[k] * axisV[1],
                       centre[2] + su[k] * axisU[2] + sv[k] * axisV[2], n[0], n[1], n[2], 0, 0};
    }
    unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::polyList(v, 4, idx, 2);
}
}  // namespace

TEST_F(Mini3DRaster, LightingFollowsTheInstanceStack) {
    CMini3D::setCullMode(2);
    CMini3D::setAmbientLight(0.2f);
    const float n[3] = {0, 0, -1}, u[3] = {2, 0, 0}, v[3] = {0, 2, 0}, c[3] = {0, 0, 10};
    litSquare(n, u, v, c);
    // Ambient 0.2 plus light 0 ((-1, -1, 1) normalised) at 0.57735: 0.777 of 255.
    u32 world = pixel(320, 240);
    EXPECT_NEAR((int)(world & 0xFF), 198, 1);
    EXPECT_EQ((world >> 16) & 0xFF, world & 0xFF);
    // The same square given in an object frame turned by a quarter heading.
    clearSoftware();
    CMini3D::instance(CVector(0, 1.5707964f, 0), CVector(0, 0, 0));
    const float no[3] = {1, 0, 0}, uo[3] = {0, 0, -2}, co[3] = {-10, 0, 0};
    litSquare(no, uo, v, co);
    CMini3D::instanceRestore();
    EXPECT_NEAR((int)(pixel(320, 240) & 0xFF), (int)(world & 0xFF), 1);
    // Strong lights cap at white; lighting off gives white.
    clearSoftware();
    CMini3D::setAmbientLight(0.9f);
    litSquare(n, u, v, c);
    EXPECT_EQ(pixel(320, 240), 0x00FEFEFEu);
    clearSoftware();
    CMini3D::setAmbientLight(0.0f);
    CMini3D::setLightEnable(0);
    litSquare(n, u, v, c);
    EXPECT_EQ(pixel(320, 240), 0x00FEFEFEu);
}

TEST_F(Mini3DRaster, FogBlendsTowardTheFogColour) {
    CMini3D::setCullMode(2);
    CMini3D::setLightEnable(0);
    CMini3D::setFog(0, 0, 255, 5.0f, 8.0f);
    CMini3D::enableFog();
    const float n[3] = {0, 0, -1}, u[3] = {4, 0, 0}, v[3] = {0, 4, 0}, c[3] = {0, 0, 10};
    litSquare(n, u, v, c);   // beyond the fog's end: all fog
    u32 p = pixel(320, 240);
    EXPECT_LE((int)((p >> 16) & 0xFF), 1);
    EXPECT_GE((int)(p & 0xFF), 254);
    clearSoftware();
    CMini3D::setFog(0, 0, 255, 5.0f, 15.0f);   // half way
    litSquare(n, u, v, c);
    p = pixel(320, 240);
    EXPECT_NEAR((int)((p >> 16) & 0xFF), 127, 3);
    EXPECT_GE((int)(p & 0xFF), 250);
}
