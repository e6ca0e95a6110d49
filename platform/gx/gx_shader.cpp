// TEV shaders: a GLSL vertex and fragment shader generated from the state
// that selects them (colour channels and lights, texture coordinate
// generation, TEV stages, alpha compare, the EFB's pixel format, and which
// texture maps hold one colour that the shader takes instead of sampling
// them: white, black and the like, as the clears and the brightening and
// darkening passes draw with), compiled
// and linked once per distinct key and cached; and the uniforms (matrices,
// viewport, lights, colours, TEV registers, fog and its type) uploaded into
// a program group by group, each when the state it carries has changed
// since the program last had it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gx/gx_state.h"

namespace gxi {
namespace {

// Everything that selects the generated shader. Kept free of padding
// surprises by being built byte by byte into ShaderKey::bytes.
struct ShaderKey {
    // Only the first size bytes are ever written, so comparing and hashing stop there. put does
    // not check the limit: a stage adds 24 bytes in buildKey, so sixteen stages take 384 of the
    // 512, and any field added there has to fit in what is left.
    u8 bytes[512];
    u32 size = 0;
    // Keeps the low eight bits only, so two values that differ by 256 would give the same key; a
    // field put here must fit in a byte.
    void put(u32 v) { bytes[size++] = u8(v); }
    bool operator==(const ShaderKey& o) const { return size == o.size && memcmp(bytes, o.bytes, size) == 0; }
};
struct ShaderKeyHash {
    size_t operator()(const ShaderKey& k) const {
        // Hashes exactly the bytes that operator== compares, so equal keys hash alike.
        u64 h = 1469598103934665603ull;
        for (u32 i = 0; i < k.size; ++i) h = (h ^ k.bytes[i]) * 1099511628211ull;
        return size_t(h);
    }
};

// Pointers to the values stay valid when an unordered_map grows, which lets programForState hand
// out the address of an entry.
std::unordered_map<ShaderKey, Program, ShaderKeyHash> programs;

const char* kVertexHeader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec4 aClr;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
uniform mat4 uPosMtx;
uniform mat3 uNrmMtx;
uniform mat4 uProj;
uniform vec4 uVp;
uniform vec2 uDepthMap;
uniform mat4 uTexMtx[8];
uniform vec4 uLightColor[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightA[8];
uniform vec3 uLightK[8];
uniform vec4 uAmb;
uniform vec4 uMat;
out vec4 vColor;
out float vEyeZ;
)";

// One light's term of a channel: its colour's components comp, the diffuse
// function and the attenuation, from the light's l, d, cs and cn.
std::string lightTerm(const ChanCtrl& c, int i, const char* comp) {
    // The sign function leaves the dot product unclamped, so a light behind the surface subtracts
    // from the sum; the clamped one adds nothing there.
    const char* diff = c.diffFn == GX_DF_NONE ? "1.0" : c.diffFn == GX_DF_SIGN ? "dot(n, l)" : "max(dot(n, l), 0.0)";
    char attn[400] = "1.0";
    if (c.attnFn == GX_AF_SPOT) {
        // A quadratic in the cosine of the spot angle over a quadratic in the distance. With
        // uLightK (1, 0, 0.01) and d = 10 the divisor is 2, which halves the light. The 1e-6 keeps
        // a zero divisor from producing infinities.
        snprintf(attn, sizeof attn,
                 "(max(uLightA[%d].x + uLightA[%d].y * cs + uLightA[%d].z * cs * cs, 0.0) / "
                 "max(uLightK[%d].x + uLightK[%d].y * d + uLightK[%d].z * d * d, 1e-6))",
                 i, i, i, i, i, i);
    } else if (c.attnFn == GX_AF_SPEC) {
        // Here both quadratics take cn, so distance plays no part, and a surface turned away from
        // the light gets zero.
        snprintf(attn, sizeof attn,
                 "(dot(n, l) > 0.0 ? max(uLightA[%d].x + uLightA[%d].y * cn + uLightA[%d].z * cn * cn, 0.0) / "
                 "max(uLightK[%d].x + uLightK[%d].y * cn + uLightK[%d].z * cn * cn, 1e-6) : 0.0)",
                 i, i, i, i, i, i);
    }
    char buf[600];
    snprintf(buf, sizeof buf, "uLightColor[%d].%s * (%s) * %s", i, comp, diff, attn);
    return buf;
}

// The lights of the lit channels, in light order: each light's direction,
// distance and angles worked out once, its term added to sumC when the
// colour channel takes it and to sumA when the alpha channel does.
void genLights(std::string& s, const ChanCtrl* colour, const ChanCtrl* alpha) {
    for (int i = 0; i < 8; ++i) {
        // A null channel is one with lighting disabled: its sum is not declared in the shader, so
        // no term may be added to it.
        const bool inC = colour && (colour->lightMask & (1 << i));
        const bool inA = alpha && (alpha->lightMask & (1 << i));
        if (!inC && !inA) continue;
        char buf[300];
        // The braces give each light its own scope, so the same names can be declared again for
        // the next one. A vertex exactly at the light gets a zero direction instead of a division
        // by zero. uLightDir serves both as the spot axis (cs) and as the vector the normal is
        // measured against (cn).
        snprintf(buf, sizeof buf,
                 "  { vec3 lv = uLightPos[%d] - vp; float d = length(lv); vec3 l = d > 0.0 ? lv / d : vec3(0.0);\n"
                 "    float cs = dot(-l, uLightDir[%d]); float cn = max(dot(n, uLightDir[%d]), 0.0);\n",
                 i, i, i);
        s += buf;
        if (inC) s += "    sumC += " + lightTerm(*colour, i, "rgb") + ";\n";
        if (inA) s += "    sumA += " + lightTerm(*alpha, i, "a") + ";\n";
        s += "  }\n";
    }
}

// Every state field that changes this text must also go into buildKey; otherwise programForState
// would return a program built for a different state. The same holds for genFragmentShader.
std::string genVertexShader(const ShaderKey&, const State& k) {
    // The viewport and depth offsets are multiplied by c.w so that they come out as plain offsets
    // after the perspective divide. vEyeZ is negated because the view looks down negative z, which
    // makes distances ahead of the eye positive for the fog.
    std::string s = "void main() {\n"
         "  vec3 vp = (uPosMtx * vec4(aPos, 1.0)).xyz;\n"
         "  vec3 n = uNrmMtx * aNrm;\n"
         "  vec4 c = uProj * vec4(vp, 1.0);\n"
         "  gl_Position = vec4(c.x * uVp.x + c.w * uVp.y, c.y * uVp.z + c.w * uVp.w,\n"
         "                     c.z * uDepthMap.x + c.w * uDepthMap.y, c.w);\n"
         "  vEyeZ = -vp.z;\n";
    // Colour channel 0 (colour and alpha controlled separately).
    if (k.numChans == 0) {
        // The fragment shader declares vColor as an input whatever the channel count, so it still
        // gets a value.
        s += "  vColor = vec4(0.0);\n";
    } else {
        const ChanCtrl& cc = k.chan[0];
        const ChanCtrl& ac = k.chan[1];
        s += std::string("  vec3 matC = ") + (cc.matSrc == GX_SRC_VTX ? "aClr.rgb" : "uMat.rgb") + ";\n";
        s += std::string("  float matA = ") + (ac.matSrc == GX_SRC_VTX ? "aClr.a" : "uMat.a") + ";\n";
        // The sum starts from the ambient colour and exists only when the channel is enabled,
        // matching the pointers given to genLights below.
        if (cc.enable) s += std::string("  vec3 sumC = ") + (cc.ambSrc == GX_SRC_VTX ? "aClr.rgb" : "uAmb.rgb") + ";\n";
        if (ac.enable) s += std::string("  float sumA = ") + (ac.ambSrc == GX_SRC_VTX ? "aClr.a" : "uAmb.a") + ";\n";
        genLights(s, cc.enable ? &cc : nullptr, ac.enable ? &ac : nullptr);
        // The sum is clamped before it scales the material: ambient 0.2 plus light 1.1 gives 1.0,
        // the material colour unchanged, not 1.3 times it.
        if (cc.enable) s += "  matC *= clamp(sumC, 0.0, 1.0);\n";
        if (ac.enable) s += "  matA *= clamp(sumA, 0.0, 1.0);\n";
        s += "  vColor = vec4(matC, matA);\n";
    }
    // Only the coordinates generated are passed on; the fragment shader reads
    // any other as the constant (0, 0, 1) it would be.
    std::string outs;
    // The declarations are gathered apart from the body because they have to stand before main in
    // the finished text.
    for (int i = 0; i < k.numTexGens; ++i) {
        outs += "out vec3 vTex" + std::to_string(i) + ";\n";
        const TexGen& g = k.texGen[i];
        std::string src;
        switch (g.src) {
        case GX_TG_POS: src = "vec4(aPos, 1.0)"; break;
        case GX_TG_NRM: src = "vec4(aNrm, 1.0)"; break;
        case GX_TG_COLOR0: src = "vec4(aClr.rg, 1.0, 1.0)"; break;
        case GX_TG_TEX0: src = "vec4(aTex0, 1.0, 1.0)"; break;
        case GX_TG_TEX1: src = "vec4(aTex1, 1.0, 1.0)"; break;
        default: src = "vec4(0.0, 0.0, 1.0, 1.0)"; break;
        }
        // The divide by z is left to the fragment shader, so the three components are interpolated
        // first and projected textures stay correct across a triangle.
        s += "  vTex" + std::to_string(i) + " = (uTexMtx[" + std::to_string(i) + "] * " + src + ").xyz;\n";
    }
    s += "}\n";
    return kVertexHeader + outs + s;
}

// The names are variables of the generated main: even entries up to 10 are colours, and the odd
// ones after them spread the matching alpha over three components. For example 9 gives
// vec3(tex.a).
const char* colourArg(u8 a) {
    static const char* names[16] = {"r[0].rgb", "vec3(r[0].a)", "r[1].rgb", "vec3(r[1].a)", "r[2].rgb",
                                    "vec3(r[2].a)", "r[3].rgb", "vec3(r[3].a)", "tex.rgb", "vec3(tex.a)",
                                    "ras.rgb", "vec3(ras.a)", "vec3(1.0)", "vec3(0.5)", "kc", "vec3(0.0)"};
    return names[a & 15];
}
const char* alphaArg(u8 a) {
    static const char* names[8] = {"r[0].a", "r[1].a", "r[2].a", "r[3].a", "tex.a", "ras.a", "ka", "0.0"};
    return names[a & 7];
}
std::string kColourSel(u8 sel) {
    static const char* fr[8] = {"1.0", "0.875", "0.75", "0.625", "0.5", "0.375", "0.25", "0.125"};
    // Selectors 0 to 7 count down in eighths: 3 gives 5/8, or 0.625.
    if (sel < 8) return std::string("vec3(") + fr[sel] + ")";
    if (sel >= GX_TEV_KCSEL_K0 && sel <= GX_TEV_KCSEL_K3) return "uKColor[" + std::to_string(sel - 12) + "].rgb";
    if (sel >= GX_TEV_KCSEL_K0_R && sel <= GX_TEV_KCSEL_K3_A) {
        // The low two bits pick the register and the next two the component: 0x16 less 0x10 is 6,
        // so k = 2 and c = 1, giving uKColor[2].g.
        int k = (sel - 0x10) & 3, c = (sel - 0x10) >> 2;
        return "vec3(uKColor[" + std::to_string(k) + "]." + "rgba"[c] + ")";
    }
    return "vec3(1.0)";
}
std::string kAlphaSel(u8 sel) {
    static const char* fr[8] = {"1.0", "0.875", "0.75", "0.625", "0.5", "0.375", "0.25", "0.125"};
    if (sel < 8) return fr[sel];
    if (sel >= GX_TEV_KASEL_K0_R && sel <= GX_TEV_KASEL_K3_A) {
        int k = (sel - 0x10) & 3, c = (sel - 0x10) >> 2;
        return "uKColor[" + std::to_string(k) + "]." + "rgba"[c];
    }
    // Alpha has no whole-register selectors, so the values that pick one for colour end up here as
    // 1.0.
    return "1.0";
}
const char* compareExpr(u8 comp, int ref) {
    static char buf[4][64];
    static int slot = 0;
    // The four buffers are used in turn, so a returned pointer holds its text until four more
    // comparisons are formatted. The caller needs two at once and copies both into strings.
    char* b = buf[slot++ & 3];
    const char* ops[8] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};
    if (comp == GX_NEVER) return "false";
    if (comp == GX_ALWAYS) return "true";
    // a8 is a whole number from 0 to 255 and the reference is uploaded unscaled, so == and != are
    // exact. The reference is a uniform, so changing it needs no new program.
    snprintf(b, 64, "(a8 %s uAlphaRef[%d])", ops[comp & 7], ref);
    return b;
}

std::string genFragmentShader(const State& k) {
    std::string s = "#version 330 core\nin vec4 vColor;\nin float vEyeZ;\nout vec4 fragColor;\n"
                    "uniform vec4 uTevReg[4];\nuniform vec4 uKColor[4];\nuniform float uAlphaRef[2];\n"
                    "uniform vec3 uFogColor;\nuniform vec4 uFog;\n";
    for (int m = 0; m < 8; ++m) s += "uniform sampler2D uTex" + std::to_string(m) + ";\n";
    for (int i = 0; i < k.numTexGens; ++i) s += "in vec3 vTex" + std::to_string(i) + ";\n";
    // The registers start from the uploaded values, so a stage that reads one before any stage has
    // written it sees what the state holds.
    s += "void main() {\n  vec4 r[4] = vec4[4](uTevReg[0], uTevReg[1], uTevReg[2], uTevReg[3]);\n"
         "  vec4 tex; vec4 ras; vec3 kc; float ka; vec3 cres; float ares;\n";
    // With no stages at all, register 0 is the output.
    int lastC = 0, lastA = 0;
    for (int i = 0; i < k.numStages; ++i) {
        const TevStage& t = k.stage[i];
        char buf[1600];
        // A map number of 8 or more means the stage has no texture, and it reads white.
        std::string texExpr = "vec4(1.0)";
        // A zero byte means the map is sampled as usual. Otherwise bits 0 to 3 are red, green,
        // blue and alpha: 15 is opaque white and 8 is opaque black.
        if (t.map < 8 && flatMaps[t.map]) {
            const u8 f = flatMaps[t.map];
            char flat[64];
            snprintf(flat, sizeof flat, "vec4(%d.0, %d.0, %d.0, %d.0)", f & 1, (f >> 1) & 1, (f >> 2) & 1,
                     (f >> 3) & 1);
            texExpr = flat;
        } else if (t.map < 8) {
            // A coordinate past numTexGens has no varying declared, and naming it would fail to
            // compile. For the others a z of 2 turns (0.5, 0.25) into (0.25, 0.125), while a z of
            // 0 divides by 1.
            std::string coord = t.coord < k.numTexGens ? "vTex" + std::to_string(t.coord) : "vec3(0.0, 0.0, 1.0)";
            texExpr = "texture(uTex" + std::to_string(t.map) + ", " + coord + ".xy / (" + coord +
                      ".z != 0.0 ? " + coord + ".z : 1.0))";
        }
        const char* rasExpr = (t.chan == GX_COLOR0A0 || t.chan == GX_COLOR0 || t.chan == GX_ALPHA0) ? "vColor"
                                                                                                    : "vec4(0.0)";
        static const char* bias[3] = {"0.0", "0.5", "-0.5"};
        static const char* scale[4] = {"1.0", "2.0", "4.0", "0.5"};
        // Each half is (d ± mix(a, b, c) + bias) * scale: a = 0.2, b = 0.6, c = 0.5, d = 0.1,
        // added with no bias and scale 2, gives 1.0. Both results are worked out before either
        // register is written, so the inputs are what earlier stages left. Unclamped results may
        // run from about -4 to 4 for later stages to use.
        snprintf(buf, sizeof buf,
                 "  tex = %s; ras = %s; kc = %s; ka = %s;\n"
                 "  cres = (%s %s (mix(%s, %s, %s)) + %s) * %s;\n"
                 "  ares = (%s %s (mix(%s, %s, %s)) + %s) * %s;\n"
                 "  r[%d].rgb = %s; r[%d].a = %s;\n",
                 texExpr.c_str(), rasExpr, kColourSel(t.kcsel).c_str(), kAlphaSel(t.kasel).c_str(),
                 colourArg(t.cIn[3]), t.cOp ? "-" : "+", colourArg(t.cIn[0]), colourArg(t.cIn[1]),
                 colourArg(t.cIn[2]), bias[t.cBias % 3], scale[t.cScale & 3], alphaArg(t.aIn[3]),
                 t.aOp ? "-" : "+", alphaArg(t.aIn[0]), alphaArg(t.aIn[1]), alphaArg(t.aIn[2]),
                 bias[t.aBias % 3], scale[t.aScale & 3], t.cOut & 3,
                 t.cClamp ? "clamp(cres, 0.0, 1.0)" : "clamp(cres, -1024.0 / 255.0, 1023.0 / 255.0)", t.aOut & 3,
                 t.aClamp ? "clamp(ares, 0.0, 1.0)" : "clamp(ares, -1024.0 / 255.0, 1023.0 / 255.0)");
        s += buf;
        // Colour and alpha may end in different registers, so the last target of each is
        // remembered separately.
        lastC = t.cOut & 3;
        lastA = t.aOut & 3;
    }
    s += "  vec4 outc = clamp(vec4(r[" + std::to_string(lastC) + "].rgb, r[" + std::to_string(lastA) + "].a), 0.0, 1.0);\n";
    // Alpha compare on the 8-bit alpha.
    s += "  float a8 = floor(outc.a * 255.0 + 0.5);\n";
    std::string c0 = compareExpr(k.alphaComp0, 0), c1 = compareExpr(k.alphaComp1, 1);
    // Any operation but these three compares the two results for equality, passing when both pass
    // or both fail.
    const char* op = k.alphaOp == GX_AOP_AND ? "&&" : k.alphaOp == GX_AOP_OR ? "||" : k.alphaOp == GX_AOP_XOR ? "!=" : "==";
    if (!(k.alphaComp0 == GX_ALWAYS && k.alphaComp1 == GX_ALWAYS && k.alphaOp == GX_AOP_AND))
        s += "  if (!((" + c0 + ") " + op + " (" + c1 + "))) discard;\n";
    // Fog from the eye distance, of the type the program was made for; any
    // other type than these is linear. (The type is part of the program:
    // a shader that branched on it at every fragment cost more than the
    // programs it saves.)
    if (k.fogType != GX_FOG_NONE) {
        // fz runs from 0 at uFog.x to 1 at uFog.y: with 100 and 300, a distance of 150 gives 0.25.
        // The lower limit on the divisor covers a start and end that coincide.
        s += "  { float fz = clamp((vEyeZ - uFog.x) / max(uFog.y - uFog.x, 1e-6), 0.0, 1.0);\n";
        switch (k.fogType) {
        // For fz = 0.25 the curves give 0.75, about 0.29, about 0.016 and about 0.044 in the order
        // of these cases.
        case GX_FOG_EXP: s += "    fz = 1.0 - exp2(-8.0 * fz);\n"; break;
        case GX_FOG_EXP2: s += "    fz = 1.0 - exp2(-8.0 * fz * fz);\n"; break;
        case GX_FOG_REVEXP: s += "    fz = exp2(-8.0 * (1.0 - fz));\n"; break;
        case GX_FOG_REVEXP2: s += "    fz = exp2(-8.0 * (1.0 - fz) * (1.0 - fz));\n"; break;
        default: break;
        }
        // Fog changes colour only and comes after the alpha compare, so alpha reaches the blender
        // unfogged.
        s += "    outc.rgb = mix(outc.rgb, uFogColor, fz); }\n";
    }
    // Pixel format of the EFB.
    if (k.pixFmt == GX_PF_RGB565_Z16) {
        // Rounds to the steps the format can hold: red 0.5 becomes 16/31, about 0.516. Depth is
        // rounded to 16 bits likewise; the other formats do not write gl_FragDepth and keep the
        // rasterised depth.
        s += "  outc.rgb = floor(outc.rgb * vec3(31.0, 63.0, 31.0) + 0.5) / vec3(31.0, 63.0, 31.0);\n"
             "  gl_FragDepth = floor(gl_FragCoord.z * 65535.0 + 0.5) / 65535.0;\n";
    } else if (k.pixFmt == GX_PF_RGBA6_Z24) {
        s += "  outc = floor(outc * 63.0 + 0.5) / 63.0;\n";
    }
    // Without an alpha channel in the EFB the alpha writes are masked; the
    // source alpha still feeds the blender.
    s += "  fragColor = outc;\n}\n";
    return s;
}

// Holds what shapes the shader text; values such as matrices, colours and alpha references stay
// out because they are uniforms. Each count goes in before its list, so lists of different lengths
// cannot be mistaken for one another.
ShaderKey buildKey() {
    ShaderKey k;
    k.put(st.numChans);
    for (const ChanCtrl& c : st.chan) {
        k.put(c.enable); k.put(c.ambSrc); k.put(c.matSrc); k.put(c.lightMask); k.put(c.diffFn); k.put(c.attnFn);
    }
    k.put(st.numTexGens);
    for (int i = 0; i < st.numTexGens; ++i) { k.put(st.texGen[i].func); k.put(st.texGen[i].src); }
    k.put(st.numStages);
    for (int i = 0; i < st.numStages; ++i) {
        const TevStage& t = st.stage[i];
        k.put(t.coord); k.put(t.map); k.put(t.chan);
        // A map that turns from varied to one colour, or to another flat colour, changes the key
        // and so selects another program.
        k.put(t.map < 8 ? flatMaps[t.map] : 0);
        for (u8 v : t.cIn) k.put(v);
        for (u8 v : t.aIn) k.put(v);
        k.put(t.cOp); k.put(t.cBias); k.put(t.cScale); k.put(t.cClamp); k.put(t.cOut);
        k.put(t.aOp); k.put(t.aBias); k.put(t.aScale); k.put(t.aClamp); k.put(t.aOut);
        k.put(t.kcsel); k.put(t.kasel);
    }
    k.put(st.alphaComp0); k.put(st.alphaOp); k.put(st.alphaComp1);
    k.put(st.pixFmt);
    k.put(st.fogType);
    return k;
}

}  // namespace

// The caller owns the returned shader object. A failure prints the log with the source and ends
// the process, so the result needs no check.
GLuint compileShader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        fprintf(stderr, "GX: shader compile failed:\n%s\n%s\n", log, src);
        abort();
    }
    return s;
}

// A cache hit returns without touching GL, while a build leaves the new program in use; a caller
// cannot rely on the binding either way.
Program* programForState() {
    ShaderKey key = buildKey();
    auto it = programs.find(key);
    if (it != programs.end()) return &it->second;
    Program p;
    p.id = glCreateProgram();
    GLuint vs = compileShader(GL_VERTEX_SHADER, genVertexShader(key, st).c_str());
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, genFragmentShader(st).c_str());
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // Deleting an attached shader only marks it; GL frees it once the program no longer holds it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        fprintf(stderr, "GX: program link failed:\n%s\n", log);
        abort();
    }
// The member of Program and the GLSL uniform must share one name. A uniform the linked program
// does not use gets location -1, which glUniform calls ignore, so uploadUniforms can send every
// group unconditionally.
#define U(name) p.name = glGetUniformLocation(p.id, #name)
    U(uPosMtx); U(uNrmMtx); U(uProj); U(uVp); U(uDepthMap); U(uTexMtx); U(uLightColor); U(uLightPos);
    U(uLightDir); U(uLightA); U(uLightK); U(uAmb); U(uMat); U(uTevReg); U(uKColor); U(uAlphaRef);
    U(uFogColor); U(uFog);
#undef U
    // glUniform1i writes to the program in use, so this must come first. Sampler uTexN is tied to
    // unit N once, as the program keeps that setting.
    glUseProgram(p.id);
    for (int m = 0; m < 8; ++m) {
        char name[16];
        snprintf(name, sizeof name, "uTex%d", m);
        glUniform1i(glGetUniformLocation(p.id, name), m);
    }
    ++stats.shaderPrograms;
    auto res = programs.emplace(key, p);
    return &res.first->second;
}

// The program P must be in use, since glUniform calls write to the current one. A change to st
// reaches it only if that group's version has changed too.
void uploadUniforms(Program* p) {
    // True once per group whose version the program does not hold.
    auto stale = [p](UniformGroup g) {
        // The version is recorded before the upload, so each block below has to send its whole
        // group.
        if (p->uploaded[g] == uniformVersions[g]) return false;
        p->uploaded[g] = uniformVersions[g];
        return true;
    };
    if (stale(U_MATRICES)) {
        // curMtx counts rows, three to a matrix: 6 selects matrix 2, and anything from 30 up falls
        // back to matrix 0.
        const u32 m = st.curMtx / 3 < 10 ? st.curMtx / 3 : 0;
        // The 3 x 4 matrix gets a last row of (0, 0, 0, 1). The arrays are stored by rows, hence
        // GL_TRUE in the uploads.
        f32 pm[16] = {st.posMtx[m][0][0], st.posMtx[m][0][1], st.posMtx[m][0][2], st.posMtx[m][0][3],
                      st.posMtx[m][1][0], st.posMtx[m][1][1], st.posMtx[m][1][2], st.posMtx[m][1][3],
                      st.posMtx[m][2][0], st.posMtx[m][2][1], st.posMtx[m][2][2], st.posMtx[m][2][3],
                      0, 0, 0, 1};
        glUniformMatrix4fv(p->uPosMtx, 1, GL_TRUE, pm);
        glUniformMatrix3fv(p->uNrmMtx, 1, GL_TRUE, &st.nrmMtx[m][0][0]);
        glUniformMatrix4fv(p->uProj, 1, GL_TRUE, &st.proj[0][0]);
    }
    if (stale(U_VIEWPORT)) {
        // Viewport (and jitter) mapped into clip space over the whole EFB.
        f32 vx = st.vp[0] - st.scissorOffset[0], vy = st.vp[1] + st.jitter - st.scissorOffset[1];
        f32 vw = st.vp[2], vh = st.vp[3];
        // Scale and offset for x, then y. A viewport over the left half gives 0.5 and -0.5, so x
        // runs from -1 to 0. The y scale is negative so that the top row of the picture lands on
        // GL's row 0.
        f32 vpu[4] = {vw / GX_EFB_WIDTH, (2 * vx + vw) / GX_EFB_WIDTH - 1, -vh / GX_EFB_HEIGHT,
                      (2 * vy + vh) / GX_EFB_HEIGHT - 1};
        glUniform4fv(p->uVp, 1, vpu);
        f32 n = st.vp[4], f = st.vp[5];
        // Maps a projected depth of -1 to the near value and 0 to the far one: with n = 0 and f =
        // 1 the pair is 2 and 1, which spreads -1..0 over GL's -1..1.
        glUniform2f(p->uDepthMap, 2 * (f - n), 2 * f - 1);
    }
    if (stale(U_TEXMTX)) {
        f32 tm[8][16];
        for (int i = 0; i < 8; ++i) {
            u32 id = st.texGen[i].mtx;
            f32* o = tm[i];
            // Matrix ids go up in steps of three; any other id, the identity included, takes the
            // branch below.
            if (id >= GX_TEXMTX0 && id <= GX_TEXMTX9 && (id - GX_TEXMTX0) % 3 == 0) {
                int t = (id - GX_TEXMTX0) / 3;
                const f32(*src)[4] = st.texMtx[t];
                bool is2x4 = st.texGen[i].func == GX_TG_MTX2x4;
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c) o[r * 4 + c] = src[r][c];
                // A 2 x 4 matrix yields only s and t. This third row makes z equal the source's w,
                // which is 1, so the fragment shader's divide changes nothing.
                if (is2x4) { o[8] = 0; o[9] = 0; o[10] = 0; o[11] = 1; }
            } else {
                static const f32 id3[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
                memcpy(o, id3, sizeof id3);
                if (st.texGen[i].func == GX_TG_MTX2x4) { o[10] = 0; o[11] = 1; }
            }
            o[12] = 0; o[13] = 0; o[14] = 0; o[15] = 1;
        }
        glUniformMatrix4fv(p->uTexMtx, 8, GL_TRUE, &tm[0][0]);
    }
    if (stale(U_LIGHTS)) {
        f32 lc[8][4], lp[8][3], ld[8][3], la[8][3], lk[8][3];
        for (int i = 0; i < 8; ++i) {
            // Positions and directions are used in the space that uPosMtx and uNrmMtx lead to,
            // since the shader compares them with the transformed vertex and normal.
            const GXLightObj& l = st.lights[i];
            lc[i][0] = l.color.r / 255.0f; lc[i][1] = l.color.g / 255.0f;
            lc[i][2] = l.color.b / 255.0f; lc[i][3] = l.color.a / 255.0f;
            memcpy(lp[i], l.pos, 12); memcpy(ld[i], l.dir, 12); memcpy(la[i], l.a, 12); memcpy(lk[i], l.k, 12);
        }
        glUniform4fv(p->uLightColor, 8, &lc[0][0]);
        glUniform3fv(p->uLightPos, 8, &lp[0][0]);
        glUniform3fv(p->uLightDir, 8, &ld[0][0]);
        glUniform3fv(p->uLightA, 8, &la[0][0]);
        glUniform3fv(p->uLightK, 8, &lk[0][0]);
    }
    if (stale(U_CHAN_COLORS)) {
        glUniform4f(p->uAmb, st.amb.r / 255.0f, st.amb.g / 255.0f, st.amb.b / 255.0f, st.amb.a / 255.0f);
        glUniform4f(p->uMat, st.mat.r / 255.0f, st.mat.g / 255.0f, st.mat.b / 255.0f, st.mat.a / 255.0f);
    }
    if (stale(U_TEV_COLORS)) {
        // These are floats already in the shader's scale, while the constant colours below are
        // bytes and need dividing by 255.
        glUniform4fv(p->uTevReg, 4, &st.tevReg[0][0]);
        f32 kc[4][4];
        for (int i = 0; i < 4; ++i) {
            kc[i][0] = st.kcolor[i].r / 255.0f; kc[i][1] = st.kcolor[i].g / 255.0f;
            kc[i][2] = st.kcolor[i].b / 255.0f; kc[i][3] = st.kcolor[i].a / 255.0f;
        }
        glUniform4fv(p->uKColor, 4, &kc[0][0]);
    }
    if (stale(U_ALPHA_REF)) {
        f32 refs[2] = {f32(st.alphaRef0), f32(st.alphaRef1)};
        glUniform1fv(p->uAlphaRef, 2, refs);
    }
    if (stale(U_FOG)) {
        glUniform3f(p->uFogColor, st.fogColor.r / 255.0f, st.fogColor.g / 255.0f, st.fogColor.b / 255.0f);
        glUniform4fv(p->uFog, 1, st.fog);
    }
}

}  // namespace gxi
