// CMini3D: lights, fog, opacity, blending and the other render states.
#include <cmath>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/math/vector.h"

using namespace mini3d_detail;

void CMini3D::setLightColor(float r, float g, float b, int n) {
    // An index outside 0 to 2 selects light 2, keeping the array access in range. getLightColor
    // and setLightVector map it the same way, so a light set with an odd index reads back with it.
    if (n < 0 || n > 2) n = 2;
    lightRed[n] = r;
    lightGreen[n] = g;
    lightBlue[n] = b;
    if (pAPIDLLsetLightColor) pAPIDLLsetLightColor(n, r, g, b);
}

void CMini3D::getLightColor(float* r, float* g, float* b, int n) {
    if (n < 0 || n > 2) n = 2;
    if (r) *r = lightRed[n];
    if (g) *g = lightGreen[n];
    if (b) *b = lightBlue[n];
}

// Normalises a copy, leaving the caller's vector alone. Unit length matters because polyList uses
// the dot product directly as the light's strength. The direction goes into the current view
// record, while the light colours are shared by all records.
void CMini3D::setLightVector(const CVector& d, int n) {
    CVector u = d;
    u.normalize();
    int light = (n == 0 || n == 1) ? n : 2;
    vptr->lightDir[light][0] = u.x;
    vptr->lightDir[light][1] = u.y;
    vptr->lightDir[light][2] = u.z;
    vptr->lightDir[light][3] = 0.0f;
    newMatrixFlag = 1;
}

void CMini3D::setAmbientLight(float r, float g, float b) {
    ambientRed = r;
    ambientGreen = g;
    ambientBlue = b;
    if (APImode == 1 && pAPIDLLsetAmbientLightColor) pAPIDLLsetAmbientLightColor(r, g, b);
}

void CMini3D::setAmbientLight(float grey) { setAmbientLight(grey, grey, grey); }

void CMini3D::getAmbientLight(float* r, float* g, float* b) {
    // Null pointers are allowed, so a caller can ask for single channels.
    if (r) *r = ambientRed;
    if (g) *g = ambientGreen;
    if (b) *b = ambientBlue;
}

// The mean of the three channels: 0.2, 0.4 and 0.6 give 0.4.
float CMini3D::getAmbientLight() { return (ambientRed + ambientGreen + ambientBlue) / 3.0f; }

void CMini3D::setOmniLight(CVector* position, float radius, unsigned int colour) {
    if (pAPIDLLsetOmniLight) pAPIDLLsetOmniLight(position, radius, colour);
}

void CMini3D::setLightEnable(int on) {
    useLighting = on;
    if (pAPIDLLenableLighting) pAPIDLLenableLighting(on);
}

// Takes channels from 0 to 255 and keeps them as floats, as integers and as one packed value. fmax
// must be greater than fmin, as the reciprocal of their difference drives the fog weights in
// fogAmount and returnFog.
void CMini3D::setFog(int r, int g, int b, float fmin, float fmax) {
    fogMin = fmin;
    fogMax = fmax;
    const float k = 0.00392157f;
    fogRed = (float)r * k;
    fogGreen = (float)g * k;
    fogBlue = (float)b * k;
    ::fogRed = (unsigned int)r;
    ::fogGreen = (unsigned int)g;
    ::fogBlue = (unsigned int)b;
    // The channels are shifted without masking, so a value above 255 would spill into its
    // neighbour. 255, 128, 0 packs to 0xFF8000.
    theFogColor32 = ((unsigned int)r << 16) | ((unsigned int)g << 8) | (unsigned int)b;
    if (APImode == 1 && pAPIDLLsetFog) pAPIDLLsetFog(fogRed, fogGreen, fogBlue, fmin, fmax);
    newMatrixFlag = 1;
    invFogMaxMin = 1.0f / (fogMax - fogMin);
}

void CMini3D::enableFog() {
    // In API mode 1 without a fog entry the request is ignored, so currentPolyFlags does not add
    // the fog bit on its account.
    if (APImode == 1 && !pAPIDLLsetFog) return;
    fogFlag = 1;
}

void CMini3D::disableFog() { fogFlag = 0; }

void CMini3D::setOpacity(float o) {
    // The clamp keeps gOpacity within 0 to 255, so that it fits the top byte of constantColorARGB
    // below.
    if (o < 0.0f) o = 0.0f;
    if (o > 1.0f) o = 1.0f;
    opacity = o;
    if (APImode == 1 && pAPIDLLsetOpacity) pAPIDLLsetOpacity(o);
    // Truncates rather than rounds: 0.5 gives 127. Only the alpha byte of the constant colour is
    // replaced.
    gOpacity = (int)(255.0f * o);
    constantColorARGB = (constantColorARGB & 0x00FFFFFFu) | ((unsigned int)gOpacity << 24);
}

void CMini3D::setAlphaRef(int a) {
    alphaRef = a;
    if (pAPIDLLsetAlphaRef) pAPIDLLsetAlphaRef(a);
}

int CMini3D::getAlphaRef() { return alphaRef; }

void CMini3D::enableBlend() { blendFlag = 1; }

void CMini3D::disableBlend() { blendFlag = 0; }

void CMini3D::setSrcBlend(int s) {
    srcBlend = s;
    if (pAPIDLLsetSrcBlend) pAPIDLLsetSrcBlend(s);
}

void CMini3D::setDestBlend(int d) {
    // Also copied to gDestBlendFunction at the start of each polygon or line list that is drawn,
    // so a change counts from the next list.
    destBlendFlag = d;
    if (pAPIDLLsetDestBlend) pAPIDLLsetDestBlend(d);
}

void CMini3D::setPolyType(int t) { polyFlag = t; }

void CMini3D::setFillMode(int m) {
    if (pAPIDLLsetFillMode) pAPIDLLsetFillMode(m);
}

void CMini3D::setCullMode(int mode) {
    cullMode = mode;
    if (APImode == 1 && pAPIDLLenableCulling) pAPIDLLenableCulling(mode);
}

void CMini3D::enableClipping() {
    // 31 is the four side bits plus the near bit, 16. The fog bit, 32, is set only by
    // setClippingWithFog.
    clipFlag = 31;
    if (APImode == 1 && pAPIDLLenableClipping) pAPIDLLenableClipping(31);
}

void CMini3D::disableClipping() {
    clipFlag = 0;
    if (APImode == 1 && pAPIDLLenableClipping) pAPIDLLenableClipping(0);
}

int CMini3D::getClipEnable() { return clipFlag; }

// Works out which planes a box needs clipping against and returns 0 if it is wholly outside one of
// them. The result replaces clipFlag even when 0 is returned, but the dispatch entry hears of it
// only for a visible box.
int CMini3D::setClippingWithFog(const CVector& bmin, const CVector& bmax) {
    clipFlag = 0;
    // Starts with all bits set and is ANDed with each corner's code, so a bit survives only if all
    // eight corners are outside that plane.
    int common = 0xFF;
    const float guard = 0.166f;
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the corner: k = 5 takes the largest x, the smallest y and the largest
        // z.
        const float p[3] = {(k & 1) ? bmax.x : bmin.x, (k & 2) ? bmax.y : bmin.y, (k & 4) ? bmax.z : bmin.z};
        float x, y, z;
        toViewAffine(vptr, p, &x, &y, &z);
        float az = std::fabs(z);
        int code = 0;
        if (z < nearClip) code |= 16;
        if (z > fogMax) code |= 32;
        if (x > az) code |= 1;
        if (x < -az) code |= 2;
        if (y > az) code |= 4;
        if (y < -az) code |= 8;
        common &= code;
        // The near and fog planes have no guard margin: one corner beyond either is enough to turn
        // its clipping on.
        clipFlag |= code & 48;
        // Side clipping starts only when a corner is about six times past the edge. At depth 10, x
        // = 50 is outside the view but 0.166 * 50 = 8.3 stays below 10, so the bit is left clear.
        if (guard * x > az) clipFlag |= 1;
        if (guard * x < -az) clipFlag |= 2;
        if (guard * y > az) clipFlag |= 4;
        if (guard * y < -az) clipFlag |= 8;
    }
    if (common) return 0;
    if (APImode == 1 && pAPIDLLenableClipping) pAPIDLLenableClipping(clipFlag);
    return 1;
}

int CMini3D::currentPolyFlags() {
    // Bits are only added here. Clearing fogFlag or blendFlag does not remove a bit that polyFlag
    // or basePolyFlag already holds.
    int flags = polyFlag | basePolyFlag;
    if (fogFlag) flags |= 8;
    if (blendFlag) flags |= 0x122;
    return flags;
}
