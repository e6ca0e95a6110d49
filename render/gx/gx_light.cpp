// GX back end: model-view, normal and projection matrices, the three
// directional lights and the omni light, the projected-texture matrix, and
// the processor-side omni lighting of packets for the dynamic-light pass.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/os/byteorder.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/gtfo.h"

// Turns the facade's view record and light settings into GX matrices, hardware lights and colour
// channel controls. The light setters mainly store values in globals, and APIDLLsetTransform reads
// the light colours and the omni position when it loads the GX lights, so a colour set after it
// reaches the hardware at its next call. setLightChannels then selects lights and colour sources
// for a vertex format, skipping the GX call when nothing changed. renderOmniLit works from the
// same omni globals but computes the light per vertex on the processor and sends the vertices
// itself.
float lightX[4] = {0, 0, 0, 0}, lightY[4] = {-1, -1, -1, 0}, lightZ[4] = {0, 0, 0, 0};
// Slots 0 to 2 are the directional lights. Slot 3 is the omni light, whose colours
// APIDLLsetOmniLight stores as 0..255 and not as 0..1.
float lightR[4] = {1, 0, 0, 0}, lightG[4] = {1, 0, 0, 0}, lightB[4] = {1, 0, 0, 0};
u8 enableLighting = 1;
CVector omniPos = {0, 0, 0};
float omniRadius = 0;
float gAmbientRedf = 0.5f, gAmbientGreenf = 0.5f, gAmbientBluef = 0.5f;
float aspectX = 1.0f, aspectY = 1.333f;
float projectionMatrix[4][4];
float wm[4][4];
float w2l[3][4];
float gDiffusef = 1.0f, gSpecularf = 0.0f;
u8 gDiffuse = 255, gSpecular = 0;

namespace {
// NaN fails both comparisons and comes out as 0.
float clampUnit(float v) { return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f; }
u8 colourByte(float v) {
    // Bright colours with long directions exceed 255: held at 255.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return u8(int(v));
}

// None of these start values can match a real format or a 0/1 switch, so the first
// setLightChannels call gets through to GX.
int lastChannelFormat = -1;
u8 lastEnableLighting = 0xFF;
u8 lastLightEnabled[4] = {0xFF, 0xFF, 0xFF, 0xFF};
}  // namespace

void matrixMult(float out[4][4], const float a[4][4], const float b[4][4]) {
    // The product is built in a local array so that out may be the same matrix as a or b.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    memcpy(out, r, sizeof r);
}

int APIDLLsetTransform(const SViewRecord* view, float ax, float ay) {
    const float(*m)[4] = view->view;
    // 1. Model-view: row j is column j of the facade's matrix; GX looks
    // along -z, so row 2 is negated.
    Mtx g;
    // The facade multiplies row vectors, so its translation sits in row 3 and lands in column 3
    // here: (10, 20, 30) ends as 10, 20 and, after the negation below, -30.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) g[j][i] = m[i][j];
    for (int i = 0; i < 4; ++i) g[2][i] = -g[2][i];
    GXLoadPosMtxImm(g, GX_PNMTX0);
    // Normal matrix: the inverse transpose of the 3 x 3 part.
    const float a = g[0][0], b = g[0][1], c = g[0][2], d = g[1][0], e = g[1][1], f = g[1][2], h = g[2][0],
                k = g[2][1], l = g[2][2];
    float det = a * (e * l - f * k) - b * (d * l - f * h) + c * (d * k - e * h);
    Mtx n = {};
    // A singular matrix has no inverse, so n stays all zero and the division is skipped. A uniform
    // scale of 2 gives det = -8 and a diagonal of 0.5, 0.5, -0.5.
    if (det != 0.0f) {
        float inv = 1.0f / det;
        // (A^-1)^T = cofactor matrix / det.
        n[0][0] = (e * l - f * k) * inv; n[0][1] = -(d * l - f * h) * inv; n[0][2] = (d * k - e * h) * inv;
        n[1][0] = -(b * l - c * k) * inv; n[1][1] = (a * l - c * h) * inv; n[1][2] = -(a * k - b * h) * inv;
        n[2][0] = (b * f - c * e) * inv; n[2][1] = -(a * f - c * d) * inv; n[2][2] = (a * e - b * d) * inv;
    }
    GXLoadNrmMtxImm(n, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    // Keeps the facade's own layout, neither transposed nor negated in z.
    memcpy(wm, m, sizeof wm);

    // 2. Projection, rebuilt when the aspect factors or the viewport changed.
    if (ax != aspectX || ay != aspectY) {
        aspectX = ax;
        aspectY = ay;
        updateProjectionMatrix = 1;
    }
    if (updateProjectionMatrix) {
        // The third row maps depth to the -1..0 range GX clips to: z = -zMin gives -zMin / zMin =
        // -1, and z = -zMax gives 0. zMin and zMax must differ.
        Mtx44 p = {{aspectX, 0, 0, 0},
                   {0, aspectY, 0, 0},
                   {0, 0, -zMin / (zMax - zMin), -zMax * zMin / (zMax - zMin)},
                   {0, 0, -1, 0}};
        GXSetProjection(p, GX_PERSPECTIVE);
        memcpy(projectionMatrix, p, sizeof p);
        updateProjectionMatrix = 0;
    }

    // 3. Directional lights, as distant point lights.
    for (int i = 0; i < 3; ++i) {
        const float* dir = view->lightDir[i];
        // A zero vector means the light is off. Its GX light object is left as it was, and
        // setLightChannels keeps it out of the mask.
        if (dir[0] == 0.0f && dir[1] == 0.0f && dir[2] == 0.0f) {
            lightEnabled[i] = 0;
            continue;
        }
        lightEnabled[i] = 1;
        float s = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // Squares of very small components can underflow to 0 although the vector is not zero;
        // this avoids dividing by 0.
        if (s == 0.0f) s = 1.0f;
        const float nx = dir[0] / s, ny = dir[1] / s, nz = dir[2] / s;
        // Only the 3 x 3 part is applied, since a direction has no position. The minus on z
        // matches the negated row 2 of the model-view matrix.
        lightX[i] = nx * m[0][0] + ny * m[1][0] + nz * m[2][0];
        lightY[i] = nx * m[0][1] + ny * m[1][1] + nz * m[2][1];
        lightZ[i] = -(nx * m[0][2] + ny * m[1][2] + nz * m[2][2]);
        GXLightObj lo;
        memset(&lo, 0, sizeof lo);
        // Constant attenuation: the distance of 2048 used below does not dim the light.
        GXInitLightAttn(&lo, 1, 0, 0, 1, 0, 0);
        // The length of the direction carries the brightness: length 0.5 with red 1 gives 127.5,
        // stored as 127.
        GXInitLightColor(&lo, GXColor{colourByte(255.0f * s * lightR[i]), colourByte(255.0f * s * lightG[i]),
                                      colourByte(255.0f * s * lightB[i]), 255});
        // The light stands opposite to the way it shines: a view-space direction of (0, -1, 0)
        // puts it at (0, 2048, 0).
        GXInitLightPos(&lo, -2048.0f * lightX[i], -2048.0f * lightY[i], -2048.0f * lightZ[i]);
        GXLoadLightObjImm(&lo, GXLightID(GX_LIGHT0 << i));
    }

    // 4. The omni light, in view space.
    GXLightObj lo;
    memset(&lo, 0, sizeof lo);
    const float ox = omniPos.x * m[0][0] + omniPos.y * m[1][0] + omniPos.z * m[2][0] + m[3][0];
    const float oy = omniPos.x * m[0][1] + omniPos.y * m[1][1] + omniPos.z * m[2][1] + m[3][1];
    const float oz = omniPos.x * m[0][2] + omniPos.y * m[1][2] + omniPos.z * m[2][2] + m[3][2];
    GXInitLightPos(&lo, ox, oy, -oz);
    GXInitLightColor(&lo, GXColor{colourByte(lightR[3]), colourByte(lightG[3]), colourByte(lightB[3]), 255});
    GXInitLightDir(&lo, 0, 1, 0);
    GXInitLightSpot(&lo, 0, GX_SP_OFF);
    // Brightness is 0.3 at a distance of omniRadius. The light is loaded on each call;
    // lightEnabled[3] decides whether it is used.
    GXInitLightDistAttn(&lo, omniRadius * 1.0f, 0.3f, GX_DA_MEDIUM);
    GXLoadLightObjImm(&lo, GX_LIGHT3);
    return 1;
}

int APIDLLsetLightColor(int index, float red, float green, float blue) {
    if (index < 0 || index >= 4) return 0;
    lightR[index] = clampUnit(red);
    lightG[index] = clampUnit(green);
    lightB[index] = clampUnit(blue);
    return 1;
}

int APIDLLsetAmbientLightColor(float red, float green, float blue) {
    gAmbientRedf = clampUnit(red);
    gAmbientGreenf = clampUnit(green);
    gAmbientBluef = clampUnit(blue);
    gAmbientRed = u8(int(255.0f * gAmbientRedf));
    gAmbientGreen = u8(int(255.0f * gAmbientGreenf));
    gAmbientBlue = u8(int(255.0f * gAmbientBluef));
    // The hardware ambient stays black because the ambient bytes are added through the TEV
    // constant colour in setRenderStates, which updateLightConstants makes it rewrite.
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 255});
    updateLightConstants = 1;
    return 1;
}

int APIDLLsetOmniLight(const CVector* position, float radius, unsigned colour) {
    omniPos = *position;
    omniRadius = radius;
    // Unpacks 0xRRGGBB: 0xFF8040 gives 255, 128 and 64. The transform passes these on without a
    // factor of 255.
    lightR[3] = float((colour >> 16) & 0xFF);
    lightG[3] = float((colour >> 8) & 0xFF);
    lightB[3] = float(colour & 0xFF);
    return 1;
}

int APIDLLenableLighting(int on) {
    enableLighting = on != 0;
    return 1;
}

int APIDLLsetTransformW2L(const float* matrix, float, float) {
    float mm[4][4];
    memcpy(mm, matrix, sizeof mm);
    // With row vectors this yields s = (x + z) / 2, t = (z - y) / 2 and q = z. After GX divides by
    // q, x / z from -1 to 1 becomes 0 to 1, and y / z = 1 becomes t = 0.
    static const float bias[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0.5f, 0.5f, 1, 1}, {0, 0, 0, 0}};
    float r[4][4];
    matrixMult(r, mm, bias);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) w2l[j][i] = r[i][j];
    GXLoadTexMtxImm(w2l, GX_TEXMTX1, GX_MTX3x4);
    return 1;
}

int APIDLLsetTransformO2W(const float*) { return 0; }

void setLightChannels(int format) {
    if (format == lastChannelFormat && enableLighting == lastEnableLighting &&
        memcmp(lightEnabled, lastLightEnabled, 4) == 0)
        return;
    u32 mask = 0;
    if (enableLighting)
        for (int i = 0; i < 4; ++i)
            if (lightEnabled[i]) mask |= 1u << i;
    // The omni light needs the attenuation unit for its distance falloff; the directional lights
    // do without it.
    const GXAttnFn attn = lightEnabled[3] ? GX_AF_SPOT : GX_AF_NONE;
    switch (format) {
    case 0: case 3: case 4:
        GXSetChanCtrl(GX_COLOR0A0, GXBool(enableLighting), GX_SRC_REG, GX_SRC_REG, mask, GX_DF_CLAMP, attn);
        break;
    case 1: case 2: case 5: case 6: case 7:
        // Lighting is off here, so the vertex colour passes straight through.
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, mask, GX_DF_CLAMP, attn);
        break;
    default:
        GTFO("Unsupported vertex type");
    }
    lastChannelFormat = format;
    lastEnableLighting = enableLighting;
    memcpy(lastLightEnabled, lightEnabled, 4);
}

void renderOmniLit(const void* header, const void* displayList, int format, int flags) {
    if (!header || !displayList) return;
    setRenderStates(flags, 1);
    setVertexFormat(5, nullptr, header);
    setLightChannels(5);
    const SGCPacketFields h = readPacketHeader(header);
    // Input vertex layout by format and encoding.
    int size = 0, uvOffset = 0;
    bool floatPos = false, floatUv = false;
    // Size is the stride and uvOffset the start of the first texture coordinate pair, 8 bytes as
    // floats or 4 as s16. Bytes between position and pair, and those after it in format 6, are
    // skipped.
    switch (format) {
    case 4:
        if (h.encoding == 0) { size = 32; uvOffset = 24; floatPos = floatUv = true; }
        else if (h.encoding == 2) { size = 22; uvOffset = 18; floatPos = true; }
        else { size = 13; uvOffset = 9; }
        break;
    case 5:
        if (h.encoding == 0) { size = 24; uvOffset = 16; floatPos = floatUv = true; }
        else { size = 14; uvOffset = 10; }
        break;
    case 6:
        if (h.encoding == 0) { size = 28; uvOffset = 12; floatPos = floatUv = true; }
        else { size = 14; uvOffset = 6; }
        break;
    case 7: size = 12; uvOffset = 8; break;
    default: GTFO("Invalid vertex type.");
    }
    const bool outFloat = h.encoding == 0;  // format 5 as set above
    const u8* dl = static_cast<const u8*>(displayList);
    // Taking 32 from a smaller secondSize would wrap to a huge unsigned value. With 160 and a
    // displayListSize of 100, end is min(128, 100) = 100.
    const u32 end = h.secondSize >= 32 ? std::min(h.secondSize - 32, h.displayListSize) : 0;
    if (end < 4) return;
    // A GX draw command holds the primitive code with the vertex format in its low bits, so the
    // XOR removes the format: 0x95 with format 5 leaves 0x90, triangles. It is read once, so each
    // primitive in the list must be of this kind.
    const u8 kind = u8(dl[1] ^ format);
    if (kind != GX_QUADS && kind != GX_TRIANGLESTRIP && kind != GX_TRIANGLES) {
        debugPrintf("renderOmniLit: unknown primitive 0x%02X; packet skipped\n", kind);
        return;
    }
    const float posScale = std::ldexp(1.0f, -int(h.posShift & 31));
    const int posShift = int(h.posShift & 31), uvShift = int(h.uvShift & 31);
    // Clamps before converting, as an out-of-range float to int conversion is undefined. At shift
    // 8, 1.5 becomes 384 and 200 is held at 32767.
    auto toS16 = [](float v, int shift) {
        float q = std::round(std::ldexp(v, shift));
        return s16(q > 32767.0f ? 32767 : q < -32768.0f ? -32768 : int(q));
    };
    for (u32 off = 0; off + 4 <= end;) {
        const u32 count = byteorder::readBE16(dl + off + 2);
        // Checked before GXBegin, because GX then expects exactly count vertices. Three vertices
        // of 14 bytes need 4 + 42 = 46 bytes.
        if (u64(off) + 4 + u64(count) * size > end) {
            debugPrintf("renderOmniLit: primitive runs past the display list; rest skipped\n");
            break;
        }
        GXBegin(GXPrimitive(kind), GX_VTXFMT5, u16(count));
        for (u32 v = 0; v < count; ++v) {
            const u8* p = dl + off + 4 + size_t(v) * size;
            float pos[3];
            for (int i = 0; i < 3; ++i)
                pos[i] = floatPos ? byteorder::readBEFloat(p + 4 * i) : s16(byteorder::readBE16(p + 2 * i)) * posScale;
            const float dx = omniPos.x - pos[0], dy = omniPos.y - pos[1], dz = omniPos.z - pos[2];
            // Linear falloff: at distance 25 with radius 100 the factor is 0.75, so red 200
            // becomes 150. Past the radius it is negative and clamps to 0.
            float f = omniRadius > 0.0f ? 1.0f - std::sqrt(dx * dx + dy * dy + dz * dz) / omniRadius : 0.0f;
            f = clampUnit(f);
            // Position, colour and texture coordinate must follow in this order, in the number
            // types set for format 5. Fixed-point input is passed on unscaled.
            if (outFloat) GXPosition3f32(pos[0], pos[1], pos[2]);
            else if (floatPos) GXPosition3s16(toS16(pos[0], posShift), toS16(pos[1], posShift), toS16(pos[2], posShift));
            else GXPosition3s16(s16(byteorder::readBE16(p)), s16(byteorder::readBE16(p + 2)),
                                s16(byteorder::readBE16(p + 4)));
            GXColor4u8(u8(int(f * lightR[3])), u8(int(f * lightG[3])), u8(int(f * lightB[3])), u8(gOpacity));
            const u8* uv = p + uvOffset;
            if (outFloat) {
                GXTexCoord2f32(byteorder::readBEFloat(uv), byteorder::readBEFloat(uv + 4));
            } else if (floatUv) {
                GXTexCoord2s16(toS16(byteorder::readBEFloat(uv), uvShift),
                               toS16(byteorder::readBEFloat(uv + 4), uvShift));
            } else {
                GXTexCoord2s16(s16(byteorder::readBE16(uv)), s16(byteorder::readBE16(uv + 2)));
            }
        }
        GXEnd();
        off += 4 + count * size;
    }
    GXFlush();
}
