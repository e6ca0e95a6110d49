// The gore manager: splats, pools, the particle pools' frame and drawing,
// surface changes, reset and caching.
#include "effects/gore/gore.h"

#include <cmath>
#include <initializer_list>

#include "effects/bodypart/bodypart.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/heap.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

// Keeps the marks, pools and flying blood of the level in fixed arrays and draws them. The create
// methods fill ring slots, overwriting the oldest when a ring is full; process steps the
// particles, grows the pools and sets the flags by which renderTransparent decides what to draw,
// so it has to run first. render draws the splats, pools and body parts. init supplies the vertex
// buffers and kill frees them, while reset empties the contents and keeps the buffers. When level
// parts break or vanish, roomPartsChanged removes the marks that lay on them.
CGore ourGore;
CGore* gGore = &ourGore;

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kGoreRayPurpose = 6;
// A droplet takes four quads, or 16 vertices, so 3200 serve 200 droplets. A puff or a life-force
// particle takes one quad, so 80 and 800 serve 20 and 200. Raise these together with the pool
// sizes, or addQuad drops the excess.
constexpr int kDropletVertices = 3200, kMistVertices = 80, kLifeForceVertices = 800;
constexpr int kPoolVertices = kMaxBloodPools * 4;
constexpr int kMaxGlobsPerCall = 20;
constexpr float kParticleLife = 5.0f;
constexpr float kPoolGrowthRate = 4.0f;
// The timer gains 4 a second, so a pool is full after 4 s. The cap lies just above this limit so
// that a capped timer still passes the test that stops the growth.
constexpr float kPoolFullTimer = 16.0f;
constexpr float kPoolTimerCap = 16.1f;
constexpr float kPoolLift = 0.1f;
constexpr float kPoolRayLength = 10.0f;
constexpr float kPoolDeleteRadius = 1.0f;
constexpr float kCellSpan = 0.234375f;
// Leaves a margin of 1/128 on both sides of a quarter-wide atlas cell: the first runs from
// 0.0078125 to 0.2421875.
constexpr float kCellOrigin = 1.0f / 128.0f;
constexpr float kCornerRayDepth = 0.5f;
constexpr float kFootprintFloorY = 0.95f;
constexpr unsigned kPaleMark = 0x3FFFFFFFu;  // (63, 255, 255, 255)
constexpr int kPolyTypeBlended = 0x40, kPolyTypeOpaque = 0xc0;

// Two triangles, or six indices, for every four vertices, which is the capacity addQuad relies on.
unsigned short dropletFaces[kDropletVertices / 2 * 3];
unsigned short mistFaces[kMistVertices / 2 * 3];
unsigned short lifeForceFaces[kLifeForceVertices / 2 * 3];
// The splats' triangles: (0, 1, 2) and (0, 2, 3) of each splat's four
// vertices, the same every frame; only the vertices go in the heap buffer.
unsigned short splatFaces[kMaxSplats * 6];
// Runs once during static initialisation. Splat 2 gets the indices 8, 9, 10 and 8, 10, 11. The
// indices are 16 bits wide, so kMaxSplats times 4 must not exceed 65536.
const bool splatFacesBuilt = [] {
    for (int i = 0; i < kMaxSplats; ++i) {
        const unsigned short b = static_cast<unsigned short>(i * 4);
        unsigned short* f = splatFaces + i * 6;
        f[0] = b;
        f[1] = static_cast<unsigned short>(b + 1);
        f[2] = static_cast<unsigned short>(b + 2);
        f[3] = b;
        f[4] = static_cast<unsigned short>(b + 2);
        f[5] = static_cast<unsigned short>(b + 3);
    }
    return true;
}();

// The gore's rays: rooms and breakable pieces, no actors. The splats' short
// rays against the level take the first surface they meet; the pool's ray
// through the scene takes the nearest, so that a pool lies on the top of a
// platform and not on the ground under it.
bool goreRay(const CVector& from, const CVector& to, CCollisionInfo& q, bool throughScene) {
    q.ignoreAllActors();
    q.purpose = kGoreRayPurpose;
    q.stopAtFirstHit = !throughScene;
    q.setupRay(from, to);
    return throughScene ? worldImports().sceneCollision(q) : worldImports().levelCollision(q);
}

SGoreSurface surfaceOf(const CCollisionInfo& q) {
    SGoreSurface s;
    s.room = q.hitRoom;
    s.breaker = q.hitBreaker;
    // The part number has two meanings: a piece of the breaker when one was hit, otherwise a
    // collision part of the room. surfaceGone reads it by the same rule.
    s.part = q.hitBreaker >= 0 ? q.hitPart : q.hitRoomPart;
    return s;
}

// Whether the surface a mark lies on has been broken away or hidden.
bool surfaceGone(const SGoreSurface& s) {
    // Whatever can't be looked up counts as still there, so a mark with an unknown surface or an
    // index out of range is kept.
    if (s.part < 0 || !gPortalSet) return false;
    const CPortalSet& set = *gPortalSet;
    if (s.breaker >= 0) {
        if (s.breaker >= set.breakerCount || !set.breakers) return false;
        const CBreaker& b = set.breakers[s.breaker];
        return s.part < b.partCount && b.parts && !b.parts[s.part].visible;
    }
    // Reached with a negative breaker index; -1 alone means the mark lies on a room part.
    if (s.breaker != -1 || s.room < 0 || s.room >= set.roomCount || !set.rooms[s.room]) return false;
    const CRoom& r = *set.rooms[s.room];
    return s.part < r.collisionPartCount && r.collisionParts &&
           (r.collisionParts[s.part].flags & kRoomPartFlagDisabled) != 0;
}

// Reverses bloodColor by exact comparison. It suits pool vertices, which are coloured with
// bloodColor, but not red splats, whose splatColor differs and would come back as kBloodNone.
int bloodTypeOfColor(unsigned c) {
    if (c == CGore::bloodColor(kBloodRed)) return kBloodRed;
    if (c == CGore::bloodColor(kBloodGreen)) return kBloodGreen;
    if (c == CGore::bloodColor(kBloodBlack)) return kBloodBlack;
    return kBloodNone;
}

void addDrawCounts(CGore& gore, int polys, int vertices) {
    // The renderer's counters keep running, so the caller notes them before drawing and the
    // difference is what the gore added.
    gore.drawnPolyCount += CMini3D::polyCount - polys;
    gore.drawnVertexCount += CMini3D::vertexCount - vertices;
}
}  // namespace

CGore::CGore()
    : allocTemp(ourMalloc),
      freeTemp(ourFree),
      splatTexture{0, 0, "BLOOD.TIF", 0},
      bloodGlob{13, 0, "GUTSTRIP1.TIF", 0},
      lifeForce{13, 0, "DUSTSTRIP1.TIF", 0},
      poolTexture{13, 0, "BLOOD_POOL.TIF", 0} {
    (void)splatFacesBuilt;
    // The index arrays are static and stay attached for good; the vertex buffers come and go with
    // init and kill.
    bloodParticleQuads.faces = dropletFaces;
    bloodMistQuads.faces = mistFaces;
    lifeForceQuads.faces = lifeForceFaces;
    for (int i = 0; i < kMaxBloodPools; ++i) {
        poolTimer[i] = 0.0f;
        poolLive[i] = false;
    }
}

unsigned CGore::bloodColor(int blood) {
    switch (blood) {
        case kBloodRed: return 0xFF460505u;    // (255, 70, 5, 5)
        case kBloodGreen: return 0xFF145005u;  // (255, 20, 80, 5)
        case kBloodBlack: return 0xFF040506u;  // (255, 4, 5, 6)
        default: return 0xFF000000u;
    }
}

unsigned CGore::splatColor(int blood) { return blood == kBloodRed ? 0xFF820A14u : bloodColor(blood); }

void CGore::init() {
    auto take = [](SGoreQuadList& list, int count) {
        // A buffer already held is kept, so calling init again doesn't allocate a second one.
        if (!list.vertices) list.vertices = static_cast<SD3DLVertex*>(CMini3D::alloc32(count));
        list.maxVertices = count;
    };
    take(bloodParticleQuads, kDropletVertices);
    take(bloodMistQuads, kMistVertices);
    take(lifeForceQuads, kLifeForceVertices);
    if (!poolVertexList) {
        poolVertexList = static_cast<SD3DLVertex*>(CMini3D::alloc32(kPoolVertices));
        for (int i = 0; i < kPoolVertices; ++i) poolVertexList[i] = {0, 0, 0, 0, 0, 0, 0, 0};
    }
}

void CGore::kill() {
    for (SGoreQuadList* list : {&bloodParticleQuads, &bloodMistQuads, &lifeForceQuads}) {
        if (list->vertices) CMini3D::free32(list->vertices);
        // Nulled so that a later init allocates again and so that addQuad, createBloodPool,
        // process and render see that there is no buffer.
        list->vertices = nullptr;
        list->maxVertices = 0;
    }
    if (poolVertexList) CMini3D::free32(poolVertexList);
    poolVertexList = nullptr;
}

void CGore::reset() {
    nextBloodParticle = nextBloodMist = nextLifeForceParticle = 0;
    for (CBloodParticle& p : bloodParticleList) p.reset();
    for (CBloodMist& p : bloodMistList) p.reset();
    for (CLifeForceParticle& p : lifeForceParticleList) p.reset();
    maxBloodParticleTimer = maxBloodMistParticleTimer = maxLifeForceParticleTimer = 0.0f;
    drawBloodParticles = drawBloodMist = drawLifeForce = false;
    // The old splat entries stay in the array; a count of zero keeps them from being compared or
    // drawn.
    nextSplat = splatCount = 0;
    nextPool = poolVertexCount = poolFaceCount = 0;
    for (int i = 0; i < kMaxBloodPools; ++i) {
        poolTimer[i] = 0.0f;
        poolLive[i] = false;
        poolPos[i] = CVector(0, 0, 0);
        poolHit[i] = SGoreSurface();
    }
    resetBodyParts();
}

void CGore::load(CInStream&) {}

// --- splats -----------------------------------------------------------------

void CGore::createBloodSplat(CVector* point, CVector* normal, ESplatType kind, EBloodType blood) {
    // For a footprint, normal carries no surface normal: its y is the heading of the print in
    // radians, used for the spin below. The surface normal comes from the level instead.
    CVector p = *point, n = *normal, orient;
    float half;
    if (kind == kSplatFootprint) {
        CCollisionInfo q;
        const CVector up(0, 1, 0);
        // Looks from 1 above to 1 below the point and gives up without a nearly level floor: a
        // normal y of 0.95 is a slope of about 18 degrees.
        if (!goreRay(p + up, p - up, q, false) || q.hitNormal.y < kFootprintFloorY) return;
        p = q.hitPoint;
        n = up;
        orient = delta2Orient(n);
        orient.z = kPi + normal->y;
        half = 0.4f;
    } else {
        orient = delta2Orient(n);
        // A spray gets a random spin within its plane so that repeated marks look different; the
        // other kinds keep the orientation derived from the normal.
        if (kind == kSplatSpray) orient.z = fRand(0.0f, 2.0f * kPi);
        half = kind == kSplatBulletHole ? 0.125f : fRand(0.25f, 1.0f);
    }
    CMatrix m;
    m.genMatrix(orient);
    // The matrix columns are the axes of the mark: a and b span its plane, and the third points
    // away from the surface and carries the lift.
    const CVector a(m.m[0][0], m.m[1][0], m.m[2][0]);
    const CVector b(m.m[0][1], m.m[1][1], m.m[2][1]);
    const CVector axisN(m.m[0][2], m.m[1][2], m.m[2][2]);

    int row = 0, column = 0;
    bool mirrored = false;
    unsigned colour = splatColor(blood);
    float lift = 0.1f;
    switch (kind) {
        case kSplatSpray:
            // The low two bits pick one of the four columns of the row.
            column = randomDraw() & 3;
            lift = 0.15f;
            break;
        case kSplatDrip:
            row = 1;
            column = randomDraw() & 3;
            break;
        case kSplatFootprint:
            row = 2;
            colour = bloodColor(blood);
            break;
        case kSplatBulletHole:
            row = 2;
            // Column 0 of this row belongs to the footprint, so the bullet holes start at column
            // 1.
            column = iRand(1, 3);
            colour = kPaleMark;
            break;
        case kSplatPale:
        case kSplatPaleMirrored:
            row = 3;
            column = randomDraw() & 3;
            mirrored = kind == kSplatPaleMirrored;
            colour = kPaleMark;
            break;
    }

    for (int i = 0; i < splatCount; ++i) {
        // Blanked splats keep their old position in splatPos, so without this test they would
        // still block new marks there.
        if (splatList[i].color == 0) continue;  // blanked
        // Drops a mark whose centre lies closer to an existing one than half its own half size:
        // with a half size of 0.8, within 0.4. This keeps repeated hits on one spot from filling
        // the ring.
        if ((splatPos[i] - p).length() < half * 0.5f) return;
    }

    // Raised off the surface so that the quad doesn't fight it in the depth test, and so that the
    // corner rays start in front of it.
    const CVector lifted = p + axisN * lift;
    const CVector corners[4] = {lifted + a * half + b * half, lifted - a * half + b * half,
                                lifted - a * half - b * half, lifted + a * half - b * half};
    SSplat s{};
    for (int c = 0; c < 4; ++c) {
        CCollisionInfo q;
        // Each corner needs level surface behind it within 0.5, or the whole mark is dropped;
        // otherwise it could hang over an edge. Nothing has been stored yet, so a refused mark
        // uses no slot.
        if (!goreRay(corners[c], corners[c] - n * kCornerRayDepth, q, false)) return;
        // One surface is remembered for the mark, the one under the last corner. A mark across two
        // parts therefore goes away when that part does.
        if (c == 3) {
            const SGoreSurface surface = surfaceOf(q);
            s.room = surface.room;
            s.breaker = surface.breaker;
            s.part = surface.part;
        }
    }
    float uLow = kCellOrigin + 0.25f * float(column), uHigh = uLow + kCellSpan;
    if (mirrored) {
        // Mirrored marks count their columns from the right edge and run backwards: column 1 goes
        // from 0.75 down to 0.515625.
        uLow = 1.0f - 0.25f * float(column);
        uHigh = uLow - kCellSpan;
    }
    const float vLow = kCellOrigin + 0.25f * float(row), vHigh = vLow + kCellSpan;
    const float us[4] = {uHigh, uLow, uLow, uHigh}, vs[4] = {vLow, vLow, vHigh, vHigh};
    s.type = kind;
    s.color = colour;
    for (int c = 0; c < 4; ++c) {
        s.x[c] = corners[c].x;
        s.y[c] = corners[c].y;
        s.z[c] = corners[c].z;
        s.u[c] = us[c];
        s.v[c] = vs[c];
    }
    splatList[nextSplat] = s;
    // The unlifted centre, under the same index as the splat, for the spacing test above. Both
    // arrays have to be written together.
    splatPos[nextSplat] = p;
    if (splatCount < kMaxSplats) ++splatCount;
    // Once the ring is full, the next write replaces the oldest splat while the count stays at
    // kMaxSplats.
    nextSplat = (nextSplat + 1) % kMaxSplats;
}

void CGore::createBulletHole(CVector* point, CVector* normal) {
    // The blood type has no effect here, since this kind takes the pale colour.
    createBloodSplat(point, normal, kSplatBulletHole, kBloodNone);
}

// --- pools ------------------------------------------------------------------

void CGore::createBloodPool(CVector* point, EBloodType blood) {
    if (blood == kBloodNone || !poolVertexList) return;
    CCollisionInfo q;
    if (!goreRay(*point, *point - CVector(0, kPoolRayLength, 0), q, true)) return;
    const int i = nextPool;
    // The pool lies straight below the point given, at the height where the ray met the scene.
    const CVector c(point->x, q.hitPoint.y, point->z);
    poolPos[i] = c;
    // Kept so that roomPartsChanged can remove the pool along with what it lies on.
    poolHit[i] = surfaceOf(q);
    poolTimer[i] = 0.0f;
    poolLive[i] = true;
    // The vertex colour is also the record of the blood type: steppedInBlood reads it back, so it
    // must come from bloodColor.
    const unsigned colour = bloodColor(blood);
    const float y = c.y + kPoolLift;
    SD3DLVertex* v = poolVertexList + i * 4;
    // The corners start half a unit from the centre on both axes. process takes the direction of
    // growth from these offsets, so they must not be zero.
    v[0] = {c.x + 0.5f, y, c.z + 0.5f, 0, colour, 0, 0.96875f, 0.03125f};
    v[1] = {c.x - 0.5f, y, c.z + 0.5f, 0, colour, 0, 0.03125f, 0.03125f};
    v[2] = {c.x - 0.5f, y, c.z - 0.5f, 0, colour, 0, 0.03125f, 0.96875f};
    v[3] = {c.x + 0.5f, y, c.z - 0.5f, 0, colour, 0, 0.96875f, 0.96875f};
    const unsigned short b = static_cast<unsigned short>(i * 4);
    const unsigned short faces[6] = {3, 2, 1, 3, 1, 0};
    for (int k = 0; k < 6; ++k) poolFaceList[i * 6 + k] = static_cast<unsigned short>(b + faces[k]);
    // The counts grow until every slot has been used, then stay while slots are reused: three
    // pools make 12 vertices and 6 triangles.
    if (poolVertexCount < kPoolVertices) poolVertexCount += 4;
    if (poolFaceCount < kMaxBloodPools * 2) poolFaceCount += 2;
    nextPool = (nextPool + 1) % kMaxBloodPools;
}

void CGore::deleteBloodPool(CVector* point) {
    for (int i = 0; i < kMaxBloodPools; ++i) {
        if (!poolLive[i] || (poolPos[i] - *point).length() >= kPoolDeleteRadius) continue;
        poolLive[i] = false;
        poolPos[i] = CVector(0, 0, 0);
        if (!poolVertexList) continue;
        for (int k = 0; k < 4; ++k) {
            SD3DLVertex& v = poolVertexList[i * 4 + k];
            // Moves the corners to one point, so the slot stays in the drawn list but covers no
            // area. Closing the gap would break the fixed link between slot and vertices.
            v.x = v.y = v.z = 0.0f;
        }
    }
}

bool CGore::steppedInBlood(CVector& point, EBloodType* type) {
    for (int i = 0; i < kMaxBloodPools; ++i) {
        // Tests against a fixed radius, not the current size of the pool, and the first live pool
        // in slot order wins.
        if (!poolLive[i] || (poolPos[i] - point).length() >= kPoolStepRadius) continue;
        // type works both ways: it is overwritten just when the caller passes in something other
        // than kBloodNone, and left alone when no pool is near.
        if (type && *type != kBloodNone && poolVertexList)
            *type = static_cast<EBloodType>(bloodTypeOfColor(poolVertexList[i * 4].color));
        return true;
    }
    return false;
}

// --- droplets and mist -----------------------------------------------------

void CGore::createBloodGlob(CVector* point, CVector* velocity, EBloodType blood) {
    if (blood == kBloodNone) return;
    // Takes the next slot even if its droplet is still flying, so a burst larger than the pool
    // replaces the oldest droplets.
    CBloodParticle& p = bloodParticleList[nextBloodParticle];
    nextBloodParticle = (nextBloodParticle + 1) % kBloodParticlePoolSize;
    p.bloodType = blood;
    p.frame = float(iRand(0, 15));
    p.colour = bloodColor(blood);
    // Set before create, which reads the mode to decide on the impact prediction.
    p.collisionMode = 0;
    p.create(point, velocity, kParticleLife);
    // Restarted at the full life by each new droplet, so it lasts at least as long as the youngest
    // one and process can skip an idle pool.
    maxBloodParticleTimer = kParticleLife;
}

void CGore::createBloodGlobs(CVector* point, CVector* velocity, int count, EBloodType blood) {
    if (blood == kBloodNone) return;
    if (count > kMaxGlobsPerCall) count = kMaxGlobsPerCall;
    // Without a velocity each droplet gets its own random upward launch from the base create.
    if (!velocity) {
        for (int i = 0; i < count; ++i) createBloodGlob(point, nullptr, blood);
        return;
    }
    const CVector v = *velocity;
    const float speed = v.length();
    const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    // Pitch is negative upwards and heading 0 is +z: (0, 10, 0) gives a pitch of -90 degrees, (0,
    // 0, 5) gives 0 for both.
    const float pitch = -std::atan2(v.y, horizontal);
    const float heading = std::atan2(v.x, v.z);
    for (int i = 0; i < count; ++i) {
        const float dp = fRand(-kPi / 4.0f, kPi / 4.0f);
        const float dh = fRand(-kPi / 4.0f, kPi / 4.0f);
        CMatrix m;
        m.genMatrix(CVector(pitch + dp, heading + dh, 0.0f));
        // The third column is a unit direction, so the droplets keep the speed passed in and
        // differ in heading and pitch by up to 45 degrees.
        CVector d = CVector(m.m[0][2], m.m[1][2], m.m[2][2]) * speed;
        createBloodGlob(point, &d, blood);
    }
}

void CGore::createBloodMist(CVector* point, EBloodType blood) {
    if (blood == kBloodNone) return;
    CBloodMist& p = bloodMistList[nextBloodMist];
    // Wraps at kBloodMistInUse; process and renderTransparent stop at the same bound, so the three
    // must agree.
    nextBloodMist = (nextBloodMist + 1) % kBloodMistInUse;
    p.bloodType = blood;
    p.age = 0.0f;
    p.colour = bloodColor(blood);
    p.collisionMode = 0;
    p.create(point, nullptr, kParticleLife);
    // An upper bound: a puff ends by age after 16/30 s, long before its life of 5 s is spent.
    maxBloodMistParticleTimer = kParticleLife;
}

// --- the frame --------------------------------------------------------------

void CGore::process() {
    const float dt = frameSeconds;
    // Cleared first, so a pool whose timer has run out is no longer drawn.
    drawBloodParticles = drawBloodMist = drawLifeForce = false;
    if (maxBloodParticleTimer > 0.0f) {
        for (CBloodParticle& p : bloodParticleList)
            if (p.life > 0.0f) p.process();
        drawBloodParticles = true;
        maxBloodParticleTimer -= dt;
    }
    if (maxBloodMistParticleTimer > 0.0f) {
        for (int i = 0; i < kBloodMistInUse; ++i)
            if (bloodMistList[i].life > 0.0f) bloodMistList[i].process();
        drawBloodMist = true;
        maxBloodMistParticleTimer -= dt;
    }
    if (maxLifeForceParticleTimer > 0.0f) {
        for (CLifeForceParticle& p : lifeForceParticleList)
            if (p.life > 0.0f) p.process();
        drawLifeForce = true;
        maxLifeForceParticleTimer -= dt;
    }
    if (poolVertexList) {
        for (int i = 0; i < kMaxBloodPools; ++i) {
            if (!poolLive[i] || poolTimer[i] >= kPoolFullTimer) continue;
            poolTimer[i] += kPoolGrowthRate * dt;
            if (poolTimer[i] > kPoolTimerCap) poolTimer[i] = kPoolTimerCap;
            // The fourth root makes the pool spread fast and then slow down: the corner distance
            // is 1.5 at timer 1, after a quarter second, and 3 at timer 16.
            const float r = 1.5f * std::sqrt(std::sqrt(poolTimer[i]));
            const CVector& c = poolPos[i];
            for (int k = 0; k < 4; ++k) {
                SD3DLVertex& v = poolVertexList[i * 4 + k];
                const float dx = v.x - c.x, dz = v.z - c.z;
                const float len = std::sqrt(dx * dx + dz * dz);
                // A corner lying on the centre has no direction to grow in; skipping it avoids a
                // division by zero.
                if (!(len > 0.0f)) continue;
                v.x = c.x + dx / len * r;
                v.z = c.z + dz / len * r;
            }
        }
    }
    processBodyParts(dt);
}

// --- surface changes --------------------------------------------------------

void CGore::roomPartsChanged() {
    for (int i = 0; i < splatCount; ++i) {
        SSplat& s = splatList[i];
        if (s.color == 0) continue;
        // Relies on the part flags being up to date when this is called. The splat is blanked in
        // place, as moving the others would break their match with splatPos and the ring order;
        // colour 0 marks it.
        if (surfaceGone(SGoreSurface{s.room, s.breaker, s.part})) s = SSplat{};
    }
    for (int i = 0; i < poolVertexCount / 4; ++i) {
        if (!surfaceGone(poolHit[i])) continue;
        poolLive[i] = false;
        if (poolVertexList)
            for (int k = 0; k < 4; ++k) poolVertexList[i * 4 + k] = {0, 0, 0, 0, 0, 0, 0, 0};
    }
}

// --- drawing ----------------------------------------------------------------

void CGore::renderSplatList() {
    // The vertices are rebuilt on each call in a temporary buffer; if there is no memory, the
    // splats are left out of this draw and nothing else changes.
    auto* v = static_cast<SD3DLVertex*>(allocTemp(kSplatBufferBytes));
    if (!v) {
        debugPrint("Warning! Out of memory for temp splat vb\n");
        return;
    }
    const bool vanish = worldImports().renderViewVisionMode() == 2;
    for (int i = 0; i < splatCount; ++i) {
        const SSplat& s = splatList[i];
        // Depends on the order of ESplatType: the comparison takes in the bullet hole and the
        // kinds with higher values, so a new kind must be placed accordingly.
        const bool hidden = vanish && s.type >= kSplatBulletHole;
        // Hidden splats are collapsed to a point instead of skipped, because splatFaces expects
        // splat i at vertex 4i.
        for (int c = 0; c < 4; ++c)
            v[i * 4 + c] = {hidden ? 0.0f : s.x[c], hidden ? 0.0f : s.y[c], hidden ? 0.0f : s.z[c], 0, s.color, 0,
                            s.u[c], s.v[c]};
    }
    CMini3D::polyList(v, splatCount * 4, splatFaces, splatCount * 2);
    freeTemp(v);
}

void CGore::render() {
    const int polys = CMini3D::polyCount, vertices = CMini3D::vertexCount;
    CMini3D::setAlphaRef(0);
    CMini3D::enableClipping();
    // The setting covers splats and pools; the body parts below are drawn either way.
    if (gGame->showBloodDecals) {
        if (splatCount > 0) {
            CMini3D::texture(&splatTexture, 0);
            CMini3D::enableBlend();
            CMini3D::setOrigin(CVector(0, 0, 0));
            CMini3D::setPolyType(kPolyTypeBlended);
            renderSplatList();
            // Poly type and blending go back to opaque before anything else is drawn, here and
            // after the pools.
            CMini3D::setPolyType(kPolyTypeOpaque);
            CMini3D::disableBlend();
        }
        if (poolVertexCount > 0 && poolVertexList) {
            CMini3D::texture(&poolTexture, 0);
            CMini3D::enableBlend();
            CMini3D::setOrigin(CVector(0, 0, 0));
            CMini3D::setPolyType(kPolyTypeBlended);
            CMini3D::polyList(poolVertexList, poolVertexCount, poolFaceList, poolFaceCount);
            CMini3D::setPolyType(kPolyTypeOpaque);
            CMini3D::disableBlend();
        }
    }
    renderBodyParts();
    addDrawCounts(*this, polys, vertices);
}

void CGore::renderQuads(SGoreQuadList& list, textureStruct* texture, bool additive) {
    if (list.vertexCount == 0) return;
    CMini3D::texture(texture, 0);
    if (additive) {
        CMini3D::disableFog();
        CMini3D::setDestBlend(1);
        CMini3D::setOpacity(1.0f);
    }
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::enableBlend();
    CMini3D::setPolyType(kPolyTypeBlended);
    CMini3D::polyList(list.vertices, list.vertexCount, list.faces, list.faceCount);
    CMini3D::setPolyType(kPolyTypeOpaque);
    CMini3D::disableBlend();
    // Undoes the blend and fog changes made above, which would otherwise carry over into later
    // drawing.
    if (additive) {
        CMini3D::setDestBlend(0);
        CMini3D::enableFog();
    }
}

void CGore::renderTransparent() {
    const int polys = CMini3D::polyCount, vertices = CMini3D::vertexCount;
    CMini3D::enableClipping();
    CVector view = CMini3D::getViewOrientation();
    // Dropping the roll makes the quads face the view without tilting when it rolls.
    view.z = 0.0f;
    faceMatrix.genMatrix(view);
    if (drawBloodParticles) {
        // The lists are refilled from empty on each call, since the quads depend on the view. The
        // draw flags stay set until the next process, so several views can be drawn in one frame.
        bloodParticleQuads.vertexCount = bloodParticleQuads.faceCount = 0;
        for (const CBloodParticle& p : bloodParticleList)
            if (p.life > 0.0f) p.addToPolyList(bloodParticleQuads, faceMatrix);
        renderQuads(bloodParticleQuads, &bloodGlob, false);
    }
    if (drawBloodMist) {
        bloodMistQuads.vertexCount = bloodMistQuads.faceCount = 0;
        for (int i = 0; i < kBloodMistInUse; ++i)
            if (bloodMistList[i].life > 0.0f) bloodMistList[i].addToPolyList(bloodMistQuads, faceMatrix);
        renderQuads(bloodMistQuads, &bloodGlob, false);
    }
    if (drawLifeForce) {
        lifeForceQuads.vertexCount = lifeForceQuads.faceCount = 0;
        for (const CLifeForceParticle& p : lifeForceParticleList)
            if (p.life > 0.0f) p.addToPolyList(lifeForceQuads, faceMatrix);
        // Life force is drawn additively, unlike the blood, which blends by its alpha.
        renderQuads(lifeForceQuads, &lifeForce, true);
    }
    addDrawCounts(*this, polys, vertices);
}

void CGore::cacheTextures() {
    debugPrint("CGore::cacheTextures() {\n");
    // Selecting a texture is what gets it loaded, so going through the four here spares the first
    // draw that cost.
    CMini3D::texture(&bloodGlob, 0);
    CMini3D::texture(&lifeForce, 0);
    CMini3D::texture(&splatTexture, 0);
    CMini3D::texture(&poolTexture, 0);
    debugPrint("} CGore::cacheTextures()\n");
}
