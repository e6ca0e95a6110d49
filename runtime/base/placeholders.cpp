// Placeholder bodies of services that later work builds (see placeholders.h).
// Where a service allocates in its real form, its placeholder takes what the
// real one will, so that an arena too small for start-up fails at start-up.
#include "runtime/base/placeholders.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/vi/vi.h"
#include "runtime/files/DOSIO.h"
#include "runtime/memory/aram.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"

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







// --- Package chunk handlers of later subsystems ------------------------------------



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
