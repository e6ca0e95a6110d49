// TEV, the texture environment: the number of stages; each stage's texture
// map, coordinates and colour channel, inputs and operations; the colour and
// konstant registers. Stage settings select the generated fragment shader
// (gx_shader.cpp); the registers are its uniforms.
#include <algorithm>
#include <cstring>

#include "platform/gx/gx_state.h"

using namespace gxi;

// Records the TEV set-up in st, where a call that repeats the current value returns before marking
// anything. Stage numbers of 16 and above and register numbers of 4 and above are ignored. Stage
// settings announce a shader change, register colours only a uniform change, so animating a colour
// is the cheaper of the two. GXSetTevOp is a layer on top: it turns a preset mode into calls to
// the input and operation setters.
void GXSetNumTevStages(u8 n) {
    ++stats.apiCalls;
    // Clamped before the comparison, so 0 is treated as 1 and 20 as 16.
    n = u8(std::clamp<int>(n, 1, 16));
    if (st.numStages == n) return;
    shaderChange();
    st.numStages = n;
}
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color) {
    ++stats.apiCalls;
    // The unsigned cast turns a negative stage into a huge number, so this one test covers both
    // ends.
    if (u32(stage) >= 16) return;
    TevStage& t = st.stage[stage];
    // The null map keeps its own value; any other is cut to its low three bits, so 9 becomes map
    // 1.
    u8 m = u8(map) == u8(GX_TEXMAP_NULL) ? u8(GX_TEXMAP_NULL) : u8(map & 7);
    if (t.coord == u8(coord) && t.map == m && t.chan == u8(color)) return;
    shaderChange();
    t.coord = u8(coord);
    t.map = m;
    t.chan = u8(color);
}
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    // The inputs feed d + (1 - c) a + c b when the operation is GX_TEV_ADD. Narrowing them to
    // bytes first lets the four be compared and copied as one block.
    u8 in[4] = {u8(a), u8(b), u8(c), u8(d)};
    if (!differs(st.stage[stage].cIn, in)) return;
    shaderChange();
    memcpy(st.stage[stage].cIn, in, 4);
}
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    u8 in[4] = {u8(a), u8(b), u8(c), u8(d)};
    if (!differs(st.stage[stage].aIn, in)) return;
    shaderChange();
    memcpy(st.stage[stage].aIn, in, 4);
}
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    TevStage& t = st.stage[stage];
    // out is compared too, since writing to another register changes the generated shader as much
    // as another operator does.
    if (t.cOp == op && t.cBias == bias && t.cScale == scale && t.cClamp == clamp && t.cOut == out) return;
    shaderChange();
    t.cOp = u8(op); t.cBias = u8(bias); t.cScale = u8(scale); t.cClamp = u8(clamp); t.cOut = u8(out);
}
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    TevStage& t = st.stage[stage];
    if (t.aOp == op && t.aBias == bias && t.aScale == scale && t.aClamp == clamp && t.aOut == out) return;
    shaderChange();
    t.aOp = u8(op); t.aBias = u8(bias); t.aScale = u8(scale); t.aClamp = u8(clamp); t.aOut = u8(out);
}
void GXSetTevOp(GXTevStageID stage, GXTevMode mode) {
    ++stats.apiCalls;
    // Stage 0 has no earlier stage to read from, so it starts from the rasterised colour and
    // alpha.
    GXTevColorArg prevC = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    GXTevAlphaArg prevA = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode) {
    // Gives texture times previous: 0.5 and 0.8 make 0.4.
    case GX_MODULATE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, prevC, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, prevA, GX_CA_ZERO);
        break;
    // Texture alpha mixes the two colours: previous 0.2, texture 0.8 and alpha 0.25 give 0.15 +
    // 0.2 = 0.35. The previous alpha passes through.
    case GX_DECAL:
        GXSetTevColorIn(stage, prevC, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, prevA);
        break;
    // Texture colour moves the previous colour towards one: 0.5 with 0.5 gives 0.75. Alpha is
    // multiplied as in GX_MODULATE.
    case GX_BLEND:
        GXSetTevColorIn(stage, prevC, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, prevA, GX_CA_ZERO);
        break;
    case GX_REPLACE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        break;
    // Any other mode hands the previous colour and alpha on without the texture.
    default:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, prevC);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, prevA);
        break;
    }
    // The presets differ only in their inputs. Writing to GX_TEVPREV is what lets the next stage
    // pick the result up as its previous colour.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}
void GXSetTevColor(GXTevRegID reg, GXColor color) {
    ++stats.apiCalls;
    f32 v[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    // The range test stands first so that an invalid reg never indexes tevReg.
    if (u32(reg) >= 4 || !differs(st.tevReg[reg], v)) return;
    uniformChange(U_TEV_COLORS);
    memcpy(st.tevReg[reg], v, sizeof v);
}
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color) {
    ++stats.apiCalls;
    // Signed components may leave the 0 to 1 range: -255 becomes -1 and 510 becomes 2. These are
    // the same registers GXSetTevColor writes, so the later call wins.
    f32 v[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    if (u32(reg) >= 4 || !differs(st.tevReg[reg], v)) return;
    uniformChange(U_TEV_COLORS);
    memcpy(st.tevReg[reg], v, sizeof v);
}
void GXSetTevKColor(GXTevKColorID id, GXColor color) {
    ++stats.apiCalls;
    if (u32(id) >= 4 || !differs(st.kcolor[id], color)) return;
    uniformChange(U_TEV_COLORS);
    // Kept as bytes, unlike tevReg, but sent with the same uniform group.
    st.kcolor[id] = color;
}
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
    ++stats.apiCalls;
    if (u32(stage) >= 16 || st.stage[stage].kcsel == sel) return;
    // The choice of konstant is part of the shader, while the colour it refers to is a uniform.
    shaderChange();
    st.stage[stage].kcsel = u8(sel);
}
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
    ++stats.apiCalls;
    if (u32(stage) >= 16 || st.stage[stage].kasel == sel) return;
    shaderChange();
    st.stage[stage].kasel = u8(sel);
}
