// The renderer dispatch table and the functions that bind and unbind it.
#include "render/dispatch/apidll.h"

#include <cstring>

#include "render/gx/gx_backend.h"

// Routes renderer calls through a table of global function pointers, one per operation, which
// start null and are filled with the linked-in APIDLL functions. initAccelerator is the way in: it
// remembers the window, has loadDLL fill the pointers, then calls init through the table.
// killAccelerator goes the other way, calling kill while its pointer is still set and then having
// unloadDLL null the whole table. A parallel list, kEntries, gives each pointer a name, a test and
// a reset, so that unloading and the lookups by number need no code per entry. Pointers must not
// be called before loading or after unloading.
APIDLL_init_t pAPIDLLinit = nullptr;
APIDLL_kill_t pAPIDLLkill = nullptr;
APIDLL_toggle_t pAPIDLLtoggle = nullptr;
APIDLL_setVideoMode2_t pAPIDLLsetVideoMode2 = nullptr;
APIDLL_restoreVideoMode_t pAPIDLLrestoreVideoMode = nullptr;
APIDLL_beginScene_t pAPIDLLbeginScene = nullptr;
APIDLL_endScene_t pAPIDLLendScene = nullptr;
APIDLL_lockFrame_t pAPIDLLlockFrame = nullptr;
APIDLL_unlockFrame_t pAPIDLLunlockFrame = nullptr;
APIDLL_allocateTexture_t pAPIDLLallocateTexture = nullptr;
APIDLL_registerTexture_t pAPIDLLregisterTexture = nullptr;
APIDLL_unregisterTexture_t pAPIDLLunregisterTexture = nullptr;
APIDLL_uploadTexture_t pAPIDLLuploadTexture = nullptr;
APIDLL_selectTexture_t pAPIDLLselectTexture = nullptr;
APIDLL_freeTexture_t pAPIDLLfreeTexture = nullptr;
APIDLL_clear_t pAPIDLLclear = nullptr;
APIDLL_selectCard_t pAPIDLLselectCard = nullptr;
APIDLL_buildCardList_t pAPIDLLbuildCardList = nullptr;
APIDLL_getTextureInfo_t pAPIDLLgetTextureInfo = nullptr;
APIDLL_setViewport_t pAPIDLLsetViewport = nullptr;
APIDLL_setOpacity_t pAPIDLLsetOpacity = nullptr;
APIDLL_setAmbientLightColor_t pAPIDLLsetAmbientLightColor = nullptr;
APIDLL_setLightColor_t pAPIDLLsetLightColor = nullptr;
APIDLL_setTransform_t pAPIDLLsetTransform = nullptr;
APIDLL_setTransformW2L_t pAPIDLLsetTransformW2L = nullptr;
APIDLL_setTransformO2W_t pAPIDLLsetTransformO2W = nullptr;
APIDLL_setTextureTransform_t pAPIDLLsetTextureTransform = nullptr;
APIDLL_polyList_t pAPIDLLpolyList = nullptr;
// loadDLL does not assign this pointer or the next three (renderDynamicMeshBasis, polyListStencil,
// polyListBone). They stay null after a successful load unless other code sets them, so test them
// before a call.
APIDLL_createDynamicMeshBasis_t pAPIDLLcreateDynamicMeshBasis = nullptr;
APIDLL_renderDynamicMeshBasis_t pAPIDLLrenderDynamicMeshBasis = nullptr;
APIDLL_polyListStencil_t pAPIDLLpolyListStencil = nullptr;
APIDLL_polyListBone_t pAPIDLLpolyListBone = nullptr;
APIDLL_polyListD3DL_t pAPIDLLpolyListD3DL = nullptr;
APIDLL_polyListD3DTL_t pAPIDLLpolyListD3DTL = nullptr;
APIDLL_polyListTL_t pAPIDLLpolyListTL = nullptr;
// Of the two dot-list pointers loadDLL fills only the D3DTL one, and the same goes for the two
// line-list pointers below. The D3DL forms stay null after loading.
APIDLL_dotListD3DL_t pAPIDLLdotListD3DL = nullptr;
APIDLL_dotListD3DTL_t pAPIDLLdotListD3DTL = nullptr;
APIDLL_lineListD3DL_t pAPIDLLlineListD3DL = nullptr;
APIDLL_lineListD3DTL_t pAPIDLLlineListD3DTL = nullptr;
APIDLL_resetTextureCache_t pAPIDLLresetTextureCache = nullptr;
APIDLL_enableCulling_t pAPIDLLenableCulling = nullptr;
APIDLL_enableClipping_t pAPIDLLenableClipping = nullptr;
APIDLL_setTextureClamp_t pAPIDLLsetTextureClamp = nullptr;
APIDLL_setFog_t pAPIDLLsetFog = nullptr;
APIDLL_setFillMode_t pAPIDLLsetFillMode = nullptr;
APIDLL_enableLighting_t pAPIDLLenableLighting = nullptr;
APIDLL_setOmniLight_t pAPIDLLsetOmniLight = nullptr;
APIDLL_drawPixels_t pAPIDLLdrawPixels = nullptr;
APIDLL_videoSave_t pAPIDLLvideoSave = nullptr;
APIDLL_videoRestore_t pAPIDLLvideoRestore = nullptr;
APIDLL_setMultiTextureBlend_t pAPIDLLsetMultiTextureBlend = nullptr;
APIDLL_beginCubeMapRender_t pAPIDLLbeginCubeMapRender = nullptr;
APIDLL_endCubeMapRender_t pAPIDLLendCubeMapRender = nullptr;
APIDLL_selectCubeTexture_t pAPIDLLselectCubeTexture = nullptr;
APIDLL_beginRenderToTexture_t pAPIDLLbeginRenderToTexture = nullptr;
APIDLL_endRenderToTexture_t pAPIDLLendRenderToTexture = nullptr;
APIDLL_selectRenderTexture_t pAPIDLLselectRenderTexture = nullptr;
APIDLL_copyBackBufferToRenderTexture_t pAPIDLLcopyBackBufferToRenderTexture = nullptr;
// The three dynamic texture pointers from here on are also left alone by loadDLL, so isDLLLoaded
// being 1 does not mean that they can be called.
APIDLL_selectDynamicTexture_t pAPIDLLselectDynamicTexture = nullptr;
APIDLL_beginUpdateDynamicTexture_t pAPIDLLbeginUpdateDynamicTexture = nullptr;
APIDLL_endUpdateDynamicTexture_t pAPIDLLendUpdateDynamicTexture = nullptr;
APIDLL_allocOptimizedMesh_t pAPIDLLallocOptimizedMesh = nullptr;
APIDLL_freeOptimizedMesh_t pAPIDLLfreeOptimizedMesh = nullptr;
APIDLL_renderOptimizedMesh_t pAPIDLLrenderOptimizedMesh = nullptr;
// The seven vertex buffer pointers, from here to renderVertexBufferBone, are not assigned by
// loadDLL either. A caller needs another drawing path for when they are null.
APIDLL_allocVertexBuffer_t pAPIDLLallocVertexBuffer = nullptr;
APIDLL_freeVertexBuffer_t pAPIDLLfreeVertexBuffer = nullptr;
APIDLL_getVertexBuffer_t pAPIDLLgetVertexBuffer = nullptr;
APIDLL_renderVertexBuffer_t pAPIDLLrenderVertexBuffer = nullptr;
APIDLL_renderVertexBufferPrelit_t pAPIDLLrenderVertexBufferPrelit = nullptr;
APIDLL_renderVertexBufferBasis_t pAPIDLLrenderVertexBufferBasis = nullptr;
APIDLL_renderVertexBufferBone_t pAPIDLLrenderVertexBufferBone = nullptr;
APIDLL_setAlphaRef_t pAPIDLLsetAlphaRef = nullptr;
APIDLL_setStencilEnable_t pAPIDLLsetStencilEnable = nullptr;
APIDLL_setStencilPass_t pAPIDLLsetStencilPass = nullptr;
APIDLL_setStencilFunc_t pAPIDLLsetStencilFunc = nullptr;
APIDLL_setSrcBlend_t pAPIDLLsetSrcBlend = nullptr;
APIDLL_setDestBlend_t pAPIDLLsetDestBlend = nullptr;
APIDLL_setGloss_t pAPIDLLsetGloss = nullptr;
APIDLL_hasShaderSupport_t pAPIDLLhasShaderSupport = nullptr;

// loadDLL leaves this as it is and unloadDLL puts it back to 0, so a value set elsewhere lasts
// only until the next unload.
int APImode = 0;
// 1 from the end of loadDLL until the start of unloadDLL. It says that the table was filled, not
// that the renderer's init succeeded: initAccelerator can return 0 with this still at 1.
int isDLLLoaded = 0;
// The last non-null window given to initAccelerator. It survives unloadDLL, so the renderer can be
// killed and started again on the same window by passing null.
void* lastHwnd = nullptr;
// Handed to init by address, so init sees the value of that moment and can also write to it.
// Unloading does not reset it.
int useAGPFlag = 0;
// One byte of storage whose only use here is to give gRendererData a non-null address from the
// start.
unsigned char sRendererData = 0;
// Passed to init by value as the second word of its record. Code that points it at other data must
// do so before initAccelerator, and that data must outlive whatever use init makes of it. By
// default there is just one byte behind it.
unsigned char* gRendererData = &sRendererData;

namespace {
// One row per dispatch pointer. The pointers are declared with different types, so a row cannot
// simply hold the address of its pointer in a common form; it holds two small functions that know
// which global they work on.
struct EntryInfo {
    // The operation's name without the pAPIDLL prefix. It is a string literal, so the pointer that
    // apiDLLEntryName returns stays valid for the whole run.
    const char* name;
    // Reads the global at the time of the call, so the answer follows every load and unload.
    bool (*bound)();
    // Must not be null in any row, because unloadDLL calls it without a test.
    void (*clear)();
};
// Rows stand in the same order as the pointer declarations above, and a row's position plus one is
// its public number: init is 1, polyList is 28, hasShaderSupport is 79. Inserting a row in the
// middle renumbers those after it. A new pointer needs a row here and a matching
// kAPIDLLEntryCount: too small a count does not compile, while too large a one leaves trailing
// rows of null functions that unloadDLL would call.
const EntryInfo kEntries[kAPIDLLEntryCount] = {
    {"init", [] { return pAPIDLLinit != nullptr; }, [] { pAPIDLLinit = nullptr; }},
    {"kill", [] { return pAPIDLLkill != nullptr; }, [] { pAPIDLLkill = nullptr; }},
    {"toggle", [] { return pAPIDLLtoggle != nullptr; }, [] { pAPIDLLtoggle = nullptr; }},
    {"setVideoMode2", [] { return pAPIDLLsetVideoMode2 != nullptr; }, [] { pAPIDLLsetVideoMode2 = nullptr; }},
    {"restoreVideoMode", [] { return pAPIDLLrestoreVideoMode != nullptr; }, [] { pAPIDLLrestoreVideoMode = nullptr; }},
    {"beginScene", [] { return pAPIDLLbeginScene != nullptr; }, [] { pAPIDLLbeginScene = nullptr; }},
    {"endScene", [] { return pAPIDLLendScene != nullptr; }, [] { pAPIDLLendScene = nullptr; }},
    {"lockFrame", [] { return pAPIDLLlockFrame != nullptr; }, [] { pAPIDLLlockFrame = nullptr; }},
    {"unlockFrame", [] { return pAPIDLLunlockFrame != nullptr; }, [] { pAPIDLLunlockFrame = nullptr; }},
    {"allocateTexture", [] { return pAPIDLLallocateTexture != nullptr; }, [] { pAPIDLLallocateTexture = nullptr; }},
    {"registerTexture", [] { return pAPIDLLregisterTexture != nullptr; }, [] { pAPIDLLregisterTexture = nullptr; }},
    {"unregisterTexture", [] { return pAPIDLLunregisterTexture != nullptr; }, [] { pAPIDLLunregisterTexture = nullptr; }},
    {"uploadTexture", [] { return pAPIDLLuploadTexture != nullptr; }, [] { pAPIDLLuploadTexture = nullptr; }},
    {"selectTexture", [] { return pAPIDLLselectTexture != nullptr; }, [] { pAPIDLLselectTexture = nullptr; }},
    {"freeTexture", [] { return pAPIDLLfreeTexture != nullptr; }, [] { pAPIDLLfreeTexture = nullptr; }},
    {"clear", [] { return pAPIDLLclear != nullptr; }, [] { pAPIDLLclear = nullptr; }},
    {"selectCard", [] { return pAPIDLLselectCard != nullptr; }, [] { pAPIDLLselectCard = nullptr; }},
    {"buildCardList", [] { return pAPIDLLbuildCardList != nullptr; }, [] { pAPIDLLbuildCardList = nullptr; }},
    {"getTextureInfo", [] { return pAPIDLLgetTextureInfo != nullptr; }, [] { pAPIDLLgetTextureInfo = nullptr; }},
    {"setViewport", [] { return pAPIDLLsetViewport != nullptr; }, [] { pAPIDLLsetViewport = nullptr; }},
    {"setOpacity", [] { return pAPIDLLsetOpacity != nullptr; }, [] { pAPIDLLsetOpacity = nullptr; }},
    {"setAmbientLightColor", [] { return pAPIDLLsetAmbientLightColor != nullptr; }, [] { pAPIDLLsetAmbientLightColor = nullptr; }},
    {"setLightColor", [] { return pAPIDLLsetLightColor != nullptr; }, [] { pAPIDLLsetLightColor = nullptr; }},
    {"setTransform", [] { return pAPIDLLsetTransform != nullptr; }, [] { pAPIDLLsetTransform = nullptr; }},
    {"setTransformW2L", [] { return pAPIDLLsetTransformW2L != nullptr; }, [] { pAPIDLLsetTransformW2L = nullptr; }},
    {"setTransformO2W", [] { return pAPIDLLsetTransformO2W != nullptr; }, [] { pAPIDLLsetTransformO2W = nullptr; }},
    {"setTextureTransform", [] { return pAPIDLLsetTextureTransform != nullptr; }, [] { pAPIDLLsetTextureTransform = nullptr; }},
    {"polyList", [] { return pAPIDLLpolyList != nullptr; }, [] { pAPIDLLpolyList = nullptr; }},
    {"createDynamicMeshBasis", [] { return pAPIDLLcreateDynamicMeshBasis != nullptr; }, [] { pAPIDLLcreateDynamicMeshBasis = nullptr; }},
    {"renderDynamicMeshBasis", [] { return pAPIDLLrenderDynamicMeshBasis != nullptr; }, [] { pAPIDLLrenderDynamicMeshBasis = nullptr; }},
    {"polyListStencil", [] { return pAPIDLLpolyListStencil != nullptr; }, [] { pAPIDLLpolyListStencil = nullptr; }},
    {"polyListBone", [] { return pAPIDLLpolyListBone != nullptr; }, [] { pAPIDLLpolyListBone = nullptr; }},
    {"polyListD3DL", [] { return pAPIDLLpolyListD3DL != nullptr; }, [] { pAPIDLLpolyListD3DL = nullptr; }},
    {"polyListD3DTL", [] { return pAPIDLLpolyListD3DTL != nullptr; }, [] { pAPIDLLpolyListD3DTL = nullptr; }},
    {"polyListTL", [] { return pAPIDLLpolyListTL != nullptr; }, [] { pAPIDLLpolyListTL = nullptr; }},
    {"dotListD3DL", [] { return pAPIDLLdotListD3DL != nullptr; }, [] { pAPIDLLdotListD3DL = nullptr; }},
    {"dotListD3DTL", [] { return pAPIDLLdotListD3DTL != nullptr; }, [] { pAPIDLLdotListD3DTL = nullptr; }},
    {"lineListD3DL", [] { return pAPIDLLlineListD3DL != nullptr; }, [] { pAPIDLLlineListD3DL = nullptr; }},
    {"lineListD3DTL", [] { return pAPIDLLlineListD3DTL != nullptr; }, [] { pAPIDLLlineListD3DTL = nullptr; }},
    {"resetTextureCache", [] { return pAPIDLLresetTextureCache != nullptr; }, [] { pAPIDLLresetTextureCache = nullptr; }},
    {"enableCulling", [] { return pAPIDLLenableCulling != nullptr; }, [] { pAPIDLLenableCulling = nullptr; }},
    {"enableClipping", [] { return pAPIDLLenableClipping != nullptr; }, [] { pAPIDLLenableClipping = nullptr; }},
    {"setTextureClamp", [] { return pAPIDLLsetTextureClamp != nullptr; }, [] { pAPIDLLsetTextureClamp = nullptr; }},
    {"setFog", [] { return pAPIDLLsetFog != nullptr; }, [] { pAPIDLLsetFog = nullptr; }},
    {"setFillMode", [] { return pAPIDLLsetFillMode != nullptr; }, [] { pAPIDLLsetFillMode = nullptr; }},
    {"enableLighting", [] { return pAPIDLLenableLighting != nullptr; }, [] { pAPIDLLenableLighting = nullptr; }},
    {"setOmniLight", [] { return pAPIDLLsetOmniLight != nullptr; }, [] { pAPIDLLsetOmniLight = nullptr; }},
    {"drawPixels", [] { return pAPIDLLdrawPixels != nullptr; }, [] { pAPIDLLdrawPixels = nullptr; }},
    {"videoSave", [] { return pAPIDLLvideoSave != nullptr; }, [] { pAPIDLLvideoSave = nullptr; }},
    {"videoRestore", [] { return pAPIDLLvideoRestore != nullptr; }, [] { pAPIDLLvideoRestore = nullptr; }},
    {"setMultiTextureBlend", [] { return pAPIDLLsetMultiTextureBlend != nullptr; }, [] { pAPIDLLsetMultiTextureBlend = nullptr; }},
    {"beginCubeMapRender", [] { return pAPIDLLbeginCubeMapRender != nullptr; }, [] { pAPIDLLbeginCubeMapRender = nullptr; }},
    {"endCubeMapRender", [] { return pAPIDLLendCubeMapRender != nullptr; }, [] { pAPIDLLendCubeMapRender = nullptr; }},
    {"selectCubeTexture", [] { return pAPIDLLselectCubeTexture != nullptr; }, [] { pAPIDLLselectCubeTexture = nullptr; }},
    {"beginRenderToTexture", [] { return pAPIDLLbeginRenderToTexture != nullptr; }, [] { pAPIDLLbeginRenderToTexture = nullptr; }},
    {"endRenderToTexture", [] { return pAPIDLLendRenderToTexture != nullptr; }, [] { pAPIDLLendRenderToTexture = nullptr; }},
    {"selectRenderTexture", [] { return pAPIDLLselectRenderTexture != nullptr; }, [] { pAPIDLLselectRenderTexture = nullptr; }},
    {"copyBackBufferToRenderTexture", [] { return pAPIDLLcopyBackBufferToRenderTexture != nullptr; }, [] { pAPIDLLcopyBackBufferToRenderTexture = nullptr; }},
    {"selectDynamicTexture", [] { return pAPIDLLselectDynamicTexture != nullptr; }, [] { pAPIDLLselectDynamicTexture = nullptr; }},
    {"beginUpdateDynamicTexture", [] { return pAPIDLLbeginUpdateDynamicTexture != nullptr; }, [] { pAPIDLLbeginUpdateDynamicTexture = nullptr; }},
    {"endUpdateDynamicTexture", [] { return pAPIDLLendUpdateDynamicTexture != nullptr; }, [] { pAPIDLLendUpdateDynamicTexture = nullptr; }},
    {"allocOptimizedMesh", [] { return pAPIDLLallocOptimizedMesh != nullptr; }, [] { pAPIDLLallocOptimizedMesh = nullptr; }},
    {"freeOptimizedMesh", [] { return pAPIDLLfreeOptimizedMesh != nullptr; }, [] { pAPIDLLfreeOptimizedMesh = nullptr; }},
    {"renderOptimizedMesh", [] { return pAPIDLLrenderOptimizedMesh != nullptr; }, [] { pAPIDLLrenderOptimizedMesh = nullptr; }},
    {"allocVertexBuffer", [] { return pAPIDLLallocVertexBuffer != nullptr; }, [] { pAPIDLLallocVertexBuffer = nullptr; }},
    {"freeVertexBuffer", [] { return pAPIDLLfreeVertexBuffer != nullptr; }, [] { pAPIDLLfreeVertexBuffer = nullptr; }},
    {"getVertexBuffer", [] { return pAPIDLLgetVertexBuffer != nullptr; }, [] { pAPIDLLgetVertexBuffer = nullptr; }},
    {"renderVertexBuffer", [] { return pAPIDLLrenderVertexBuffer != nullptr; }, [] { pAPIDLLrenderVertexBuffer = nullptr; }},
    {"renderVertexBufferPrelit", [] { return pAPIDLLrenderVertexBufferPrelit != nullptr; }, [] { pAPIDLLrenderVertexBufferPrelit = nullptr; }},
    {"renderVertexBufferBasis", [] { return pAPIDLLrenderVertexBufferBasis != nullptr; }, [] { pAPIDLLrenderVertexBufferBasis = nullptr; }},
    {"renderVertexBufferBone", [] { return pAPIDLLrenderVertexBufferBone != nullptr; }, [] { pAPIDLLrenderVertexBufferBone = nullptr; }},
    {"setAlphaRef", [] { return pAPIDLLsetAlphaRef != nullptr; }, [] { pAPIDLLsetAlphaRef = nullptr; }},
    {"setStencilEnable", [] { return pAPIDLLsetStencilEnable != nullptr; }, [] { pAPIDLLsetStencilEnable = nullptr; }},
    {"setStencilPass", [] { return pAPIDLLsetStencilPass != nullptr; }, [] { pAPIDLLsetStencilPass = nullptr; }},
    {"setStencilFunc", [] { return pAPIDLLsetStencilFunc != nullptr; }, [] { pAPIDLLsetStencilFunc = nullptr; }},
    {"setSrcBlend", [] { return pAPIDLLsetSrcBlend != nullptr; }, [] { pAPIDLLsetSrcBlend = nullptr; }},
    {"setDestBlend", [] { return pAPIDLLsetDestBlend != nullptr; }, [] { pAPIDLLsetDestBlend = nullptr; }},
    {"setGloss", [] { return pAPIDLLsetGloss != nullptr; }, [] { pAPIDLLsetGloss = nullptr; }},
    {"hasShaderSupport", [] { return pAPIDLLhasShaderSupport != nullptr; }, [] { pAPIDLLhasShaderSupport = nullptr; }},
};
}  // namespace

// Opens no library: the right-hand sides are functions linked into the program, so there is no
// failure path and the result is 1 each time. Loading twice just stores the same addresses again.
// 63 of the 79 table rows are assigned; the other 16 keep what they held, which is null at
// start-up and after unloadDLL.
int loadDLL() {
    // Called directly on the class, since pAPIDLLresetTextureCache is still null on a first load
    // and is only assigned further down. It runs on every load, including one made while the table
    // is already filled.
    CMini3D::resetTextureCache();
    pAPIDLLinit = APIDLLinit;
    pAPIDLLkill = APIDLLkill;
    pAPIDLLtoggle = APIDLLtoggle;
    pAPIDLLsetVideoMode2 = APIDLLsetVideoMode2;
    pAPIDLLrestoreVideoMode = APIDLLrestoreVideoMode;
    pAPIDLLbeginScene = APIDLLbeginScene;
    pAPIDLLendScene = APIDLLendScene;
    pAPIDLLlockFrame = APIDLLlockFrame;
    pAPIDLLunlockFrame = APIDLLunlockFrame;
    pAPIDLLallocateTexture = APIDLLallocateTexture;
    pAPIDLLregisterTexture = APIDLLregisterTexture;
    pAPIDLLunregisterTexture = APIDLLunregisterTexture;
    pAPIDLLuploadTexture = APIDLLuploadTexture;
    pAPIDLLselectTexture = APIDLLselectTexture;
    pAPIDLLfreeTexture = APIDLLfreeTexture;
    pAPIDLLclear = APIDLLclear;
    pAPIDLLselectCard = APIDLLselectCard;
    pAPIDLLbuildCardList = APIDLLbuildCardList;
    pAPIDLLgetTextureInfo = APIDLLgetTextureInfo;
    pAPIDLLsetViewport = APIDLLsetViewport;
    pAPIDLLsetOpacity = APIDLLsetOpacity;
    pAPIDLLsetAmbientLightColor = APIDLLsetAmbientLightColor;
    pAPIDLLsetLightColor = APIDLLsetLightColor;
    pAPIDLLsetTransform = APIDLLsetTransform;
    pAPIDLLsetTransformW2L = APIDLLsetTransformW2L;
    pAPIDLLsetTransformO2W = APIDLLsetTransformO2W;
    pAPIDLLsetTextureTransform = APIDLLsetTextureTransform;
    pAPIDLLpolyList = APIDLLpolyList;
    // Rows 29 to 32, the dynamic mesh basis pair, polyListStencil and polyListBone, are passed
    // over between the line above and this one.
    pAPIDLLpolyListD3DL = APIDLLpolyListD3DL;
    pAPIDLLpolyListD3DTL = APIDLLpolyListD3DTL;
    pAPIDLLpolyListTL = APIDLLpolyListTL;
    // Row 36, dotListD3DL, is passed over here, and row 38, lineListD3DL, before the next line.
    pAPIDLLdotListD3DTL = APIDLLdotListD3DTL;
    pAPIDLLlineListD3DTL = APIDLLlineListD3DTL;
    pAPIDLLresetTextureCache = APIDLLresetTextureCache;
    pAPIDLLenableCulling = APIDLLenableCulling;
    pAPIDLLenableClipping = APIDLLenableClipping;
    pAPIDLLsetTextureClamp = APIDLLsetTextureClamp;
    pAPIDLLsetFog = APIDLLsetFog;
    pAPIDLLsetFillMode = APIDLLsetFillMode;
    pAPIDLLenableLighting = APIDLLenableLighting;
    pAPIDLLsetOmniLight = APIDLLsetOmniLight;
    pAPIDLLdrawPixels = APIDLLdrawPixels;
    pAPIDLLvideoSave = APIDLLvideoSave;
    pAPIDLLvideoRestore = APIDLLvideoRestore;
    pAPIDLLsetMultiTextureBlend = APIDLLsetMultiTextureBlend;
    pAPIDLLbeginCubeMapRender = APIDLLbeginCubeMapRender;
    pAPIDLLendCubeMapRender = APIDLLendCubeMapRender;
    pAPIDLLselectCubeTexture = APIDLLselectCubeTexture;
    pAPIDLLbeginRenderToTexture = APIDLLbeginRenderToTexture;
    pAPIDLLendRenderToTexture = APIDLLendRenderToTexture;
    pAPIDLLselectRenderTexture = APIDLLselectRenderTexture;
    pAPIDLLcopyBackBufferToRenderTexture = APIDLLcopyBackBufferToRenderTexture;
    // Rows 59 to 61, the dynamic texture group, are passed over before this one.
    pAPIDLLallocOptimizedMesh = APIDLLallocOptimizedMesh;
    pAPIDLLfreeOptimizedMesh = APIDLLfreeOptimizedMesh;
    pAPIDLLrenderOptimizedMesh = APIDLLrenderOptimizedMesh;
    // Rows 65 to 71, the vertex buffer group, are passed over before this one.
    pAPIDLLsetAlphaRef = APIDLLsetAlphaRef;
    pAPIDLLsetStencilEnable = APIDLLsetStencilEnable;
    pAPIDLLsetStencilPass = APIDLLsetStencilPass;
    pAPIDLLsetStencilFunc = APIDLLsetStencilFunc;
    pAPIDLLsetSrcBlend = APIDLLsetSrcBlend;
    pAPIDLLsetDestBlend = APIDLLsetDestBlend;
    pAPIDLLsetGloss = APIDLLsetGloss;
    pAPIDLLhasShaderSupport = APIDLLhasShaderSupport;
    // Set last, so code that sees 1 finds every assignment above already made.
    isDLLLoaded = 1;
    return 1;
}

// Does not shut the renderer down: kill has to be called first, while its pointer is still there,
// as killAccelerator does. Calling this with nothing loaded is harmless, as it only stores zeros
// and nulls. lastHwnd, useAGPFlag and gRendererData keep their values.
void unloadDLL() {
    isDLLLoaded = 0;
    APImode = 0;
    // Goes through all 79 rows, including the 16 that loadDLL does not fill, so a pointer bound by
    // other code is dropped as well.
    for (const EntryInfo& e : kEntries) e.clear();
}

// Returns 1 when the renderer's init reports success and 0 otherwise. After a failed init the
// table stays filled and isDLLLoaded stays 1; killAccelerator or unloadDLL is needed to undo that.
// A second call without a kill in between runs init again.
int initAccelerator(void* window) {
    // A null window means the one used last. If none was ever given, lastHwnd is null too and init
    // receives null. The window is stored before anything can fail, so a later retry with null
    // still finds it.
    if (window) lastHwnd = window;
    else window = lastHwnd;
    // Has to come before the call through pAPIDLLinit below, which is null until the table is
    // loaded.
    if (!loadDLL()) return 0;
    // The two words handed to init: the address of useAGPFlag and gRendererData.
    void* record[2];
    memset(record, 0, sizeof record);
    record[0] = &useAGPFlag;
    record[1] = gRendererData;
    // The record lives on this function's stack, so init must copy the two words if it needs them
    // after returning. Any nonzero result is turned into exactly 1.
    return pAPIDLLinit(window, record) != 0 ? 1 : 0;
}

// Can be called at any time, even twice in a row: the second call finds the kill pointer null,
// skips it, clears the empty table again and still returns 1.
int killAccelerator() {
    // Must run before unloadDLL, which nulls this very pointer; in the opposite order the
    // renderer's kill would be skipped without notice.
    if (pAPIDLLkill) pAPIDLLkill();
    unloadDLL();
    return 1;
}

// Numbers start at 1, so n is lowered by one for the array: 1 reads kEntries[0] and 79 reads
// kEntries[78]. The range tests come first and stop the evaluation, so 0, a negative number or 80
// gives false without touching the array. After a first loadDLL, 28 (polyList) gives true and 29
// (createDynamicMeshBasis) false.
bool apiDLLEntryBound(int n) { return n >= 1 && n <= kAPIDLLEntryCount && kEntries[n - 1].bound(); }
// Uses the same numbering from 1 and gives null outside the range, so a caller can list the names
// by counting up until null. The name does not depend on whether the entry is bound.
const char* apiDLLEntryName(int n) { return n >= 1 && n <= kAPIDLLEntryCount ? kEntries[n - 1].name : nullptr; }
