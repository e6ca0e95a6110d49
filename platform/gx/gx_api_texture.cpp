// Texture coordinates and textures: texture coordinate generation, texture
// and palette (TLUT) objects, and their loading into texture maps and TLUT
// slots. The objects only describe memory; it is decoded when a draw reads
// the map (gx_texture_cache.cpp).
#include <algorithm>
#include <cstring>

#include "platform/gx/gx_state.h"

using namespace gxi;

// Keeps the texture side of the shared state st: how each coordinate is generated, the image in
// each map and the palette in each slot. An init call fills an object, further calls may adjust
// it, and it takes effect once a load call copies it into st. Setters and loads that would change
// nothing return early; the others announce the change before they write, while st still holds the
// old values.
void GXSetNumTexGens(u8 n) {
    ++stats.apiCalls;
    n = std::min<u8>(n, 8);
    if (st.numTexGens == n) return;
    shaderChange();
    st.numTexGens = n;
}
void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx) {
    ++stats.apiCalls;
    GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool, u32) {
    ++stats.apiCalls;
    if (u32(dst) >= 8) return;
    TexGen g{u8(func), u8(src), mtx};
    TexGen& cur = st.texGen[dst];
    if (cur.func == g.func && cur.src == g.src && cur.mtx == g.mtx) return;
    // A new function or source takes the shader path; a new matrix alone is only a state change.
    if (cur.func != g.func || cur.src != g.src) shaderChange();
    else stateChange();
    // cur is the live entry, so these comparisons must come before it is overwritten. A new source
    // alone leaves the version as it is.
    if (cur.func != g.func || cur.mtx != g.mtx) ++uniformVersions[U_TEXMTX];  // what the matrix uniform holds
    cur = g;
}
void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap) {
    memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = u8(format);
    obj->wrapS = u8(wrapS);
    obj->wrapT = u8(wrapT);
    obj->mipmap = mipmap;
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    obj->maxLod = mipmap ? 10.0f : 0.0f;
}
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName) {
    // This must run first: it zeroes the whole object and would wipe the two palette fields set
    // below.
    GXInitTexObj(obj, image, width, height, GXTexFmt(u32(format)), wrapS, wrapT, mipmap);
    obj->isCI = 1;
    obj->tlutName = tlutName;
}
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod, f32, GXBool,
                     GXBool, GXAnisotropy) {
    obj->minFilter = u8(minFilt);
    obj->magFilter = u8(magFilt);
    obj->minLod = minLod;
    obj->maxLod = maxLod;
}
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t) {
    ++stats.apiCalls;
    obj->wrapS = u8(s);
    obj->wrapT = u8(t);
}
void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName) {
    ++stats.apiCalls;
    obj->tlutName = tlutName;
    obj->isCI = 1;
}
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
    ++stats.apiCalls;
    if (u32(id) >= 8 || !obj) return;
    LoadedTex& lt = st.texMap[id];
    // The valid flag lets the first load through even if the object equals what the entry holds.
    if (lt.valid && !differs(lt.obj, *obj)) return;
    stateChange();
    // The map keeps its own copy, so later edits to the caller's object show only after another
    // load. The image itself is still referred to by pointer.
    lt.obj = *obj;
    lt.valid = true;
}
void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, u16 numEntries) {
    ++stats.apiCalls;
    memset(obj, 0, sizeof *obj);
    obj->lut = lut;
    obj->format = u16(format);
    obj->numEntries = numEntries;
}
void GXLoadTlut(const GXTlutObj* obj, u32 tlutName) {
    ++stats.apiCalls;
    if (tlutName >= GX_MAX_TLUT || !obj) return;
    TlutSlot& t = st.tlut[tlutName];
    if (t.valid && !differs(t.obj, *obj)) return;
    stateChange();
    // As with textures, the descriptor is copied but the palette entries stay in the caller's
    // memory.
    t.obj = *obj;
    t.valid = true;
}
