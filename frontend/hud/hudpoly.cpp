// The HUD quad: corners by anchor, rotation about the anchor, the cull
// against the window, the texture and the blend state of each mode.
#include "frontend/hud/hudpoly.h"

#include <cmath>

#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"

namespace {

// Turns one CHUDPoly value into four screen-space vertices and two triangles. The corners are
// built for the chosen anchor, rotated about it and tested against the window before texture or
// blend state changes, so a culled quad leaves both as they were. The builders write corners in
// order round the perimeter, because these indices split the quad along the line from corner 0 to
// corner 2.
unsigned short quadIndices[6] = {0, 1, 2, 0, 2, 3};

void corner(SD3DTLVertex& v, float x, float y, float u, float t, const CHUDPoly& p) {
    v.x = x;
    v.y = y;
    v.z = p.z;
    // z is a divisor here, so it must not be 0.
    v.rhw = 1.0f / p.z;
    v.color = p.color;
    v.specular = 0;
    v.u = u;
    v.v = t;
}

// The destination and source blend of modes 1 to 4.
struct SBlendSetting {
    int dest;
    int src;
};
// Indexed directly by EPolyBlend; row 0 is filler, because the opaque mode returns before the
// lookup.
constexpr SBlendSetting blendSettings[5] = {{0, 0}, {0, 0}, {1, 1}, {5, 1}, {2, 2}};

}  // namespace

void CHUDPoly::centerPoly(SD3DTLVertex* v) const {
    const float hw = width * 0.5f, hh = height * 0.5f;
    corner(v[0], x - hw, y - hh, uMin, vMin, *this);
    corner(v[1], x + hw, y - hh, uMax, vMin, *this);
    corner(v[2], x + hw, y + hh, uMax, vMax, *this);
    corner(v[3], x - hw, y + hh, uMin, vMax, *this);
}

void CHUDPoly::upperLeftPoly(SD3DTLVertex* v) const {
    corner(v[0], x, y, uMin, vMin, *this);
    corner(v[1], x + width, y, uMax, vMin, *this);
    corner(v[2], x + width, y + height, uMax, vMax, *this);
    corner(v[3], x, y + height, uMin, vMax, *this);
}

// Starts at the anchor and goes up, so height is subtracted; the corners still run clockwise on
// screen like the other two builders.
void CHUDPoly::lowerLeftPoly(SD3DTLVertex* v) const {
    corner(v[0], x, y, uMin, vMax, *this);
    corner(v[1], x, y - height, uMin, vMin, *this);
    corner(v[2], x + width, y - height, uMax, vMin, *this);
    corner(v[3], x + width, y, uMax, vMax, *this);
}

void CHUDPoly::draw(EPolyBlend blend) { drawSlow(blend); }

void CHUDPoly::drawSlow(EPolyBlend blend) {
    // The negated test also rejects a width that is not a number.
    if (!(width > 0.0f)) return;
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
    switch (align) {
        case kPolyAlignCenter: centerPoly(v); break;
        case kPolyAlignUpperLeft: upperLeftPoly(v); break;
        case kPolyAlignLowerLeft: lowerLeftPoly(v); break;
        default: GTFO("Invalid EPolyAlign in your CHUDPoly");
    }
    if (angle != 0.0f) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 4; ++i) {
            // Both offsets are taken before either coordinate is overwritten. With y down, a
            // quarter turn moves the offset (10, 0) to (0, 10), which is clockwise on screen.
            const float dx = v[i].x - x, dy = v[i].y - y;
            v[i].x = x + c * dx - s * dy;
            v[i].y = y + s * dx + c * dy;
        }
    }
    float minX = 9999.9f, minY = 9999.9f, maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 4; ++i) {
        minX = std::fmin(minX, v[i].x);
        minY = std::fmin(minY, v[i].y);
        maxX = std::fmax(maxX, v[i].x);
        maxY = std::fmax(maxY, v[i].y);
    }
    // Compares the bounding box of the rotated corners; a box that just touches the window edge is
    // still drawn.
    if (minX > CMini3D::winX2 || minY > CMini3D::winY2 || maxX < CMini3D::winX1 || maxY < CMini3D::winY1) return;
    if (blend < kPolyBlendOpaque || blend > kPolyBlendMultiply) return;

    if (renderTexture != -1) CMini3D::selectRenderTexture(renderTexture, 0);
    else if (texture) CMini3D::texture(texture, 0);

    if (blend == kPolyBlendOpaque) {
        const int wasBlending = CMini3D::blendFlag;
        CMini3D::disableBlend();
        CMini3D::polyList(v, 4, quadIndices, 2);
        if (wasBlending) CMini3D::enableBlend();
        return;
    }
    CMini3D::setDestBlend(blendSettings[blend].dest);
    CMini3D::setSrcBlend(blendSettings[blend].src);
    CMini3D::enableBlend();
    CMini3D::polyList(v, 4, quadIndices, 2);
    CMini3D::disableBlend();
    // Alpha already used factors 0 and 0, so the other blended modes are the ones that need them
    // put back.
    if (blend != kPolyBlendAlpha) {
        CMini3D::setDestBlend(0);
        CMini3D::setSrcBlend(0);
    }
}
