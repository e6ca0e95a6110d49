// Helpers shared by the facade's source files.
#pragma once

#include "render/facade/mini3d.h"

namespace mini3d_detail {

// The nine terms of a 3 x 3 rotation by rows, from the images of the unit
// vectors under it (column j is the image of the j-th unit vector).
template <typename Apply>
inline void rowsOfColumns(Apply apply, float out[3][3]) {
    for (int j = 0; j < 3; ++j) {
        CVector e(j == 0 ? 1.0f : 0.0f, j == 1 ? 1.0f : 0.0f, j == 2 ? 1.0f : 0.0f);
        CVector c = apply(e);
        out[0][j] = c.x;
        out[1][j] = c.y;
        out[2][j] = c.z;
    }
}

// The nine terms of a direction matrix by rows.
inline void matrixRows(const CMatrix& m, float out[3][3]) {
    rowsOfColumns([&](const CVector& e) { return m.xformB2I(e); }, out);
}

// Rotation (by rows) and translation of a transform.
inline void xformRows(const CXForm& x, float r[3][3], float t[3]) {
    rowsOfColumns([&](const CVector& e) { return x.rotate(e); }, r);
    CVector p = x.extractPos_L2P();
    t[0] = p.x;
    t[1] = p.y;
    t[2] = p.z;
}

// A screen row position held inside +-100000, so that its conversion to an
// integer row stays defined (not-a-number goes to the lower bound).
inline float holdRow(float y) {
    if (!(y > -100000.0f)) y = -100000.0f;
    if (!(y < 100000.0f)) y = 100000.0f;
    return y;
}

// The scaled matrix's translation row and the unscaled view matrix of a
// record, from its orientation rows and its camera position.
inline void rebuildDerived(SViewRecord* r) {
    float (*s)[4] = r->scaled;
    const float* pos = r->pos;
    for (int j = 0; j < 3; ++j)
        s[3][j] = -(pos[0] * s[0][j] + pos[1] * s[1][j] + pos[2] * s[2][j]);
    s[3][3] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        r->view[i][0] = s[i][0] * CMini3D::invAspect1;
        r->view[i][1] = s[i][1] * CMini3D::invAspect2;
        r->view[i][2] = s[i][2];
        r->view[i][3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        r->view[3][j] = -(pos[0] * r->view[0][j] + pos[1] * r->view[1][j] + pos[2] * r->view[2][j]);
    r->view[3][3] = 1.0f;
}

// A point of the current frame in scaled view space: (p - pos) x M.
inline void toView(const SViewRecord* r, const float* p, float* x, float* y, float* z) {
    float dx = p[0] - r->pos[0], dy = p[1] - r->pos[1], dz = p[2] - r->pos[2];
    *x = dx * r->scaled[0][0] + dy * r->scaled[1][0] + dz * r->scaled[2][0];
    *y = dx * r->scaled[0][1] + dy * r->scaled[1][1] + dz * r->scaled[2][1];
    *z = dx * r->scaled[0][2] + dy * r->scaled[1][2] + dz * r->scaled[2][2];
}

}  // namespace mini3d_detail

namespace mini3d_detail {
// A point through the scaled matrix with its translation row: p x M + T.
inline void toViewAffine(const SViewRecord* r, const float* p, float* x, float* y, float* z) {
    const float (*s)[4] = r->scaled;
    *x = p[0] * s[0][0] + p[1] * s[1][0] + p[2] * s[2][0] + s[3][0];
    *y = p[0] * s[0][1] + p[1] * s[1][1] + p[2] * s[2][1] + s[3][1];
    *z = p[0] * s[0][2] + p[1] * s[1][2] + p[2] * s[2][2] + s[3][2];
}
}  // namespace mini3d_detail
