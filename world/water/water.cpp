// The water surface: its grids and meshes, the waves, the height move and
// the drawing of the patches around the hero and the far mesh.
#include "world/water/water.h"

#include <cmath>
#include <new>

#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/vector.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

// Simulates and draws one level-wide water surface around the hero. Three wrapping grids hold the
// heights of now, one step ago and two steps ago; simulate advances them and centres the work on
// the hero, and render reads the same centre to place the patches and the far mesh. init must run
// before there is anything to simulate or draw, and a null first row or vertex buffer is how the
// other methods tell that it has not. The visibility flag set by process governs both the later
// waves and the drawing.
CWater ourWater;
CWater* gWater = &ourWater;

const char* const CWater::kRoomLimitedSetName = "";

namespace {

constexpr int kGridMask = kWaterGridSize - 1;
constexpr int kPatchSide = kWaterPatchCells + 1;  // vertices a side of a patch
constexpr int kPatchFaces = kWaterPatchCells * kWaterPatchCells * 2;

float randomWakeTimer = 0.0f;  // seconds to the next random drop
int waterNotVisible = 0;
int northEdge = 0, southEdge = 0, eastEdge = 0, westEdge = 0;  // the simulated rim, set by render
unsigned short patchFaces[kPatchFaces * 3];
int patchFaceCount = 0;

// Masking equals modulo only because the grid size is a power of two. It also brings negative
// cells into range: -1 gives 127 and 130 gives 2.
int wrap(int cell) { return cell & kGridMask; }

// v truncated toward zero; values past the int range stop at its ends, so
// that a far-off point still lands in some cell (NaN in cell 0).
int truncate(float v) {
    // NaN is the one value unequal to itself. The limits below are the largest floats that fit
    // under the int range, since casting a float outside that range is undefined.
    if (v != v) return 0;
    if (v <= -2147483520.0f) return -2147483647 - 1;
    if (v >= 2147483520.0f) return 2147483647;
    return static_cast<int>(v);
}

// Nulling the rows lets kill run twice, and makes heightRows[0] a valid test for whether a grid
// exists.
void freeRows(float** rows) {
    for (int z = 0; z < kWaterGridSize; ++z) {
        delete[] rows[z];
        rows[z] = nullptr;
    }
}

void allocRows(float** rows) {
    for (int z = 0; z < kWaterGridSize; ++z) {
        rows[z] = new (std::nothrow) float[kWaterGridSize];
        if (!rows[z]) GTFO("CWater::allocMemory - Out of it");
    }
}

// The face list is the same for each patch, so it is built on the first call and kept. For the
// first cell the corners are 0, 1, 9 and 10, giving the triangles 10, 1, 0 and 9, 10, 0.
void buildPatchFaces() {
    if (patchFaceCount) return;
    int n = 0;
    for (int r = 0; r < kWaterPatchCells; ++r)
        for (int c = 0; c < kWaterPatchCells; ++c) {
            const int w00 = kPatchSide * r + c, w01 = w00 + 1, w10 = w00 + kPatchSide, w11 = w10 + 1;
            unsigned short* f = patchFaces + n * 3;
            f[0] = (unsigned short)w11, f[1] = (unsigned short)w01, f[2] = (unsigned short)w00;
            f[3] = (unsigned short)w10, f[4] = (unsigned short)w11, f[5] = (unsigned short)w00;
            n += 2;
        }
    patchFaceCount = n;
}

}  // namespace

int CWater::cellOf(float worldCoordinate) const { return wrap(truncate(worldCoordinate / cellSize)); }

void CWater::init() {
    kill();
    vertexBuffer = static_cast<SVertex*>(CMini3D::alloc32(vertexCount));
    allocRows(heightRows);
    allocRows(previousRows);
    allocRows(olderRows);
    // The first call sizes this for 288 triangles, the full 12 x 12 cells. init then lowers
    // triangleCount to 256, so a second call allocates less, which is still exactly enough because
    // the hole is the same.
    indexBuffer = new (std::nothrow) unsigned short[size_t(3 * triangleCount)];
    if (!indexBuffer) GTFO("CWater::allocMemory - Out of it");

    for (int z = 0; z < kWaterGridSize; ++z)
        for (int x = 0; x < kWaterGridSize; ++x) heightRows[z][x] = previousRows[z][x] = olderRows[z][x] = restHeight;
    for (int i = 0; i < 25; ++i) {
        const float x = fRand(-128.0f, 128.0f);
        const float z = fRand(-128.0f, 128.0f);
        // Only the current grid is pushed down. The older ones stay at rest, so the first step
        // sees the drop as already moving.
        heightRows[cellOf(z)][cellOf(x)] -= 2.0f;
        randomWakeTimer = 10.0f;
    }
    // simulate does nothing while the height is below kWaterNoHeight, so a surface switched off at
    // this point gets no warm-up.
    for (int i = 0; i < 300; ++i) simulate();

    const int side = kWaterFarMeshSide;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            SVertex& v = vertexBuffer[side * r + c];
            // Far vertices lie 32 cells apart: at 2 units a cell that is 64 units, from -384 to
            // 384. The 4 x 4 cells left out below span -128 to 128, the same square the patches
            // cover.
            v.x = cellSize * 32.0f * float(c - 6);
            v.y = restHeight;
            v.z = cellSize * 32.0f * float(r - 6);
            v.nx = 0.0f, v.ny = 1.0f, v.nz = 0.0f;
            v.u = v.v = 0.5f;
        }
    int n = 0;
    for (int r = 0; r < side - 1; ++r)
        for (int c = 0; c < side - 1; ++c) {
            if (r - 6 >= -2 && r - 6 <= 1 && c - 6 >= -2 && c - 6 <= 1) continue;  // the patches lie here
            const int v00 = side * r + c, v01 = v00 + 1, v10 = v00 + side, v11 = v10 + 1;
            unsigned short* f = indexBuffer + n * 3;
            f[0] = (unsigned short)v11, f[1] = (unsigned short)v01, f[2] = (unsigned short)v00;
            f[3] = (unsigned short)v10, f[4] = (unsigned short)v11, f[5] = (unsigned short)v00;
            n += 2;
        }
    triangleCount = n;
}

void CWater::kill() {
    freeRows(heightRows);
    freeRows(previousRows);
    freeRows(olderRows);
    delete[] indexBuffer;
    indexBuffer = nullptr;
    CMini3D::free32(vertexBuffer);
    vertexBuffer = nullptr;
}

void CWater::process(float dt) {
    waterNotVisible = 0;
    if (kRoomLimitedSetName[0] && stricmp(gSet->setName, kRoomLimitedSetName) == 0) {
        waterNotVisible = 1;
        const int count = gPortalSet->potentiallyVisibleRoomCount;
        // The surface was marked hidden above, and one matching room in the list is enough to show
        // it again.
        for (int i = 0; i < count && i < kMaxPortalRooms; ++i) {
            const int room = gPortalSet->potentiallyVisibleRooms[i];
            if (room >= 0 && room <= 2) waterNotVisible = 0;
        }
    }

    if (moveTime > dt) {
        // Dividing by the time left keeps the speed constant: from 0 to 10 in 2 seconds with dt
        // 0.5, the first step adds 2.5 and the next adds 0.5 * 7.5 / 1.5, again 2.5. The last step
        // takes the other branch, which lands exactly on the target and avoids dividing by zero.
        height += dt * (targetHeight - height) / moveTime;
        moveTime -= dt;
    } else {
        height = targetHeight;
        moveTime = 0.0f;
    }

    randomWakeTimer -= dt;
    if (randomWakeTimer < 0.0f) {
        const float x = fRand(-256.0f, 256.0f);
        const float z = fRand(-256.0f, 256.0f);
        if (heightRows[0]) {
            heightRows[cellOf(z)][cellOf(x)] -= 2.0f;
            randomWakeTimer = 10.0f;
        }
    }
    simulate();
}

void CWater::simulate() {
    if (height < kWaterNoHeight || waterNotVisible || !heightRows[0]) return;
    CVector hero;
    if (worldImports().heroPosition(&hero)) {
        // The rows and columns around the centre are counted from it, so it
        // keeps well inside the int range however far off the hero is.
        const int reach = 1 << 30;
        centreX = truncate(limit(float(-reach), hero.x / cellSize, float(reach)));
        centreZ = truncate(limit(float(-reach), hero.z / cellSize, float(reach)));
    }
    for (int z = 0; z < kWaterGridSize; ++z)
        for (int x = 0; x < kWaterGridSize; ++x) {
            // The older grid must take the previous heights before those are overwritten. The
            // update below then reads only the copies, so cells already advanced do not affect
            // their neighbours.
            olderRows[z][x] = previousRows[z][x];
            previousRows[z][x] = heightRows[z][x];
        }
    // With the defaults s is 0.15625 and k about 0.0244. k must stay at or below 0.5, or this
    // explicit scheme lets the waves grow without bound. Each call is one fixed step, whatever the
    // frame time.
    const float s = 0.01f * waveSpeed / restHeight;
    const float k = s * s;
    // Stopping one cell short of the edge keeps neighbour reads within offsets -64 to 63, so a
    // wave does not cross the wrap to the opposite side.
    for (int i = -63; i <= 62; ++i) {
        const int z = wrap(centreZ + i);
        const float* up = previousRows[wrap(z + 1)];
        const float* down = previousRows[wrap(z - 1)];
        const float* row = previousRows[z];
        for (int j = -63; j <= 62; ++j) {
            const int x = wrap(centreX + j);
            const float sum = up[x] + down[x] + row[wrap(x + 1)] + row[wrap(x - 1)];
            // The weights add up to one, so calm water at 128 stays at 128. A lone cell at 126
            // that was at 128 a step ago goes on down to about 124.2, and each of its four
            // neighbours sinks by about 0.05.
            heightRows[z][x] = k * sum + (2.0f - 4.0f * k) * row[x] - olderRows[z][x];
        }
    }
    for (int z = 0; z < kWaterGridSize; ++z)
        for (int x = 0; x < kWaterGridSize; ++x)
            heightRows[z][x] = 0.9999f * (heightRows[z][x] - restHeight) + restHeight;
}

void CWater::render() {
    if (height < kWaterNoHeight || waterNotVisible || !vertexBuffer) return;
    CMini3D::setOpacity(opacity);
    CMini3D::setLightVector(gPortalSet->sunDirection, 0);
    CMini3D::setLightVector(CVector(0, 0, 0), 1);
    CMini3D::setLightVector(CVector(0, 0, 0), 2);
    CMini3D::setLightColor(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 0);
    CMini3D::setLightColor(0, 0, 0, 1);
    CMini3D::setLightColor(0, 0, 0, 2);
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::setTextureClamp(3, 0);
    CMini3D::selectWhiteTexture(0);
    CMini3D::enableBlend();

    // drawWaterGrid compares its vertices with these edges, so they must be set before the first
    // patch is drawn.
    southEdge = centreZ - 64;
    northEdge = centreZ + 64;
    eastEdge = centreX + 64;
    westEdge = centreX - 64;
    for (int z0 = centreZ - 64; z0 < centreZ + 64; z0 += kWaterPatchCells)
        for (int x0 = centreX - 64; x0 < centreX + 64; x0 += kWaterPatchCells) {
            const int xs[4] = {x0, x0 + kWaterPatchCells, x0, x0 + kWaterPatchCells};
            const int zs[4] = {z0, z0, z0 + kWaterPatchCells, z0 + kWaterPatchCells};
            unsigned char shared = 0xFF;
            for (int c = 0; c < 4; ++c) {
                const float p[3] = {float(xs[c]) * cellSize, height, float(zs[c]) * cellSize};
                // Only a bit set for all four corners survives, so a patch is skipped when its
                // corners all fail the same test. The corners are taken at the calm height,
                // without waves.
                shared &= CMini3D::returnCodeWithFog(p);
            }
            if (!shared) drawWaterGrid(z0, x0);
        }

    // The far mesh is stored around zero at restHeight, so this origin moves it under the hero and
    // brings it to the calm height. The patches use world coordinates and need the zero origin set
    // earlier.
    CMini3D::setOrigin(CVector(float(centreX) * cellSize, height - restHeight, float(centreZ) * cellSize));
    CMini3D::polyList(vertexBuffer, vertexCount, indexBuffer, triangleCount);

    CMini3D::setPolyType(0xC0);
    CMini3D::setLightEnable(1);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::enableFog();
    CMini3D::setCullMode(0);
}

void CWater::drawWaterGrid(int z0, int x0) {
    buildPatchFaces();
    if (patchFaceCount != kPatchFaces) GTFO("CWater::drawWaterGrid - Bad face count");
    SVertex* out = static_cast<SVertex*>(CMini3D::getTempVertexBuffer(kPatchSide * kPatchSide));
    int n = 0;
    for (int z = z0; z <= z0 + kWaterPatchCells; ++z)
        for (int x = x0; x <= x0 + kWaterPatchCells; ++x) {
            SVertex& v = out[n++];
            v.x = float(x) * cellSize;
            v.z = float(z) * cellSize;
            const bool rim = x == eastEdge || x == westEdge || z == northEdge || z == southEdge;
            const float g = heightRows[wrap(z)][wrap(x)];
            // The rim is held flat so that it meets the flat far mesh without a gap. Elsewhere a
            // quarter of the grid's deviation shows: a cell at 132 stands 1 unit above the calm
            // height.
            v.y = rim ? height : height + 0.25f * (g - restHeight);
            if (v.y == height) {
                v.nx = 0.0f, v.ny = 1.0f, v.nz = 0.0f;
            } else {
                CVector normal(heightRows[wrap(z)][wrap(x + 1)] - heightRows[wrap(z)][wrap(x - 1)], cellSize,
                               heightRows[wrap(z + 1)][wrap(x)] - heightRows[wrap(z - 1)][wrap(x)]);
                normal.normalize();
                v.nx = normal.x, v.ny = normal.y, v.nz = normal.z;
            }
            v.u = v.v = 0.5f;
        }
    CMini3D::polyList(out, n, patchFaces, patchFaceCount);
}

// A timed move leaves height alone until process runs. A call during a move therefore carries on
// from the height reached so far.
void CWater::setHeight(float h, float seconds) {
    targetHeight = h;
    if (seconds > 0.0f) {
        moveTime = seconds;
    } else {
        height = h;
        moveTime = 0.0f;
    }
}

// Uses the same quarter scale as the drawn patches. The grid repeats every 256 units at the
// default cell size, so a point outside the simulated square reads the wave of the cell it wraps
// to.
float CWater::getDynamicHeight(CVector* p) {
    if (!heightRows[0]) return height;
    return height + 0.25f * (heightRows[cellOf(p->z)][cellOf(p->x)] - restHeight);
}

// Only the current grid changes, so the ripple starts to spread with the next simulate. A negative
// strength raises the water instead.
void CWater::createWake(CVector* p, float strength) {
    if (!heightRows[0]) return;
    heightRows[cellOf(p->z)][cellOf(p->x)] -= strength;
    randomWakeTimer = 10.0f;
}
