// GX back end: render-state setters and setRenderStates, which turns the
// stored state and a batch's polygon flags into GX calls, skipping every
// group whose inputs are unchanged since the last batch.
#include <cstring>

#include "platform/os/romfont.h"
#include "render/gx/gx_backend.h"

// Keeps the render state in globals and turns it into GX calls. Blending, fog, clamp, opacity and
// multi-texture setters only store values, which setRenderStates compares with those of the
// previous batch before it writes a group. Alpha compare, culling, clipping and the texture matrix
// go to GX at once. selectSystemFont programs blending and the TEV directly, so it also adjusts
// the shared change cache; other code that writes the same GX state has to keep that cache true as
// well.
int srcBlend = GX_BL_SRCALPHA;
int destBlend = GX_BL_INVSRCALPHA;
int blendMode = GX_BM_BLEND;
int alphaCompare = 0;
GXColor fogColor = {0, 0, 0, 0};
float fogMin = 0.0f, fogMax = 8192.0f;
int clampModeS = GX_CLAMP, clampModeT = GX_CLAMP;
int multiTextureBlendMode = 0;
float gOpacityf = 1.0f;
u8 gAmbientRed = 127, gAmbientGreen = 127, gAmbientBlue = 127;
// Starts set so that the first batch writes the constant colour.
u8 updateLightConstants = 1;
u8 lightEnabled[4] = {0, 0, 0, 0};
float texMat2x4[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};

namespace {
u8 unitToByte(float v) {
    // 255 x v, truncated; values outside 0..1 are held at the ends.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return u8(int(255.0f * v));
}

// Change cache of setRenderStates.
int lastFlags = 0;
int lastSrcBlend = GX_BL_SRCALPHA, lastDestBlend = GX_BL_INVSRCALPHA, lastBlendMode = GX_BM_BLEND;
int lastClampS = GX_CLAMP, lastClampT = GX_CLAMP;
int lastMultiTextureMode = 0;
// Matches neither 0 nor 1, so the first batch sets up the constant colour and the TEV.
int lastPrelit = -1;

// Each stage computes d + (1 - c) x a + c x b, clamped, and leaves it in TEVPREV for the next one.
// With a and d zero this is the plain product b x c.
void stage(GXTevStageID s, GXTexCoordID coord, GXTexMapID map, GXTevColorArg ca, GXTevColorArg cb, GXTevColorArg cc,
           GXTevColorArg cd, GXTevAlphaArg aa, GXTevAlphaArg ab, GXTevAlphaArg ac, GXTevAlphaArg ad) {
    GXSetTevOrder(s, coord, map, GX_COLOR0A0);
    GXSetTevColorIn(s, ca, cb, cc, cd);
    GXSetTevAlphaIn(s, aa, ab, ac, ad);
    GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

// Stage 1 of the two-stage cases: texture times the previous stage.
void textureTimesPrevious(GXTexCoordID coord, GXTexMapID map) {
    stage(GX_TEVSTAGE1, coord, map, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO, GX_CA_ZERO, GX_CA_TEXA,
          GX_CA_APREV, GX_CA_ZERO);
}
// Stage 0 drawing white with vertex alpha times opacity.
void whiteStage() {
    // The colour is constant + 1 x 1, which the clamp holds at white whatever the constant is.
    stage(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_CC_ZERO, GX_CC_ONE, GX_CC_ONE, GX_CC_KONST, GX_CA_ZERO,
          GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
}
void projectedCoordinate() {
    GXSetNumTexGens(1);
    // The coordinate comes from the vertex position through the matrix that APIDLLsetTransformW2L
    // loads, not from the mesh's own coordinates; the 3 x 4 form divides by the third component.
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY);
}
}  // namespace

int APIDLLsetSrcBlend(int m) {
    // Only stored: GX sees it at the next batch with flag 0x20. Unlisted modes fall back to source
    // alpha.
    srcBlend = m == 1 ? GX_BL_ONE : m == 2 ? GX_BL_ZERO : GX_BL_SRCALPHA;
    return 1;
}

int APIDLLsetDestBlend(int m) {
    switch (m) {
    case 1: destBlend = GX_BL_ONE; blendMode = GX_BM_BLEND; break;
    case 2: destBlend = GX_BL_SRCCLR; blendMode = GX_BM_BLEND; break;
    case 3: destBlend = GX_BL_INVSRCCLR; blendMode = GX_BM_BLEND; break;
    case 4: destBlend = GX_BL_ZERO; blendMode = GX_BM_BLEND; break;
    // GX's subtract mode takes the source from the frame buffer without applying the factors. The
    // other cases set blendMode back so that it does not linger.
    case 5: destBlend = GX_BL_ONE; blendMode = GX_BM_SUBTRACT; break;
    default: destBlend = GX_BL_INVSRCALPHA; blendMode = GX_BM_BLEND; break;
    }
    return 1;
}

int APIDLLsetAlphaRef(int ref) {
    alphaCompare = ref;
    if (ref >= 1) {
        // Strictly greater: with ref 128, alpha 129 is drawn and 128 is not. The depth test moves
        // behind texturing, as otherwise rejected pixels would still write depth.
        GXSetAlphaCompare(GX_GREATER, u8(ref & 0xFF), GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZCompLoc(GX_FALSE);
    } else {
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZCompLoc(GX_TRUE);
    }
    return 1;
}

int APIDLLsetFog(float red, float green, float blue, float start, float end) {
    // The new values reach GX at the next batch whose fog bit differs from that of the batch
    // before it.
    fogColor = GXColor{unitToByte(red), unitToByte(green), unitToByte(blue), 255};
    fogMin = start;
    fogMax = end;
    return 1;
}

int APIDLLsetTextureClamp(int bits, int) {
    // Bit 0 clamps S and bit 1 clamps T, so 3 clamps both and 0 repeats both. A change makes
    // setRenderStates load the wanted textures again.
    clampModeS = (bits & 1) ? GX_CLAMP : GX_REPEAT;
    clampModeT = (bits & 2) ? GX_CLAMP : GX_REPEAT;
    return 1;
}

int APIDLLenableCulling(int m) {
    // Modes other than 0, 1 and 2 leave the culling as it was.
    if (m == 0) GXSetCullMode(GX_CULL_BACK);
    else if (m == 1) GXSetCullMode(GX_CULL_FRONT);
    else if (m == 2) GXSetCullMode(GX_CULL_NONE);
    return 1;
}

int APIDLLenableClipping(int) {
    GXSetClipMode(GX_CLIP_ENABLE);
    return 1;
}

int APIDLLsetOpacity(float opacity) {
    if (opacity != gOpacityf) {
        gOpacityf = opacity;
        // Opacity is part of the TEV constant colour, which has to be rewritten; 0.5 is stored as
        // 127.
        updateLightConstants = 1;
        gOpacity = unitToByte(opacity);
    }
    return 1;
}

int APIDLLsetMultiTextureBlend(int m) {
    // Modes 10 and 31 leave the omni light as the only one enabled, and both are stored as 10 so
    // that later tests need one value. The old mode is checked before it is overwritten, to switch
    // the directional lights back on when leaving 10; the next APIDLLsetTransform sets those three
    // again from their directions.
    if (m == 10 || m == 31) {
        lightEnabled[0] = lightEnabled[1] = lightEnabled[2] = 0;
        lightEnabled[3] = 1;
    } else if (multiTextureBlendMode == 10) {
        lightEnabled[0] = lightEnabled[1] = lightEnabled[2] = 1;
        lightEnabled[3] = 0;
    }
    multiTextureBlendMode = m == 31 ? 10 : m;
    return 1;
}

int APIDLLsetTextureTransform(const float* matrix) {
    if (matrix) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) texMat2x4[r][c] = matrix[r * 4 + c];
        // GX supplies a 2D coordinate as (s, t, 1, 1), so column 2 would add to the offset in
        // column 3. With it cleared, 0.25 in column 3 shifts by just 0.25.
        texMat2x4[0][2] = texMat2x4[1][2] = 0;
    } else {
        const float id[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
        memcpy(texMat2x4, id, sizeof texMat2x4);
    }
    GXLoadTexMtxImm(texMat2x4, GX_TEXMTX0, GX_MTX2x4);
    return 1;
}

int APIDLLsetStencilFunc() { return 0; }
int APIDLLsetStencilPass() { return 0; }
int APIDLLsetStencilEnable() { return 0; }
int APIDLLsetGloss() { return 0; }
int APIDLLsetFillMode(int) { return 0; }

void setRenderStates(int flags, int prelit) {
    const int mtb = multiTextureBlendMode;
    // 1. Blending.
    if (((flags ^ lastFlags) & 0x20) ||
        ((flags & 0x20) && (srcBlend != lastSrcBlend || destBlend != lastDestBlend || blendMode != lastBlendMode))) {
        // With blending off, changed factors are not written; turning bit 0x20 on again writes the
        // current ones.
        GXSetBlendMode((flags & 0x20) ? GXBlendMode(blendMode) : GX_BM_NONE, GXBlendFactor(srcBlend),
                       GXBlendFactor(destBlend), GX_LO_COPY);
    }
    // 2. Fog, written only when the fog bit changes.
    if ((flags ^ lastFlags) & 0x08)
        GXSetFog((flags & 0x08) ? GX_FOG_LIN : GX_FOG_NONE, fogMin, fogMax, zMin, zMax, fogColor);
    // 3. Depth.
    if ((flags ^ lastFlags) & 0xC0) {
        // Bit 0x40 asks for the depth test and 0x80 for depth writes. Writing without testing
        // still needs the compare unit on, with a test that passes, because GX does not update
        // depth when it is off.
        switch (flags & 0xC0) {
        case 0xC0: GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE); break;
        case 0x40: GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); break;
        case 0x80: GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE); break;
        default: GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE); break;
        }
    }
    // 4. Constant colour: ambient and opacity.
    if (prelit != lastPrelit || updateLightConstants || mtb != lastMultiTextureMode) {
        GXColor k0 = {gAmbientRed, gAmbientGreen, gAmbientBlue, u8(gOpacity)};
        // Prelit and omni-lit batches get no ambient. Their opacity comes in the vertex alpha, as
        // renderOmniLit does it, so the constant is opaque except in modes 9, 18 and 24.
        if (prelit || lightEnabled[3]) {
            k0.r = k0.g = k0.b = 0;
            k0.a = (mtb == 9 || mtb == 18 || mtb == 24) ? gOpacity : 255;
        }
        GXSetTevKColor(GX_KCOLOR0, k0);
        GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        updateLightConstants = 0;
    }
    // 5. Textures wanted in maps 0 and 1.
    CTexture* want[2] = {desiredTexture[0], mtb == 9 ? desiredTexture[3] : nullptr};
    // Compared with the last batch because the same texture has to be loaded again when its wrap
    // mode changes.
    const bool clampChanged = clampModeS != lastClampS || clampModeT != lastClampT;
    // 6. Nothing of the TEV or the textures changed.
    if (!(want[0] == lastTexture[0] && want[1] == lastTexture[1] && mtb == lastMultiTextureMode &&
          !((flags ^ lastFlags) & 0x400) && !clampChanged && prelit == lastPrelit)) {
        // 7. TEV set-up.
        const bool projected = (flags & 0x400) != 0;
        // The order of these branches matters: mode 9 has its own projected form, while mode 21,
        // prelit batches and mode 10 come before the general projected case and ignore flag 0x400.
        if (mtb == 9 && projected) {
            GXSetNumTevStages(2);
            projectedCoordinate();
            whiteStage();
            textureTimesPrevious(GX_TEXCOORD0, GX_TEXMAP0);
        } else if (mtb == 9) {
            GXSetNumTevStages(2);
            GXSetNumTexGens(2);
            GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
            GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX1, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
            // Adds the ambient constant to the first texture; stage 1 multiplies the sum by the
            // second. Both coordinate sets go through the same matrix.
            stage(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_KONST, GX_CA_ZERO,
                  GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
            textureTimesPrevious(GX_TEXCOORD1, GX_TEXMAP1);
        } else if (mtb == 21) {
            // The drone overlay: the gradient texture alone, through the
            // texture matrix (its scroll), unlit; the caller's blend adds it.
            GXSetNumTevStages(1);
            GXSetNumTexGens(1);
            GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
            stage(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_ZERO,
                  GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        } else if (prelit || mtb == 10) {
            GXSetNumTevStages(1);
            GXSetNumTexGens(1);
            GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
            // Texture times rasterised colour, for alpha too. The constant takes no part here.
            stage(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CA_ZERO,
                  GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        } else if (projected) {
            GXSetNumTevStages(2);
            projectedCoordinate();
            // White in place of the lit colour: the projected texture shows at full brightness,
            // and only alpha depends on the vertex and the opacity.
            whiteStage();
            textureTimesPrevious(GX_TEXCOORD0, GX_TEXMAP0);
        } else {
            GXSetNumTevStages(2);
            GXSetNumTexGens(1);
            GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
            // Light and ambient are summed and clamped before texturing: 0.5 + 0.25 = 0.75, and a
            // texel of 0.8 gives 0.6.
            stage(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_KONST,
                  GX_CA_ZERO, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
            textureTimesPrevious(GX_TEXCOORD0, GX_TEXMAP0);
        }
        // 8. Texture loads.
        for (int m = 0; m < 2; ++m) {
            CTexture* t = want[m];
            // A texture already in its map is not loaded again. A null entry is remembered too, so
            // a texture that returns after it is reloaded.
            if (t && (t != lastTexture[m] || !t->texObj || clampChanged)) t->load(m);
            lastTexture[m] = t;
        }
    }
    // 9. Remember.
    lastFlags = flags;
    lastSrcBlend = srcBlend;
    lastDestBlend = destBlend;
    lastBlendMode = blendMode;
    lastClampS = clampModeS;
    lastClampT = clampModeT;
    lastMultiTextureMode = mtb;
    lastPrelit = prelit;
}

// The console ROM font: its sheet becomes texture map texMap, blended by its
// alpha, through the two-stage textured state.
void selectSystemFont(void* image, OSFontHeader* fontHeader, int texMap) {
    static GXTexObj fontObject;
    if (!image || !fontHeader) return;
    GXInitTexObj(&fontObject, image, fontHeader->sheetWidth, fontHeader->sheetHeight,
                 GXTexFmt(fontHeader->sheetFormat), GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&fontObject, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&fontObject, GXTexMapID(texMap));

    // State and cache are set to what is written to GX directly below, so the next batch compares
    // against the real factors.
    srcBlend = lastSrcBlend = GX_BL_SRCALPHA;
    destBlend = lastDestBlend = GX_BL_INVSRCALPHA;
    blendMode = lastBlendMode = GX_BM_BLEND;
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY);

    // Stage 0, untextured: colour = constant + rasterised, alpha = rasterised
    // x constant. Stage 1: texture times the previous stage.
    GXSetNumTevStages(2);
    stage(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_CC_RASC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST, GX_CA_ZERO,
          GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
    textureTimesPrevious(GX_TEXCOORD0, GX_TEXMAP0);
    GXSetNumTexGens(1);
    // The identity matrix keeps the font's coordinates free of the scroll or scale held in
    // GX_TEXMTX0.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);

    desiredTexture[0] = nullptr;
    // When texMap is 0 the font sheet has replaced the texture in that map. Forgetting the old
    // pointer makes the next textured batch load its texture and set up the TEV again, even if it
    // is the same texture as before.
    lastTexture[0] = nullptr;
}
