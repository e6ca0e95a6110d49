// Screen-space drawing for the GX stand-in's own tests: the viewport and
// scissor over the whole 640 x 528 EFB, an orthographic projection in EFB
// pixels (x right, y down) with the depth mapping the test asks for, and the
// identity as the current position matrix.
#pragma once
#include "platform/gx/gx.h"

namespace gxtest {

// Depth in clip space is zScale * view z + zOffset: (-1, -2) puts view z -1
// (near) at -1 and -2 (far) at 0; (0, z) puts every vertex at z.
inline void loadScreenProjection(float zScale, float zOffset) {
    GXSetViewport(0, 0, 640, 528, 0, 1);
    GXSetScissor(0, 0, 640, 528);
    Mtx44 ortho = {};
    ortho[0][0] = 2.0f / 640; ortho[0][3] = -1;
    ortho[1][1] = -2.0f / 528; ortho[1][3] = 1;
    ortho[2][2] = zScale; ortho[2][3] = zOffset;
    ortho[3][3] = 1;
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

// Format 0 as positions of posType (frac fraction bits) and RGBA8 colours,
// the vertex colour passed straight through one TEV stage, no depth test.
inline void setUpVertexColourDrawing(GXCompType posType, u8 frac) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, posType, frac);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

}  // namespace gxtest
