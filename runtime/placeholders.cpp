// Placeholder bodies of services that later work builds (see placeholders.h).
// Where a service allocates in its real form, its placeholder takes what the
// real one will, so that an arena too small for start-up fails at start-up.
#include "runtime/placeholders.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/vi.h"
#include "runtime/DOSIO.h"
#include "runtime/aram.h"
#include "runtime/console.h"
#include "runtime/gtfo.h"
#include "runtime/heap.h"

// --- Call bookkeeping ------------------------------------------------------------

namespace {

struct SPlaceholderCall {
    const char* name;
    int count;
};
constexpr int kMaxPlaceholders = 160;
SPlaceholderCall placeholderTable[kMaxPlaceholders];
int placeholderTableCount = 0;
char placeholderOrder[4096];

int placeholderSlot(const char* name) {
    for (int i = 0; i < placeholderTableCount; ++i)
        if (strcmp(placeholderTable[i].name, name) == 0) return i;
    if (placeholderTableCount == kMaxPlaceholders) return -1;
    placeholderTable[placeholderTableCount].name = name;
    placeholderTable[placeholderTableCount].count = 0;
    return placeholderTableCount++;
}

void placeholderHit(int slot) {
    if (slot < 0) return;
    SPlaceholderCall& call = placeholderTable[slot];
    if (call.count++ == 0) {
        const size_t len = strlen(placeholderOrder);
        snprintf(placeholderOrder + len, sizeof placeholderOrder - len, "%s%s", len ? " " : "", call.name);
        debugPrintf("placeholder: %s\n", call.name);
    }
}

}  // namespace

// Counts one call of the enclosing placeholder (the slot is found once).
#define PLACEHOLDER(name)                              \
    do {                                               \
        static const int placeholderSlot_ = placeholderSlot(name); \
        placeholderHit(placeholderSlot_);              \
    } while (0)

void placeholderCalled(const char* name) { placeholderHit(placeholderSlot(name)); }

int placeholderCallCount(const char* name) {
    for (int i = 0; i < placeholderTableCount; ++i)
        if (strcmp(placeholderTable[i].name, name) == 0) return placeholderTable[i].count;
    return 0;
}

const char* placeholderCallOrder() { return placeholderOrder; }

void placeholderResetCounts() {
    for (int i = 0; i < placeholderTableCount; ++i) placeholderTable[i].count = 0;
    placeholderOrder[0] = 0;
}

// --- Console SDK calls -------------------------------------------------------------

void CARDInit() {
    // TODO: placeholder
    PLACEHOLDER("CARDInit");
}

// --- Renderer facade and GX back end -------------------------------------------------

int PIXX = 640, PIXY = 480;
void* frameBuffer = nullptr;
int frameBufferSize = 0;
int CMini3D::blendFlag = 0;

namespace {
// What the video interface shows while the back end has no frame buffer:
// large enough for any frame-buffer mode (640 x 576, 2 bytes a pixel).
alignas(32) u8 dummyFrameBuffer[640 * 576 * 2];
void* renderTextureBuffers[3];
void* tempVertexBlock = nullptr;
}  // namespace

int setupScreen() {
    // TODO: placeholder
    // The real set-up also configures the video mode, starts GX on its FIFO
    // and initialises auxiliary memory. It takes the external frame buffer
    // (512 x 448 x 2 bytes on NTSC) and three render textures from the heap.
    PLACEHOLDER("setupScreen");
    frameBufferSize = 512 * 448 * 2;
    frameBuffer = ourMalloc(frameBufferSize);
    if (!frameBuffer) GTFO("setupScreen - out of memory for the frame buffer (%d bytes)", frameBufferSize);
    memset(frameBuffer, 0, (size_t)frameBufferSize);
    static const int textureBytes[3] = {128 * 128 * 2, 128 * 128 * 2, 256 * 256 * 2};
    for (int i = 0; i < 3; ++i) {
        renderTextureBuffers[i] = ourMalloc(textureBytes[i]);
        if (!renderTextureBuffers[i])
            GTFO("setupScreen - out of memory for render texture %d (%d bytes)", i, textureBytes[i]);
    }
    VISetNextFrameBuffer(frameBuffer);
    VIFlush();
    VIWaitForRetrace();
    return 1;
}

int APIDLLtoggle() {
    // TODO: placeholder
    // Presents through the video interface at most every second retrace.
    PLACEHOLDER("APIDLLtoggle");
    VISetNextFrameBuffer(frameBuffer ? frameBuffer : dummyFrameBuffer);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    return 1;
}

int die() {
    // TODO: placeholder
    PLACEHOLDER("die");
    VISetBlack(TRUE);
    return 1;
}

void GXPokeARGB(u16, u16, u32) {
    // TODO: placeholder
    PLACEHOLDER("GXPokeARGB");
}

void GXPokeZ(u16, u16, u32) {
    // TODO: placeholder
    PLACEHOLDER("GXPokeZ");
}

void initTexture(int) {
    // TODO: placeholder
    PLACEHOLDER("initTexture");
}

void killTexture() {
    // TODO: placeholder
    PLACEHOLDER("killTexture");
}

int CMini3D::init() {
    // TODO: placeholder
    // The real init takes the 2,048-vertex scratch buffer as an aligned block.
    PLACEHOLDER("CMini3D::init");
    debugPrintf("CMini3D::init\n");
    tempVertexBlock = ourMalloc(32 * 2048 + 36);
    if (!tempVertexBlock) GTFO("CMini3D::allocVertexBuffer - Allocation of %d vertex failed", 2048);
    return 1;
}

void CMini3D::kill() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::kill");
    ourFree(tempVertexBlock);
    tempVertexBlock = nullptr;
}

int CMini3D::setAcceleration() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::setAcceleration");
    return 1;
}

void CMini3D::restoreVideoMode() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::restoreVideoMode");
}

void CMini3D::beginScene() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::beginScene");
}

void CMini3D::endScene() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::endScene");
}

void CMini3D::toggle() {
    // TODO: placeholder
    // As the real toggle: present through the back end, then the idle check.
    PLACEHOLDER("CMini3D::toggle");
    APIDLLtoggle();
    idleCheck();
}

void CMini3D::clear(int) {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::clear");
}

void CMini3D::setWindow(float, float, float, float) {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::setWindow");
}

void CMini3D::enableBlend() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::enableBlend");
    blendFlag = 1;
}

void CMini3D::disableBlend() {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::disableBlend");
    blendFlag = 0;
}

void CMini3D::setDestBlend(int) {
    // TODO: placeholder
    PLACEHOLDER("CMini3D::setDestBlend");
}

// --- Console ROM font ------------------------------------------------------------------

namespace {
OSFontHeader romFontHeader = {20, 4, 24, 24, 24, 256, 256};
}  // namespace

const char* OSGetFontWidth(const char* string, s32* width) {
    // TODO: placeholder
    PLACEHOLDER("OSGetFontWidth");
    if (width) *width = 12;
    return (string && *string) ? string + 1 : string;
}

const char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width) {
    // TODO: placeholder
    PLACEHOLDER("OSGetFontTexture");
    if (image) *image = nullptr;
    if (x) *x = 0;
    if (y) *y = 0;
    if (width) *width = 12;
    return (string && *string) ? string + 1 : string;
}

void selectSystemFont(void*, OSFontHeader*, int) {
    // TODO: placeholder
    PLACEHOLDER("selectSystemFont");
}

CROMFont::CROMFont()
    : fontData(&romFontHeader), size((s16)romFontHeader.cellWidth), spacing(-1), colour(0xFFFFFFFFu) {}

void CROMFont::drawChar(int, int, int, int, int) {
    // TODO: placeholder
    PLACEHOLDER("CROMFont::drawChar");
}

CROMFont gROMFont;

// --- Bitmap fonts and the 2D layer -----------------------------------------------------

namespace {
CBitFont placeholderMediumFont;
}  // namespace

CBitFont* gMediumFont = nullptr;

int CBitFont::drawTextC(int x, int y, unsigned int, unsigned int, const char* text) const {
    // TODO: placeholder
    PLACEHOLDER("CBitFont::drawTextC");
    debugPrintf("placeholder text centred at %d,%d: %s\n", x, y, text ? text : "");
    return 0;
}

int CBitFont::drawTextF(int x, int y, unsigned int, unsigned int, const char* format, ...) const {
    // TODO: placeholder
    PLACEHOLDER("CBitFont::drawTextF");
    char text[4100];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debugPrintf("placeholder text at %d,%d: %s\n", x, y, text);
    return 0;
}

void flushAllFonts() {
    // TODO: placeholder
    PLACEHOLDER("flushAllFonts");
}

void initFonts() {
    // TODO: placeholder
    PLACEHOLDER("initFonts");
    gMediumFont = &placeholderMediumFont;
}

void killFonts() {
    // TODO: placeholder
    PLACEHOLDER("killFonts");
    gMediumFont = nullptr;
}

void init2d() {
    // TODO: placeholder
    PLACEHOLDER("init2d");
}

void kill2d() {
    // TODO: placeholder
    PLACEHOLDER("kill2d");
}

// --- Streams, pods, packages, messages, ini, asynchronous reads ------------------------

u8 gShouldNotHitTheDisk = 0;

void initStreams() {
    // TODO: placeholder
    PLACEHOLDER("initStreams");
}

void killStreams() {
    // TODO: placeholder
    PLACEHOLDER("killStreams");
}

int COutStreamFile::open(const char*, const char*) {
    // TODO: placeholder
    // The console has no writable files: opening always fails.
    PLACEHOLDER("COutStreamFile::open");
    return 0;
}

int COutStreamFile::printf(const char*, ...) {
    // TODO: placeholder
    PLACEHOLDER("COutStreamFile::printf");
    return 0;
}

int COutStreamFile::close() {
    // TODO: placeholder
    PLACEHOLDER("COutStreamFile::close");
    return 1;
}

namespace {
CPod ourFileSystem;
}  // namespace
CPod* gPod = &ourFileSystem;

void CPod::init() {
    // TODO: placeholder
    // Mounting reads each pod through a file stream, which takes its 128 KiB
    // read buffer from the heap.
    PLACEHOLDER("CPod::init");
    void* buffer = ourMalloc(131072 + 31);
    if (!buffer) GTFO("Out of memory for file buffer");
    ourFree(buffer);
}

void CPod::kill() {
    // TODO: placeholder
    PLACEHOLDER("CPod::kill");
}

bool getFileInfoPod(SFileInfo*) {
    // TODO: placeholder
    PLACEHOLDER("getFileInfoPod");
    return false;
}

void addPackageLoadHandler(int, PackageLoadHandler) {
    // TODO: placeholder
    PLACEHOLDER("addPackageLoadHandler");
}

void packageHandler_1tex(int, const char*, CInStream&) {
    // TODO: placeholder
    PLACEHOLDER("packageHandler_1tex");
}

void packageHandler__skl(int, const char*, CInStream&) {
    // TODO: placeholder
    PLACEHOLDER("packageHandler__skl");
}

void packageHandler__dfm(int, const char*, CInStream&) {
    // TODO: placeholder
    PLACEHOLDER("packageHandler__dfm");
}

void packageHandler__lip(int, const char*, CInStream&) {
    // TODO: placeholder
    PLACEHOLDER("packageHandler__lip");
}

void packageHandler_smpl(int, const char*, CInStream&) {
    // TODO: placeholder
    PLACEHOLDER("packageHandler_smpl");
}

const char* getLanguageCode(ELanguage language) {
    // TODO: placeholder
    PLACEHOLDER("getLanguageCode");
    switch (language) {
        case kLanguageEnglish: return "EN";
        case kLanguageFrench: return "FR";
        case kLanguageItalian: return "IT";
        case kLanguageSpanish: return "ES";
        case kLanguageGerman: return "DE";
        case kLanguageJapanese: return "JA";
        default: return "??";
    }
}

void initMessage(const char* fileName) {
    // TODO: placeholder
    PLACEHOLDER("initMessage");
    debugPrintf("placeholder: initMessage %s\n", fileName ? fileName : "");
}

const char* messageLookup(const char* tag) {
    // TODO: placeholder
    // An empty table: every tag stands for itself.
    PLACEHOLDER("messageLookup");
    return tag;
}

void writeIni() {
    // TODO: placeholder
    PLACEHOLDER("writeIni");
}

void initAsyncIO() {
    // TODO: placeholder
    PLACEHOLDER("initAsyncIO");
}

// --- Auxiliary memory and scratch stack ------------------------------------------------

namespace {
void* scratchBlock = nullptr;
}  // namespace

void initScratchMemory() {
    // TODO: placeholder
    // The real scratch stack takes 14,352 bytes from the heap.
    PLACEHOLDER("initScratchMemory");
    scratchBlock = ourMalloc(14352);
    if (!scratchBlock) GTFO("out of memory");
}

void killScratchMemory() {
    // TODO: placeholder
    PLACEHOLDER("killScratchMemory");
    ourFree(scratchBlock);
    scratchBlock = nullptr;
}

// --- Controller input ------------------------------------------------------------------

void initControls() {
    // TODO: placeholder
    PLACEHOLDER("initControls");
}

void pollControls() {
    // TODO: placeholder
    PLACEHOLDER("pollControls");
}

void killControls() {
    // TODO: placeholder
    PLACEHOLDER("killControls");
}

// --- Editor tools ----------------------------------------------------------------------

u32 CEditorTools::windowBackgroundColor, CEditorTools::windowBorderLightColor,
    CEditorTools::windowBorderDarkColor, CEditorTools::windowTitleColor,
    CEditorTools::windowTitleBarColor, CEditorTools::messageTextColor,
    CEditorTools::warningTextColor, CEditorTools::errorTextColor,
    CEditorTools::inputStringHiliteColor, CEditorTools::inputStringTextColor,
    CEditorTools::inputStringCursorColor, CEditorTools::fullScreenStatusMessageTextColor,
    CEditorTools::statusWindowTextColor, CEditorTools::inputPromptColor,
    CEditorTools::inputConfirmedColor, CEditorTools::percentageBarBackgroundColor,
    CEditorTools::percentageBarColor, CEditorTools::percentageBarBorderLightColor,
    CEditorTools::percentageBarBorderDarkColor, CEditorTools::axisLabelColor,
    CEditorTools::pickListTextColor, CEditorTools::pickListDisabledTextColor,
    CEditorTools::pickListHiliteColor, CEditorTools::pickListConfirmedColor,
    CEditorTools::pickListColumSeparatorColor, CEditorTools::scrollBarTrackColor,
    CEditorTools::scrollBarTrackBorderColor, CEditorTools::buttonColor,
    CEditorTools::buttonTextColor, CEditorTools::buttonArrowColor,
    CEditorTools::buttonBorderLightColor, CEditorTools::buttonBorderDarkColor;

// --- Sound -----------------------------------------------------------------------------

CSound theSoundThingy;
CSound* gSound = &theSoundThingy;

void CSound::init() {
    // TODO: placeholder
    PLACEHOLDER("CSound::init");
}

void CSound::kill() {
    // TODO: placeholder
    PLACEHOLDER("CSound::kill");
}

void pollSound() {
    // TODO: placeholder
    PLACEHOLDER("pollSound");
}

void pauseAllSounds(bool pause) {
    // TODO: placeholder
    if (pause) PLACEHOLDER("pauseAllSounds(true)");
    else PLACEHOLDER("pauseAllSounds(false)");
}

// --- Animation -------------------------------------------------------------------------

void initSkeletalSystem() {
    // TODO: placeholder
    PLACEHOLDER("initSkeletalSystem");
}

void killSkeletalSystem() {
    // TODO: placeholder
    PLACEHOLDER("killSkeletalSystem");
}

void resetDeformableModelManager() {
    // TODO: placeholder
    PLACEHOLDER("resetDeformableModelManager");
}

void resetSkeletonManager() {
    // TODO: placeholder
    PLACEHOLDER("resetSkeletonManager");
}

void resetSoftBSimManager() {
    // TODO: placeholder
    PLACEHOLDER("resetSoftBSimManager");
}

// --- Game loop, missions, recorded input -----------------------------------------------

CGame ourGame;
CGame* gGame = &ourGame;

void CGame::init() {
    // TODO: placeholder
    PLACEHOLDER("CGame::init");
}

void CGame::installController() {
    // TODO: placeholder
    PLACEHOLDER("CGame::installController");
}

void CGame::kill() {
    // TODO: placeholder
    PLACEHOLDER("CGame::kill");
}

CVorakMission ourMission;
CVorakMission* gSit = &ourMission;

void CVorakMission::init() {
    // TODO: placeholder
    PLACEHOLDER("CVorakMission::init");
}

void CVorakMission::kill() {
    // TODO: placeholder
    PLACEHOLDER("CVorakMission::kill");
}

CVcr theVcr;
CVcr* gVcr = &theVcr;

void CVcr::init() {
    // TODO: placeholder
    PLACEHOLDER("CVcr::init");
}

void CVcr::kill() {
    // TODO: placeholder
    PLACEHOLDER("CVcr::kill");
}

// --- Combat effects --------------------------------------------------------------------

void resetEffectCache() {
    // TODO: placeholder
    PLACEHOLDER("resetEffectCache");
}

CGore ourGore;
CGore* gGore = &ourGore;

void CGore::init() {
    // TODO: placeholder
    PLACEHOLDER("CGore::init");
}

void CGore::kill() {
    // TODO: placeholder
    PLACEHOLDER("CGore::kill");
}

// --- Level world -----------------------------------------------------------------------

CPortalSet thePortalSet;
CPortalSet* gPortalSet = &thePortalSet;

void CPortalSet::init() {
    // TODO: placeholder
    PLACEHOLDER("CPortalSet::init");
}

void CPortalSet::kill() {
    // TODO: placeholder
    PLACEHOLDER("CPortalSet::kill");
}

// --- Front end -------------------------------------------------------------------------

void vorakMenu() {
    // TODO: placeholder
    // The outer loop of the program: one empty frame after another, until the
    // frame limit or a console reset ends the run.
    PLACEHOLDER("vorakMenu");
    for (;;) {
        CMini3D::beginScene();
        CMini3D::clear(3);
        CMini3D::endScene();
        CMini3D::toggle();
    }
}
