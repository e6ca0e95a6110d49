// Lighting: the colour channels (their number, controls, ambient and
// material colours) and the light objects (colour, position, direction, and
// angle and distance attenuation). The channel controls select the generated
// vertex shader; colours and loaded lights are its uniforms.
#include <cmath>
#include <cstring>

#include "platform/gx/gx_state.h"

using namespace gxi;

// Compares the requested settings with those in st and returns early when nothing differs, so
// repeated calls leave the generated shader and its uniforms alone. On a difference the change is
// announced first and st is written after it. Light objects take a longer path: the init calls
// fill only the caller's object, and its values reach st when GXLoadLightObjImm copies them.
// Editing an object after that has no effect until it is loaded again.
void GXSetNumChans(u8 n) {
    ++stats.apiCalls;
    if (st.numChans == n) return;
    shaderChange();
    st.numChans = n;
}
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
    ++stats.apiCalls;
    // The mask keeps its low 8 bits, one for each slot GXLoadLightObjImm can fill.
    ChanCtrl c{u8(enable), u8(ambSrc), u8(matSrc), u8(lightMask), u8(diffFn), u8(attnFn)};
    bool colour = chan == GX_COLOR0 || chan == GX_COLOR0A0;
    bool alpha = chan == GX_ALPHA0 || chan == GX_COLOR0A0;
    // An unselected channel counts as unchanged, so a chan that names neither colour nor alpha
    // also returns here.
    if ((!colour || !differs(st.chan[0], c)) && (!alpha || !differs(st.chan[1], c))) return;
    shaderChange();
    if (colour) st.chan[0] = c;
    if (alpha) st.chan[1] = c;
}
void GXSetChanAmbColor(GXChannelID chan, GXColor color) {
    ++stats.apiCalls;
    // Starting from the current colour keeps the components chan does not select: GX_ALPHA0 with
    // (10, 20, 30, 40) over (1, 2, 3, 4) gives (1, 2, 3, 40).
    GXColor c = st.amb;
    if (chan == GX_COLOR0 || chan == GX_COLOR0A0) { c.r = color.r; c.g = color.g; c.b = color.b; }
    if (chan == GX_ALPHA0 || chan == GX_COLOR0A0) c.a = color.a;
    if (!differs(c, st.amb)) return;
    uniformChange(U_CHAN_COLORS);
    st.amb = c;
}
void GXSetChanMatColor(GXChannelID chan, GXColor color) {
    ++stats.apiCalls;
    GXColor c = st.mat;
    if (chan == GX_COLOR0 || chan == GX_COLOR0A0) { c.r = color.r; c.g = color.g; c.b = color.b; }
    if (chan == GX_ALPHA0 || chan == GX_COLOR0A0) c.a = color.a;
    if (!differs(c, st.mat)) return;
    uniformChange(U_CHAN_COLORS);
    st.mat = c;
}
void GXInitLightColor(GXLightObj* lt, GXColor color) { lt->color = color; }
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) { lt->pos[0] = x; lt->pos[1] = y; lt->pos[2] = z; }
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
    ++stats.apiCalls;
    // GX keeps the direction negated (pointing at the light).
    lt->dir[0] = -nx; lt->dir[1] = -ny; lt->dir[2] = -nz;
}
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
    ++stats.apiCalls;
    lt->a[0] = a0; lt->a[1] = a1; lt->a[2] = a2;
    lt->k[0] = k0; lt->k[1] = k1; lt->k[2] = k2;
}
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn fn) {
    ++stats.apiCalls;
    // An angle outside (0, 90] leaves the constant 1, which is no spot effect.
    if (cutoff <= 0.0f || cutoff > 90.0f) fn = GX_SP_OFF;
    f32 cr = std::cos(cutoff * 3.14159265f / 180.0f);
    // Coefficients of a0 + a1 c + a2 c^2, c being the cosine of the angle off the light's axis. A
    // cutoff of 60 degrees makes cr 0.5: GX_SP_COS is then -1 + 2c, 0 at the cutoff and 1 on the
    // axis, and GX_SP_RING1 is -8 + 24c - 16c^2, 0 at both and 1 at c = 0.75.
    f32 a0 = 1, a1 = 0, a2 = 0, d;
    switch (fn) {
    case GX_SP_FLAT: a0 = -1000.0f * cr; a1 = 1000.0f; a2 = 0; break;
    case GX_SP_COS: a0 = -cr / (1 - cr); a1 = 1 / (1 - cr); a2 = 0; break;
    case GX_SP_COS2: a0 = 0; a1 = -cr / (1 - cr); a2 = 1 / (1 - cr); break;
    case GX_SP_SHARP: d = (1 - cr) * (1 - cr); a0 = cr * (cr - 2) / d; a1 = 2 / d; a2 = -1 / d; break;
    case GX_SP_RING1: d = (1 - cr) * (1 - cr); a0 = -4 * cr / d; a1 = 4 * (1 + cr) / d; a2 = -4 / d; break;
    case GX_SP_RING2: d = (1 - cr) * (1 - cr); a0 = 1 - 2 * cr * cr / d; a1 = 4 * cr / d; a2 = -2 / d; break;
    default: break;
    }
    lt->a[0] = a0; lt->a[1] = a1; lt->a[2] = a2;
}
void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn fn) {
    ++stats.apiCalls;
    // Brightness refBrightness at refDistance: 1 / (k0 + k1 d + k2 d^2).
    if (refDistance < 0 || refBrightness <= 0 || refBrightness >= 1) fn = GX_DA_OFF;
    f32 k0 = 1, k1 = 0, k2 = 0;
    // What the distance terms must add to k0 at refDistance. Brightness 0.25 gives 3; at distance
    // 100 GX_DA_MEDIUM splits that into k1 = 0.015 and k2 = 0.00015, adding 1.5 each.
    f32 r = (1 - refBrightness) / refBrightness;
    switch (fn) {
    case GX_DA_GENTLE: k1 = r / refDistance; break;
    case GX_DA_MEDIUM: k1 = 0.5f * r / refDistance; k2 = 0.5f * r / (refDistance * refDistance); break;
    case GX_DA_STEEP: k2 = r / (refDistance * refDistance); break;
    default: break;
    }
    lt->k[0] = k0; lt->k[1] = k1; lt->k[2] = k2;
}
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
    ++stats.apiCalls;
    // The lowest set bit names the slot, so 0x04 loads slot 2; with none of the low 8 bits set the
    // call does nothing.
    int i = 0;
    while (i < 8 && !(u32(light) & (1u << i))) ++i;
    if (i >= 8) return;
    if (!differs(st.lights[i], *lt)) return;
    uniformChange(U_LIGHTS);
    st.lights[i] = *lt;
}
