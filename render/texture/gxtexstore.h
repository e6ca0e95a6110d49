// GX texture store: 700 texture records kept in auxiliary memory (ARAM) with
// a least-recently-used working set in a main-memory cache that the graphics
// processor reads.
#pragma once
#include "render/texture/texture.h"
#include "runtime/memory/remheap.h"

struct GXTexObj;
struct GXTlutObj;
class CRemoteHeap;

constexpr int kTextureListSize = 700;
constexpr int kAramTextureHeapSize = 0x780000;      // 7,864,320 bytes
constexpr int kDefaultTextureHeapSize = 3276800;    // main-memory cache
constexpr int kTexturePaletteSize = 512;             // 256 RGB5A3 entries
// ARAM blocks: every record of the store may hold its pixels and a palette,
// plus the free remainder, so 699 paletted textures fit.
constexpr int kAramTextureHeapBlocks = 2 * (kTextureListSize - 1) + 1;

struct CTexture {
    void* mainPixels;    // first level in main memory (a textureHeap block)
    void* mainPalette;   // palette in main memory
    u32 lastUsedTick;    // milliseconds of the time base at the last use
    u32 aramPixels;      // first level in ARAM; 0 = free record
    u32 aramPalette;     // 512-byte palette in ARAM
    GXTexObj* texObj;    // in textureHeap, built on first bind
    GXTlutObj* tlutObj;  // in textureHeap (paletted formats)
    u16 width, height;
    u16 resident;        // the main copy belongs to textureHeap
    int format;
    int pixelSize;       // bytes of the first level
    int paletteSize;     // 512 for paletted formats

    CTexture();
    void kill();
    void loadTextureFromCache();
    void load(int map);
};

extern CTexture textureList[kTextureListSize];
extern CTexture* desiredTexture[kTextureStages];
extern CTexture* lastTexture[kTextureStages];
extern CRemoteHeap aramTextureHeap;
extern CRemoteHeap textureHeap;
extern void* textureHeapBase;
extern int gGCTextureHeapSize;
extern int textureHeapAlloc;
extern u32 textureCacheHit, textureCacheMiss;

int APIDLLallocateTexture(const SAPITextureFormat* header, int);
int APIDLLregisterTexture();
int APIDLLunregisterTexture();
int APIDLLuploadTexture(int handle, STextureEntry* entry);
int APIDLLselectTexture(int handle, int stage);
int APIDLLfreeTexture(int handle);
int APIDLLresetTextureCache();

void initTextureHeap();
void loadOptimizedTextureGC(int handle, const SAPITextureFormat* header, CInStream& stream, int);
void resetLastTextures();

// Main-memory cache addresses: textureHeap numbers its range from this base.
constexpr u32 kTextureHeapAddressBase = 32;
void* textureHeapPointer(u32 address);
u32 textureHeapAddress(const void* pointer);
