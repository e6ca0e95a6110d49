// The facade's camera, window, projection and instance stack.
#include <cmath>
#include <cstring>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"
#include "tests/support/mini3d_fixture.h"

namespace {

// Screen position of a point of the current frame (perspective).
void project(float x, float y, float z, float* sx, float* sy) {
    float p[3] = {x, y, z};
    STVertex v{};
    CMini3D::rotatePoint(p, &v);
    *sx = v.sx;
    *sy = v.sy;
}

void placeCamera(const CVector& pos, const CVector& angles) {
    // setOrigin comes last because a new view position has no effect on the current frame until
    // the origin is set again. Without it the tests would project from the old position.
    CMini3D::setViewPosition(pos);
    CMini3D::setViewOrientation(angles);
    CMini3D::setOrigin(vzero);
}

}  // namespace

using Mini3DView = Mini3DTest;

TEST_F(Mini3DView, ZoomOneHasAFortyFiveDegreeHalfWidth) {
    EXPECT_FLOAT_EQ(CMini3D::aspectMod1, 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::aspectMod2, 4.0f / 3.0f);
    float sx, sy;
    // With zoom 1 the window edge lies where x / z = 1, so (2, 2) maps to 320 + 320 = 640.
    project(2.0f, 0.0f, 2.0f, &sx, &sy);   // 45 degrees to the right
    EXPECT_FLOAT_EQ(sx, 640.0f);
    EXPECT_FLOAT_EQ(sy, 240.0f);
    project(-2.0f, 0.0f, 2.0f, &sx, &sy);  // 45 degrees to the left
    EXPECT_FLOAT_EQ(sx, 0.0f);
    // The height uses the 4/3 aspect factor: 1.5 x 4/3 = 2, which equals the depth and so lands on
    // row 240 - 240 = 0.
    project(0.0f, 1.5f, 2.0f, &sx, &sy);   // the top edge: y grows upward
    EXPECT_NEAR(sy, 0.0f, 1e-4f);
}

TEST_F(Mini3DView, FocalLengthGivesZoomOverEighteen) {
    // Zoom is the focal length divided by 18, so 36 gives 2. The edge then lies at x = 1 for z =
    // 2, and 320 + 320 x 2 x 1 / 2 is 640 again.
    const struct { float f, zoom; } cases[] = {{18.0f, 1.0f}, {36.0f, 2.0f}, {9.0f, 0.5f}, {50.0f, 50.0f / 18.0f}};
    for (const auto& c : cases) {
        CMini3D::setFocalLength(c.f);
        CMini3D::setViewOrientation(vzero);
        EXPECT_FLOAT_EQ(CMini3D::zoom, c.zoom) << c.f;
        float sx, sy;
        // The window edge now lies at x / z = 1 / zoom.
        project(2.0f / c.zoom, 0.0f, 2.0f, &sx, &sy);
        EXPECT_NEAR(sx, 640.0f, 1e-3f) << c.f;
    }
}

TEST_F(Mini3DView, ViewPositionTakesEffectAtTheNextOrigin) {
    float sx, sy;
    project(0.0f, 0.0f, 10.0f, &sx, &sy);
    // Moving the camera alone leaves the projection of the same point unchanged, which the equal
    // sx and sx2 show. After setOrigin the camera stands at x = 5 and a point straight ahead of it
    // falls on the centre column, 320.
    CMini3D::setViewPosition(CVector(5.0f, 0.0f, 0.0f));
    float sx2, sy2;
    project(0.0f, 0.0f, 10.0f, &sx2, &sy2);
    EXPECT_EQ(sx, sx2);
    CMini3D::setOrigin(vzero);
    project(5.0f, 0.0f, 10.0f, &sx2, &sy2);
    EXPECT_FLOAT_EQ(sx2, 320.0f);
    CVector pos = CMini3D::getViewVector();
    EXPECT_FLOAT_EQ(pos.x, 5.0f);
}

// screenToWorld takes a screen position plus the depth along the view axis and must undo position,
// rotation and window together. The window is moved off its default size so that its centre and
// scale also enter the sum.
TEST_F(Mini3DView, ScreenToWorldInvertsTheProjection) {
    placeCamera(CVector(10.0f, -3.0f, 4.0f), CVector(0.2f, 0.7f, -0.1f));
    CMini3D::setWindow(40.0f, 20.0f, 600.0f, 460.0f);
    CMini3D::setViewOrientation(CVector(0.2f, 0.7f, -0.1f));
    // The window centre at depth z: camera + z x the third row of the inverse.
    float in[3] = {CMini3D::screenCenterX, CMini3D::screenCenterY, 7.0f};
    float out[3];
    CMini3D::screenToWorld(in, out);
    // At the window centre the two side terms vanish, leaving only the camera position and 7 units
    // along the view axis.
    expectNear3(out, 10.0f + 7.0f * CMini3D::im7, -3.0f + 7.0f * CMini3D::im8, 4.0f + 7.0f * CMini3D::im9);
    // Any world point comes back from its screen position and depth.
    const float points[][3] = {{12.0f, -1.0f, 30.0f}, {40.0f, 5.0f, 25.0f}, {11.0f, -3.5f, 9.0f}};
    for (const auto& p : points) {
        STVertex v{};
        CMini3D::rotatePoint(p, &v);
        // A point nearer than the near distance would not give a usable screen position, so the
        // round trip is only meaningful for depths above 1.
        ASSERT_GT(v.z, 1.0f);
        // The third value is the view depth from rotatePoint, not the distance from the camera.
        // The inverse needs exactly that depth to scale the side terms.
        float s[3] = {v.sx, v.sy, v.z}, w[3];
        CMini3D::screenToWorld(s, w);
        expectNear3(w, p[0], p[1], p[2], 2e-3f);
    }
}

TEST_F(Mini3DView, PixelHeight) {
    float far[3] = {0.0f, 0.0f, 20.0f};
    // The size in pixels is half the window height times the size over the depth: 240 x 2 / 20 =
    // 24.
    EXPECT_FLOAT_EQ(CMini3D::getPixelHeight(2.0f, far), 240.0f * 2.0f / 20.0f);
    float near[3] = {0.0f, 0.0f, 0.5f};
    // Depths below the near distance are raised to 1, so the result is 240 x 2 / 1 = 480 and not
    // the 960 that a depth of 0.5 would give.
    EXPECT_FLOAT_EQ(CMini3D::getPixelHeight(2.0f, near), 480.0f);
    // A null point measures at the origin of the current frame.
    CMini3D::setViewPosition(CVector(0.0f, 0.0f, -10.0f));
    CMini3D::setOrigin(vzero);
    CMini3D::setZoom(2.0f);
    CMini3D::setViewOrientation(vzero);
    // The camera is 10 behind the origin and zoom is 2, so one unit measures 2 x 240 / 10 = 48
    // pixels.
    EXPECT_FLOAT_EQ(CMini3D::getPixelHeight(1.0f, nullptr), 2.0f * 240.0f / 10.0f);
}

TEST_F(Mini3DView, WindowIsScaledAndSentToTheBackEnd) {
    bindFake();
    // The distances are set before the window because setWindow passes them along in the viewport.
    // Setting them sends nothing by itself: one viewport is recorded after both calls.
    CMini3D::setNearFarClippingPlane(2.0f, 900.0f);
    CMini3D::setWindow(10.0f, 20.0f, 330.0f, 260.0f);
    ASSERT_EQ(fake().viewports.size(), 1u);
    EXPECT_FLOAT_EQ(fake().viewports[0].x2, 330.0f);
    EXPECT_FLOAT_EQ(fake().viewports[0].n, 2.0f);
    EXPECT_FLOAT_EQ(fake().viewports[0].f, 900.0f);
    // The sizes are halves of the window: (330 - 10) / 2 = 160 and (260 - 20) / 2 = 120. The
    // vertical one is negative because y grows upward in the view but downward on the screen.
    EXPECT_FLOAT_EQ(CMini3D::screenSizeX, 160.0f);
    EXPECT_FLOAT_EQ(CMini3D::screenSizeY, -120.0f);
    EXPECT_FLOAT_EQ(CMini3D::screenCenterX, 170.0f);
    EXPECT_FLOAT_EQ(CMini3D::screenCenterY, 140.0f);
    // The global window bounds are inclusive, so the exclusive edge 330 is stored as 329 and 260
    // as 259.
    EXPECT_EQ(::winX2, 329);
    EXPECT_EQ(::winY2, 259);
    // While the shadow rasteriser owns the window nothing goes to the back end.
    CMini3D::shadowFlag = 1;
    CMini3D::setWindow(0.0f, 0.0f, 128.0f, 128.0f);
    EXPECT_EQ(fake().viewports.size(), 1u);
    float a, b, c, d;
    // The facade still keeps the new window while shadowFlag is set; only the message to the back
    // end is held back.
    CMini3D::getWindow(&a, &b, &c, &d);
    EXPECT_FLOAT_EQ(c, 128.0f);
}

using Mini3DStack = Mini3DTest;

// Record 0 is the base and four pushes may sit on top of it. translate and instance share this one
// stack and its limit, and either restore call pops one level whichever call pushed it.
TEST_F(Mini3DStack, FourNestedPushesAndNoMore) {
    for (int i = 0; i < 4; ++i) CMini3D::translate(CVector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(CMini3D::iptr, 4);
    // The failing push runs in a child process, so iptr is still 4 for the next check and for the
    // four pops.
    EXPECT_EXIT(CMini3D::instance(CVector(0.1f, 0.0f, 0.0f), vzero), testing::ExitedWithCode(10), "Matrix overflow");
    EXPECT_EXIT(CMini3D::translate(vzero), testing::ExitedWithCode(10), "Matrix overflow");
    for (int i = 0; i < 4; ++i) CMini3D::instanceRestore();
    EXPECT_EQ(CMini3D::vptr, &CMini3D::viewStack[0]);
    EXPECT_EXIT(CMini3D::translateRestore(), testing::ExitedWithCode(10), "Matrix underflow");
}

// Pushing an instance moves the camera into the object's frame instead of moving the object. The
// test projects the same points both ways, first as world points from the base frame and then as
// raw object points after the push, and expects equal screen positions.
TEST_F(Mini3DStack, CameraIsReExpressedInObjectSpace) {
    placeCamera(CVector(3.0f, 2.0f, -20.0f), CVector(0.1f, -0.2f, 0.05f));
    const CVector angles(0.4f, 1.1f, -0.3f);
    const CVector t(2.0f, -1.0f, 5.0f);
    CMatrix r;
    r.genMatrix(angles);
    const float objectPoints[][3] = {{0, 0, 0}, {1, 2, 3}, {-2, 0.5f, 1}};
    // The expected positions must be taken before any push, while project still works in the world
    // frame.
    float expected[3][2];
    for (int i = 0; i < 3; ++i) {
        CVector w = r.xformB2I(CVector(objectPoints[i][0], objectPoints[i][1], objectPoints[i][2])) + t;
        project(w.x, w.y, w.z, &expected[i][0], &expected[i][1]);
    }
    // All three forms of instance give the same record.
    CXForm x;
    x.setupLocalToParent(t, angles);
    for (int form = 0; form < 3; ++form) {
        if (form == 0) CMini3D::instance(angles, t);
        if (form == 1) CMini3D::instance(r, t);
        if (form == 2) CMini3D::instance(x);
        for (int i = 0; i < 3; ++i) {
            float sx, sy;
            project(objectPoints[i][0], objectPoints[i][1], objectPoints[i][2], &sx, &sy);
            EXPECT_NEAR(sx, expected[i][0], 2e-3f) << form << " " << i;
            EXPECT_NEAR(sy, expected[i][1], 2e-3f) << form << " " << i;
        }
        // Light 0 in the object frame is the world direction seen from the object.
        CVector l(-1.0f, -1.0f, 1.0f);
        l.normalize();
        // A direction is only rotated, so t plays no part here: xformI2B is the inverse of the
        // xformB2I used for the points.
        CVector lo = r.xformI2B(l);
        expectNear3(CMini3D::vptr->lightDir[0], lo.x, lo.y, lo.z);
        // The object-to-world matrix carries object points to world points.
        CMini3D::computeObjectToWorldMatrix(1);
        const float* m = CMini3D::o2w;
        const float* p = objectPoints[1];
        CVector w = r.xformB2I(CVector(p[0], p[1], p[2])) + t;
        // Points are row vectors: the rotation sits in the upper three rows and the translation in
        // elements 12 to 14. For point (1, 2, 3), wx is m[0] + 2 m[4] + 3 m[8] + m[12].
        float wx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        float wy = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        float wz = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
        EXPECT_NEAR(wx, w.x, 1e-3f);
        EXPECT_NEAR(wy, w.y, 1e-3f);
        EXPECT_NEAR(wz, w.z, 1e-3f);
        // Each form is popped before the next is pushed, since otherwise the second would be
        // placed inside the frame of the first.
        CMini3D::instanceRestore();
    }
}

// A pop goes back to a record that the pushes never wrote to. Undoing the motion by arithmetic
// would leave rounding errors, which the byte comparison would catch.
TEST_F(Mini3DStack, PopRestoresTheRecordBitForBit) {
    placeCamera(CVector(1.0f, 2.0f, 3.0f), CVector(0.3f, 0.2f, 0.1f));
    SViewRecord before = CMini3D::viewStack[0];
    CMini3D::translate(CVector(4.0f, 5.0f, 6.0f));
    CMini3D::instance(CVector(0.5f, 0.0f, 0.0f), CVector(1.0f, 1.0f, 1.0f));
    // setOrigin while pushed changes only the pushed record.
    CMini3D::setOrigin(CVector(9.0f, 9.0f, 9.0f));
    // Two pushes need two pops. The base record is compared only after both, with the stack back
    // at its lowest level.
    CMini3D::instanceRestore();
    CMini3D::translateRestore();
    EXPECT_EQ(0, std::memcmp(&before, &CMini3D::viewStack[0], sizeof(SViewRecord)));
}

TEST_F(Mini3DStack, TransformReachesTheBackEndOncePerChange) {
    bindFake();
    // The flag starts set so that the first loadMatrix has something to send. That call clears it,
    // which is why the second one adds nothing.
    CMini3D::newMatrixFlag = 1;
    CMini3D::loadMatrix();
    CMini3D::loadMatrix();
    EXPECT_EQ(fake().setTransformCalls, 1);
    CMini3D::translate(CVector(1.0f, 0.0f, 0.0f));
    CMini3D::loadMatrix();
    // A pop changes the current transform just as a push does, so it must be sent again: one for
    // the start, one for the push and one for the pop make 3.
    CMini3D::translateRestore();
    CMini3D::loadMatrix();
    EXPECT_EQ(fake().setTransformCalls, 3);
    // Not while the software path draws.
    APImode = 0;
    CMini3D::translate(CVector(1.0f, 0.0f, 0.0f));
    CMini3D::loadMatrix();
    EXPECT_EQ(fake().setTransformCalls, 3);
}

TEST(Mini3DMatrix, MatrixMultIsTheRowProduct) {
    float a[16], b[16], out[16];
    // The second matrix takes values from -2 to 2 in a mixed order, so swapped factors or a
    // transposed result would not pass by chance.
    for (int i = 0; i < 16; ++i) {
        a[i] = (float)(i + 1);
        b[i] = (float)((i * 7) % 5 - 2);
    }
    matrixMult(out, a, b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Element (i, j) is row i of a times column j of b, with rows stored one after
            // another.
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            EXPECT_FLOAT_EQ(out[i * 4 + j], s);
        }
    // invertMatrix undoes a placement.
    float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1}, inv[16], id[16];
    // The matrix turns x and y by a quarter, doubles z and moves by (3, 4, 5). The inverse must
    // therefore undo a scale as well as a rotation; a mere transpose would leave z four times too
    // large.
    invertMatrix(inv, m);
    matrixMult(id, m, inv);
    // In a 4 x 4 matrix the diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f);
}
