// The GX texture store as the back end sees it.
// TODO: placeholder — replaced by the texture store's own header; only what
// the back end uses is declared here.
#pragma once
#include "platform/gx.h"
#include "platform/types.h"

#include "render/vertex.h"
#include "runtime/vector.h"
#include "runtime/xform.h"

// TODO: placeholder (texture system types passed through the table).
struct STextureEntry;
struct SAPITextureFormat;

// TODO: placeholder (GX texture store): the record of one texture.
struct CTexture {
    void* mainPixels = nullptr;
    void* mainPalette = nullptr;
    unsigned lastUsedTick = 0;
    unsigned aramPixels = 0;
    unsigned aramPalette = 0;
    GXTexObj* texObj = nullptr;
    GXTlutObj* tlutObj = nullptr;
    u16 width = 0, height = 0;
    u16 resident = 0;
    int format = 0;
    int pixelSize = 0;
    int paletteSize = 0;

    void kill();
    void load(int map);
};

// TODO: placeholder (GX texture store globals).
constexpr int kTextureListSize = 700;
extern CTexture textureList[kTextureListSize];
extern CTexture* desiredTexture[8];
extern CTexture* lastTexture[8];
extern unsigned textureCacheHit, textureCacheMiss;
// Forgets the selected and the loaded textures of stages 0 and 1.
void resetLastTextures();

// TODO: placeholder (GX texture store entries bound in the dispatch table).
int APIDLLallocateTexture(const SAPITextureFormat* header, int);
int APIDLLregisterTexture();
int APIDLLunregisterTexture();
int APIDLLuploadTexture(int handle, STextureEntry* entry);
int APIDLLselectTexture(int handle, int stage);
int APIDLLfreeTexture(int handle);
int APIDLLresetTextureCache();


