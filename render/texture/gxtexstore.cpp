// GX texture store: texture records in ARAM, a least-recently-used
// main-memory cache for the textures being drawn, and the back-end texture
// entries of the dispatch table.
#include "render/texture/gxtexstore.h"

#include <cstdint>
#include <cstring>

#include "platform/aram/ar.h"
#include "platform/gx/gx.h"
#include "platform/os/os.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "runtime/memory/heap.h"
#include "runtime/memory/remheap.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLOR_TEXTURE_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLOR_TEXTURE_POISON 1
#endif
#endif
#if QUILLOR_TEXTURE_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Writes a main-memory range back from the data cache (the host's caches are
// coherent; the stand-in's store does what a flush needs).
inline void DCFlushRange(void* start, u32 length) { DCStoreRange(start, length); }

}  // namespace

CTexture textureList[kTextureListSize];
CTexture* desiredTexture[kTextureStages];
CTexture* lastTexture[kTextureStages];
CRemoteHeap aramTextureHeap;
CRemoteHeap textureHeap;
void* textureHeapBase;
int gGCTextureHeapSize = -1;
int textureHeapAlloc = -1;
u32 textureCacheHit, textureCacheMiss;

namespace {

// Bytes of the block under textureHeap.
int textureHeapBytes;

bool isPaletted(int format) { return format == 1 || format == 8 || format == 18 || format == 19; }

bool isPowerOfTwo(u32 v) { return v && !(v & (v - 1)); }

u32 nowMilliseconds() { return OSGetTick() / (OS_BUS_CLOCK / 4000); }

// ARAM transfers move whole 32-byte units between 32-byte aligned
// addresses; other ranges go through an aligned bounce buffer. ARAM and
// textureHeap blocks are whole units, so the rounded length stays inside them.
u32 roundUp32(u32 v) { return (v + 31u) & ~31u; }

// The bytes the graphics processor reads for a record's first level: whole
// tiles (RGBA8 4 x 4, C8 8 x 4, CMPR 8 x 8), so a texture smaller than one
// tile still takes a whole one. The pixel data itself is pixelSize bytes;
// the rest of the block reads as zeros.
int readBytes(int format, u32 width, u32 height, int pixelSize) {
    const u32 gxFormat = format == 11 ? u32(GX_TF_CMPR)
                         : (format == 1 || format == 8 || format == 18 || format == 19) ? u32(GX_TF_C8)
                                                                                        : u32(GX_TF_RGBA8);
    const u32 tiles = GXGetTexBufferSize(u16(width), u16(height), gxFormat, GX_FALSE, 0);
    return int(roundUp32(u32(pixelSize > int(tiles) ? pixelSize : int(tiles))));
}
int readBytes(const CTexture& t) { return readBytes(t.format, t.width, t.height, t.pixelSize); }

// Under AddressSanitizer the bytes of the main-memory cache that no block
// holds (free blocks, and the slack of a block past its request) are
// poisoned, so that a read past a block is caught as on the system heap.
#if QUILLOR_TEXTURE_POISON
void poison(const void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(const void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
// The size of the allocated block at address (0 when none).
int allocatedBytes(u32 address) {
    const CRemoteHeap::SBlock* table = textureHeap.blockTable();
    for (int i = textureHeap.firstBlock(); i > 0; i = table[i].next)
        if (table[i].address == address && !(table[i].size & CRemoteHeap::kFreeBit)) return table[i].size;
    return 0;
}
#else
void poison(const void*, size_t) {}
void unpoison(const void*, size_t) {}
int allocatedBytes(u32) { return 0; }
#endif

// data bytes go to ARAM; the block of length bytes is padded with zeros.
void toAram(u32 aram, const void* main, int size, int length) {
    const u32 rounded = roundUp32(u32(length));
    if ((reinterpret_cast<uintptr_t>(main) & 31) == 0 && rounded == u32(size)) {
        mainMemToAramSync(aram, const_cast<void*>(main), rounded);
        return;
    }
    void* bounce = ourMalloc(int(rounded));
    if (!bounce) GTFO("Out of memory");
    memset(bounce, 0, rounded);
    memcpy(bounce, main, size_t(size));
    mainMemToAramSync(aram, bounce, rounded);
    ourFree(bounce);
}

void fromAram(void* main, u32 aram, int size) { aramToMainMemSync(main, aram, roundUp32(u32(size))); }

void releaseMain(void*& block) {
    if (block) {
        const u32 address = textureHeapAddress(block);
        if (address) {
            if (const int bytes = allocatedBytes(address)) poison(block, size_t(bytes));
            textureHeap.freeMemory(address);
        }
    }
    block = nullptr;
}

// Drops the main-memory copy of the least recently used resident texture
// other than `keep`. Ages are measured back from now, so the wrap of the
// millisecond counter does not make the newest textures look the oldest.
bool evictOne(const CTexture* keep) {
    const u32 now = nowMilliseconds();
    CTexture* oldest = nullptr;
    u32 oldestAge = 0;
    for (CTexture& t : textureList) {
        if (&t == keep || !t.resident || !t.mainPixels || !t.aramPixels) continue;
        u32 age = now - t.lastUsedTick;
        if (!oldest || age > oldestAge) {
            oldest = &t;
            oldestAge = age;
        }
    }
    if (!oldest) return false;
    // The graphics processor may still read the old copy for an earlier draw:
    // let it finish, and forget what the stand-in decoded from that memory.
    GXDrawDone();
    releaseMain(oldest->mainPixels);
    releaseMain(oldest->mainPalette);
    void* obj = oldest->texObj;
    void* tlut = oldest->tlutObj;
    releaseMain(obj);
    releaseMain(tlut);
    oldest->texObj = nullptr;
    oldest->tlutObj = nullptr;
    oldest->resident = 0;
    GXInvalidateTexAll();
    return true;
}

// A block of the main-memory cache, evicting until it fits; a block that
// cannot fit even with everything else evicted is fatal.
void* allocCached(int size, const CTexture* keep) {
    for (;;) {
        u32 address = textureHeap.allocMemory(size);
        if (address) {
            void* block = textureHeapPointer(address);
            unpoison(block, size_t(size));
            return block;
        }
        if (!evictOne(keep))
            GTFO("Texture cache too small: can't fit %d bytes (cache of %d bytes)", size, textureHeapBytes);
    }
}

CTexture* recordOf(int handle) {
    return (handle >= 0 && handle < kTextureListSize) ? &textureList[handle] : nullptr;
}

void upload(CTexture* t, const void* pixels, const void* palette) {
    if (!pixels) GTFO("CTexture::upload - no texture data!");
    if (!t || !t->aramPixels) GTFO("CTexture::upload - no texture aram allocated!");
    if (t->format != 11 && t->format != 17 && t->format != 18 && t->format != 19) GTFO("Invalid texture type.");
    const int block = readBytes(*t);
    toAram(t->aramPixels, pixels, t->pixelSize, block);
    if (t->mainPixels) {
        memcpy(t->mainPixels, pixels, t->pixelSize);
        memset(static_cast<u8*>(t->mainPixels) + t->pixelSize, 0, size_t(block - t->pixelSize));
        DCFlushRange(t->mainPixels, u32(block));
        GXInvalidateTexAll();
    }
    if (t->format == 18 || t->format == 19) {
        if (!palette) GTFO("CTexture::upload - no texture data!");
        toAram(t->aramPalette, palette, kTexturePaletteSize, kTexturePaletteSize);
        if (t->mainPalette) {
            memcpy(t->mainPalette, palette, kTexturePaletteSize);
            DCFlushRange(t->mainPalette, kTexturePaletteSize);
        }
    }
}

void createMainHeap(int size) {
    textureHeapBase = size > 0 ? ourMalloc(size) : nullptr;
    if (!textureHeapBase) GTFO("Unable to allocate texture heap!");
    textureHeapBytes = size;
    poison(textureHeapBase, size_t(size));
}

void destroyMainHeap() {
    textureHeap.kill();
    if (textureHeapBase) {
        unpoison(textureHeapBase, size_t(textureHeapBytes));
        ourFree(textureHeapBase);
    }
    textureHeapBase = nullptr;
}

}  // namespace

void* textureHeapPointer(u32 address) {
    return static_cast<u8*>(textureHeapBase) + (address - kTextureHeapAddressBase);
}

u32 textureHeapAddress(const void* pointer) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer), base = reinterpret_cast<uintptr_t>(textureHeapBase);
    if (!textureHeapBase || p < base || p - base >= uintptr_t(textureHeapBytes)) return 0;  // not a cache block
    return u32(p - base) + kTextureHeapAddressBase;
}

// ---------------------------------------------------------------------------
// CTexture

CTexture::CTexture()
    : mainPixels(nullptr), mainPalette(nullptr), lastUsedTick(0), aramPixels(0), aramPalette(0), texObj(nullptr),
      tlutObj(nullptr), width(0), height(0), resident(0), format(0), pixelSize(0), paletteSize(0) {}

void CTexture::kill() {
    if (resident) {
        releaseMain(mainPixels);
        releaseMain(mainPalette);
    }
    mainPixels = mainPalette = nullptr;
    if (aramPixels) aramTextureHeap.freeMemory(aramPixels);
    if (aramPalette) aramTextureHeap.freeMemory(aramPalette);
    aramPixels = aramPalette = 0;
    pixelSize = paletteSize = 0;
    void* obj = texObj;
    void* tlut = tlutObj;
    releaseMain(obj);
    releaseMain(tlut);
    texObj = nullptr;
    tlutObj = nullptr;
    width = height = 0;
    format = 0;
    resident = 0;
    for (CTexture*& t : lastTexture)
        if (t == this) t = nullptr;
}

void CTexture::loadTextureFromCache() {
    if (aramPixels && !mainPixels) {
        const int block = readBytes(*this);
        mainPixels = allocCached(block, this);
        fromAram(mainPixels, aramPixels, block);
        if (aramPalette) {
            mainPalette = allocCached(kTexturePaletteSize, this);
            fromAram(mainPalette, aramPalette, kTexturePaletteSize);
        }
        resident = 1;
        ++textureCacheMiss;
        // The texture cache of the graphics processor may hold what this
        // memory held before.
        GXInvalidateTexAll();
    } else {
        ++textureCacheHit;
    }
    lastUsedTick = nowMilliseconds();
}

void CTexture::load(int map) {
    loadTextureFromCache();
    const GXTexWrapMode wrapS = GXTexWrapMode(clampModeS), wrapT = GXTexWrapMode(clampModeT);
    if (!texObj && mainPixels) {
        texObj = static_cast<GXTexObj*>(allocCached(sizeof(GXTexObj), this));
        if (!mainPalette) {
            GXInitTexObj(texObj, mainPixels, width, height, format == 11 ? GX_TF_CMPR : GX_TF_RGBA8, wrapS, wrapT,
                         GX_FALSE);
        } else {
            tlutObj = static_cast<GXTlutObj*>(allocCached(sizeof(GXTlutObj), this));
            GXInitTlutObj(tlutObj, mainPalette, GX_TL_RGB5A3, 256);
            GXInitTexObjCI(texObj, mainPixels, width, height, GX_TF_C8, wrapS, wrapT, GX_FALSE, u32(map));
        }
    }
    if (!texObj) return;
    if (tlutObj) {
        GXInitTexObjTlut(texObj, u32(map));
        GXLoadTlut(tlutObj, u32(map));
    }
    GXInitTexObjWrapMode(texObj, wrapS, wrapT);
    GXLoadTexObj(texObj, GXTexMapID(map));
}

// ---------------------------------------------------------------------------
// Dispatch-table entries

int APIDLLallocateTexture(const SAPITextureFormat* header, int) {
    int index = 1;
    while (index < kTextureListSize && textureList[index].aramPixels) ++index;
    if (index >= kTextureListSize) GTFO("You need to increase the size of texture cache.");
    const u32 w = header->width, h = header->height;
    if (!isPowerOfTwo(w) || !isPowerOfTwo(h) || w > 1024 || h > 1024)
        GTFO("APIDLLallocateTexture - invalid texture size %dx%d!", int(w), int(h));
    int pixelSize;
    switch (header->format) {
    case 1: case 8: case 18: case 19: pixelSize = int(w * h); break;
    case 2: case 3: case 17: pixelSize = int(w * h * 4); break;
    case 11: pixelSize = int(w * h / 2); break;
    default: GTFO("APIDLLallocateTexture : Unsupported texture format %d!", int(header->format));
    }
    const bool paletted = isPaletted(int(header->format));
    CTexture& t = textureList[index];
    t.kill();
    t.aramPixels = aramTextureHeap.allocMemory(readBytes(int(header->format), w, h, pixelSize));
    if (!t.aramPixels) GTFO("Out of aram");
    if (paletted) {
        t.aramPalette = aramTextureHeap.allocMemory(kTexturePaletteSize);
        if (!t.aramPalette) GTFO("Out of aram");
    }
    t.mainPixels = t.mainPalette = nullptr;
    t.width = u16(w);
    t.height = u16(h);
    t.pixelSize = pixelSize;
    t.paletteSize = paletted ? kTexturePaletteSize : 0;
    t.format = int(header->format);
    t.resident = 0;
    return index;
}

int APIDLLregisterTexture() { return 0; }
int APIDLLunregisterTexture() { return 0; }

int APIDLLuploadTexture(int handle, STextureEntry* entry) {
    upload(recordOf(handle), entry ? entry->pixels : nullptr, entry ? entry->palette : nullptr);
    return 1;
}

int APIDLLselectTexture(int handle, int stage) {
    if (stage < 0 || stage >= kTextureStages) return 0;
    desiredTexture[stage] = (handle > 0 && handle < kTextureListSize) ? &textureList[handle] : nullptr;
    return 1;
}

int APIDLLfreeTexture(int handle) {
    if (CTexture* t = recordOf(handle)) t->kill();
    return 1;
}

int APIDLLresetTextureCache() {
    for (CTexture& t : textureList) t.kill();
    memset(lastTexture, 0, sizeof lastTexture);
    memset(desiredTexture, 0, sizeof desiredTexture);
    aramTextureHeap.reset();
    const int wanted = gGCTextureHeapSize == -1 ? kDefaultTextureHeapSize : gGCTextureHeapSize;
    if (wanted != textureHeapAlloc) {
        textureHeapAlloc = wanted;
        destroyMainHeap();
        createMainHeap(wanted);
        textureHeap.init(kTextureHeapAddressBase, wanted, 32, 2048);
    }
    textureHeap.reset();
    poison(textureHeapBase, size_t(textureHeapBytes));
    return 1;
}

// ---------------------------------------------------------------------------

void initTextureHeap() {
    // A second start (aramInit again) replaces the heaps of the first.
    for (CTexture& t : textureList) t = CTexture();
    memset(lastTexture, 0, sizeof lastTexture);
    memset(desiredTexture, 0, sizeof desiredTexture);
    destroyMainHeap();
    textureHeapAlloc = -1;
    u32 aram = aramAlloc(kAramTextureHeapSize);
    if (!aram) GTFO("Unable to allocate texture heap!");
    aramTextureHeap.init(aram, kAramTextureHeapSize, 32, kAramTextureHeapBlocks);
    createMainHeap(kDefaultTextureHeapSize);
    textureHeap.init(kTextureHeapAddressBase, kDefaultTextureHeapSize, 32, 600);
}

void loadOptimizedTextureGC(int handle, const SAPITextureFormat* header, CInStream& stream, int) {
    const int format = int(header->format);
    long long texels = 0;
    for (u32 i = 0; i <= header->mipLevels && i < 32; ++i)
        texels += (long long)(header->width >> i) * (header->height >> i);
    long long indexBytes = 0, size;
    switch (format) {
    case 17: size = texels * 4; break;
    case 11:
        size = 0;
        for (u32 i = 0; i <= header->mipLevels && i < 32; ++i)
            size += (long long)(header->width >> i) * (header->height >> i) / 2;
        break;
    case 18:
    case 19:
        indexBytes = texels;
        size = texels + kTexturePaletteSize;
        break;
    default: return;
    }
    if (size > 0x7FFFFFFF) GTFO("Unable to read optimized texture.");
    CTexture* t = recordOf(handle);
    void* staging = allocCached(int(size), t);
    if (stream.read(staging, int(size)) != int(size)) GTFO("Unable to read optimized texture.");
    // With mip levels the palette comes after every index level.
    upload(t, staging, static_cast<u8*>(staging) + indexBytes);
    releaseMain(staging);
}

void resetLastTextures() {
    for (int stage = 0; stage < 2; ++stage) desiredTexture[stage] = lastTexture[stage] = nullptr;
}
