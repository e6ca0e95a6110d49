// Transforms: the projection, the position, normal and texture matrices,
// the current matrix, the viewport (with the field jitter of interlaced
// modes), the scissor and culling. Matrices and the viewport are uniforms of
// the generated shaders; scissor and culling are GL state set at the draw.
#include <algorithm>
#include <cstring>

#include "platform/gx/gx_state.h"

using namespace gxi;

// Stores matrices, viewport, scissor and culling in the shared state st for later draws. Most
// setters compare the new value with the stored one, return if they match, and otherwise announce
// the change before overwriting it. The announcement names the uniform group affected, or is a
// plain state change for scissor and culling.
void GXSetProjection(const Mtx44 m, GXProjectionType type) {
    ++stats.apiCalls;
    if (!differs(st.proj, *reinterpret_cast<const f32(*)[4][4]>(m)) && st.projType == type) return;
    uniformChange(U_MATRICES);
    memcpy(st.proj, m, sizeof st.proj);
    st.projType = u8(type);
}
void GXLoadPosMtxImm(const Mtx m, u32 id) {
    ++stats.apiCalls;
    // Ids count matrix rows, three to a matrix: 27 is slot 9, while 28 and 30 are rejected.
    if (id % 3 || id / 3 >= 10) return;
    if (!differs(st.posMtx[id / 3], *reinterpret_cast<const f32(*)[3][4]>(m))) return;
    // Only the current matrix affects the uniform now. Another slot can be filled quietly, because
    // GXSetCurrentMtx marks the uniform when it selects a different id.
    if (id == st.curMtx) uniformChange(U_MATRICES);
    else ++stats.stateCalls;
    memcpy(st.posMtx[id / 3], m, sizeof(Mtx));
}
void GXLoadNrmMtxImm(const Mtx m, u32 id) {
    ++stats.apiCalls;
    if (id % 3 || id / 3 >= 10) return;
    f32 n[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n[r][c] = m[r][c];
    if (!differs(st.nrmMtx[id / 3], n)) return;
    if (id == st.curMtx) uniformChange(U_MATRICES);
    else ++stats.stateCalls;
    memcpy(st.nrmMtx[id / 3], n, sizeof n);
}
void GXLoadTexMtxImm(const f32 m[][4], u32 id, GXTexMtxType type) {
    ++stats.apiCalls;
    if (id < GX_TEXMTX0 || id > GX_TEXMTX9 || (id - GX_TEXMTX0) % 3) return;
    int t = (id - GX_TEXMTX0) / 3;
    f32 v[3][4] = {};
    // A 2x4 matrix has just two rows to read. The third becomes 0 0 1 0, so stored matrices have
    // one shape.
    int rows = type == GX_MTX2x4 ? 2 : 3;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) v[r][c] = m[r][c];
    if (rows == 2) v[2][2] = 1;
    if (!differs(st.texMtx[t], v) && st.texMtxType[t] == type) return;
    uniformChange(U_TEXMTX);
    memcpy(st.texMtx[t], v, sizeof v);
    st.texMtxType[t] = u8(type);
}
void GXSetCurrentMtx(u32 id) {
    ++stats.apiCalls;
    if (id == st.curMtx) return;
    uniformChange(U_MATRICES);
    st.curMtx = id;
}
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz) {
    ++stats.apiCalls;
    GXSetViewportJitter(left, top, wd, ht, nearz, farz, 1);
}
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field) {
    ++stats.apiCalls;
    f32 v[6] = {left, top, wd, ht, nearz, farz};
    // Field 0 shifts by half a line, other fields by none; GXSetViewport passes 1 and so clears
    // the shift.
    f32 jitter = field == 0 ? -0.5f : 0.0f;
    if (!differs(st.vp, v) && st.jitter == jitter) return;
    uniformChange(U_VIEWPORT);
    memcpy(st.vp, v, sizeof v);
    st.jitter = jitter;
}
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht) {
    ++stats.apiCalls;
    // Clamping before the comparison makes lefts of 1500 and 2000 both 1023, hence no change.
    // Origin and size are limited separately, so their sum may pass 1024.
    u32 s[4] = {std::min(left, 1023u), std::min(top, 1023u), std::min(wd, 1024u), std::min(ht, 1024u)};
    if (!differs(st.scissor, s)) return;
    stateChange();
    memcpy(st.scissor, s, sizeof s);
}
void GXSetScissorBoxOffset(s32 xoff, s32 yoff) {
    ++stats.apiCalls;
    if (st.scissorOffset[0] == xoff && st.scissorOffset[1] == yoff) return;
    uniformChange(U_VIEWPORT);
    st.scissorOffset[0] = xoff;
    st.scissorOffset[1] = yoff;
}
void GXSetClipMode(GXClipMode) {
    ++stats.apiCalls;
    // The mode is not stored; the call is only counted.
    ++stats.stateCalls;
}
void GXSetCullMode(GXCullMode mode) {
    ++stats.apiCalls;
    if (st.cull == mode) return;
    stateChange();
    st.cull = u8(mode);
}
