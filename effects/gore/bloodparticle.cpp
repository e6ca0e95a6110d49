// Droplets, mist puffs and life-force particles: their motion and quads.
#include "effects/gore/bloodparticle.h"

#include <cmath>

#include "effects/gore/gore.h"
#include "runtime/base/frametime.h"

namespace {
// Steps the blood and life-force particles and turns them into textured quads. Droplets and mist
// run the base particle motion, whose impact calls hit and so asks the gore manager for a splat;
// life-force particles compute their own orbit and skip the base motion. Drawing leaves the
// particles unchanged: addToPolyList appends quads through addQuad to a list shared by the pool,
// which the caller empties before filling it.
constexpr float kFramesPerSecond = 30.0f;
constexpr float kAtlasFrames = 16.0f;
constexpr float kCellStart = 1.0f / 64.0f;
constexpr float kCellEnd = 0.234375f;
constexpr float kDropletHalfSize = 0.125f;
constexpr float kTrailStep = 1.0f / 300.0f;
constexpr float kFloorNormalY = 0.9f;
constexpr float kPi = 3.14159265f;

// A splat where blood lands: on a floor for a normal y above 0.9, else on a
// wall. The blood ends there (1).
int leaveSplat(const CVector& where, const CVector& normal, int bloodType) {
    // Copies, because createBloodSplat takes pointers to non-const vectors.
    CVector at = where, n = normal;
    const ESplatType kind = normal.y > kFloorNormalY ? kSplatSpray : kSplatDrip;
    gGore->createBloodSplat(&at, &n, kind, static_cast<EBloodType>(bloodType));
    return 1;
}
}  // namespace

// Refuses a quad without buffers or without room for four more vertices. Just the vertex room is
// tested, so faces must hold three indices for every two vertices of maxVertices.
bool SGoreQuadList::addQuad(const CVector& c, float h, const CMatrix& m, unsigned colour, int frame) {
    if (!vertices || !faces || vertexCount + 4 > maxVertices) return false;
    const CVector a(m.m[0][0], m.m[1][0], m.m[2][0]);
    const CVector b(m.m[0][1], m.m[1][1], m.m[2][1]);
    // Frame 6 gives column 2 and row 1, so u runs from 0.515625 to 0.734375 and v from 0.265625 to
    // 0.484375.
    const int column = frame & 3, row = (frame >> 2) & 3;
    const float uL = kCellStart + 0.25f * float(column), uR = kCellEnd + 0.25f * float(column);
    const float vT = kCellStart + 0.25f * float(row), vB = kCellEnd + 0.25f * float(row);
    const CVector corners[4] = {c + (a + b) * h, c + (b - a) * h, c - (a + b) * h, c + (a - b) * h};
    const float us[4] = {uR, uL, uL, uR}, vs[4] = {vT, vT, vB, vB};
    SD3DLVertex* v = vertices + vertexCount;
    for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, corners[i].z, 0, colour, 0, us[i], vs[i]};
    const unsigned short base = static_cast<unsigned short>(vertexCount);
    const unsigned short tri[6] = {0, 2, 1, 0, 3, 2};
    unsigned short* f = faces + faceCount * 3;
    // The triangle indices count from the start of the whole list, hence the base of this quad is
    // added.
    for (int i = 0; i < 6; ++i) f[i] = static_cast<unsigned short>(base + tri[i]);
    vertexCount += 4;
    faceCount += 2;
    return true;
}

// --- droplets ---------------------------------------------------------------

void CBloodParticle::process() {
    frame += kFramesPerSecond * frameSeconds;
    // One subtraction is enough while a frame lasts less than 16/30 s.
    if (frame >= kAtlasFrames) frame -= kAtlasFrames;
    if (frame < 0.0f) frame += kAtlasFrames;
    CVorakParticle::process();
}

int CBloodParticle::hit(CVector* normal) {
    return leaveSplat(position, *normal, bloodType);
}

void CBloodParticle::addToPolyList(SGoreQuadList& list, const CMatrix& face) const {
    CVector p = position, v = velocity;
    const int cell = int(frame);
    for (int i = 0; i < 4; ++i) {
        list.addQuad(p, kDropletHalfSize, face, colour, cell);
        // Walks back along the path from the current position, undoing gravity as it goes. At
        // speed 30 the quads lie about 0.1 apart.
        p = p - v * kTrailStep;
        v = v - acceleration * kTrailStep;
    }
}

// --- mist -------------------------------------------------------------------

void CBloodMist::process() {
    age += kFramesPerSecond * frameSeconds;
    if (age >= kAtlasFrames) {
        life = 0.0f;
        return;
    }
    // Zeroed before each base step so that the launch speed and the pull of gravity don't build up
    // from frame to frame.
    velocity = CVector(0, 0, 0);
    CVorakParticle::process();
}

int CBloodMist::hit(CVector* normal) {
    return leaveSplat(position, *normal, bloodType);
}

void CBloodMist::addToPolyList(SGoreQuadList& list, const CMatrix& face) const {
    const int n = int(age);
    // Age stays below 16 while the puff lives, so alpha stays above zero. At age 8 alpha is 127
    // and the half size is 2.
    const unsigned alpha = unsigned(int(255.0f * (1.0f - age / kAtlasFrames)));
    list.addQuad(position, 0.25f * float(n), face, (colour & 0x00FFFFFFu) | (alpha << 24), n);
}

// --- life force -------------------------------------------------------------

void CLifeForceParticle::process() {
    if (!moving || life <= 0.0f) return;
    life -= frameSeconds;
    if (life < 0.0f) life = 0.0f;
    if (life <= 0.0f) return;
    // The fraction of life left. A totalLife of zero gives 0, which avoids the division and puts
    // the particle at the centre.
    const float share = totalLife > 0.0f ? life / totalLife : 0.0f;
    angle += kPi * frameSeconds;
    position.x = centre.x + radius * share * std::sin(angle);
    position.z = centre.z + radius * share * std::cos(angle);
    // Scales the current height offset, not the starting one, so the shares multiply up: an offset
    // of 1 with shares 0.9 and 0.8 becomes 0.9, then 0.72. The orbit radius shrinks in proportion
    // to the share alone.
    position.y = centre.y + share * (position.y - centre.y);
}

void CLifeForceParticle::addToPolyList(SGoreQuadList& list, const CMatrix& face) const {
    list.addQuad(position, halfSize, face, (colour & 0x00FFFFFFu) | 0xFF000000u, frame);
}
