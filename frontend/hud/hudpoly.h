// CHUDPoly: the one screen-space quad every 2D screen of the front end and
// the HUD draws with. A caller fills a value on its stack (anchor point,
// size, texture rectangle, colour, anchor, rotation, texture) and draws it
// with a blend mode; the four corners go into the renderer's shared scratch
// vertex buffer and are drawn as two triangles. The quad keeps no state
// between draws and owns nothing; the texture it selects stays selected.
#pragma once
#include <cstdint>

#include "render/facade/vertex.h"

struct textureStruct;

// Which point of the quad (x, y) names.
enum EPolyAlign : int {
    kPolyAlignCenter = 0,
    kPolyAlignUpperLeft = 1,
    kPolyAlignLowerLeft = 2,
};

// How the quad is blended with the frame.
enum EPolyBlend : int {
    kPolyBlendOpaque = 0,       // blending off for the draw, the blend flag put back after
    kPolyBlendAlpha = 1,        // source alpha, inverse source alpha
    kPolyBlendAdditive = 2,     // one, one
    kPolyBlendSubtractive = 3,  // frame minus source
    kPolyBlendMultiply = 4,     // zero, source colour
};

class CHUDPoly {
public:
    float x = 0.0f, y = 0.0f;          // the anchor, screen pixels (y down)
    float width = 0.0f, height = 0.0f;
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
    float z = 1.0f;                    // depth of all four corners; 1/w = 1/z
    float angle = 0.0f;                // radians about the anchor
    uint32_t color = 0xFFFFFFFFu;      // ARGB of all four corners
    EPolyAlign align = kPolyAlignCenter;
    textureStruct* texture = nullptr;  // null keeps the texture now selected
    int renderTexture = -1;            // a render-texture slot in place of texture; -1 none

    CHUDPoly() = default;
    // A quad of the whole texture at an anchor, with a size, an anchor
    // point and a colour.
    static CHUDPoly at(float x, float y, float w, float h, EPolyAlign align, uint32_t colour, textureStruct* tex) {
        CHUDPoly p;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        p.align = align;
        p.color = colour;
        p.texture = tex;
        return p;
    }

    // Draws the quad: nothing when the width is not above 0, when the quad
    // lies wholly outside the renderer's window or for a blend outside 0..4.
    // An anchor outside 0..2 is fatal ("Invalid EPolyAlign in your CHUDPoly").
    void draw(EPolyBlend blend);
    void drawSlow(EPolyBlend blend);

    // The four corners of anchor 0, 1 and 2 into v[0..3]: top edge vMin,
    // bottom edge vMax, left uMin, right uMax. Cannot fail.
    void centerPoly(SD3DTLVertex* v) const;
    void upperLeftPoly(SD3DTLVertex* v) const;
    void lowerLeftPoly(SD3DTLVertex* v) const;
};
