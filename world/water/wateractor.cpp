// The water actor: its archive, the buffers set-up builds, the wave step,
// the rise and fall, and the two layers it draws.
#include "world/water/wateractor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Runs a rectangular pool as an actor, with its own wave grid, a rise and fall started by events,
// and a surface drawn in one or two layers. archive fills the settings, setup checks them and
// builds the buffers, and colorMe bakes colour and light into the vertices. After that process
// steps the waves and the move, and renderTransparent copies the grid heights into the vertices
// and draws them. Drawing also records visibility, and process does nothing for an actor that was
// not visible.
ACTOR_TYPE_DEFINE(CWaterActor, CVorakActor, 12);

// Shared by all water actors; the setup of each passes the whole table to CMini3D::texture.
textureStruct CWaterActor::waterTextures[kWaterActorFrames] = {
    {0, 0, "water00.tif", 0}, {0, 0, "water01.tif", 0}, {0, 0, "water02.tif", 0}, {0, 0, "water03.tif", 0},
    {0, 0, "water04.tif", 0}, {0, 0, "water05.tif", 0}, {0, 0, "water06.tif", 0}, {0, 0, "water07.tif", 0},
    {0, 0, "water08.tif", 0}, {0, 0, "water09.tif", 0}, {0, 0, "water10.tif", 0}, {0, 0, "water11.tif", 0},
    {0, 0, "water12.tif", 0}, {0, 0, "water13.tif", 0}, {0, 0, "water14.tif", 0}, {0, 0, "water15.tif", 0},
};

namespace {

constexpr int kOldestVersion = 8;

// A colour channel of the archive, held to 0..255.
unsigned channel(int c) { return c < 0 ? 0u : c > 255 ? 255u : unsigned(c); }

// Setting the pointer to null makes a repeated release harmless, which freeBuffers needs because
// both setup and the destructor call it.
template <class T>
void release(T*& p) {
    delete[] p;
    p = nullptr;
}

}  // namespace

// The values here also stand for fields that an older archive does not hold. The buffer pointers
// must start null because setup frees them before it allocates.
CWaterActor::CWaterActor()
    : size(64.0f, 0.1f, 64.0f),
      opacity(0.5f),
      dampen(1.0f),
      calmH(128.0f),
      waterV(400.0f),
      initRandDH(0.25f),
      maxWaterX(8),
      maxWaterZ(8),
      tileScale(8.0f),
      isRefractive(0),
      waterR(255),
      waterG(255),
      waterB(255),
      vertexCount(0),
      vertexBuffer(nullptr),
      refractionBuffer(nullptr),
      triangleCount(0),
      indexBuffer(nullptr),
      heightGrid(nullptr),
      previousGrid(nullptr),
      olderGrid(nullptr),
      cellX(0.0f),
      cellZ(0.0f),
      gridX(0),
      gridZ(0),
      animTime(0.0f),
      heightDelta(0.0f),
      timeToMoveUp(1.0f),
      timeToMoveDown(1.0f),
      param(0.0f),
      state(kWaterActorDown),
      baseY(0.0f) {
    snprintf(moveUpEvent, sizeof moveUpEvent, "none");
    snprintf(moveDownEvent, sizeof moveDownEvent, "none");
    renderOpaque = 0;
    renderTransparentFlag = 1;
}

CWaterActor::~CWaterActor() { freeBuffers(); }

// Clearing the grid sides along with the buffers leaves no stale size behind; setup sets them
// again only after its allocations succeed.
void CWaterActor::freeBuffers() {
    release(heightGrid);
    release(previousGrid);
    release(olderGrid);
    release(indexBuffer);
    CMini3D::free32(vertexBuffer);
    vertexBuffer = nullptr;
    CMini3D::free32(refractionBuffer);
    refractionBuffer = nullptr;
    gridX = gridZ = 0;
}

// Later fields are read only from versions that have them. A version 10 archive supplies tileScale
// but keeps the constructor's white colour, no refraction and no movement.
void CWaterActor::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    if (v < kOldestVersion) GTFO("Legacy CWaterActor version %d not supported", v);
    archiveVector(&size, "size");
    archiveFloat(&opacity, "opacity");
    archiveInt(&maxWaterX, "maxWaterX");
    archiveInt(&maxWaterZ, "maxWaterZ");
    archiveFloat(&dampen, "dampen");
    archiveFloat(&waterV, "waterV");
    archiveFloat(&calmH, "calmH");
    archiveFloat(&initRandDH, "initRandDH");
    if (v >= 9) archiveFloat(&tileScale, "tileScale");
    if (v >= 11) {
        archiveInt(&isRefractive, "isRefractive");
        archiveInt(&waterR, "waterR");
        archiveInt(&waterG, "waterG");
        archiveInt(&waterB, "waterB");
    }
    if (v >= 12) {
        archiveFloat(&heightDelta, "heightDelta");
        archiveFloat(&timeToMoveUp, "timeToMoveUp");
        archiveFloat(&timeToMoveDown, "timeToMoveDown");
        archiveString(moveUpEvent, "moveUpEvent");
        archiveString(moveDownEvent, "moveDownEvent");
        archiveFloat(&param, "param");
        archiveInt(&state, "state");
    }
}

bool CWaterActor::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // Finds the lowered height from an actor that may have been archived partway up. With
    // location.y 25, heightDelta 10 and param 0.5 the base is 20, and process arrives at 25 again.
    baseY = location.y - heightDelta * param;

    // The grid's sides divide the pool's size, and its points are reached by
    // 16-bit indices.
    const long long points = (long long)maxWaterX * (long long)maxWaterZ;
    // The product is formed in 64 bits because two large sides, such as 100000 by 100000, would
    // overflow an int and could slip under the limit.
    if (maxWaterX < kWaterActorMinGrid || maxWaterZ < kWaterActorMinGrid || points > kWaterActorMaxPoints)
        GTFO("Water actor %s has a grid of %d x %d points; each side needs at least %d and the grid at most %d "
             "points",
             name, maxWaterX, maxWaterZ, kWaterActorMinGrid, kWaterActorMaxPoints);
    // The alpha of the vertex colours is one byte.
    if (opacity > 1.0f) opacity = 1.0f;
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(opacity >= 0.0f)) opacity = 0.0f;

    // Frees what an earlier setup built, so the actor can be set up again without leaking.
    freeBuffers();
    const int count = int(points);
    // Sides count points, not cells: 8 x 8 points make 7 x 7 cells, hence 294 indices and 98
    // triangles.
    const int indexCount = (maxWaterX - 1) * (maxWaterZ - 1) * 6;
    heightGrid = new (std::nothrow) float[size_t(count)];
    previousGrid = new (std::nothrow) float[size_t(count)];
    olderGrid = new (std::nothrow) float[size_t(count)];
    indexBuffer = new (std::nothrow) unsigned short[size_t(indexCount)];
    if (!heightGrid || !previousGrid || !olderGrid || !indexBuffer) GTFO("Out of memory allocating water");
    vertexBuffer = static_cast<SD3DLVertex*>(CMini3D::alloc32(count));
    if (isRefractive) refractionBuffer = static_cast<SD3DLVertex*>(CMini3D::alloc32(count));
    gridX = maxWaterX;
    gridZ = maxWaterZ;

    for (int i = 0; i < count; ++i) heightGrid[i] = previousGrid[i] = olderGrid[i] = calmH;
    // A point gets the same random height in all three grids, so it starts displaced but not
    // moving. The outermost points are left at calmH.
    if (initRandDH != 0.0f)
        for (int z = 1; z <= maxWaterZ - 2; ++z)
            for (int x = 1; x <= maxWaterX - 2; ++x) {
                const int i = z * maxWaterX + x;
                heightGrid[i] = previousGrid[i] = olderGrid[i] = fRand(calmH - initRandDH, calmH + initRandDH);
            }

    int n = 0;
    for (int z = 0; z < maxWaterZ - 1; ++z)
        for (int x = 0; x < maxWaterX - 1; ++x) {
            // With 8 points a row the first cell has the corners 0, 1, 8 and 9, giving the
            // triangles 0, 8, 9 and 0, 9, 1.
            const int p00 = z * maxWaterX + x, p10 = p00 + 1, p01 = p00 + maxWaterX, p11 = p01 + 1;
            unsigned short* f = indexBuffer + n;
            f[0] = (unsigned short)p00, f[1] = (unsigned short)p01, f[2] = (unsigned short)p11;
            f[3] = (unsigned short)p00, f[4] = (unsigned short)p11, f[5] = (unsigned short)p10;
            n += 6;
        }
    triangleCount = n / 3;

    cellX = size.x / float(maxWaterX - 1);
    cellZ = size.z / float(maxWaterZ - 1);
    const float half = 0.5f * (size.x > size.z ? size.x : size.z);
    // Keeps texture coordinates within -8 to 8 by enlarging the tile when the pool is too big. A
    // 200-unit side has a half of 100, and 100 / 8 = 12.5 exceeds 8, so tileScale becomes 12.5; a
    // 64-unit side keeps the default.
    if (half / tileScale > 8.0f) tileScale = half / 8.0f;

    CBoundingBox3D box;
    box.min = CVector(-size.x / 2.0f, -0.1f, -size.z / 2.0f);
    box.max = CVector(size.x / 2.0f, 0.1f + size.y, size.z / 2.0f);
    setBoundingBox(box);

    for (textureStruct& t : waterTextures) CMini3D::texture(&t, 0);
    // Must come after the grids, cell sizes and tileScale are final, since the vertices are
    // computed from them.
    colorMe();
    return true;
}

// Rebuilds everything in the vertices that stays fixed between draws. Light is sampled once for
// each point, so it is refreshed only when this is called: at setup and when a rise or fall ends.
void CWaterActor::colorMe() {
    if (!vertexBuffer) return;
    vertexCount = gridX * gridZ;
    const unsigned alpha = unsigned(255.0f * opacity);
    const CVector here = location.pos();
    for (int z = 0; z < gridZ; ++z)
        for (int x = 0; x < gridX; ++x) {
            const int i = z * gridX + x;
            SD3DLVertex& v = vertexBuffer[i];
            const float lx = float(x) * cellX - size.x / 2.0f;
            const float lz = float(z) * cellZ - size.z / 2.0f;
            v.x = lx;
            v.y = heightGrid[i];
            v.z = lz;
            v.reserved = 0;

            // The light is taken at the point's turned and moved position, at the actor's own
            // height and with an upright normal, so waves do not change the colour.
            const CVector world = here + dirMat.xformB2I(CVector(lx, 0.0f, lz));
            SVertex probe;
            probe.x = world.x, probe.y = world.y, probe.z = world.z;
            probe.nx = 0.0f, probe.ny = 1.0f, probe.nz = 0.0f;
            probe.u = probe.v = 0.0f;
            const unsigned light = gSet->lightVertex(&probe);
            // Multiplies the actor's colour by the light with 255 as full strength: 128 under a
            // light of 128 gives 64.
            const unsigned r = channel(waterR) * ((light >> 16) & 0xFF) / 255u;
            const unsigned g = channel(waterG) * ((light >> 8) & 0xFF) / 255u;
            const unsigned b = channel(waterB) * (light & 0xFF) / 255u;
            v.color = (alpha << 24) | (r << 16) | (g << 8) | b;
            v.specular = 0;
            v.u = lx / tileScale;
            v.v = lz / tileScale;
            if (isRefractive && refractionBuffer) {
                // The refraction layer shares position but is plain white, so the picture behind
                // is not tinted. Its texture coordinates are replaced while drawing.
                refractionBuffer[i] = v;
                refractionBuffer[i].color = 0xFFFFFFFFu;
            }
        }
}

// Waves, animation and event checks all pause while the actor is out of sight, so a rise or fall
// resumes from where it stopped.
void CWaterActor::process(float dt) {
    if (!wasVisible() || !heightGrid) return;
    animTime += 16.0f * dt;
    if (animTime >= 16.0f) animTime -= 16.0f;

    const int count = gridX * gridZ;
    // The older grid must be filled first, otherwise the heights from two steps ago would be lost.
    memcpy(olderGrid, previousGrid, sizeof(float) * size_t(count));
    memcpy(previousGrid, heightGrid, sizeof(float) * size_t(count));
    const float s = 0.01f * waterV / calmH;
    const float k = s * s;
    // Skipping the outermost points keeps the neighbour reads inside the arrays and pins the
    // pool's edge at calmH, from which waves reflect.
    for (int z = 1; z < gridZ - 1; ++z)
        for (int x = 1; x < gridX - 1; ++x) {
            const int i = z * gridX + x;
            const float sum = previousGrid[i - 1] + previousGrid[i + 1] + previousGrid[i - gridX] + previousGrid[i + gridX];
            heightGrid[i] = k * sum + (2.0f - 4.0f * k) * previousGrid[i] - olderGrid[i];
        }
    // dampen scales the distance from calm: at 0.99 a wave of 2 becomes 1.98, and at 1 nothing is
    // taken away.
    for (int i = 0; i < count; ++i) heightGrid[i] = (heightGrid[i] - calmH) * dampen + calmH;

    // The second test overrides the first, so with both events active the water falls. A new event
    // can also turn a move round midway, since param is kept.
    if (worldImports().conditionActive(moveUpEvent)) state = kWaterActorRising;
    if (worldImports().conditionActive(moveDownEvent)) state = kWaterActorFalling;
    switch (state) {
        case kWaterActorDown:
            param = 0.0f;
            break;
        case kWaterActorRising:
            // The step is fixed per call rather than scaled by dt: with timeToMoveUp at 1 a full
            // rise takes about 100 processed frames.
            param += 0.01f / timeToMoveUp;
            if (param > 1.0f) {
                param = 1.0f;
                state = kWaterActorUp;
                colorMe();
            }
            break;
        case kWaterActorUp:
            param = 1.0f;
            break;
        case kWaterActorFalling:
            param -= 0.01f / timeToMoveDown;
            if (param < 0.0f) {
                param = 0.0f;
                state = kWaterActorDown;
                colorMe();
            }
            break;
        default:
            // state can come straight from the archive, so an unknown value is possible and is
            // fatal here.
            GTFO("CWaterActor::process - Bad state");
    }
    // The height is derived from the base each time instead of being added up, so rounding does
    // not build up over repeated moves.
    location.y = baseY + heightDelta * param;
}

// Returns true only when the surface was drawn; the shadow pass and an actor out of sight give
// false.
bool CWaterActor::renderTransparent() {
    if (gSet->getShadowRenderMode()) return false;
    const int frame = int(animTime) & (kWaterActorFrames - 1);
    // The bounding box is relative to the actor, so the test must run under the actor's transform.
    // The visibility it records is what the check below and process rely on.
    instance();
    if (gSet->isBoxVisible(boundingBox)) updateLastFrameNumberVisible();
    instanceRestore();
    if (!wasVisible() || !vertexBuffer) return false;

    const bool refract = isRefractive && refractionBuffer &&
                         worldImports().renderViewVisionMode() != 2;
    if (refract) gSet->selectBackBufferTexture();

    instance();
    // Grid heights lie around calmH, so shifting down by it puts calm water at the actor's own
    // height.
    CMini3D::translate(CVector(0.0f, -calmH, 0.0f));
    const int count = gridX * gridZ;
    for (int i = 0; i < count; ++i) {
        SD3DLVertex& v = vertexBuffer[i];
        v.y = heightGrid[i];
        if (!refract) continue;
        SD3DLVertex& r = refractionBuffer[i];
        r.y = v.y;
        // The screen position is taken from the calm height and not from the wave, so a vertex
        // moves up and down while its picture coordinates stay put.
        const float p[3] = {v.x, calmH, v.z};
        STVertex view;
        CMini3D::rotatePoint(p, &view);
        if (!(view.outcode & 0x10)) {
            // Maps the view to 0..1 with v running downward: a view point with x 5, y 5 and z 10
            // gives u 0.75 and v 0.25.
            const float inv = 1.0f / view.z;
            r.u = 0.5f + 0.5f * view.x * inv;
            r.v = 0.5f - 0.5f * view.y * inv;
        } else {
            // These points are not divided by view.z but pinned to a picture edge. A coordinate
            // with no bit set keeps the value it had before.
            if (view.outcode & 0x01) r.u = 1.0f;
            if (view.outcode & 0x02) r.u = 0.0f;
            if (view.outcode & 0x04) r.v = 0.0f;
            if (view.outcode & 0x08) r.v = 1.0f;
        }
    }
    if (refract) {
        // The picture behind is drawn first and without blending, so that the animated layer can
        // be blended over it.
        CMini3D::disableBlend();
        CMini3D::setTextureClamp(3, 0);
        CMini3D::polyList(refractionBuffer, count, indexBuffer, triangleCount);
    }
    CMini3D::texture(&waterTextures[frame], 0);
    if (opacity < 1.0f) CMini3D::enableBlend();
    CMini3D::setTextureClamp(0, 0);
    CMini3D::polyList(vertexBuffer, count, indexBuffer, triangleCount);
    CMini3D::disableBlend();
    // Undone in the reverse order of set-up: first the shift by calmH, then the actor's transform.
    CMini3D::translateRestore();
    instanceRestore();
    return true;
}
