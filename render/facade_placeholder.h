// Facade and texture-store services that the GX back end calls and that
// their own modules bring (the rendering facade CMini3D, the shared vertex
// records and math types, and the GX texture store).
// TODO: placeholder — replaced by the facade's, the math module's and the
// texture store's own headers; only what the back end uses is declared here.
#pragma once
#include "platform/gx.h"
#include "platform/types.h"

// TODO: placeholder (math module)
struct CVector {
    float x, y, z;
};

// TODO: placeholder (math module): 3 x 4 matrix, row-major, translation in
// the fourth column.
struct CXForm {
    float m[3][4];
};

// TODO: placeholder (facade vertex records).
struct SVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
struct SD3DLVertex {
    float x, y, z;
    u32 reserved;
    u32 color;  // 0xAARRGGBB
    u32 specular;
    float u, v;
};
struct SD3DTLVertex {
    float x, y, z;
    float rhw;
    u32 color;  // 0xAARRGGBB
    u32 specular;
    float u, v;
};
static_assert(sizeof(SVertex) == 32 && sizeof(SD3DLVertex) == 32 && sizeof(SD3DTLVertex) == 32,
              "vertex records are 32 bytes");

// TODO: placeholder (facade view record): the fields the back end reads.
struct SViewRecord {
    float scaledMatrix[4][4];
    float pos[4];
    float lightDir[3][4];
    float viewMatrix[4][4];  // row-major, row vectors, rows 0-2 the axes, row 3 the translation
    float extra[16];
};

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

// TODO: placeholder (GX texture store entries bound in the dispatch table).
int APIDLLallocateTexture(const SAPITextureFormat* header, int);
int APIDLLregisterTexture();
int APIDLLunregisterTexture();
int APIDLLuploadTexture(int handle, STextureEntry* entry);
int APIDLLselectTexture(int handle, int stage);
int APIDLLfreeTexture(int handle);
int APIDLLresetTextureCache();

// TODO: placeholder (OS ROM font): the sheet layout of the font header; the
// OS stand-in's own header type replaces this accessor.
struct OSFontHeader;
void fontSheetLayout(const OSFontHeader* header, u16* sheetWidth, u16* sheetHeight, u32* sheetFormat);

// TODO: placeholder (the rendering facade CMini3D).
class CMini3D {
public:
    static void selectWhiteTexture(int stage);
    static void getWindow(float* x1, float* y1, float* x2, float* y2);
    static void setWindow(float x1, float y1, float x2, float y2);
    static void enableBlend();
    static void disableBlend();
    static void setSrcBlend(int mode);
    static void setDestBlend(int mode);
    static void setAlphaRef(int ref);
    static void setTextureClamp(int s, int t);
    static void resetTextureCache();
    static int polyList(const SD3DTLVertex* v, int vertexCount, unsigned short* indices, int triangleCount);
    static void* tempVertexBuffer;  // 2,048 records of 32 bytes
    static CTexture whiteTexture;
};
