// CMini3D: the facade object, its lifecycle, the frame bracket and the
// vertex memory (scratch buffer, aligned vertex blocks, software workspace).
#include <cstdint>
#include <cstring>

#include "platform/host/host.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/memory/heap.h"

// ---------------------------------------------------------------------------
// Statics. The constructor of our3D gives them their starting values.

float CMini3D::vx, CMini3D::vy, CMini3D::vz, CMini3D::vp, CMini3D::vh, CMini3D::vb;
float CMini3D::im1, CMini3D::im2, CMini3D::im3, CMini3D::im4, CMini3D::im5, CMini3D::im6, CMini3D::im7,
    CMini3D::im8, CMini3D::im9;
float CMini3D::zoom, CMini3D::aspectMod1, CMini3D::aspectMod2, CMini3D::invAspect1, CMini3D::invAspect2;
int CMini3D::wideScreenFlag, CMini3D::renderToTextureFlag, CMini3D::inCubeMapRender;
float CMini3D::winX1, CMini3D::winY1, CMini3D::winX2, CMini3D::winY2;
float CMini3D::screenSizeX, CMini3D::screenSizeY, CMini3D::screenCenterX, CMini3D::screenCenterY;
float CMini3D::scale2D, CMini3D::nearClip, CMini3D::farClip;
int CMini3D::projectionMode;
// vptr points at the record in use, and the constructor starts it at element 0. The array has room
// for ten nested levels.
SViewRecord CMini3D::viewStack[10];
SViewRecord* CMini3D::vptr;
int CMini3D::iptr;
int CMini3D::newMatrixFlag;
float CMini3D::o2w[16];
float CMini3D::o2l[16];
float CMini3D::lightRed[3], CMini3D::lightGreen[3], CMini3D::lightBlue[3];
float CMini3D::ambientRed, CMini3D::ambientGreen, CMini3D::ambientBlue;
int CMini3D::useLighting;
int CMini3D::fogFlag;
float CMini3D::fogMin, CMini3D::fogMax, CMini3D::invFogMaxMin;
float CMini3D::fogRed, CMini3D::fogGreen, CMini3D::fogBlue;
unsigned int CMini3D::theFogColor32;
float CMini3D::opacity;
unsigned int CMini3D::constantColorARGB;
float CMini3D::constantColorR, CMini3D::constantColorG, CMini3D::constantColorB;
int CMini3D::alphaRef, CMini3D::blendFlag, CMini3D::srcBlend, CMini3D::destBlendFlag;
int CMini3D::polyFlag, CMini3D::basePolyFlag, CMini3D::cullMode, CMini3D::clipFlag;
int CMini3D::mtb;
unsigned char CMini3D::frameIsLocked;
void* CMini3D::tempVertexBuffer;
void* CMini3D::vertexListAlloc;
// An aligned address inside the vertexListAlloc block. Only vertexListAlloc may be handed to
// ourFree.
STLVertex* CMini3D::vertexList;
STLVertex* CMini3D::vertexListT;
int CMini3D::polyCount, CMini3D::vertexCount, CMini3D::meshCount;

namespace {
// Adds in 64 bits so that the sum cannot overflow before it is compared: a counter 5 below
// INT32_MAX plus 10 ends at INT32_MAX.
void addCount(int& counter, int amount) {
    if (amount <= 0) return;
    const long long sum = (long long)counter + amount;
    counter = sum > INT32_MAX ? INT32_MAX : int(sum);
}
}  // namespace

void CMini3D::countList(int vertices, int polygons) {
    addCount(meshCount, 1);
    addCount(vertexCount, vertices);
    addCount(polyCount, polygons);
}
float CMini3D::z2d;
int CMini3D::shadowFlag, CMini3D::shadowBPP;
int CMini3D::guardX1, CMini3D::guardX2, CMini3D::guardY1, CMini3D::guardY2, CMini3D::rightEdge;

int bitsPerPixel = 32;
int gFrameNumber = 0;
int winX1, winY1, winX2, winY2;
int gOpacity = 255;
// These integer globals share their names with float members of CMini3D. Inside a member function
// the plain name means the member, so the globals need a leading :: there.
unsigned int fogRed, fogGreen, fogBlue;
unsigned int scolor = 0x00FFFFFF;

// All state is static, so this object only serves to run the constructor at start-up. Constructing
// a second CMini3D would reset the state of the whole renderer and drop its buffer pointers.
CMini3D our3D;
CMini3D* g3D = &our3D;

CMini3D::CMini3D() {
    polyFlag = 0xC0;
    basePolyFlag = 0x205;
    destBlendFlag = blendFlag = fogFlag = alphaRef = shadowFlag = clipFlag = cullMode = projectionMode = 0;
    srcBlend = 0;
    ambientRed = ambientGreen = ambientBlue = 0.5f;
    opacity = zoom = scale2D = 1.0f;
    constantColorR = constantColorG = constantColorB = 1.0f;
    constantColorARGB = 0xFFFFFFFFu;
    scolor = 0x00FFFFFF;
    nearClip = 1.0f;
    farClip = 1600.0f;
    fogMin = 0.0f;
    fogMax = 1600.0f;
    invFogMaxMin = 1.0f / (fogMax - fogMin);
    vptr = &viewStack[0];
    iptr = 0;
    // Light 0 starts white; lights 1 and 2 start black and add nothing.
    for (int n = 0; n < 3; ++n) lightRed[n] = lightGreen[n] = lightBlue[n] = (n == 0) ? 1.0f : 0.0f;
    shadowBPP = 32;
    useLighting = 1;
    inCubeMapRender = renderToTextureFlag = wideScreenFlag = 0;
    tempVertexBuffer = nullptr;
    vertexListAlloc = nullptr;
    vertexList = vertexListT = nullptr;
    frameIsLocked = 0;
    polyCount = vertexCount = meshCount = 0;
    z2d = 3.0f;
    newMatrixFlag = 1;
    // An identity camera on the whole screen until setValidStates runs.
    winX2 = (float)PIXX;
    winY2 = (float)PIXY;
    aspectMod1 = aspectMod2 = invAspect1 = invAspect2 = 1.0f;
    // Only the diagonals are written. The remaining elements are zero already because static
    // storage is cleared before constructors run.
    viewStack[0].scaled[0][0] = viewStack[0].scaled[1][1] = viewStack[0].scaled[2][2] = 1.0f;
    viewStack[0].scaled[3][3] = 1.0f;
    viewStack[0].view[0][0] = viewStack[0].view[1][1] = viewStack[0].view[2][2] = viewStack[0].view[3][3] = 1.0f;
    im1 = im5 = im9 = 1.0f;
}

// Releases nothing; the vertex memory is freed by kill().
CMini3D::~CMini3D() {}

// ---------------------------------------------------------------------------
// Aligned vertex blocks: raw = 32 x count + 36 bytes; the block is raw + 36
// rounded down to 32; the word before it holds the count and the byte before
// that word the distance from the raw address.

namespace {

constexpr int kVertexBytes = 32;

// The distance from raw to block runs from 5 to 36, which leaves room for the five header bytes
// and fits in one byte. A raw address of 0x1000 gives 0x1024 rounded down to 0x1020, distance 32;
// 0x101B gives 0x1020, distance 5; 0x101C gives 0x1040, distance 36.
void* placeBlock(void* raw, int count) {
    uintptr_t r = reinterpret_cast<uintptr_t>(raw);
    uintptr_t b = (r + 36) & ~static_cast<uintptr_t>(31);
    u8* block = reinterpret_cast<u8*>(b);
    u32 c = (u32)count;
    std::memcpy(block - 4, &c, 4);
    block[-5] = (u8)(b - r);
    return block;
}

// The 36 extra bytes cover the largest distance placeBlock can produce, so the last vertex still
// ends inside the allocation.
void* allocBlock(int count) {
    void* raw = ourMalloc(kVertexBytes * count + 36);
    if (!raw) GTFO("CMini3D::allocVertexBuffer - Allocation of %d vertex failed", count);
    return placeBlock(raw, count);
}

// Takes the aligned address and works back to the raw one through the stored distance. Null is
// ignored. Alignment is tested first, because the header is only where it is expected below an
// aligned block.
void releaseBlock(void* block) {
    if (!block) return;
    uintptr_t b = reinterpret_cast<uintptr_t>(block);
    if (b & 31) GTFO("CMini3D::free32 - pointer isn't aligned!");
    const u8* p = static_cast<const u8*>(block);
    int diff = p[-5];
    u32 c;
    std::memcpy(&c, p - 4, 4);
    int sz = (int)c;
    // The limits mirror what placeBlock can write: a distance of 5 to 36 and a count within the
    // alloc32 range. Comparing the count unsigned also catches values that would be negative as an
    // int. If kMaxAlloc32Vertices or the layout changes, this test must follow.
    if (diff < 5 || diff > 36 || c < 1 || c > (u32)kMaxAlloc32Vertices)
        GTFO("CMini3D::free32 - memory corrupt (diff=%d, sz=%d)", diff, sz);
    ourFree(reinterpret_cast<void*>(b - (uintptr_t)diff));
}

}  // namespace

void* CMini3D::alloc32(int count) {
    // The upper limit keeps the size computation within int: 500000 vertices need 16000036 bytes.
    // It also guarantees that free32 will accept the stored count.
    if (count < 1 || count > kMaxAlloc32Vertices) GTFO("CMini3D::alloc32 - vertexCount=%d", count);
    return allocBlock(count);
}

void CMini3D::free32(void* block) { releaseBlock(block); }

// Every call returns the same buffer, so a caller must finish with its vertices before anything
// else asks for scratch space. The buffer is created on first use, and its capacity assumes
// records of at most 32 bytes.
void* CMini3D::getTempVertexBuffer(int count) {
    if (count < 0 || count > kScratchVertices)
        GTFO("CMini3D::polyList - %d vertices overflow the scratch buffer of %d", count, kScratchVertices);
    if (!tempVertexBuffer) tempVertexBuffer = allocBlock(kScratchVertices);
    return tempVertexBuffer;
}

// Does nothing once the workspace exists. Rounding up to a multiple of 64 moves the start by at
// most 63 bytes, which the 64 spare bytes absorb.
void CMini3D::allocVertexList() {
    if (vertexListAlloc) return;
    vertexListAlloc = ourMalloc(kWorkspaceVertices * (int)sizeof(STLVertex) + 64);
    if (!vertexListAlloc) GTFO("CMini3D::allocVertexList - Out of memory!");
    uintptr_t a = (reinterpret_cast<uintptr_t>(vertexListAlloc) + 63) & ~static_cast<uintptr_t>(63);
    vertexList = vertexListT = reinterpret_cast<STLVertex*>(a);
}

// ---------------------------------------------------------------------------
// Lifecycle.

int CMini3D::init() {
    debugPrintf("CMini3D::init\n");
    // The test lets init() run again without losing a buffer that getTempVertexBuffer has already
    // created.
    if (!tempVertexBuffer) tempVertexBuffer = allocBlock(kScratchVertices);
    setupSoftwareFrameBuffer();
    return 1;
}

// Clearing the pointers makes a second call harmless and lets getTempVertexBuffer and
// allocVertexList allocate afresh later. Pointers obtained from either of them before this call
// are dead afterwards.
void CMini3D::kill() {
    releaseBlock(tempVertexBuffer);
    tempVertexBuffer = nullptr;
    if (vertexListAlloc) ourFree(vertexListAlloc);
    vertexListAlloc = nullptr;
    vertexList = vertexListT = nullptr;
}

int CMini3D::setAcceleration() {
    if (!initAccelerator(nullptr)) return 0;
    if (!pAPIDLLsetVideoMode2) return 0;
    if (!pAPIDLLsetVideoMode2(PIXX, PIXY, bitsPerPixel, rowTable, 0)) return 0;
    // This must come before setValidStates, which sends several of its states only while APImode
    // is 1.
    APImode = 1;
    setValidStates();
    resetTextureCache();
    return 1;
}

void CMini3D::restoreVideoMode() {
    if (pAPIDLLrestoreVideoMode) pAPIDLLrestoreVideoMode();
    // From here on, drawing takes the software path, so nothing is sent to the back end while
    // killAccelerator shuts it down.
    APImode = 0;
    killAccelerator();
}

void CMini3D::setValidStates() {
    // 1. Window: the whole virtual screen, sent with the distances in force.
    zoom = 1.0f;
    setWindow(0.0f, 0.0f, (float)PIXX, (float)PIXY);

    // 2. Distances and ambient light.
    nearClip = 1.0f;
    farClip = 2550.0f;
    ambientRed = ambientGreen = ambientBlue = 0.5f;
    if (pAPIDLLsetAmbientLightColor && APImode == 1) pAPIDLLsetAmbientLightColor(0.5f, 0.5f, 0.5f);

    // 3. Camera at the zero vector with the identity orientation.
    vx = vzero.x;
    vy = vzero.y;
    vz = vzero.z;
    CMatrix m;
    m.genMatrix(vzero);
    setViewOrientation(m);
    setOrigin(vzero);

    // 4. Light directions.
    setLightVector(CVector(-1.0f, -1.0f, 1.0f), 0);
    setLightVector(vzero, 1);
    setLightVector(vzero, 2);

    // 5. Fog: 100 to 1000, black.
    fogMin = 100.0f;
    fogMax = 1000.0f;
    fogRed = fogGreen = fogBlue = 0.0f;
    ::fogRed = ::fogGreen = ::fogBlue = 0;
    theFogColor32 = 0;
    if (pAPIDLLsetFog && APImode == 1) pAPIDLLsetFog(0.0f, 0.0f, 0.0f, 100.0f, 1000.0f);

    // 6. Opacity.
    opacity = 1.0f;
    // Depends on the fog distances set above: 1 / (1000 - 100) is about 0.00111. Whoever changes
    // fogMin or fogMax must recompute it, and equal distances would divide by zero.
    invFogMaxMin = 1.0f / (fogMax - fogMin);
    if (pAPIDLLsetOpacity && APImode == 1) pAPIDLLsetOpacity(1.0f);

    // 7. Alpha test.
    alphaRef = 0;
    gOpacity = 255;
    // Makes the alpha byte match the opacity of 1.0 and keeps the current red, green and blue.
    constantColorARGB |= 0xFF000000u;
    if (pAPIDLLsetAlphaRef) pAPIDLLsetAlphaRef(0);

    // 8. Blending, fog, fill, culling, texture states.
    destBlendFlag = 0;
    if (pAPIDLLsetDestBlend) pAPIDLLsetDestBlend(0);
    srcBlend = 0;
    if (pAPIDLLsetSrcBlend) pAPIDLLsetSrcBlend(0);
    blendFlag = 0;
    setMultiTextureBlend(0);
    fogFlag = 0;
    if (pAPIDLLsetFillMode) pAPIDLLsetFillMode(2);
    cullMode = 0;
    if (pAPIDLLenableCulling && APImode == 1) pAPIDLLenableCulling(0);
    setTextureClamp(0, 0);
    setTextureTransform(nullptr);
    newMatrixFlag = 1;
}

// ---------------------------------------------------------------------------
// Frames.

void CMini3D::beginScene() {
    if (pAPIDLLbeginScene && APImode == 1) pAPIDLLbeginScene();
}

void CMini3D::endScene() {
    if (pAPIDLLendScene && APImode == 1) pAPIDLLendScene();
}

void CMini3D::toggle() {
    if (pAPIDLLtoggle)
        pAPIDLLtoggle();
    else if (APImode == 0 && rowTable[0] == softwareFrameBuffer())
        // No back end: show what the software rasteriser drew.
        hostPresentSoftwareFrame(softwareFrameBuffer(), kSoftwareWidth, kSoftwareHeight);
    idleCheck();
    // Restarts the 2D depth sequence, so the boxes of the next frame begin at the far end again.
    z2d = 3.0f;
    gFrameNumber++;
}

// Returns at once unless bit 1, 2 or 4 is set. Bits 16 and 32 only choose the colour for the back
// end, and 16 wins if both are set. The software path uses bit 1 for colour and bit 2 for depth,
// and does nothing for bit 4.
void CMini3D::clear(int flags) {
    if (!(flags & (1 | 2 | 4))) return;
    if (APImode == 1) {
        unsigned int colour = 0;
        if (flags & 16) {
            colour = constantColorARGB;
        } else if (flags & 32) {
            // Packs the fog colour as 0x00RRGGBB with truncation, so 0.5 becomes 127. Components
            // have to lie in 0..1, since a larger one would spill into the neighbouring byte.
            colour = ((unsigned int)(fogRed * 255.0f) << 16) | ((unsigned int)(fogGreen * 255.0f) << 8) |
                     (unsigned int)(fogBlue * 255.0f);
        }
        if (pAPIDLLclear) pAPIDLLclear(flags, colour);
        return;
    }
    // A null first row means that no software buffer is hooked up, so there is nothing to clear.
    if ((flags & 1) && rowTable[0]) clearColour();
    if ((flags & 2) && zbufferTable[0]) clearZbuffer();
}

// Returns 1 when the caller may draw into the frame, which includes the case where the software
// path is already active. Locks do not nest: a second call finds APImode at 0 and returns 1, and
// the first unlockFrame ends the lock.
int CMini3D::lockFrame() {
    if (APImode == 0 || !pAPIDLLlockFrame) return 1;
    if (!pAPIDLLlockFrame()) return 0;
    frameIsLocked = 1;
    // Sends drawing through the software path while the frame is locked; unlockFrame reverses it.
    APImode = 0;
    return 1;
}

void CMini3D::unlockFrame() {
    // Without this test, an unlock that follows a lockFrame made on the software path would switch
    // APImode to 1 with no back end running.
    if (!frameIsLocked) return;
    APImode = 1;
    if (pAPIDLLunlockFrame) pAPIDLLunlockFrame();
    frameIsLocked = 0;
}
