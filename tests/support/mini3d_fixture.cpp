// The facade's test fixture and its recording back end.
#include "tests/support/mini3d_fixture.h"

#include <cstring>

#include "platform/os/os.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"

namespace {
FakeBackEnd backEnd;

int fToggle() { backEnd.toggles++; return 1; }
// The result is whatever the test stored in lockResult, so a test chooses which outcome the caller
// of the lock sees.
int fLock() { return backEnd.lockResult; }
int fUnlock() { return 0; }
int fBegin() { return 1; }
int fClear(int flags, unsigned c) { backEnd.clears.push_back({flags, c}); return 1; }
int fViewport(float a, float b, float c, float d, float n, float f) {
    backEnd.viewports.push_back({a, b, c, d, n, f});
    return 1;
}
int fOpacity(float) { backEnd.opacityCalls++; return 1; }
int fTransform(const SViewRecord*, float, float) { backEnd.setTransformCalls++; return 1; }
int fW2L(const float*, float, float) { backEnd.w2lCalls++; return 1; }
// This and the next two functions append to the same two vectors, so flags and counts pair up by
// index and keep call order across vertex formats. The count recorded is that of the vertices, not
// the triangles: a quad of two triangles gives 4.
int fPoly(const SVertex*, int n, const unsigned short*, int, int flags) {
    backEnd.polyListFlags.push_back(flags);
    backEnd.polyListCounts.push_back(n);
    return 1;
}
int fPolyL(const SD3DLVertex*, int n, const unsigned short*, int, int flags) {
    backEnd.polyListFlags.push_back(flags);
    backEnd.polyListCounts.push_back(n);
    return 1;
}
// The depth of the first vertex is kept for this format alone, so indexes into tlZ drift from
// those of polyListFlags once formats are mixed. An empty list records 0 without reading v.
int fPolyTL(const SD3DTLVertex* v, int n, const unsigned short*, int, int flags) {
    backEnd.polyListFlags.push_back(flags);
    backEnd.polyListCounts.push_back(n);
    backEnd.tlZ.push_back(n > 0 ? v[0].z : 0.0f);
    return 1;
}
// Kept apart from the vectors above: calls and triangles are summed, so lists of 2 and 3 triangles
// leave tlCalls at 2 and tlTriangles at 5.
int fListTL(const void*, int, const unsigned short*, int triangles, int) {
    backEnd.tlCalls++;
    backEnd.tlTriangles += triangles;
    return 1;
}
int fLine(const SD3DTLVertex*, int, int, int) { backEnd.lineCalls++; return 1; }
int fClipping(int planes) { backEnd.clipping.push_back(planes); return 1; }
int fInt(int) { return 1; }
int fFog(float, float, float, float, float) { return 1; }

template <typename T>
struct Slot {
    T* entry;
    T value;
};
}  // namespace

FakeBackEnd& fake() { return backEnd; }

// Each pointer member is named as its dispatch entry without the pAPIDLL prefix, because SAVE and
// RESTORE paste the name onto both sides.
struct Mini3DTest::Saved {
    int apiMode;
    int (*toggle)(); int (*setVideoMode2)(int, int, int, void*, int); int (*restoreVideoMode)();
    int (*beginScene)(); int (*endScene)(); int (*lockFrame)(); int (*unlockFrame)();
    int (*clear)(int, unsigned); int (*setViewport)(float, float, float, float, float, float);
    int (*setOpacity)(float); int (*setAmbientLightColor)(float, float, float);
    int (*setLightColor)(int, float, float, float); APIDLL_setTransform_t setTransform;
    APIDLL_setTransformW2L_t setTransformW2L; APIDLL_setTransformO2W_t setTransformO2W;
    int (*polyList)(const SVertex*, int, const unsigned short*, int, int);
    int (*polyListD3DL)(const SD3DLVertex*, int, const unsigned short*, int, int);
    int (*polyListD3DTL)(const SD3DTLVertex*, int, const unsigned short*, int, int);
    APIDLL_polyListTL_t polyListTL;
    int (*lineListD3DL)(const SD3DLVertex*, int, int, int);
    int (*lineListD3DTL)(const SD3DTLVertex*, int, int, int);
    int (*enableCulling)(int); int (*enableClipping)(int);
    int (*setFog)(float, float, float, float, float); int (*setFillMode)(int); int (*enableLighting)(int);
    APIDLL_setOmniLight_t setOmniLight; int (*setAlphaRef)(int); int (*setSrcBlend)(int);
    int (*setDestBlend)(int);
};

// An entry missing from this list is neither nulled by SetUp nor put back by TearDown, so whatever
// bindFake binds must appear here and in Saved.
#define MINI3D_TABLE(X)                                                                                  \
    X(toggle) X(setVideoMode2) X(restoreVideoMode) X(beginScene) X(endScene) X(lockFrame) X(unlockFrame) \
    X(clear) X(setViewport) X(setOpacity) X(setAmbientLightColor) X(setLightColor) X(setTransform)       \
    X(setTransformW2L) X(setTransformO2W) X(polyList) X(polyListD3DL) X(polyListD3DTL) X(polyListTL)     \
    X(lineListD3DL) X(lineListD3DTL) X(enableCulling) X(enableClipping) X(setFog) X(setFillMode)         \
    X(enableLighting) X(setOmniLight) X(setAlphaRef) X(setSrcBlend) X(setDestBlend)

void Mini3DTest::SetUp() {
    OSInit();  // the facade's buffers come from the game heap
    saved_ = new Saved;
    saved_->apiMode = APImode;
// SAVE(clear) stores pAPIDLLclear in saved_->clear, then nulls the entry, so no back end bound
// earlier stays reachable.
#define SAVE(n) saved_->n = pAPIDLL##n; pAPIDLL##n = nullptr;
    MINI3D_TABLE(SAVE)
#undef SAVE
    APImode = 0;
    backEnd = FakeBackEnd();
    // Runs before the constructor below resets the statics, while they still hold the earlier
    // state.
    CMini3D::kill();
    { CMini3D fresh; }   // the constructor gives every static its starting value
    gOpacity = 255;
    scolor = 0x00FFFFFF;
    CMini3D::init();
    CMini3D::setValidStates();
    // Zeroed after the start-up calls, so a test counts from nothing whatever those calls added.
    CMini3D::polyCount = CMini3D::vertexCount = CMini3D::meshCount = 0;
    texture_base = texturePal = opacity_base = nullptr;
    textureShiftU = textureShiftV = 0;
    textureWrapMaskU = textureWrapMaskV = 0;
    gPolyMRGLFlag = 0;
    clearSoftware();
}

void Mini3DTest::TearDown() {
    // The instance stack is unwound before the entries are restored, so anything this dispatches
    // meets the test's bindings, not the earlier back end.
    CMini3D::shadowFlag = 0;
    while (CMini3D::iptr > 0) CMini3D::instanceRestore();
#define RESTORE(n) pAPIDLL##n = saved_->n;
    MINI3D_TABLE(RESTORE)
#undef RESTORE
    APImode = saved_->apiMode;
    delete saved_;
    saved_ = nullptr;
}

// Called by a test after SetUp; table entries not named here, such as setOmniLight, stay null.
void Mini3DTest::bindFake() {
    pAPIDLLtoggle = fToggle;
    pAPIDLLlockFrame = fLock;
    pAPIDLLunlockFrame = fUnlock;
    pAPIDLLbeginScene = fBegin;
    pAPIDLLendScene = fBegin;
    pAPIDLLclear = fClear;
    pAPIDLLsetViewport = fViewport;
    pAPIDLLsetOpacity = fOpacity;
    pAPIDLLsetTransform = fTransform;
    pAPIDLLsetTransformW2L = fW2L;
    pAPIDLLpolyList = fPoly;
    pAPIDLLpolyListD3DL = fPolyL;
    pAPIDLLpolyListD3DTL = fPolyTL;
    pAPIDLLpolyListTL = fListTL;
    pAPIDLLlineListD3DTL = fLine;
    pAPIDLLenableClipping = fClipping;
    pAPIDLLenableCulling = fInt;
    pAPIDLLsetFog = fFog;
    APImode = 1;
}

// Mode 0 is forced for the one call, so the clear does not go to a bound fake and add to its
// clears; the caller's mode is then put back.
void Mini3DTest::clearSoftware() {
    int saved = APImode;
    APImode = 0;
    CMini3D::clear(3);
    APImode = saved;
}

// Counts whole non-zero words: 0x00000001 and 0x00FFFFFF each add 1, however dim or bright.
int Mini3DTest::litPixels() {
    int n = 0;
    const u32* f = softwareFrameBuffer();
    for (int i = 0; i < kSoftwareWidth * kSoftwareHeight; ++i) n += f[i] != 0;
    return n;
}
