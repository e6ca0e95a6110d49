// The renderer dispatch table: 79 entries through which the facade and the
// texture system call the graphics back end; loadDLL binds 63 of them to the
// GX back end and leaves 16 null. A null entry means the facade falls back to
// its own behaviour.
#pragma once
#include "render/facade/vertex.h"
#include "runtime/math/vector.h"

// Texture records passed through the table (the texture system defines them).
struct STextureEntry;
// Declared by name alone, so code that includes this header can pass pointers to these records but
// cannot look inside them without the full definition.
struct SAPITextureFormat;

// Entry types, one per entry (numbered as in the table).
using APIDLL_init_t = int (*)(void*, void*);
using APIDLL_kill_t = int (*)();
using APIDLL_toggle_t = int (*)();
using APIDLL_setVideoMode2_t = int (*)(int, int, int, void*, int);
using APIDLL_restoreVideoMode_t = int (*)();
using APIDLL_beginScene_t = int (*)();
using APIDLL_endScene_t = int (*)();
using APIDLL_lockFrame_t = int (*)();
using APIDLL_unlockFrame_t = int (*)();
using APIDLL_allocateTexture_t = int (*)(const SAPITextureFormat*, int);
using APIDLL_registerTexture_t = int (*)();
using APIDLL_unregisterTexture_t = int (*)();
using APIDLL_uploadTexture_t = int (*)(int, STextureEntry*);
using APIDLL_selectTexture_t = int (*)(int, int);
using APIDLL_freeTexture_t = int (*)(int);
using APIDLL_clear_t = int (*)(int, unsigned);
using APIDLL_selectCard_t = int (*)();
using APIDLL_buildCardList_t = int (*)();
using APIDLL_getTextureInfo_t = int (*)();
using APIDLL_setViewport_t = int (*)(float, float, float, float, float, float);
using APIDLL_setOpacity_t = int (*)(float);
using APIDLL_setAmbientLightColor_t = int (*)(float, float, float);
using APIDLL_setLightColor_t = int (*)(int, float, float, float);
using APIDLL_setTransform_t = int (*)(const SViewRecord*, float, float);
using APIDLL_setTransformW2L_t = int (*)(const float*, float, float);
using APIDLL_setTransformO2W_t = int (*)(const float*);
using APIDLL_setTextureTransform_t = int (*)(const float*);
using APIDLL_polyList_t = int (*)(const SVertex*, int, const unsigned short*, int, int);
using APIDLL_createDynamicMeshBasis_t = int (*)();
using APIDLL_renderDynamicMeshBasis_t = int (*)();
using APIDLL_polyListStencil_t = int (*)();
using APIDLL_polyListBone_t = int (*)();
using APIDLL_polyListD3DL_t = int (*)(const SD3DLVertex*, int, const unsigned short*, int, int);
using APIDLL_polyListD3DTL_t = int (*)(const SD3DTLVertex*, int, const unsigned short*, int, int);
using APIDLL_polyListTL_t = int (*)(const void*, int, const unsigned short*, int, int);
using APIDLL_dotListD3DL_t = int (*)();
using APIDLL_dotListD3DTL_t = int (*)();
using APIDLL_lineListD3DL_t = int (*)(const SD3DLVertex*, int, int, int);
using APIDLL_lineListD3DTL_t = int (*)(const SD3DTLVertex*, int, int, int);
using APIDLL_resetTextureCache_t = int (*)();
using APIDLL_enableCulling_t = int (*)(int);
using APIDLL_enableClipping_t = int (*)(int);
using APIDLL_setTextureClamp_t = int (*)(int, int);
using APIDLL_setFog_t = int (*)(float, float, float, float, float);
using APIDLL_setFillMode_t = int (*)(int);
using APIDLL_enableLighting_t = int (*)(int);
using APIDLL_setOmniLight_t = int (*)(const CVector*, float, unsigned);
using APIDLL_drawPixels_t = int (*)();
using APIDLL_videoSave_t = int (*)();
using APIDLL_videoRestore_t = int (*)();
using APIDLL_setMultiTextureBlend_t = int (*)(int);
using APIDLL_beginCubeMapRender_t = int (*)();
using APIDLL_endCubeMapRender_t = int (*)();
using APIDLL_selectCubeTexture_t = int (*)();
using APIDLL_beginRenderToTexture_t = int (*)(int);
using APIDLL_endRenderToTexture_t = int (*)();
using APIDLL_selectRenderTexture_t = int (*)(int, int);
using APIDLL_copyBackBufferToRenderTexture_t = int (*)(int);
using APIDLL_selectDynamicTexture_t = int (*)();
using APIDLL_beginUpdateDynamicTexture_t = int (*)();
using APIDLL_endUpdateDynamicTexture_t = int (*)();
using APIDLL_allocOptimizedMesh_t = int (*)();
using APIDLL_freeOptimizedMesh_t = int (*)();
using APIDLL_renderOptimizedMesh_t = int (*)();
using APIDLL_allocVertexBuffer_t = int (*)();
using APIDLL_freeVertexBuffer_t = int (*)();
using APIDLL_getVertexBuffer_t = int (*)();
using APIDLL_renderVertexBuffer_t = int (*)();
using APIDLL_renderVertexBufferPrelit_t = int (*)();
using APIDLL_renderVertexBufferBasis_t = int (*)();
using APIDLL_renderVertexBufferBone_t = int (*)();
using APIDLL_setAlphaRef_t = int (*)(int);
using APIDLL_setStencilEnable_t = int (*)();
using APIDLL_setStencilPass_t = int (*)();
using APIDLL_setStencilFunc_t = int (*)();
using APIDLL_setSrcBlend_t = int (*)(int);
using APIDLL_setDestBlend_t = int (*)(int);
using APIDLL_setGloss_t = int (*)();
using APIDLL_hasShaderSupport_t = int (*)();

// The entries, in table order; all start null.
extern APIDLL_init_t pAPIDLLinit;  // 1
// The facade's shutdown path does not call this entry itself; CMini3D::restoreVideoMode ends by
// calling killAccelerator.
extern APIDLL_kill_t pAPIDLLkill;  // 2
// CMini3D::toggle calls this whenever it is bound, without testing APImode. When it is null, a
// frame is shown through the host only if APImode is 0 and rowTable still points at the software
// frame buffer.
extern APIDLL_toggle_t pAPIDLLtoggle;  // 3
// CMini3D::setAcceleration passes width, height, bits per pixel, the row table and 0. A null entry
// or a zero result makes it return 0 before APImode becomes 1, so drawing stays on the software
// path.
extern APIDLL_setVideoMode2_t pAPIDLLsetVideoMode2;  // 4
// Called by CMini3D::restoreVideoMode while APImode still has its old value; only afterwards is
// the mode set to 0 and killAccelerator run.
extern APIDLL_restoreVideoMode_t pAPIDLLrestoreVideoMode;  // 5
// Called only while APImode is 1, and the facade ignores the result, so a failure here does not
// stop the frame.
extern APIDLL_beginScene_t pAPIDLLbeginScene;  // 6
extern APIDLL_endScene_t pAPIDLLendScene;  // 7
// A zero result means the lock failed and CMini3D::lockFrame leaves APImode alone. Otherwise it
// sets APImode to 0 until the frame is unlocked. With a null entry lockFrame reports success and
// changes nothing.
extern APIDLL_lockFrame_t pAPIDLLlockFrame;  // 8
// Reached only after a successful lock. APImode is already back at 1 when CMini3D::unlockFrame
// makes this call.
extern APIDLL_unlockFrame_t pAPIDLLunlockFrame;  // 9
extern APIDLL_allocateTexture_t pAPIDLLallocateTexture;  // 10
// An entry type with an empty parameter list can carry no arguments. To pass some, change the
// alias above, the definition of the pointer and the function bound to it together, because the
// pointer types must match exactly.
extern APIDLL_registerTexture_t pAPIDLLregisterTexture;  // 11
extern APIDLL_unregisterTexture_t pAPIDLLunregisterTexture;  // 12
// The record is passed without const, so the bound function may write to it; a caller should not
// assume it comes back unchanged.
extern APIDLL_uploadTexture_t pAPIDLLuploadTexture;  // 13
extern APIDLL_selectTexture_t pAPIDLLselectTexture;  // 14
extern APIDLL_freeTexture_t pAPIDLLfreeTexture;  // 15
// Takes the clear flags, then the colour. CMini3D::clear calls it only when at least one of the
// bits 1, 2 and 4 is set, and passes colour 0 unless bit 16 or 32 picks another one.
extern APIDLL_clear_t pAPIDLLclear;  // 16
extern APIDLL_selectCard_t pAPIDLLselectCard;  // 17
extern APIDLL_buildCardList_t pAPIDLLbuildCardList;  // 18
extern APIDLL_getTextureInfo_t pAPIDLLgetTextureInfo;  // 19
extern APIDLL_setViewport_t pAPIDLLsetViewport;  // 20
// Opacity is a fraction, with 1.0 for opaque. The setARGB overloads call this only when the value
// differs from the stored CMini3D::opacity, so code that calls the entry directly leaves that
// stored copy stale.
extern APIDLL_setOpacity_t pAPIDLLsetOpacity;  // 21
extern APIDLL_setAmbientLightColor_t pAPIDLLsetAmbientLightColor;  // 22
// The int comes first here, while CMini3D::setLightColor takes its int last. Arguments in the
// wrong order still compile, since int and float convert to each other silently.
extern APIDLL_setLightColor_t pAPIDLLsetLightColor;  // 23
// Takes a whole SViewRecord, unlike the two matrix entries that follow, which take a plain float
// pointer.
extern APIDLL_setTransform_t pAPIDLLsetTransform;  // 24
extern APIDLL_setTransformW2L_t pAPIDLLsetTransformW2L;  // 25
extern APIDLL_setTransformO2W_t pAPIDLLsetTransformO2W;  // 26
extern APIDLL_setTextureTransform_t pAPIDLLsetTextureTransform;  // 27
// Indices are unsigned short, so one call can address vertices 0 to 65535 at most, whatever the
// vertex count says.
extern APIDLL_polyList_t pAPIDLLpolyList;  // 28
extern APIDLL_createDynamicMeshBasis_t pAPIDLLcreateDynamicMeshBasis;  // 29
extern APIDLL_renderDynamicMeshBasis_t pAPIDLLrenderDynamicMeshBasis;  // 30
extern APIDLL_polyListStencil_t pAPIDLLpolyListStencil;  // 31
extern APIDLL_polyListBone_t pAPIDLLpolyListBone;  // 32
extern APIDLL_polyListD3DL_t pAPIDLLpolyListD3DL;  // 33
extern APIDLL_polyListD3DTL_t pAPIDLLpolyListD3DTL;  // 34
extern APIDLL_polyListTL_t pAPIDLLpolyListTL;  // 35
extern APIDLL_dotListD3DL_t pAPIDLLdotListD3DL;  // 36
extern APIDLL_dotListD3DTL_t pAPIDLLdotListD3DTL;  // 37
// Unlike the polygon lists, the line lists take no index array, so vertices are used in the order
// in which they are stored.
extern APIDLL_lineListD3DL_t pAPIDLLlineListD3DL;  // 38
extern APIDLL_lineListD3DTL_t pAPIDLLlineListD3DTL;  // 39
extern APIDLL_resetTextureCache_t pAPIDLLresetTextureCache;  // 40
// CMini3D::setValidStates sends 0 here, matching cullMode 0, and only while APImode is 1.
extern APIDLL_enableCulling_t pAPIDLLenableCulling;  // 41
extern APIDLL_enableClipping_t pAPIDLLenableClipping;  // 42
extern APIDLL_setTextureClamp_t pAPIDLLsetTextureClamp;  // 43
// The order is red, green, blue, then the near and far fog distances. CMini3D::setValidStates
// sends 0, 0, 0, 100, 1000 for black fog between 100 and 1000.
extern APIDLL_setFog_t pAPIDLLsetFog;  // 44
// CMini3D::setValidStates sends mode 2 as the starting state and tests only the pointer, not
// APImode.
extern APIDLL_setFillMode_t pAPIDLLsetFillMode;  // 45
extern APIDLL_enableLighting_t pAPIDLLenableLighting;  // 46
extern APIDLL_setOmniLight_t pAPIDLLsetOmniLight;  // 47
extern APIDLL_drawPixels_t pAPIDLLdrawPixels;  // 48
extern APIDLL_videoSave_t pAPIDLLvideoSave;  // 49
extern APIDLL_videoRestore_t pAPIDLLvideoRestore;  // 50
extern APIDLL_setMultiTextureBlend_t pAPIDLLsetMultiTextureBlend;  // 51
extern APIDLL_beginCubeMapRender_t pAPIDLLbeginCubeMapRender;  // 52
extern APIDLL_endCubeMapRender_t pAPIDLLendCubeMapRender;  // 53
extern APIDLL_selectCubeTexture_t pAPIDLLselectCubeTexture;  // 54
extern APIDLL_beginRenderToTexture_t pAPIDLLbeginRenderToTexture;  // 55
extern APIDLL_endRenderToTexture_t pAPIDLLendRenderToTexture;  // 56
extern APIDLL_selectRenderTexture_t pAPIDLLselectRenderTexture;  // 57
extern APIDLL_copyBackBufferToRenderTexture_t pAPIDLLcopyBackBufferToRenderTexture;  // 58
extern APIDLL_selectDynamicTexture_t pAPIDLLselectDynamicTexture;  // 59
extern APIDLL_beginUpdateDynamicTexture_t pAPIDLLbeginUpdateDynamicTexture;  // 60
extern APIDLL_endUpdateDynamicTexture_t pAPIDLLendUpdateDynamicTexture;  // 61
extern APIDLL_allocOptimizedMesh_t pAPIDLLallocOptimizedMesh;  // 62
extern APIDLL_freeOptimizedMesh_t pAPIDLLfreeOptimizedMesh;  // 63
extern APIDLL_renderOptimizedMesh_t pAPIDLLrenderOptimizedMesh;  // 64
extern APIDLL_allocVertexBuffer_t pAPIDLLallocVertexBuffer;  // 65
extern APIDLL_freeVertexBuffer_t pAPIDLLfreeVertexBuffer;  // 66
extern APIDLL_getVertexBuffer_t pAPIDLLgetVertexBuffer;  // 67
extern APIDLL_renderVertexBuffer_t pAPIDLLrenderVertexBuffer;  // 68
extern APIDLL_renderVertexBufferPrelit_t pAPIDLLrenderVertexBufferPrelit;  // 69
extern APIDLL_renderVertexBufferBasis_t pAPIDLLrenderVertexBufferBasis;  // 70
extern APIDLL_renderVertexBufferBone_t pAPIDLLrenderVertexBufferBone;  // 71
// CMini3D::setValidStates sends 0 whenever the entry is bound, even with APImode at 0, so the
// bound function has to cope with being called in either mode.
extern APIDLL_setAlphaRef_t pAPIDLLsetAlphaRef;  // 72
extern APIDLL_setStencilEnable_t pAPIDLLsetStencilEnable;  // 73
extern APIDLL_setStencilPass_t pAPIDLLsetStencilPass;  // 74
extern APIDLL_setStencilFunc_t pAPIDLLsetStencilFunc;  // 75
extern APIDLL_setSrcBlend_t pAPIDLLsetSrcBlend;  // 76
// CMini3D::setValidStates resets this before the source blend, each with 0, and like that one it
// is sent without a test of APImode.
extern APIDLL_setDestBlend_t pAPIDLLsetDestBlend;  // 77
extern APIDLL_setGloss_t pAPIDLLsetGloss;  // 78
// The last entry; its number must stay equal to kAPIDLLEntryCount.
extern APIDLL_hasShaderSupport_t pAPIDLLhasShaderSupport;  // 79

// Entry numbers start at 1, so 1 and 79 are valid while 0 and 80 are not. An array indexed from
// zero would hold entry n at n - 1. Adding an entry means raising this count as well.
constexpr int kAPIDLLEntryCount = 79;
// 1 while the accelerated back end draws, 0 while the software path draws.
extern int APImode;
extern int isDLLLoaded;
extern void* lastHwnd;
extern int useAGPFlag;
extern unsigned char sRendererData;
extern unsigned char* gRendererData;

// Entries are null until they are bound, which is why the facade tests each pointer before calling
// through it.
int loadDLL();
void unloadDLL();
// CMini3D::setAcceleration passes a null window and treats zero as failure. It looks at the video
// mode entry only after this has succeeded, and sets APImode itself once the mode is set.
int initAccelerator(void* window);
// CMini3D::restoreVideoMode calls this last, with APImode already 0, and ignores the result.
int killAccelerator();
// True when entry number n (1 to 79) is bound.
bool apiDLLEntryBound(int n);
// The entry's name without the pAPIDLL prefix, or null for a bad number.
const char* apiDLLEntryName(int n);
