// GX library stand-in: the graphics processor drawn through OpenGL 3.3 core.
// Our own declarations and values; function names as the game calls them.
//
// Host conventions of this stand-in:
// - The embedded frame buffer (EFB) is an off-screen target of 640 x 528
//   pixels, row 0 at the top. GXSetPixelFmt picks how colour and depth are
//   rounded (RGB565_Z16 keeps 5/6/5 bits of colour and 16 bits of depth).
// - Projection: clip z runs from -w (view z = -near) to 0 (view z = -far);
//   depth 0 is near, 1 (0xFFFFFF as a 24-bit value) is far. Screen y grows
//   downwards; a triangle clockwise on screen is front-facing.
// - The external frame buffer (XFB) handed to GXCopyDisp and
//   VISetNextFrameBuffer is plain memory of width x height pixels at two
//   bytes per pixel in YUYV 4:2:2 order (Y0 Cb Y1 Cr per pixel pair, full
//   range JFIF coefficients). gxXfbToRGBA converts it back; the present hook
//   shows it at 640 x 480 (the frame widened to 640 and centred vertically)
//   and saves it for --dump-frames.
// - Texture data is kept in memory in the console tile layouts, big-endian,
//   and decoded when bound. CMPR is 8 x 8 tiles of four 4 x 4 blocks, each
//   two big-endian RGB565 colours then four index bytes, one per row, the
//   leftmost texel in the top two bits. Decoded textures are cached by
//   address until GXInvalidateTexAll or a GXCopyTex over them; the cache also
//   checks the bytes once per presented frame. A GXCopyTex is drawn into the
//   cached texture by GL and written into memory when it is read
//   (gxFinishTextureCopies).
// - Display lists and vertex data are big-endian GX command streams: a
//   primitive is its command byte (kind | format index), a 16-bit vertex
//   count and the vertices in the order of the vertex descriptor. A list is
//   decoded once for its address, size, bytes and vertex formats and kept
//   in a GL buffer; its bytes are checked once per presented frame.
#pragma once
#include "platform/os/types.h"
#include "platform/vi/vi.h"

typedef f32 Mtx[3][4];
typedef f32 Mtx44[4][4];
typedef f32 (*MtxPtr)[4];

struct GXColor {
    u8 r, g, b, a;
};
struct GXColorS10 {
    s16 r, g, b, a;
};

// Texture object: what GXInitTexObj records (32 bytes on the host too).
struct GXTexObj {
    const void* image;
    u16 width, height;
    u8 format, wrapS, wrapT, mipmap;
    u8 minFilter, magFilter, isCI, pad0;
    u32 tlutName;
    f32 minLod, maxLod;
};
static_assert(sizeof(GXTexObj) == 32, "texture object size");

struct GXTlutObj {
    const void* lut;
    u16 format;
    u16 numEntries;
    u32 pad;
};

struct GXLightObj {
    GXColor color;
    f32 pos[3];
    f32 dir[3];
    f32 a[3];  // angular attenuation a0 + a1 cos + a2 cos^2
    f32 k[3];  // distance attenuation k0 + k1 d + k2 d^2
};

struct GXFifoObj {
    void* base;
    u32 size;
};

// Render mode records (our own values).
extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXPal528IntDf;
// Television modes for viTVmode: (format << 2) | interlace bits.
enum { VI_TVMODE_NTSC_INT = 0, VI_TVMODE_PAL_INT = 4, VI_TVMODE_MPAL_INT = 8 };
enum { VI_XFBMODE_SF = 0, VI_XFBMODE_DF = 1 };

enum GXBool : u8 { GX_FALSE = 0, GX_TRUE = 1, GX_DISABLE = 0, GX_ENABLE = 1 };

enum GXPrimitive {
    GX_POINTS = 0xB8,
    GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_QUADS = 0x80,
};

enum GXVtxFmt { GX_VTXFMT0 = 0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7, GX_MAX_VTXFMT };

enum GXAttr {
    GX_VA_PNMTXIDX = 0,
    GX_VA_TEX0MTXIDX, GX_VA_TEX1MTXIDX, GX_VA_TEX2MTXIDX, GX_VA_TEX3MTXIDX,
    GX_VA_TEX4MTXIDX, GX_VA_TEX5MTXIDX, GX_VA_TEX6MTXIDX, GX_VA_TEX7MTXIDX,
    GX_VA_POS = 9, GX_VA_NRM, GX_VA_CLR0, GX_VA_CLR1,
    GX_VA_TEX0, GX_VA_TEX1, GX_VA_TEX2, GX_VA_TEX3, GX_VA_TEX4, GX_VA_TEX5, GX_VA_TEX6, GX_VA_TEX7,
    GX_VA_MAX_ATTR,
    GX_VA_NULL = 0xFF,
};

enum GXAttrType { GX_NONE = 0, GX_DIRECT, GX_INDEX8, GX_INDEX16 };

enum GXCompCnt {
    GX_POS_XY = 0, GX_POS_XYZ = 1,
    GX_NRM_XYZ = 0, GX_NRM_NBT = 1, GX_NRM_NBT3 = 2,
    GX_CLR_RGB = 0, GX_CLR_RGBA = 1,
    GX_TEX_S = 0, GX_TEX_ST = 1,
};

enum GXCompType {
    GX_U8 = 0, GX_S8 = 1, GX_U16 = 2, GX_S16 = 3, GX_F32 = 4,
    GX_RGB565 = 0, GX_RGB8 = 1, GX_RGBX8 = 2, GX_RGBA4 = 3, GX_RGBA6 = 4, GX_RGBA8 = 5,
};

// Matrix slots.
enum GXPosNrmMtx {
    GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX2 = 6, GX_PNMTX3 = 9, GX_PNMTX4 = 12,
    GX_PNMTX5 = 15, GX_PNMTX6 = 18, GX_PNMTX7 = 21, GX_PNMTX8 = 24, GX_PNMTX9 = 27,
};
enum GXTexMtx {
    GX_TEXMTX0 = 30, GX_TEXMTX1 = 33, GX_TEXMTX2 = 36, GX_TEXMTX3 = 39, GX_TEXMTX4 = 42,
    GX_TEXMTX5 = 45, GX_TEXMTX6 = 48, GX_TEXMTX7 = 51, GX_TEXMTX8 = 54, GX_TEXMTX9 = 57,
    GX_IDENTITY = 60,
};
enum GXPTTexMtx { GX_PTTEXMTX0 = 64, GX_PTIDENTITY = 125 };
enum GXTexMtxType { GX_MTX3x4 = 0, GX_MTX2x4 = 1 };
enum GXProjectionType { GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC = 1 };

enum GXTexCoordID {
    GX_TEXCOORD0 = 0, GX_TEXCOORD1, GX_TEXCOORD2, GX_TEXCOORD3,
    GX_TEXCOORD4, GX_TEXCOORD5, GX_TEXCOORD6, GX_TEXCOORD7,
    GX_MAX_TEXCOORD,
    GX_TEXCOORD_NULL = 0xFF,
};
enum GXTexGenType { GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1 };
enum GXTexGenSrc {
    GX_TG_POS = 0, GX_TG_NRM, GX_TG_COLOR0, GX_TG_COLOR1,
    GX_TG_TEX0 = 4, GX_TG_TEX1, GX_TG_TEX2, GX_TG_TEX3, GX_TG_TEX4, GX_TG_TEX5, GX_TG_TEX6, GX_TG_TEX7,
};
enum GXTexMapID {
    GX_TEXMAP0 = 0, GX_TEXMAP1, GX_TEXMAP2, GX_TEXMAP3, GX_TEXMAP4, GX_TEXMAP5, GX_TEXMAP6, GX_TEXMAP7,
    GX_MAX_TEXMAP,
    GX_TEXMAP_NULL = 0xFF,
};

enum GXChannelID {
    GX_COLOR0 = 0, GX_COLOR1, GX_ALPHA0, GX_ALPHA1, GX_COLOR0A0, GX_COLOR1A1,
    GX_COLOR_ZERO, GX_COLOR_NULL = 0xFF,
};
enum GXColorSrc { GX_SRC_REG = 0, GX_SRC_VTX = 1 };
enum GXLightID {
    GX_LIGHT0 = 0x01, GX_LIGHT1 = 0x02, GX_LIGHT2 = 0x04, GX_LIGHT3 = 0x08,
    GX_LIGHT4 = 0x10, GX_LIGHT5 = 0x20, GX_LIGHT6 = 0x40, GX_LIGHT7 = 0x80,
    GX_LIGHT_NULL = 0,
};
enum GXDiffuseFn { GX_DF_NONE = 0, GX_DF_SIGN, GX_DF_CLAMP };
enum GXAttnFn { GX_AF_SPEC = 0, GX_AF_SPOT = 1, GX_AF_NONE = 2 };
enum GXSpotFn { GX_SP_OFF = 0, GX_SP_FLAT, GX_SP_COS, GX_SP_COS2, GX_SP_SHARP, GX_SP_RING1, GX_SP_RING2 };
enum GXDistAttnFn { GX_DA_OFF = 0, GX_DA_GENTLE, GX_DA_MEDIUM, GX_DA_STEEP };

// Texture formats (sizes in bits per texel: I4 4, I8 8, IA4 8, IA8 16,
// RGB565 16, RGB5A3 16, RGBA8 32, CMPR 4; C4 4, C8 8, C14X2 16).
enum GXTexFmt {
    GX_TF_I4 = 0x0, GX_TF_I8 = 0x1, GX_TF_IA4 = 0x2, GX_TF_IA8 = 0x3,
    GX_TF_RGB565 = 0x4, GX_TF_RGB5A3 = 0x5, GX_TF_RGBA8 = 0x6, GX_TF_CMPR = 0xE,
    GX_TF_Z8 = 0x11, GX_TF_Z16 = 0x13, GX_TF_Z24X8 = 0x16,
};
enum GXCITexFmt { GX_TF_C4 = 0x8, GX_TF_C8 = 0x9, GX_TF_C14X2 = 0xA };
enum GXTlutFmt { GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2 };
enum GXTlut { GX_TLUT0 = 0, GX_TLUT1, GX_TLUT2, GX_TLUT3, GX_TLUT4, GX_TLUT5, GX_TLUT6, GX_TLUT7, GX_MAX_TLUT = 20 };
enum GXTexWrapMode { GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2 };
enum GXTexFilter { GX_NEAR = 0, GX_LINEAR, GX_NEAR_MIP_NEAR, GX_LIN_MIP_NEAR, GX_NEAR_MIP_LIN, GX_LIN_MIP_LIN };
enum GXAnisotropy { GX_ANISO_1 = 0, GX_ANISO_2, GX_ANISO_4 };

// Texture environment.
enum GXTevStageID {
    GX_TEVSTAGE0 = 0, GX_TEVSTAGE1, GX_TEVSTAGE2, GX_TEVSTAGE3, GX_TEVSTAGE4, GX_TEVSTAGE5,
    GX_TEVSTAGE6, GX_TEVSTAGE7, GX_TEVSTAGE8, GX_TEVSTAGE9, GX_TEVSTAGE10, GX_TEVSTAGE11,
    GX_TEVSTAGE12, GX_TEVSTAGE13, GX_TEVSTAGE14, GX_TEVSTAGE15, GX_MAX_TEVSTAGE,
};
enum GXTevColorArg {
    GX_CC_CPREV = 0, GX_CC_APREV, GX_CC_C0, GX_CC_A0, GX_CC_C1, GX_CC_A1, GX_CC_C2, GX_CC_A2,
    GX_CC_TEXC, GX_CC_TEXA, GX_CC_RASC, GX_CC_RASA, GX_CC_ONE, GX_CC_HALF, GX_CC_KONST, GX_CC_ZERO,
};
enum GXTevAlphaArg {
    GX_CA_APREV = 0, GX_CA_A0, GX_CA_A1, GX_CA_A2, GX_CA_TEXA, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO,
};
enum GXTevOp { GX_TEV_ADD = 0, GX_TEV_SUB = 1 };
enum GXTevBias { GX_TB_ZERO = 0, GX_TB_ADDHALF, GX_TB_SUBHALF };
enum GXTevScale { GX_CS_SCALE_1 = 0, GX_CS_SCALE_2, GX_CS_SCALE_4, GX_CS_DIVIDE_2 };
enum GXTevRegID { GX_TEVPREV = 0, GX_TEVREG0, GX_TEVREG1, GX_TEVREG2 };
enum GXTevMode { GX_MODULATE = 0, GX_DECAL, GX_BLEND, GX_REPLACE, GX_PASSCLR };
enum GXTevKColorID { GX_KCOLOR0 = 0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3 };
enum GXTevKColorSel {
    GX_TEV_KCSEL_1 = 0x00, GX_TEV_KCSEL_7_8, GX_TEV_KCSEL_3_4, GX_TEV_KCSEL_5_8,
    GX_TEV_KCSEL_1_2, GX_TEV_KCSEL_3_8, GX_TEV_KCSEL_1_4, GX_TEV_KCSEL_1_8,
    GX_TEV_KCSEL_K0 = 0x0C, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K2, GX_TEV_KCSEL_K3,
    GX_TEV_KCSEL_K0_R = 0x10, GX_TEV_KCSEL_K1_R, GX_TEV_KCSEL_K2_R, GX_TEV_KCSEL_K3_R,
    GX_TEV_KCSEL_K0_G, GX_TEV_KCSEL_K1_G, GX_TEV_KCSEL_K2_G, GX_TEV_KCSEL_K3_G,
    GX_TEV_KCSEL_K0_B, GX_TEV_KCSEL_K1_B, GX_TEV_KCSEL_K2_B, GX_TEV_KCSEL_K3_B,
    GX_TEV_KCSEL_K0_A, GX_TEV_KCSEL_K1_A, GX_TEV_KCSEL_K2_A, GX_TEV_KCSEL_K3_A,
};
enum GXTevKAlphaSel {
    GX_TEV_KASEL_1 = 0x00, GX_TEV_KASEL_7_8, GX_TEV_KASEL_3_4, GX_TEV_KASEL_5_8,
    GX_TEV_KASEL_1_2, GX_TEV_KASEL_3_8, GX_TEV_KASEL_1_4, GX_TEV_KASEL_1_8,
    GX_TEV_KASEL_K0_R = 0x10, GX_TEV_KASEL_K1_R, GX_TEV_KASEL_K2_R, GX_TEV_KASEL_K3_R,
    GX_TEV_KASEL_K0_G, GX_TEV_KASEL_K1_G, GX_TEV_KASEL_K2_G, GX_TEV_KASEL_K3_G,
    GX_TEV_KASEL_K0_B, GX_TEV_KASEL_K1_B, GX_TEV_KASEL_K2_B, GX_TEV_KASEL_K3_B,
    GX_TEV_KASEL_K0_A, GX_TEV_KASEL_K1_A, GX_TEV_KASEL_K2_A, GX_TEV_KASEL_K3_A,
};

// Pixel pipeline.
enum GXCompare { GX_NEVER = 0, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS };
enum GXAlphaOp { GX_AOP_AND = 0, GX_AOP_OR, GX_AOP_XOR, GX_AOP_XNOR };
enum GXBlendMode { GX_BM_NONE = 0, GX_BM_BLEND = 1, GX_BM_LOGIC = 2, GX_BM_SUBTRACT = 3 };
enum GXBlendFactor {
    GX_BL_ZERO = 0, GX_BL_ONE = 1, GX_BL_SRCCLR = 2, GX_BL_INVSRCCLR = 3,
    GX_BL_SRCALPHA = 4, GX_BL_INVSRCALPHA = 5, GX_BL_DSTALPHA = 6, GX_BL_INVDSTALPHA = 7,
    GX_BL_DSTCLR = GX_BL_SRCCLR, GX_BL_INVDSTCLR = GX_BL_INVSRCCLR,
};
enum GXLogicOp { GX_LO_CLEAR = 0, GX_LO_COPY = 3, GX_LO_NOOP = 5 };
enum GXFogType { GX_FOG_NONE = 0, GX_FOG_LIN = 2, GX_FOG_EXP = 4, GX_FOG_EXP2 = 5, GX_FOG_REVEXP = 6, GX_FOG_REVEXP2 = 7 };
enum GXCullMode { GX_CULL_NONE = 0, GX_CULL_FRONT, GX_CULL_BACK, GX_CULL_ALL };
enum GXClipMode { GX_CLIP_ENABLE = 0, GX_CLIP_DISABLE = 1 };
enum GXPixelFmt { GX_PF_RGB8_Z24 = 0, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16, GX_PF_Z24 };
enum GXZFmt16 { GX_ZC_LINEAR = 0, GX_ZC_NEAR, GX_ZC_MID, GX_ZC_FAR };
enum GXGamma { GX_GM_1_0 = 0, GX_GM_1_7, GX_GM_2_2 };

// --- Set-up, FIFO, synchronisation
GXFifoObj* GXInit(void* base, u32 size);
void GXFlush();
void GXDrawDone();
void GXPixModeSync();
void GXInvalidateTexAll();
void GXInvalidateVtxCache();
void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, u16 hor, u16 ver);

// --- Vertex formats and submission
void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
void GXSetArray(GXAttr attr, const void* base, u8 stride);
void GXBegin(GXPrimitive type, GXVtxFmt fmt, u16 nverts);
void GXEnd();
void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition2f32(f32 x, f32 y);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition3u16(u16 x, u16 y, u16 z);
void GXPosition3s8(s8 x, s8 y, s8 z);
void GXPosition2s16(s16 x, s16 y);
void GXPosition1x16(u16 index);
void GXPosition1x8(u8 index);
void GXNormal3f32(f32 x, f32 y, f32 z);
void GXNormal3s16(s16 x, s16 y, s16 z);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor3u8(u8 r, u8 g, u8 b);
void GXColor1u32(u32 rgba);
void GXColor1u16(u16 rgb565);
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord2u16(u16 s, u16 t);
void GXTexCoord2s8(s8 s, s8 t);
void GXTexCoord1f32(f32 s);
void GXCallDisplayList(const void* list, u32 nbytes);

// --- Transforms
void GXSetProjection(const Mtx44 m, GXProjectionType type);
void GXLoadPosMtxImm(const Mtx m, u32 id);
void GXLoadNrmMtxImm(const Mtx m, u32 id);
void GXLoadTexMtxImm(const f32 m[][4], u32 id, GXTexMtxType type);
void GXSetCurrentMtx(u32 id);
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz);
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field);
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht);
void GXSetScissorBoxOffset(s32 xoff, s32 yoff);
void GXSetClipMode(GXClipMode mode);
void GXSetCullMode(GXCullMode mode);

// --- Lighting
void GXSetNumChans(u8 n);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXSetChanMatColor(GXChannelID chan, GXColor color);
void GXInitLightColor(GXLightObj* lt, GXColor color);
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn fn);
void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn fn);
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light);

// --- Texture coordinates and textures
void GXSetNumTexGens(u8 n);
void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx);
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool normalize,
                       u32 postMtx);
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod);
void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod,
                     f32 lodBias, GXBool biasClamp, GXBool edgeLod, GXAnisotropy maxAniso);
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t);
void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);
void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, u16 numEntries);
void GXLoadTlut(const GXTlutObj* obj, u32 tlutName);

// --- Texture environment
void GXSetNumTevStages(u8 n);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color);
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out);
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);
void GXSetTevColor(GXTevRegID reg, GXColor color);
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel);

// --- Pixel pipeline
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1);
void GXSetZCompLoc(GXBool beforeTex);
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op);
void GXSetColorUpdate(GXBool enable);
void GXSetAlphaUpdate(GXBool enable);
void GXSetDstAlpha(GXBool enable, u8 alpha);
void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color);
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt);
void GXPokeARGB(u16 x, u16 y, u32 color);
void GXPokeZ(u16 x, u16 y, u32 z);
void GXPeekARGB(u16 x, u16 y, u32* color);
void GXPeekZ(u16 x, u16 y, u32* z);

// --- Copies out of the embedded frame buffer
void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetDispCopyDst(u16 wd, u16 ht);
u32 GXSetDispCopyYScale(f32 yscale);
void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetCopyClear(GXColor color, u32 z);
void GXCopyDisp(void* dest, GXBool clear);
void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetTexCopyDst(u16 wd, u16 ht, u32 format, GXBool mipmap);
void GXCopyTex(void* dest, GXBool clear);

// --- Host side of the stand-in (not SDK calls)
// Sizes of the embedded frame buffer.
constexpr int GX_EFB_WIDTH = 640;
constexpr int GX_EFB_HEIGHT = 528;
// Reads a rectangle of the embedded frame buffer as RGBA bytes, row 0 at the
// top; pending drawing is finished first. Out-of-range pixels read as 0.
void gxReadEfb(int x, int y, int w, int h, u8* rgba);
// Reads a rectangle of the depth buffer as 24-bit values.
void gxReadEfbDepth(int x, int y, int w, int h, u32* depth);
// Fills a rectangle of the embedded frame buffer, clipped to it, with one
// colour (0xAARRGGBB; the alpha is kept only by a pixel format with alpha)
// and, when withDepth holds, one 24-bit depth: what GXPokeARGB (and
// GXPokeZ) on each of its pixels would leave, in one clear of the EFB.
// Pending drawing and pokes land first.
void gxFillEfb(int x, int y, int w, int h, u32 argb, bool withDepth, u32 z);
// Converts an external frame buffer of width x height to RGBA bytes.
void gxXfbToRGBA(const void* xfb, u32 width, u32 height, u8* rgba);
// The display copy converts into its frame buffer only when the buffer is
// read (the present hook, gxXfbToRGBA, gxXfbToScreen, a copy into another
// buffer); this makes xfb's memory hold its last display copy now, for a
// reader of the bytes themselves. Does nothing when no copy waits for xfb.
void gxFinishDisplayCopy(const void* xfb);
// A texture copy is drawn by GL and its bytes reach memory only when they
// are read: gxDecodeTexture over them, the texture cache for another texture
// over them, a copy on the processor over them, or GXDrawDone. This makes
// [p, p + n) hold every copy made into it now, for a reader of the bytes
// themselves. Does nothing when no copy waits there.
void gxFinishTextureCopies(const void* p, u32 n);
// Texture copies drawn by GL (true, the default) or read back and converted
// on the processor (false), for tests and benchmarks that compare the two;
// copies still waiting land first.
void gxSetTextureCopiesOnGpu(bool on);
// Display lists decoded once and drawn from GL buffers (true, the default)
// or decoded at every call (false), for benchmarks that compare the two.
void gxSetDisplayListCache(bool on);
// The picture the television shows for an XFB: 640 x 480 RGBA bytes.
void gxXfbToScreen(const void* xfb, u32 width, u32 height, u8* rgba640x480);
// Encodes RGBA bytes (row-major) into a GX texture format's tile layout;
// supports I4, I8, IA4, IA8, RGB565, RGB5A3, RGBA8 and CMPR (a simple
// two-colour fit). Returns the bytes written (GXGetTexBufferSize).
u32 gxEncodeTexture(u32 format, u16 width, u16 height, const u8* rgba, void* out);
// Decodes a texture in memory into RGBA bytes; tlut is the palette for the
// CI formats (nullptr otherwise). Returns false for an unknown format.
bool gxDecodeTexture(u32 format, u16 width, u16 height, const void* data, const void* tlut, u32 tlutFormat,
                     u32 tlutEntries, u8* rgba);
// Writes RGBA bytes as a PNG file; false on failure.
bool gxWritePNG(const char* path, u32 width, u32 height, const u8* rgba);
// The present hook GXInit installs with hostSetPresentHook.
void gxPresentFrame(const void* xfb, u32 width, u32 height);

// Where a vertex record in host memory holds each attribute: byte offsets
// from the record's start, -1 for none. Positions and normals are three f32,
// texture coordinates two f32, the colour a u32 holding 0xAARRGGBB.
struct GXHostVertexLayout {
    u32 stride;
    s32 pos, nrm, clr, tex0, tex1;
};
// Independent triangles from host vertex records and 16-bit indices into
// them: drawn as GXBegin(GX_TRIANGLES, fmt, ...) with each triangle's three
// vertices sent in turn through GXPosition3f32, GXNormal3f32, GXColor4u8 and
// GXTexCoord2f32 would draw them, but each vertex is taken once and the
// indices go on to an indexed GL draw. The vertex descriptor must list only
// direct attributes that the records hold, in those types; otherwise, or
// with an index at or past vertexCount, nothing is drawn (with a debug line).
void gxTriangles(GXVtxFmt fmt, const void* vertices, u32 vertexCount, const GXHostVertexLayout& layout,
                 const u16* indices, u32 triangles);

// Counters for tests and the benchmark.
struct GXHostStats {
    u64 drawCalls;         // GL draw calls issued
    u64 verticesDrawn;     // vertices of the primitives handed to GL (their indices)
    u64 apiCalls;          // GX calls received (vertex data not counted)
    u64 stateCalls;        // GX calls that changed drawing state
    u64 shaderPrograms;    // programs generated so far
    u64 textureDecodes;    // textures decoded from memory
    u64 batches;           // vertex batches flushed to GL
    u64 textureCopies;     // GXCopyTex calls that copied something
    u64 textureCopiesLanded;  // copies drawn by GL, written into memory since
    double glSeconds;      // wall time spent inside GL calls (draws,
                           // uploads, read-backs and waits)
};
const GXHostStats& gxHostStats();
void gxResetHostStats();
// True once a GL context exists (GXInit succeeded).
bool gxHostReady();
