// Pixel pipeline: alpha compare, depth compare, blending, colour and alpha
// write masks, destination alpha, fog and the EFB's pixel format. Alpha
// compare, the pixel format and the fog type are part of the generated
// fragment shader, the fog's range and colour its uniforms; depth, blending
// and the masks are GL fixed-function state applied at the draw
// (gx_draw.cpp); the compare location, logic op and destination alpha are
// only recorded. Pokes and peeks of EFB pixels are in
// gx_efb.cpp.
#include <cstring>

#include "platform/gx/gx_state.h"

using namespace gxi;

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    ++stats.apiCalls;
    if (st.alphaComp0 == comp0 && st.alphaRef0 == ref0 && st.alphaOp == op && st.alphaComp1 == comp1 &&
        st.alphaRef1 == ref1)
        return;
    if (st.alphaComp0 != comp0 || st.alphaOp != op || st.alphaComp1 != comp1) shaderChange();
    else stateChange();
    if (st.alphaRef0 != ref0 || st.alphaRef1 != ref1) ++uniformVersions[U_ALPHA_REF];
    st.alphaComp0 = u8(comp0); st.alphaRef0 = ref0; st.alphaOp = u8(op); st.alphaComp1 = u8(comp1);
    st.alphaRef1 = ref1;
}
void GXSetZCompLoc(GXBool beforeTex) {
    ++stats.apiCalls;
    // A discarded fragment never writes depth here, which is what the
    // compare after texturing gives; before texturing only changes timing.
    ++stats.stateCalls;
    st.zCompLoc = beforeTex;
}
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    ++stats.apiCalls;
    if (st.zEnable == compareEnable && st.zFunc == func && st.zUpdate == updateEnable) return;
    stateChange();
    st.zEnable = compareEnable; st.zFunc = u8(func); st.zUpdate = updateEnable;
}
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    ++stats.apiCalls;
    if (st.blendType == type && st.blendSrc == src && st.blendDst == dst && st.logicOp == op) return;
    stateChange();
    st.blendType = u8(type); st.blendSrc = u8(src); st.blendDst = u8(dst); st.logicOp = u8(op);
}
void GXSetColorUpdate(GXBool enable) {
    ++stats.apiCalls;
    if (st.colorUpdate == enable) return;
    stateChange();
    st.colorUpdate = enable;
}
void GXSetAlphaUpdate(GXBool enable) {
    ++stats.apiCalls;
    if (st.alphaUpdate == enable) return;
    stateChange();
    st.alphaUpdate = enable;
}
void GXSetDstAlpha(GXBool enable, u8 alpha) {
    ++stats.apiCalls;
    ++stats.stateCalls;
    st.dstAlphaEnable = enable;
    st.dstAlpha = alpha;
}
void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
    ++stats.apiCalls;
    f32 f[4] = {startz, endz, nearz, farz};
    if (st.fogType == type && !differs(st.fog, f) && !differs(st.fogColor, color)) return;
    if (st.fogType != type) shaderChange();
    uniformChange(U_FOG);
    st.fogType = u8(type);
    memcpy(st.fog, f, sizeof f);
    st.fogColor = color;
}
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
    ++stats.apiCalls;
    if (st.pixFmt == pixFmt && st.zFmt == zFmt) return;
    shaderChange();
    st.pixFmt = u8(pixFmt);
    st.zFmt = u8(zFmt);
    applied.valid = 0;
}
