// Texture system: the name-keyed cache of loaded textures with
// least-recently-used eviction, CMini3D::texture and the facade's
// texture-stage operations.
#include "render/texture/texture.h"

#include <cstdio>
#include <cstring>

#include "platform/os/clib.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

// Keeps loaded textures in a fixed table of slots and gives drawing code a texture by name,
// loading it on first use. A selection goes through CMini3D::texture, which finds or fills a slot,
// then noteSelected stamps its use, uploads it if needed and binds it to a stage. Callers' records
// remember a slot and its generation, so a later selection can tell whether the slot still holds
// their texture. initTexture must run first, as texture does nothing without a table. The
// remaining operations forward stage and render-target state to back-end entries, where present.
STextureEntry* slotList;
int slotCountTotal;
int slotCountUsed;
// Counts selections rather than clock time; it advances by one each time a texture is selected.
u32 currentTime;
int allTexturesCached;
int currentSlot[kTextureStages];
textureStruct returnTexture;
char gTextureFailErrMsg[512];
u8 transformActive;
int textureXSizeFlag, textureYSizeFlag;
textureStruct whiteTexture = {13, 0, "WHITE.TIF", 0};

namespace {

// Every slot that takes a texture gets a new generation (never 0).
u32 textureGeneration;

// Zero marks a free slot, so the wrap skips it: 0xFFFFFFFF is followed by 1.
u32 nextGeneration() {
    if (++textureGeneration == 0) ++textureGeneration;
    return textureGeneration;
}

// Slot 0 is reserved to mean "none", and the -1 left by a removal fails here too.
bool validSlot(int slot) { return slot > 0 && slot < slotCountUsed; }

// The slot holding t's name: the remembered one when its name matches,
// else the first match of a search; 0 when none.
int findSlot(textureStruct* t) {
    // The remembered slot may have been given to another texture since, so its name is compared
    // before it is trusted.
    if (validSlot(t->slot) && stricmp(slotList[t->slot].name, t->name) == 0) return t->slot;
    for (int i = 1; i < slotCountUsed; ++i)
        if (stricmp(slotList[i].name, t->name) == 0) {
            t->slot = i;
            return i;
        }
    return 0;
}

// A slot for a new texture, emptied.
int chooseSlot() {
    // Unused slots go first, then cleared ones, then the least recently selected. With currentTime
    // 10 and lastUsed values 3 and 8, the ages are 7 and 2, so the first is evicted. In a table of
    // size 1 only the reserved slot exists, so chosen stays 0 and the call is fatal.
    int chosen = 0;
    if (slotCountUsed < slotCountTotal) {
        chosen = slotCountUsed++;
    } else {
        u32 oldestAge = 0;
        for (int i = 1; i < slotCountTotal; ++i) {
            if (!slotList[i].name[0]) {
                chosen = i;
                break;
            }
            // Unsigned subtraction keeps ages right when currentTime wraps: 2 minus 0xFFFFFFFE
            // gives 4.
            u32 age = currentTime - slotList[i].lastUsed;
            // Testing chosen accepts the first candidate even at age 0.
            if (!chosen || age > oldestAge) {
                chosen = i;
                oldestAge = age;
            }
        }
    }
    if (chosen <= 0) GTFO("Texture cache has no slots");
    slotList[chosen].clear();
    return chosen;
}

// Runs at selection, so a texture cached ahead of time keeps its buffers in main memory until
// first drawn. Once a handle exists, later calls return at once.
void uploadSlot(STextureEntry& e) {
    if (APImode != 1 || e.handle || !e.pixels || !pAPIDLLallocateTexture) return;
    e.handle = pAPIDLLallocateTexture(&e.header, 0);
    if (!e.handle) GTFO("Can't allocate a texture on the video card.  Please lower your graphics settings.");
    if (pAPIDLLuploadTexture) pAPIDLLuploadTexture(e.handle, &e);
    e.freeBuffers();
}

// Needs a valid t->slot and a stage already in range, as neither is checked here.
void noteSelected(textureStruct* t, int stage) {
    STextureEntry& e = slotList[t->slot];
    currentSlot[stage] = t->slot;
    textureXSizeFlag = int(e.header.width);
    textureYSizeFlag = int(e.header.height);
    e.lastUsed = currentTime++;
    t->generation = e.generation;
    if (APImode == 1) {
        uploadSlot(e);
        if (e.handle && pAPIDLLselectTexture) pAPIDLLselectTexture(e.handle, stage);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void STextureEntry::freeBuffers() {
    if (pixels) ourFree(pixels);
    if (alpha) ourFree(alpha);
    if (palette) ourFree(palette);
    pixels = alpha = palette = nullptr;
}

// The handle and buffers must be released before the memset, which erases the only references the
// slot has to them.
void STextureEntry::clear() {
    if (handle && pAPIDLLfreeTexture) pAPIDLLfreeTexture(handle);
    freeBuffers();
    memset(this, 0, sizeof *this);
}

void initTexture(int size) {
    debugPrintf("TEXTURE: init(size=%d)\n", size);
    if (size < 1) GTFO("Out of memory");
    slotList = static_cast<STextureEntry*>(ourMalloc(int(sizeof(STextureEntry)) * size));
    if (!slotList) GTFO("Out of memory");
    // The reset below calls clear on every slot, which would free garbage pointers if the memory
    // were not zeroed first.
    memset(slotList, 0, sizeof(STextureEntry) * size_t(size));
    slotCountTotal = size;
    CMini3D::resetTextureCache();
}

void killTexture() {
    if (!slotList) return;
    CMini3D::resetTextureCache();
    ourFree(slotList);
    slotList = nullptr;
    slotCountTotal = slotCountUsed = 0;
}

void CMini3D::resetTextureCache() {
    debugPrintf("TEXTURE: Resetting cache...\n");
    slotCountUsed = 1;
    currentTime = 0;
    for (int i = 0; i < slotCountTotal; ++i) slotList[i].clear();
    if (pAPIDLLresetTextureCache) pAPIDLLresetTextureCache();
    allTexturesCached = 0;
    // Marks the transform as possibly set, so that the next request to turn it off does reach the
    // back end.
    transformActive = 1;
}

void CMini3D::texture(textureStruct* t, int stage) {
    if (!t || !slotList || stage < 0 || stage >= kTextureStages) return;
    // An empty name would match a cleared slot in findSlot, so it never gets that far. On stage 4
    // it selects white instead; the recursion ends there because whiteTexture has a name.
    if (!t->name[0]) {
        if (stage == 4) texture(&whiteTexture, 4);
        return;
    }
    if (APImode == 0 && stage != 0) return;
    if (allTexturesCached) {
        // Comparing generations avoids string compares. A record holding slot 5, generation 12
        // fails once that slot is refilled with 13, and falls through to the search. The nonzero
        // test stops an unset record from matching a free slot.
        if (validSlot(t->slot) && t->generation && slotList[t->slot].generation == t->generation) {
            noteSelected(t, stage);
            return;
        }
        debugPrintf("TEXTURE: WARNING - texture '%s' was not cached before calling doneCachingTextures\n", t->name);
    }
    if (findSlot(t)) {
        noteSelected(t, stage);
        return;
    }
    const int slot = chooseSlot();
    STextureEntry& e = slotList[slot];
    char texName[256];
    // The extension is changed on a copy because both loaders are given the original name.
    snprintf(texName, sizeof texName, "%s", t->name);
    changeExtension(texName, ".tex");
    CInStreamFile stream;
    bool loaded = false;
    if (stream.open("art", texName, FILE_MODE_BINARY)) loaded = e.loadOptimized(t->name, stream, 0);
    stream.close();
    if (!loaded) loaded = e.load(t->name);
    if (!loaded) {
        e.clear();
        debugPrint("\n\nTEXTURE FAIL: ");
        debugPrint(t->name);
        debugPrint(" ");
        debugPrint(gTextureFailErrMsg);
        debugPrint("\n");
        GTFO("Can't load texture %s: %s", t->name, gTextureFailErrMsg);
    }
    // Stamped after loading, since chooseSlot has zeroed the entry; noteSelected then copies the
    // value into the caller's record.
    e.generation = nextGeneration();
    t->slot = slot;
    noteSelected(t, stage);
}

bool cacheOptimizedTexture(const char* name, CInStream& stream) {
    textureStruct t;
    memset(&t, 0, sizeof t);
    snprintf(t.name, sizeof t.name, "%s", name ? name : "");
    int slot = findSlot(&t);
    // Reloading a name reuses its slot, so no duplicate appears, and the new generation makes
    // older records search again.
    if (slot) slotList[slot].clear();
    else slot = chooseSlot();
    bool ok = slotList[slot].loadOptimized(t.name, stream, 0);
    if (slotList[slot].name[0]) slotList[slot].generation = nextGeneration();
    return ok;
}

void packageHandler_1tex(int, const char* name, CInStream& stream) { cacheOptimizedTexture(name, stream); }

void doneCachingTextures(int done) { allTexturesCached = done; }

// The result is one shared record, overwritten by the next call. An out-of-range stage reads stage
// 0.
textureStruct* getCurrentTexture(int stage) {
    if (stage < 0 || stage >= kTextureStages) stage = 0;
    const int slot = currentSlot[stage];
    returnTexture.mode = 13;
    returnTexture.slot = slot;
    snprintf(returnTexture.name, sizeof returnTexture.name, "%s",
             (slotList && slot > 0 && slot < slotCountTotal) ? slotList[slot].name : "");
    returnTexture.generation = (slotList && slot > 0 && slot < slotCountTotal) ? slotList[slot].generation : 0;
    return &returnTexture;
}

void CMini3D::removeTextureFromCache(textureStruct* t) {
    if (!t) return;
    if (t->name[0] && slotList) {
        int slot = findSlot(t);
        if (slot) slotList[slot].clear();
    }
    // Done even when no slot was found, so the record can't take the fast path and must search by
    // name next time.
    t->slot = -1;
    t->generation = 0;
}

void CMini3D::selectWhiteTexture(int stage) { texture(&whiteTexture, stage); }

void CMini3D::setTextureClamp(int s, int t) {
    if (APImode == 1 && pAPIDLLsetTextureClamp) pAPIDLLsetTextureClamp(s, t);
}

// A null matrix turns the transform off, and repeated nulls are dropped until a matrix or a cache
// reset sets transformActive again.
void CMini3D::setTextureTransform(float* m) {
    if (!m) {
        if (transformActive) {
            if (APImode == 1 && pAPIDLLsetTextureTransform) pAPIDLLsetTextureTransform(nullptr);
            transformActive = 0;
        }
        return;
    }
    if (APImode == 1 && pAPIDLLsetTextureTransform) pAPIDLLsetTextureTransform(m);
    transformActive = 1;
}

int CMini3D::setMultiTextureBlend(int mode) {
    // The mode is remembered even without a back-end entry, in which case the result is 0.
    mtb = mode;
    return pAPIDLLsetMultiTextureBlend ? pAPIDLLsetMultiTextureBlend(mode) : 0;
}

void CMini3D::setDefaultMaterialStates() {
    setAlphaRef(0);
    if (APImode == 1 && pAPIDLLsetTextureClamp) pAPIDLLsetTextureClamp(0, 0);
    if (transformActive) {
        if (APImode == 1 && pAPIDLLsetTextureTransform) pAPIDLLsetTextureTransform(nullptr);
        transformActive = 0;
    }
}

void CMini3D::beginRenderToTexture(int slot) {
    if (!pAPIDLLbeginRenderToTexture) GTFO("Need DX8 driver to render to texture");
    pAPIDLLbeginRenderToTexture(slot);
    renderToTextureFlag = 1;
}

void CMini3D::endRenderToTexture() {
    if (pAPIDLLendRenderToTexture) pAPIDLLendRenderToTexture();
    renderToTextureFlag = 0;
}

void CMini3D::selectRenderTexture(int slot, int stage) {
    if (pAPIDLLselectRenderTexture) pAPIDLLselectRenderTexture(slot, stage);
}

void CMini3D::copyBackBufferToRenderTexture(int slot) {
    if (pAPIDLLcopyBackBufferToRenderTexture) pAPIDLLcopyBackBufferToRenderTexture(slot);
}
