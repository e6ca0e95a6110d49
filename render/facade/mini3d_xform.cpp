// CMini3D: the instance stack. A push re-expresses the camera (position,
// orientation and light directions) in the object's own frame.
#include <cmath>
#include <cstring>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

using namespace mini3d_detail;

namespace {

// Keeps a stack of camera records, one for each nested object frame, so that geometry can be given
// in its own coordinates. A push copies the current record into the next slot, moves the copy into
// the new frame, advances vptr and iptr together and raises newMatrixFlag; a restore steps both
// back. loadMatrix passes the current record to the back end once the flag is up, and
// computeObjectToWorldMatrix works the object's placement back out of it.
constexpr int kMaxPush = 4;

// Pushes a placement world = R p + t (R by rows).
void pushPlacement(const float r[3][3], const float t[3]) {
    // iptr counts the pushes in force, so the test passes for 0 to 3 and stops a fifth push before
    // it writes past the last record.
    if (CMini3D::iptr + 1 > kMaxPush) GTFO("Matrix overflow");
    CMini3D::iptr++;
    SViewRecord* o = CMini3D::vptr;
    SViewRecord* n = o + 1;
    std::memcpy(n, o, sizeof(SViewRecord));

    // Inverts the placement: p = transpose(R) * (world - t), so t comes off first and the columns
    // of r then act as rows. This holds for pure rotations only. Camera x 12 with t.x 10 gives d =
    // (2, 0, 0); a quarter turn about y makes that (0, 0, 2).
    float d[3] = {o->pos[0] - t[0], o->pos[1] - t[1], o->pos[2] - t[2]};
    for (int i = 0; i < 3; ++i) n->pos[i] = r[0][i] * d[0] + r[1][i] * d[1] + r[2][i] * d[2];
    // Directions have no origin, so the lights are turned but t is left out.
    for (int l = 0; l < 3; ++l) {
        const float* od = o->lightDir[l];
        for (int i = 0; i < 3; ++i) n->lightDir[l][i] = r[0][i] * od[0] + r[1][i] * od[1] + r[2][i] * od[2];
    }
    // Mixes rows and leaves columns apart, so a factor held per column carries through the
    // rotation.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            n->scaled[i][j] = r[0][i] * o->scaled[0][j] + r[1][i] * o->scaled[1][j] + r[2][i] * o->scaled[2][j];

    CMini3D::vptr = n;
    CMini3D::newMatrixFlag = 1;
    rebuildDerived(n);
}

// sin and cos of one angle; exactly 0 takes 0 and 1 without the library.
void sinCos(float a, float* s, float* c) {
    if (a == 0.0f) {
        *s = 0.0f;
        *c = 1.0f;
    } else {
        *s = (float)std::sin((double)a);
        *c = (float)std::cos((double)a);
    }
}

}  // namespace

void CMini3D::translate(const CVector& d) {
    if (iptr + 1 > kMaxPush) GTFO("Matrix overflow");
    iptr++;
    // Without a rotation the copied axes and lights still hold; only the camera position shifts.
    SViewRecord* n = vptr + 1;
    std::memcpy(n, vptr, sizeof(SViewRecord));
    n->pos[0] -= d.x;
    n->pos[1] -= d.y;
    n->pos[2] -= d.z;
    vptr = n;
    newMatrixFlag = 1;
    rebuildDerived(n);
}

void CMini3D::instance(const CXForm& x) {
    float r[3][3], t[3];
    xformRows(x, r, t);
    pushPlacement(r, t);
}

void CMini3D::instance(const CMatrix& m, const CVector& tv) {
    float r[3][3];
    matrixRows(m, r);
    const float t[3] = {tv.x, tv.y, tv.z};
    pushPlacement(r, t);
}

// Angles are in radians. The matrix turns about z first, then x, then y.
void CMini3D::instance(const CVector& angles, const CVector& tv) {
    float sp, cp, sh, ch, sb, cb;
    sinCos(angles.x, &sp, &cp);
    sinCos(angles.y, &sh, &ch);
    sinCos(angles.z, &sb, &cb);
    const float r[3][3] = {
        {ch * cb + sh * sp * sb, -ch * sb + sh * sp * cb, sh * cp},
        {sb * cp, cb * cp, -sp},
        {-sh * cb + ch * sp * sb, sb * sh + ch * sp * cb, ch * cp},
    };
    const float t[3] = {tv.x, tv.y, tv.z};
    pushPlacement(r, t);
}

// Undoes one push of either kind. Pushes write only the slot above, so the record below is still
// intact, but the flag must go up for it to be sent again.
void CMini3D::translateRestore() {
    if (iptr - 1 < 0) GTFO("Matrix underflow");
    iptr--;
    newMatrixFlag = 1;
    vptr--;
}

void CMini3D::instanceRestore() { translateRestore(); }

void CMini3D::loadMatrix() {
    if (!newMatrixFlag) return;
    newMatrixFlag = 0;
    if (pAPIDLLsetTransform && APImode == 1) pAPIDLLsetTransform(vptr, aspectMod1, aspectMod2);
}

void CMini3D::computeObjectToWorldMatrix(int force) {
    if (!force && mtb != 3 && mtb != 4 && mtb != 7) return;
    const float* pos = vptr->pos;
    if (iptr == 0) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(o2w, kIdentity, sizeof(o2w));
        o2w[12] = vx - pos[0];
        o2w[13] = vy - pos[1];
        o2w[14] = vz - pos[2];
    } else {
        const float im[3][3] = {{im1, im2, im3}, {im4, im5, im6}, {im7, im8, im9}};
        const float (*s)[4] = vptr->scaled;
        // Row-vector form: the current axes times the im matrix give the object's axes in the
        // world.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                o2w[i * 4 + j] = s[i][0] * im[0][j] + s[i][1] * im[1][j] + s[i][2] * im[2][j];
            o2w[i * 4 + 3] = 0.0f;
        }
        // The camera's object-space position must map to vx, vy, vz, so the translation is what
        // remains. Unrotated, with vx 12 and pos[0] 2, it is 10.
        const float w[3] = {vx, vy, vz};
        for (int j = 0; j < 3; ++j)
            o2w[12 + j] = w[j] - (pos[0] * o2w[j] + pos[1] * o2w[4 + j] + pos[2] * o2w[8 + j]);
        o2w[15] = 1.0f;
    }
    if (pAPIDLLsetTransformO2W) pAPIDLLsetTransformO2W(o2w);
}

// The product is built in a local array, so out may be the same array as a or b.
void matrixMult(float* out, float* a, float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                           a[i * 4 + 3] * b[3 * 4 + j];
    std::memcpy(out, r, sizeof(r));
}
