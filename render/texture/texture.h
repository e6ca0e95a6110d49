// Texture system: the cache of loaded textures keyed by name, the optimized
// texture files (".tex") and the plain-image fall-back, and the facade's
// texture-stage operations (declared as CMini3D members in render/facade/mini3d.h).
#pragma once
#include "runtime/files/stream.h"
#include "platform/os/types.h"

class CInStream;

// Header of an optimized texture, bytes 4 to 27 of a ".tex" file.
struct SAPITextureFormat {
    u32 format;     // format code
    u32 width;      // texels
    u32 height;
    u32 flags;      // kAPITextureFlag_DiscardAlpha
    u32 mipLevels;  // levels after the first
    u32 reserved;   // kept as stored
};
static_assert(sizeof(SAPITextureFormat) == 24, "texture header is six words");

constexpr u32 kAPITextureFlag_DiscardAlpha = 4;
constexpr int kTexFileVersion = 3;

enum {
    TEXFMT_PALETTED24 = 1,
    TEXFMT_OPACITY8 = 2,
    TEXFMT_32BIT = 3,
    TEXFMT_PALETTED32 = 8,
    TEXFMT_GC_CMPR = 11,
    TEXFMT_GC_RGBA8 = 17,
    TEXFMT_GC_C8 = 18,
    TEXFMT_GC_C8_PAL32 = 19,
};

// A texture as the drawing code names it: a small static record. The
// generation word lets the fast path check that the remembered slot still
// holds this texture.
struct textureStruct {
    int mode;
    int slot;       // cache slot last found; 0 or out of range = unknown; -1 after removal
    char name[64];  // file name, any extension, case-insensitive; empty = no texture
    u32 generation; // the slot's generation when it was found
};

constexpr int kTextureNameSize = 64;
constexpr int kTextureStages = 8;

struct STextureEntry {
    SAPITextureFormat header;
    u8* pixels;   // waiting for upload (game heap)
    u8* alpha;    // opacity map waiting for upload (format 2)
    u8* palette;  // palette waiting for upload (formats 1, 2, 8)
    char name[kTextureNameSize];
    u32 lastUsed;    // currentTime at the last selection
    int handle;      // the back end's texture handle; 0 = none
    u32 generation;  // changes whenever the slot takes a texture; 0 when free

    bool loadOptimized(const char* name, CInStream& stream, int headerOnly);
    bool load(const char* name);
    // Releases the back-end texture and the buffers and empties the slot.
    void clear();
    void freeBuffers();
};

// Reads the version word and the header of a ".tex" stream.
bool loadTexHeader(SAPITextureFormat* header, CInStream& stream);

void initTexture(int size);
void killTexture();
bool cacheOptimizedTexture(const char* name, CInStream& stream);
void doneCachingTextures(int done);
textureStruct* getCurrentTexture(int stage);
// Handler of '1tex' package chunks.
void packageHandler_1tex(int tag, const char* name, CInStream& stream);

// Statics of the texture system.
extern STextureEntry* slotList;
extern int slotCountTotal;
extern int slotCountUsed;
extern u32 currentTime;
extern int allTexturesCached;
extern int currentSlot[kTextureStages];
extern textureStruct returnTexture;
extern char gTextureFailErrMsg[512];
extern u8 transformActive;
extern int textureXSizeFlag, textureYSizeFlag;
extern textureStruct whiteTexture;
