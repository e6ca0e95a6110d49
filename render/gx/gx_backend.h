// The GX back end of the rendering facade: the APIDLL... functions that the
// dispatch table binds, the functions render packets and other modules call
// directly, and the back end's state.
#pragma once
#include "platform/gx/gx.h"
#include "render/texture/gxtexstore.h"
#include "render/facade/mini3d.h"

// --- Video, FIFO and frame presentation
extern int rendgcInitialized;
extern GXRenderModeObj mode;
extern GXFifoObj* fifo;
extern void* frameBuffer;
extern int frameBufferSize;
extern int nextFrameBuffer;
extern u8 gGCFullScreenVideo;
extern void* dummyBuff;  // the movie player's frame buffer
extern int pixelsX, pixelsY;
extern float windowX1, windowY1;
extern float scaleX, scaleY, screenScaleY;
extern float zMin, zMax;
extern int updateProjectionMatrix;
extern int enableVSync;
extern u8 gClearZBufferHack;
extern int memTrackerUpdate;
extern u8 quickClear;

int APIDLLinit(void* window, void* record);
int setupScreen();
int APIDLLtoggle();
int APIDLLclear(int flags, unsigned colour);
int APIDLLsetViewport(float x1, float y1, float x2, float y2, float nearZ, float farZ);
int APIDLLkill();
int die();
// Makes the console ROM font's sheet the current texture of the ROM-font text drawer.
struct OSFontHeader;
void selectSystemFont(void* image, OSFontHeader* fontHeader, int texMap);
int APIDLLsetVideoMode2(int width, int height, int bitsPerPixel, void* rowTable, int);
int APIDLLrestoreVideoMode();
int APIDLLbeginScene();
int APIDLLendScene();
int APIDLLlockFrame();
int APIDLLunlockFrame();
int APIDLLselectCard();
int APIDLLbuildCardList();
int APIDLLgetTextureInfo();
int APIDLLhasShaderSupport();
int APIDLLvideoSave();
int APIDLLvideoRestore();
int APIDLLdrawPixels();
GXRenderModeObj* getGCRenderModeObj();
void brightenScreenGC(unsigned colour, float width, float height);

// --- Render states, blending and fog
extern int srcBlend, destBlend, blendMode;
extern int alphaCompare;
extern GXColor fogColor;
extern float fogMin, fogMax;
extern int multiTextureBlendMode;
extern float gOpacityf;
extern int gOpacity;  // 0..255, shared with the facade
extern u8 gAmbientRed, gAmbientGreen, gAmbientBlue;
extern u8 updateLightConstants;
extern u8 lightEnabled[4];
extern float texMat2x4[2][4];
extern int clampModeS, clampModeT;

int APIDLLsetSrcBlend(int mode);
int APIDLLsetDestBlend(int mode);
int APIDLLsetAlphaRef(int ref);
int APIDLLsetFog(float red, float green, float blue, float start, float end);
int APIDLLsetTextureClamp(int bits, int);
int APIDLLenableCulling(int mode);
int APIDLLenableClipping(int planes);
int APIDLLsetOpacity(float opacity);
int APIDLLsetMultiTextureBlend(int mode);
int APIDLLsetTextureTransform(const float* matrix);
int APIDLLsetStencilFunc();
int APIDLLsetStencilPass();
int APIDLLsetStencilEnable();
int APIDLLsetGloss();
int APIDLLsetFillMode(int mode);
void setRenderStates(int flags, int prelit);

// --- Vertex formats and polygon submission
int APIDLLpolyList(const SVertex* vertices, int vertexCount, const unsigned short* indices, int triangleCount,
                   int flags);
int APIDLLpolyListD3DL(const SD3DLVertex* vertices, int vertexCount, const unsigned short* indices,
                       int triangleCount, int flags);
int APIDLLpolyListD3DTL(const SD3DTLVertex* vertices, int vertexCount, const unsigned short* indices,
                        int triangleCount, int flags);
int APIDLLpolyListTL(const void* vertices, int vertexCount, const unsigned short* indices, int triangleCount,
                     int flags);
int APIDLLlineListD3DTL(const SD3DTLVertex* line, int count, int flags, int strip);
int APIDLLdotListD3DTL();
int APIDLLallocOptimizedMesh();
int APIDLLfreeOptimizedMesh();
int APIDLLrenderOptimizedMesh();
int APIDLLpolyListGCPackedVertex(const void* header, const void* displayList, int size, int flags);
int APIDLLpolyListGCPackedD3DLVertex(const void* header, const void* displayList, int size, int flags);
int APIDLLpolyListGCPackedD3DLMTVertex(const void* header, const void* displayList, int size, int flags);
int APIDLLpolyListGCPackedD3DLRGBVertex(const void* header, const void* displayList, int size, int flags);
int APIDLLpolyListGCPackedSVertex(const void* packet, int vertexCount, const unsigned short* indices,
                                  int triangleCount, int flags);
int APIDLLpolyListGCBoneVertex(const void* block, int vertexCount, const unsigned short* indices,
                               int triangleCount, const CXForm* bones, int boneCount, int flags);
// header: the 32-byte big-endian packet header, or null.
void setVertexFormat(int index, const void* vertices, const void* header);

// Fields of the 32-byte packet header (big-endian words).
struct SGCPacketFields {
    u32 displayListSize, secondSize, displayListOffset, kind, posShift, normShift, uvShift, encoding;
};
SGCPacketFields readPacketHeader(const void* header);

// --- Transforms and lighting
extern float lightX[4], lightY[4], lightZ[4];
extern float lightR[4], lightG[4], lightB[4];
extern u8 enableLighting;
extern CVector omniPos;
extern float omniRadius;
extern float gAmbientRedf, gAmbientGreenf, gAmbientBluef;
extern float aspectX, aspectY;
extern float projectionMatrix[4][4];
extern float wm[4][4];
extern float w2l[3][4];
extern float gDiffusef, gSpecularf;
extern u8 gDiffuse, gSpecular;

int APIDLLsetTransform(const SViewRecord* view, float aspectX, float aspectY);
int APIDLLsetLightColor(int index, float red, float green, float blue);
int APIDLLsetAmbientLightColor(float red, float green, float blue);
int APIDLLsetOmniLight(const CVector* position, float radius, unsigned colour);
int APIDLLenableLighting(int on);
int APIDLLsetTransformW2L(const float* matrix, float, float);
int APIDLLsetTransformO2W(const float* matrix);
void setLightChannels(int format);
void renderOmniLit(const void* header, const void* displayList, int format, int flags);
void matrixMult(float out[4][4], const float a[4][4], const float b[4][4]);

// --- Render-to-texture and back-buffer copies
extern CTexture renderTextureList[3];
extern void* videoTextureBuffer;
extern CTexture* curRenderTexture;
extern int curRenderTextureSlot;
extern int gGCBigRenderTextureFlag;

int APIDLLbeginRenderToTexture(int slot);
int APIDLLendRenderToTexture();
int APIDLLselectRenderTexture(int slot, int stage);
int APIDLLcopyBackBufferToRenderTexture(int slot);
// The share of render texture 2's rows that a copy of the whole back buffer
// fills: 224 of 256 (0.875) on NTSC and MPAL, 248 of 256 on PAL. Cannot fail.
float backBufferCopyFill();
int APIDLLbeginCubeMapRender();
int APIDLLendCubeMapRender();
int APIDLLselectCubeTexture();
