// 2D boxes and the current drawing colour. Each box lies a step nearer the
// viewer than the one before, so later 2D drawing covers earlier drawing.
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "render/texture/texture.h"

namespace {
// Two triangles that share the diagonal from corner 0 to corner 2, with the corners running top
// left, top right, bottom right, bottom left. The array is not const because polyList takes a
// plain pointer.
unsigned short kBoxIndices[6] = {0, 1, 2, 0, 2, 3};
}

// CMini3D::toggle puts z2d back to 3.0 after each frame. With nearClip at 1.0 the first box gets
// 2.99, and after about 200 steps further boxes all share the near plane depth.
float CMini3D::getNext2DZ() {
    z2d = z2d - 0.01f;
    if (z2d < nearClip) z2d = nearClip;
    return z2d;
}

void CMini3D::setARGB(unsigned int argb) {
    const float k = 1.0f / 255.0f;
    float a = (float)(argb >> 24) * k;
    constantColorR = (float)((argb >> 16) & 0xFF) * k;
    constantColorG = (float)((argb >> 8) & 0xFF) * k;
    constantColorB = (float)(argb & 0xFF) * k;
    if (a != opacity) {
        opacity = a;
        if (APImode == 1 && pAPIDLLsetOpacity) pAPIDLLsetOpacity(a);
    }
    constantColorARGB = argb;
    scolor = argb & 0x00FFFFFFu;
}

void CMini3D::setARGB(float a, float r, float g, float b) {
    constantColorR = r;
    constantColorG = g;
    constantColorB = b;
    if (a != opacity) {
        opacity = a;
        if (APImode == 1 && pAPIDLLsetOpacity) pAPIDLLsetOpacity(a);
    }
    // Scales to 0..255 and truncates, so 0.5 gives 127. The negated test also sends NaN to 0,
    // which keeps the conversion to unsigned defined.
    auto byte = [](float f) -> unsigned int {
        float v = 255.0f * f;
        if (!(v > 0.0f)) return 0;
        if (v > 255.0f) return 255;
        return (unsigned int)v;
    };
    constantColorARGB = (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    scolor = constantColorARGB & 0x00FFFFFFu;
}

void CMini3D::setRGB(unsigned int rgb) {
    const float k = 1.0f / 255.0f;
    constantColorR = (float)((rgb >> 16) & 0xFF) * k;
    constantColorG = (float)((rgb >> 8) & 0xFF) * k;
    constantColorB = (float)(rgb & 0xFF) * k;
    scolor = rgb & 0x00FFFFFFu;
    // The alpha byte comes from gOpacity, not from the alpha of an earlier setARGB.
    constantColorARGB = ((unsigned int)gOpacity << 24) | (rgb & 0x00FFFFFFu);
}

// Both corners are inclusive, hence the + 1 on the far edges: x1 = x2 = 10 spans 10 to 11, one
// pixel wide.
void CMini3D::boxFill(int x1, int y1, int x2, int y2) {
    float z = getNext2DZ();
    float w = 1.0f / z;
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(getTempVertexBuffer(4));
    const float xs[4] = {(float)x1, (float)(x2 + 1), (float)(x2 + 1), (float)x1};
    const float ys[4] = {(float)y1, (float)y1, (float)(y2 + 1), (float)(y2 + 1)};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = z;
        v[i].rhw = w;
        v[i].color = constantColorARGB;
        v[i].specular = 0;
        v[i].u = 0.5f;
        v[i].v = 0.5f;
    }
    selectWhiteTexture(0);
    // These flags are shared state that later lists depend on, so they are put back once the box
    // is drawn.
    int savedPoly = polyFlag, savedBase = basePolyFlag;
    polyFlag = 0;
    basePolyFlag = 0x204;
    polyList(v, 4, kBoxIndices, 2);
    polyFlag = savedPoly;
    basePolyFlag = savedBase;
}

// Each side is a fill of its own, so an outline uses four depth steps.
void CMini3D::boxOutline(int x1, int y1, int x2, int y2) {
    boxFill(x1, y1, x2, y1);
    boxFill(x1, y2, x2, y2);
    boxFill(x1, y1, x1, y2);
    boxFill(x2, y1, x2, y2);
}

void CMini3D::cache2DTextures() { selectWhiteTexture(0); }
