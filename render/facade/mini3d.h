// CMini3D: the static rendering facade. Every drawing subsystem draws through
// it; it keeps the render state, hands state changes and polygon lists to the
// GX back end through the dispatch table while APImode is 1, and draws through
// its own clipper and rasteriser into the software frame buffer while APImode
// is 0 (before the back end starts and after an orderly exit).
#pragma once

#include "platform/os/types.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

#include "render/facade/vertex.h"
#include "runtime/base/screen.h"

struct textureStruct;


// ---------------------------------------------------------------------------
// Shared globals of the renderer.

constexpr int kMaxRows = 1440;
constexpr int kScratchVertices = 2048;       // tempVertexBuffer
constexpr int kWorkspaceVertices = 10000;    // vertexList
constexpr int kMaxAlloc32Vertices = 500000;
constexpr int kInverseTableSize = 1920;
constexpr int kSoftwareWidth = 640;
constexpr int kSoftwareHeight = 480;

extern int bitsPerPixel;  // PIXX, PIXY: runtime/base/screen.h
extern int gFrameNumber;
extern int winX1, winY1, winX2, winY2;          // software raster window
extern u32* rowTable[kMaxRows];                  // colour rows, 0x00RRGGBB
extern u32* zbufferTable[kMaxRows];              // depth rows, larger = nearer
extern u32 inverseTable[kInverseTableSize];      // 0xFFFFFFFF / i
extern int gOpacity;                             // 0..255
extern unsigned int fogRed, fogGreen, fogBlue;   // 0..255
extern unsigned int scolor;                      // 0x00RRGGBB
extern int gPolyFlag, gPolyMRGLFlag, gDestBlendFunction;
// Software texture state (filled by whoever draws textured software spans).
extern const u8* texture_base;
extern const u8* texturePal;                     // 256 RGB triples
extern const u8* opacity_base;
extern int textureShiftU, textureShiftV;
extern u32 textureWrapMaskU, textureWrapMaskV;

// The software frame buffer (kSoftwareWidth x kSoftwareHeight words of
// 0x00RRGGBB and a depth buffer), which init() hooks into the row tables.
void setupSoftwareFrameBuffer();
const u32* softwareFrameBuffer();
const u32* softwareDepthBuffer();

// out = a x b for 4 x 4 matrices by rows (out may alias a or b).
void matrixMult(float* out, float* a, float* b);
// out = the inverse of a 4 x 4 matrix by rows (adjugate over determinant).
void invertMatrix(float* out, float* in);

class CMini3D;
extern CMini3D our3D;
extern CMini3D* g3D;

class CMini3D {
public:
    CMini3D();
    ~CMini3D();

    // --- view, window and projection ---------------------------------------
    static void setViewPosition(const CVector& p);
    static CVector getViewPosition();
    static void setViewOrientation(const CMatrix& m);
    static void setViewOrientation(const CVector& angles);
    static CVector getViewOrientation();
    static void setOrigin(const CVector& o);
    static CVector getViewVector();
    static void setZoom(float z);
    static void setFocalLength(float f);
    static void setWindow(float x1, float y1, float x2, float y2);
    static void getWindow(float* x1, float* y1, float* x2, float* y2);
    static void setNearFarClippingPlane(float nearDist, float farDist);
    static void setProjectionMode(int mode);
    static void screenToWorld(float* in, float* out);
    static float getPixelHeight(float h, float* p);

    // --- transforms and the instance stack ---------------------------------
    static void translate(const CVector& d);
    static void instance(const CXForm& x);
    static void instance(const CMatrix& r, const CVector& t);
    static void instance(const CVector& angles, const CVector& t);
    static void translateRestore();
    static void instanceRestore();
    static void loadMatrix();
    static void computeObjectToWorldMatrix(int force);

    // --- lights, fog and render states -------------------------------------
    static void setLightColor(float r, float g, float b, int n);
    static void getLightColor(float* r, float* g, float* b, int n);
    static void setLightVector(const CVector& d, int n);
    static void setAmbientLight(float r, float g, float b);
    static void setAmbientLight(float grey);
    static void getAmbientLight(float* r, float* g, float* b);
    static float getAmbientLight();
    static void setOmniLight(CVector* position, float radius, unsigned int colour);
    static void setLightEnable(int on);
    static void setFog(int r, int g, int b, float fmin, float fmax);
    static void enableFog();
    static void disableFog();
    static void setOpacity(float o);
    static void setAlphaRef(int a);
    static int getAlphaRef();
    static void enableBlend();
    static void disableBlend();
    static void setSrcBlend(int s);
    static void setDestBlend(int d);
    static void setPolyType(int t);
    static void setFillMode(int m);
    static void setCullMode(int mode);
    static void enableClipping();
    static void disableClipping();
    static int getClipEnable();
    static int setClippingWithFog(const CVector& bmin, const CVector& bmax);

    // --- polygon and line lists, visibility tests --------------------------
    static void polyList(const SD3DTLVertex* v, int vertexCount, unsigned short* indices, int triangleCount);
    static void polyList(const SD3DLVertex* v, int vertexCount, unsigned short* indices, int triangleCount);
    static void polyList(const SVertex* v, int vertexCount, unsigned short* indices, int triangleCount);
    static void lineList(const SD3DLVertex* v, int vertexCount, bool strip);
    static void rotatePoint(const float* p, STVertex* out);
    static void rotatePoint(const float* p, STLVertex* out);
    static float rotateZ(const float* p);
    static float returnFog(const float* p);
    static unsigned char returnCodeWithFog(const float* p);
    static bool checkSphereVis(float* centre, float radius);
    static bool checkSphereVisWithFog(float* centre, float radius);
    // The polygon flags the lists hand over for the current state.
    static int currentPolyFlags();

    // --- lifecycle, frames and vertex memory -------------------------------
    static int init();
    static void kill();
    static int setAcceleration();
    static void restoreVideoMode();
    static void setValidStates();
    static void beginScene();
    static void endScene();
    static void toggle();
    static void clear(int flags);
    static int lockFrame();
    static void unlockFrame();
    static void* alloc32(int count);
    static void free32(void* block);
    // The scratch buffer for `count` vertex records; more than it holds is
    // fatal rather than a write past its end.
    static void* getTempVertexBuffer(int count);
    static void allocVertexList();

    // --- software clipper and rasteriser -----------------------------------
    static void clipPoly3(STLVertex* a, STLVertex* b, STLVertex* c);
    static void clipPolyN(STLVertex* poly, int count);
    static void addToClipList(STLVertex* a, STLVertex* b, STLVertex* c);
    static void flushClipList();
    static void rightClipEdge();
    static void leftClipEdge();
    static void topClipEdge();
    static void botClipEdge();
    static void frontClipEdge();
    static void rightClipOrthoEdge();
    static void leftClipOrthoEdge();
    static void topClipOrthoEdge();
    static void botClipOrthoEdge();
    static void frontClipOrthoEdge();
    static void polyListTL(STLVertex* list, int vertexCount, unsigned short* indices, int triangleCount, int clip);
    static void drawPoly3(STLVertex* a, STLVertex* b, STLVertex* c);
    static void drawPolyN(STLVertex* poly, int count);
    static void generateEdgeRecord(STLVertex* a, STLVertex* b);
    static void genTextureCoord(STLVertex* list, int count);
    static void miniSpan32(int y, edgeRecordStruct* e1, edgeRecordStruct* e2);
    static void clearColour();     // the software clear() of the colour rows
    static void clearZbuffer();

    // --- shadow rasteriser and light matrices ------------------------------
    static void shadowPolyList(const SVertex* vertices, int count, unsigned short* indices, int triangleCount);
    static void shadowPoly3(STVertex* a, STVertex* b, STVertex* c);
    static void shadowMapSpan(int y, edgeRecordStruct* e1, edgeRecordStruct* e2);
    static void setWorldToLightMatrix(float* worldToLight, float a, float b);
    static float* getObjectToLightMatrix();

    // --- 2D boxes and colours ----------------------------------------------
    static float getNext2DZ();
    static void setARGB(unsigned int argb);
    static void setARGB(float a, float r, float g, float b);
    static void setRGB(unsigned int rgb);
    static void boxFill(int x1, int y1, int x2, int y2);
    static void boxOutline(int x1, int y1, int x2, int y2);
    static void cache2DTextures();

    // --- texture system (its own module) -----------------------------------
    static void resetTextureCache();
    static int setMultiTextureBlend(int mode);
    static void setTextureClamp(int s, int t);
    static void setTextureTransform(float* m);
    static void selectWhiteTexture(int stage);
    static void texture(textureStruct* t, int stage);
    static void removeTextureFromCache(textureStruct* t);
    static void setDefaultMaterialStates();
    static void beginRenderToTexture(int slot);
    static void endRenderToTexture();
    static void selectRenderTexture(int slot, int stage);
    static void copyBackBufferToRenderTexture(int slot);

    // --- state ----------------------------------------------------------------
    // View, window and projection.
    static float vx, vy, vz, vp, vh, vb;
    static float im1, im2, im3, im4, im5, im6, im7, im8, im9;
    static float zoom, aspectMod1, aspectMod2, invAspect1, invAspect2;
    static int wideScreenFlag, renderToTextureFlag, inCubeMapRender;
    static float winX1, winY1, winX2, winY2;
    static float screenSizeX, screenSizeY, screenCenterX, screenCenterY;
    static float scale2D, nearClip, farClip;
    static int projectionMode;
    // Instance stack.
    static SViewRecord viewStack[10];
    static SViewRecord* vptr;
    static int iptr;
    static int newMatrixFlag;
    static float o2w[16];
    static float o2l[16];
    // Lights, fog, blending.
    static float lightRed[3], lightGreen[3], lightBlue[3];
    static float ambientRed, ambientGreen, ambientBlue;
    static int useLighting;
    static int fogFlag;
    static float fogMin, fogMax, invFogMaxMin;
    static float fogRed, fogGreen, fogBlue;
    static unsigned int theFogColor32;
    static float opacity;
    static unsigned int constantColorARGB;
    static float constantColorR, constantColorG, constantColorB;
    static int alphaRef, blendFlag, srcBlend, destBlendFlag;
    static int polyFlag, basePolyFlag, cullMode, clipFlag;
    static int mtb;              // multi-texture blend mode (texture system)
    // Lifecycle, frames, vertex memory.
    static unsigned char frameIsLocked;
    static void* tempVertexBuffer;
    static void* vertexListAlloc;
    static STLVertex* vertexList;
    static STLVertex* vertexListT;
    static int polyCount, vertexCount, meshCount;
    // Counts one drawn list in the statistics above: 1 mesh and its vertices
    // and polygons. They stop at the largest int rather than overflow in a
    // long session; a count below 0 adds nothing.
    static void countList(int vertices, int polygons);
    static float z2d;
    // Shadow rasteriser.
    static int shadowFlag, shadowBPP;
    static int guardX1, guardX2, guardY1, guardY2, rightEdge;
    // Clipper.
    static STLVertex rightList[32], leftList[32], topList[32], botList[32], frontList[32], finalList[32];
    static int rightPtr, leftPtr, topPtr, botPtr, frontPtr, finalPtr;
    static int clipVertexStart, clipVertexCount, clipFaceCount;
    static unsigned short clipFaceList[kWorkspaceVertices];
    // Scan converter.
    static edgeRecordStruct edgeList[16];
    static int edgePtr, ymin, ymax;
};
