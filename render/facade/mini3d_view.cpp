// CMini3D: camera, window and projection.
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

using namespace mini3d_detail;

// Stores the position only. The view record takes it over in setOrigin, which therefore has to
// follow.
void CMini3D::setViewPosition(const CVector& p) {
    vx = p.x;
    vy = p.y;
    vz = p.z;
}

CVector CMini3D::getViewPosition() { return CVector(vx, vy, vz); }

// Builds the scaled matrix, its inverse and the unscaled view matrix of the current record. It
// reads zoom and the window, so setZoom, setFocalLength and setWindow take effect on the matrices
// only when this is called after them.
void CMini3D::setViewOrientation(const CMatrix& m) {
    // The angles are kept just for getViewOrientation; the matrices below come from m itself.
    CVector pbh = m.extractPBH();
    vp = pbh.x;
    vh = pbh.y;
    vb = pbh.z;

    float rows[3][3];
    matrixRows(m, rows);
    SViewRecord* r = vptr;
    for (int i = 0; i < 3; ++i) {
        r->scaled[i][0] = rows[i][0];
        r->scaled[i][1] = rows[i][1];
        r->scaled[i][2] = rows[i][2];
        r->scaled[i][3] = 0.0f;
    }

    float w = winX2 - winX1;
    float h = winY2 - winY1;
    aspectMod1 = zoom;
    // Scaling x by the zoom and y by zoom times width over height makes the visible volume |x| <=
    // z and |y| <= z. At zoom 1 in a 640 x 480 window y is scaled by 1.333, so a point at y = 0.75
    // z lies on the edge. The window must have a height and the zoom must not be zero.
    aspectMod2 = zoom * w / h;
    for (int i = 0; i < 3; ++i) {
        r->scaled[i][0] *= aspectMod1;
        r->scaled[i][1] *= aspectMod2;
    }
    invAspect1 = 1.0f / aspectMod1;
    invAspect2 = 1.0f / aspectMod2;
    newMatrixFlag = 1;

    // Inverse of the scaled 3 x 3: adjugate over determinant.
    const float (*s)[4] = r->scaled;
    // s is read after the scaling, so im1 to im9, stored row by row, undo zoom and aspect as well
    // as the rotation. screenToWorld depends on that.
    float c00 = s[1][1] * s[2][2] - s[1][2] * s[2][1];
    float c01 = s[1][2] * s[2][0] - s[1][0] * s[2][2];
    float c02 = s[1][0] * s[2][1] - s[1][1] * s[2][0];
    float det = s[0][0] * c00 + s[0][1] * c01 + s[0][2] * c02;
    float inv = 1.0f / det;
    im1 = c00 * inv;
    im2 = (s[0][2] * s[2][1] - s[0][1] * s[2][2]) * inv;
    im3 = (s[0][1] * s[1][2] - s[0][2] * s[1][1]) * inv;
    im4 = c01 * inv;
    im5 = (s[0][0] * s[2][2] - s[0][2] * s[2][0]) * inv;
    im6 = (s[0][2] * s[1][0] - s[0][0] * s[1][2]) * inv;
    im7 = c02 * inv;
    im8 = (s[0][1] * s[2][0] - s[0][0] * s[2][1]) * inv;
    im9 = (s[0][0] * s[1][1] - s[0][1] * s[1][0]) * inv;

    // Comes last because it divides the scaling out again with invAspect1 and invAspect2.
    rebuildDerived(r);
}

void CMini3D::setViewOrientation(const CVector& angles) {
    CMatrix m;
    m.genMatrix(angles);
    setViewOrientation(m);
}

CVector CMini3D::getViewOrientation() { return CVector(vp, vh, vb); }

// Makes the record's camera position relative to o: a camera at x 1000 with an origin at 990 is
// stored as 10. Points passed to the transforms must be relative to the same origin. The
// translation rows depend on pos, so they are rebuilt.
void CMini3D::setOrigin(const CVector& o) {
    vptr->pos[0] = vx - o.x;
    vptr->pos[1] = vy - o.y;
    vptr->pos[2] = vz - o.z;
    newMatrixFlag = 1;
    rebuildDerived(vptr);
}

// Returns the camera position relative to the origin last set, not a viewing direction.
CVector CMini3D::getViewVector() { return CVector(vptr->pos[0], vptr->pos[1], vptr->pos[2]); }

void CMini3D::setZoom(float z) { zoom = z; }

// A focal length of 18 is zoom 1, and 36 is zoom 2.
void CMini3D::setFocalLength(float f) { zoom = f / 18.0f; }

void CMini3D::setWindow(float x1, float y1, float x2, float y2) {
    // In the shadow pass the coordinates are taken as they are, without scale2D.
    if (!shadowFlag) {
        x1 *= scale2D;
        y1 *= scale2D;
        x2 *= scale2D;
        y2 *= scale2D;
    }
    winX1 = x1;
    winY1 = y1;
    winX2 = x2;
    winY2 = y2;
    screenSizeX = (x2 - x1) * 0.5f;
    // Negative so that larger view y lands on a smaller row. For rows 0 to 480 the half size is
    // -240 around centre 240, and y = z projects to row 0.
    screenSizeY = -(y2 - y1) * 0.5f;
    screenCenterX = x1 + (x2 - x1) * 0.5f;
    screenCenterY = y1 + (y2 - y1) * 0.5f;
    ::winX1 = (int)x1;
    ::winY1 = (int)y1;
    ::winX2 = (int)x2 - 1;
    ::winY2 = (int)y2 - 1;
    if (!shadowFlag && APImode == 1 && pAPIDLLsetViewport)
        pAPIDLLsetViewport(x1, y1, x2, y2, nearClip, farClip);
}

void CMini3D::getWindow(float* x1, float* y1, float* x2, float* y2) {
    // Undoes the scaling of setWindow, so shadowFlag must be the same as it was at that call to
    // get the same numbers back.
    float d = shadowFlag ? 1.0f : scale2D;
    *x1 = winX1 / d;
    *y1 = winY1 / d;
    *x2 = winX2 / d;
    *y2 = winY2 / d;
}

// Only stored here; the dispatch viewport receives both distances at the next setWindow that
// reaches it.
void CMini3D::setNearFarClippingPlane(float nearDist, float farDist) {
    nearClip = nearDist;
    farClip = farDist;
}

void CMini3D::setProjectionMode(int mode) { projectionMode = mode; }

// Takes a screen position and a view depth back to world space, reversing the perspective
// projection and then the scaled matrix. The window centre gives x = y = 0, a point straight ahead
// at that depth. Adding vx, vy and vz makes the result absolute, not relative to the origin of
// setOrigin. All input is read before out is written, so both may be the same array.
void CMini3D::screenToWorld(float* in, float* out) {
    float z = in[2];
    float x = z * (in[0] - screenCenterX) / screenSizeX;
    float y = z * (in[1] - screenCenterY) / screenSizeY;
    out[0] = vx + x * im1 + y * im4 + z * im7;
    out[1] = vy + x * im2 + y * im5 + z * im8;
    out[2] = vz + x * im3 + y * im6 + z * im9;
}

float CMini3D::getPixelHeight(float h, float* p) {
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    // A null point stands for the origin of the current frame.
    const float* q = p ? p : origin;
    float x, y, z;
    toView(vptr, q, &x, &y, &z);
    // Nearer than depth 1, or behind the camera, the full window height is returned, which also
    // avoids dividing by zero. Otherwise, at zoom 1, a height of 2 at depth 48 gives 10.
    if (z < 1.0f) return winY2 - winY1;
    return zoom * 240.0f * h / z;
}
