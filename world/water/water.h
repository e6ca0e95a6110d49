// The water surface: the one open lake or sea of a level, filling the level
// below a height the level file gives. Its waves run on a 128 x 128 grid of
// heights that wraps at its edges and follows the hero, so that the grid
// never has to be shifted: a world point (x, z) lies in column x / cellSize
// and row z / cellSize, truncated toward zero and taken modulo 128 (-1 is
// 127). Around the hero the grid is drawn as 8 x 8-cell patches with their
// own heights and normals; farther out a flat 13 x 13 mesh with a hole in its
// middle is moved under the hero.
//
// The portal set drives it: it sets the height, opacity and colour from the
// level file and calls init when the scene starts, process once a frame,
// render in the water pass and kill when the scene ends; it forwards the
// water-height query and the scripts' height changes.
#pragma once
#include "render/facade/vertex.h"

class CVector;

constexpr int kWaterGridSize = 128;        // cells a side of the wrapping grid
constexpr int kWaterFarMeshSide = 13;      // vertices a side of the far mesh
constexpr int kWaterPatchCells = 8;        // cells a side of one drawn patch
constexpr float kWaterNoHeight = -900.0f;  // below this nothing is simulated or drawn

class CWater {
public:
    float* heightRows[kWaterGridSize] = {};    // heights now, row z of the grid
    float* previousRows[kWaterGridSize] = {};  // one step ago
    float* olderRows[kWaterGridSize] = {};     // two steps ago
    int vertexCount = kWaterFarMeshSide * kWaterFarMeshSide;
    int triangleCount = 288;  // sizes the index buffer; init sets the number drawn
    float restHeight = 128.0f;  // grid value of calm water
    float waveSpeed = 2000.0f;
    SVertex* vertexBuffer = nullptr;  // the far mesh, 32-byte aligned
    unsigned short* indexBuffer = nullptr;
    float cellSize = 2.0f;  // world units a grid cell
    int centreX = 0, centreZ = 0;  // the cell under the hero, unbounded
    // Surface colour (0..255 a channel) and opacity, from the level file.
    float opacity = 0.75f;
    int red = 0, green = 0, blue = 0;
    float height = -33.5f;        // world height of the calm surface
    float targetHeight = -33.5f;  // where a move ends
    float moveTime = 0.0f;        // seconds left of the move

    // Frees the old buffers, allocates the grids and meshes, disturbs the
    // grid with 25 random drops and warms the waves up. Fatal
    // "CWater::allocMemory - Out of it" when a row or the indices cannot be
    // allocated.
    void init();
    // Frees the grids and the far mesh; safe when nothing is allocated.
    void kill();
    // One frame: visibility, the height move, a random drop when due, one
    // step of the waves. Cannot fail.
    void process(float dt);
    // One step of the wave equation on the 126 x 126 cells around the hero;
    // nothing when the surface is off (height below -900), out of sight or
    // has no grid.
    void simulate();
    // Draws the patches that pass the view and fog test and the far mesh;
    // nothing when the surface is off, out of sight or has no mesh.
    void render();
    // Draws the 8 x 8-cell patch whose first cell is (x0, z0). Fatal
    // "CWater::drawWaterGrid - Bad face count" if its face list is wrong.
    void drawWaterGrid(int z0, int x0);
    // Moves the surface to h over seconds (at once when seconds <= 0).
    void setHeight(float h, float seconds);
    // The surface height at p, waves included; the calm height without a
    // grid.
    float getDynamicHeight(CVector* p);
    // Pushes the grid down by strength at p and holds the random drops off
    // for 10 seconds; nothing without a grid.
    void createWake(CVector* p, float strength);

    // The grid cell (column or row) of a world coordinate, wrapped to 0..127.
    int cellOf(float worldCoordinate) const;

    // The one set (its name compared ignoring case) whose surface shows only
    // while room 0, 1 or 2 may be visible; empty: no set is limited so.
    static const char* const kRoomLimitedSetName;
};

extern CWater ourWater;
extern CWater* gWater;  // &ourWater
