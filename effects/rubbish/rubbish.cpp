// The ambient rubbish: scattering, gusts, wrapping about the view, drops
// onto the floor, and drawing.
#include "effects/rubbish/rubbish.h"

#include <cmath>
#include <cstring>

#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

// Keeps a fixed pool of paper scraps around the camera and draws them as one batch. The pieces in
// use are the first maxTrash of trashList, so setCount() has to run before init() scatters them.
// process() and render() share the visible flag: process() reads last frame's flags to aim a gust
// at a piece in sight, then clears them, and render() sets them again for what it draws. Only
// pieces that drifted or wrapped get a new floor ray.
CRubbish theRubbish;
CRubbish* gRubbish = &theRubbish;

namespace {
constexpr float kTwoPi = 6.28318531f;
constexpr float kGustEvery = 0.25f;
constexpr int kGustDraws = 10;
constexpr float kGustTime = 2.0f;
constexpr float kGustSpeed = 10.0f;
constexpr float kGustDecay = 0.95f;
constexpr float kDropDepth = 30.0f;
// The fade covers the outer quarter of the radius, from 37.5 to 50 units of depth.
constexpr float kFadeStart = 0.75f * kTrashRad;
constexpr float kFadeSpan = kTrashRad - kFadeStart;
constexpr float kLift = 0.1f;

STrash trashList[kMaxTrash];
int maxTrash = 0;
float gustTimer = 0.0f;
unsigned short indexBuffer[6 * kMaxTrash];
const float uvList[3][2] = {{1.0f, 1.0f}, {1.0f, 0.5f}, {0.5f, 0.5f}};
const unsigned colorList[8] = {0xFF777777u, 0xFF6F6F6Fu, 0xFF676767u, 0xFF5F5F5Fu,
                               0xFF575757u, 0xFF4F4F4Fu, 0xFF474747u, 0xFF3F3F3Fu};
textureStruct newspaperTexture = {0, 0, "newspapr.tif", 0};

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -1 becomes
// about 5.28.
float wrapTwoPi(float a) {
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

// The ray starts at the camera's height, not the piece's, so a scrap that wraps onto higher or
// lower ground still finds the floor there. A hit at intersectT 0.2 puts it 6 units below the
// view.
void drop(STrash& t, const CVector& view) {
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.ignoreAllActors();
    q.purpose = 0;
    q.setupRay(CVector(t.position.x, view.y, t.position.z), CVector(t.position.x, view.y - kDropDepth, t.position.z));
    t.position.y = worldImports().levelCollision(q) ? view.y - kDropDepth * q.intersectT : kTrashNoFloor;
}
}  // namespace

STrash* CRubbish::pieces() { return trashList; }
int CRubbish::count() { return maxTrash; }

void CRubbish::setCount(int count) {
    if (count > kMaxTrash) {
        debugPrintf("WARNING: the level asks for %d pieces of rubbish; %d are used\n", count, kMaxTrash);
        count = kMaxTrash;
    }
    // The count is never negative, so the loops and the modulo in process() need only guard
    // against zero.
    maxTrash = count < 0 ? 0 : count;
}

void CRubbish::init() {
    for (int i = 0; i < maxTrash; ++i) {
        STrash& t = trashList[i];
        // Clears any gust left from an earlier scatter; y also becomes 0 and stays so until the
        // piece first moves and drop() sets it.
        std::memset(static_cast<void*>(&t), 0, sizeof t);
        t.position.x = fRand(-kTrashRad, kTrashRad);
        t.position.z = fRand(-kTrashRad, kTrashRad);
        t.angle = fRand(0.0f, kTwoPi);
        const int uv = randomDraw() % 3;
        t.u = uvList[uv][0];
        t.v = uvList[uv][1];
        t.colour = colorList[randomDraw() % 8];
        t.visible = 0;
    }
}

void CRubbish::cache() {
    init();
    CMini3D::texture(&newspaperTexture, 0);
}

void CRubbish::process(float dt) {
    // Also protects the modulo by maxTrash below from a division by zero.
    if (maxTrash <= 0) return;
    const CVector view = CMini3D::getViewPosition();
    gustTimer -= dt;
    if (gustTimer < 0.0f) {
        // Adding the period instead of resetting keeps the overshoot, so the average rate holds.
        // At most one gust starts per call, even after a long frame.
        gustTimer += kGustEvery;
        int pick = 0;
        // Up to ten draws look for a piece that was on screen; if none is found, the last one
        // drawn gets the gust anyway.
        for (int n = 0; n < kGustDraws; ++n) {
            pick = randomDraw() % maxTrash;
            if (trashList[pick].visible) break;
        }
        STrash& t = trashList[pick];
        t.gustTime = kGustTime;
        const float h = fRand(0.0f, kTwoPi);
        t.velocityX = kGustSpeed * std::cos(h);
        t.velocityZ = kGustSpeed * std::sin(h);
        t.spin = fRand(-kTwoPi, kTwoPi);
    }
    for (int i = 0; i < maxTrash; ++i) {
        STrash& t = trashList[i];
        t.visible = 0;
        bool moved = false;
        if (t.gustTime > 0.0f) {
            t.gustTime -= dt;
            t.position.x += t.velocityX * dt;
            t.position.z += t.velocityZ * dt;
            t.angle = wrapTwoPi(t.angle + t.spin * dt);
            // The decay is applied once per call, whatever dt is. At 60 calls a second a gust of
            // 10 units a second carries a piece about 3.3 units in all.
            t.velocityX *= kGustDecay;
            t.velocityZ *= kGustDecay;
            t.spin *= kGustDecay;
            moved = true;
        }
        const float dx = t.position.x - view.x, dz = t.position.z - view.z;
        // Each axis shifts by one full width of 100 per call: a piece 51 units ahead reappears 49
        // behind, while one 260 away needs three calls.
        if (dx > kTrashRad) t.position.x -= 2.0f * kTrashRad, moved = true;
        else if (dx < -kTrashRad) t.position.x += 2.0f * kTrashRad, moved = true;
        if (dz > kTrashRad) t.position.z -= 2.0f * kTrashRad, moved = true;
        else if (dz < -kTrashRad) t.position.z += 2.0f * kTrashRad, moved = true;
        if (moved) drop(t, view);
    }
}

void CRubbish::render() {
    if (maxTrash <= 0) return;
    CMini3D::setOrigin(CVector(0, 0, 0));
    auto* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4 * kMaxTrash));
    int n = 0;
    for (int i = 0; i < maxTrash; ++i) {
        STrash& t = trashList[i];
        // The view transform is given a copy, because t.position must stay in world space for the
        // corners below.
        CVector p = t.position;
        const float depth = CMini3D::rotateZ(&p.x);
        if (depth < 0.0f || !CMini3D::checkSphereVis(&p.x, 1.0f)) continue;
        t.visible = 1;
        unsigned colour = t.colour;
        if (depth > kFadeStart) {
            // Depth 43.75 gives k 0.5 and alpha 127. Corners of the square lie farther than 50
            // units away, so k is held at 0 there.
            const float k = 1.0f - (depth - kFadeStart) / kFadeSpan;
            colour = (colour & 0x00FFFFFFu) | (unsigned(int(255.0f * (k > 0.0f ? k : 0.0f))) << 24);
        }
        // The corners are (u, v), (-u, v), (-u, -v) and (u, -v) turned by the angle. As u and v
        // also bound the texture range, a piece with 1 and 0.5 is 2 by 1 units and the picture is
        // not stretched.
        const float c = std::cos(t.angle), s = std::sin(t.angle);
        const float cu = c * t.u, su = s * t.u, cv = c * t.v, sv = s * t.v;
        const float y = t.position.y + kLift, x = t.position.x, z = t.position.z;
        v[n] = SD3DLVertex{x + cu - sv, y, z + su + cv, 0, colour, 0, t.u, 0.0f};
        v[n + 1] = SD3DLVertex{x - cu - sv, y, z - su + cv, 0, colour, 0, 0.0f, 0.0f};
        v[n + 2] = SD3DLVertex{x - cu + sv, y, z - su - cv, 0, colour, 0, 0.0f, t.v};
        v[n + 3] = SD3DLVertex{x + cu + sv, y, z + su - cv, 0, colour, 0, t.u, t.v};
        // Four vertices make one quad of six indices, so the third quad, at n = 8, starts at index
        // 12.
        unsigned short* f = &indexBuffer[6 * (n / 4)];
        const unsigned short b = static_cast<unsigned short>(n);
        f[0] = b, f[1] = static_cast<unsigned short>(b + 1), f[2] = static_cast<unsigned short>(b + 2);
        f[3] = b, f[4] = static_cast<unsigned short>(b + 2), f[5] = static_cast<unsigned short>(b + 3);
        n += 4;
    }
    if (n == 0) return;
    CMini3D::texture(&newspaperTexture, 0);
    CMini3D::setMultiTextureBlend(0);
    CMini3D::setCullMode(2);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(0);
    CMini3D::enableClipping();
    CMini3D::setPolyType(64);
    // Two triangles per four vertices make n / 2 the triangle count.
    CMini3D::polyList(v, n, indexBuffer, n / 2);
    CMini3D::setPolyType(192);
    CMini3D::disableBlend();
    CMini3D::setCullMode(0);
}
