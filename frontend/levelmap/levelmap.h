// The level map: a picture of the current level in its x-y plane (two
// prepared images side by side), under a fog of war of 30 x 16 cells that
// clears where the hero has been, with the hero and the level's objective
// way points marked on it. It is shown as the HUD's mini-map (built into
// render texture 1 every HUD frame) and as the pause menu's map page (built
// into render texture 2, with a panel of legend, key cards, blast doors,
// control hints and the objective list).
//
// The mission's header "NAME_map.inf" (folder "data") places the level on
// the images: each value line is "key value", read in a fixed order, a value
// taken only under its own key. A value that would make a size or a cell
// count zero or negative keeps its default (with a debug line), so that no
// header divides by zero.
//
// The fog keeps two states per cell: the current one (low nibble) and the
// one saved by the quick save (high nibble).
#pragma once
#include <cstdint>

#include "render/texture/texture.h"
#include "runtime/math/vector.h"

class CInStream;
class CVorakActor;

constexpr int kMapFogColumns = 30;
constexpr int kMapFogRows = 16;
constexpr int kMapMaxObjectives = 20;

// Fog cell states.
enum EMapFog : uint8_t {
    kMapFogSaved0 = 0,       // a saved state never saved: draws as unexplored
    kMapFogVisited = 1,
    kMapFogSeen = 2,         // next to a visited cell, or revealed
    kMapFogUnexplored = 3,
};

// The legend's entries.
enum ELegendElement : int {
    kLegendPosition = 0,
    kLegendObjective = 1,
    kLegendRedDoor = 2,
    kLegendGreenDoor = 3,
    kLegendBlueDoor = 4,
    kLegendBlastDoor = 5,
    kLegendOneWay = 6,
    kLegendSafePoint = 7,
    kLegendTeleporter = 8,
    kLegendCount = 9,
};

// The header's values before reading.
struct SMapHeader {
    float pixxMin = 9, pixyMin = 154, pixxMax = 971, pixyMax = 468;
    float worldXMax = 854, worldYMax = 278;
    float xMaxRez = 1024, yMaxRez = 512, baseTextureSize = 512;
    int negativeLegoX = 0, negativeLegoY = 0;
    int legoX = 29, legoY = 12;  // as stored: the file's counts plus 2
};

class CLevelMap {
public:
    textureStruct leftImage{13, 0, "", 0};
    textureStruct rightImage{13, 0, "", 0};
    float mapX = 0, mapY = 0;  // view centre, 0..1 (y: 0 bottom)
    float zoom = 0;            // 0..0.7
    float scrollSpeedX = 0, scrollSpeedY = 0, scrollSpeedZoom = 0;  // per second
    float pixxMin = 9, pixyMin = 154, pixxMax = 971, pixyMax = 468;
    float xMaxRez = 1024, yMaxRez = 512;
    float baseTextureSize = 512;
    float worldXMax = 854, worldYMax = 278;
    // x forward, y forward, zoom forward, x reverse, y reverse, zoom reverse.
    int scrollSounds[6] = {};
    uint8_t fog[kMapFogColumns][kMapFogRows] = {};  // low nibble now, high nibble saved
    int negativeLegoX = 0, negativeLegoY = 0;
    int legoX = 29, legoY = 12;
    int objectiveCount = 0;
    CVorakActor* objectives[kMapMaxObjectives] = {};

    // While the HUD builds the mini-map; 1 at start (the page zooms out on
    // its first frame after the mini-map); new objectives since the page.
    static bool inMiniMapMode, justLeftMiniMap, newInfoAdded;

    CLevelMap();

    // Level start: the mission's images and header (see readHeaderFile),
    // sounds off, every cell's current state unexplored (the saved one
    // kept), no objectives, the view centred on the hero, timers restarted.
    void initMap();
    // Opens "NAME_map.inf" of the mission in "data"; when that fails, the
    // first area's header "01_airlock_port_map.inf" (and the answer is
    // false); when that fails too, false with the defaults in place.
    bool readHeaderFile();
    // Reads a header from a stream over the values in place (the defaults
    // after initMap); never fails: a line that does not carry its key keeps
    // the value, and values no divisor can take keep their defaults.
    void readHeader(CInStream& in);
    // The two images and the seven map textures into the texture cache.
    void cacheTextures();

    // The mini-map's step of a HUD frame: timers, the view on the hero at
    // zoom 0.7, the hero's cell marked; mini-map mode on.
    void processMiniMap();
    // The map page's step of a frame: stick input, scrolling and zooming
    // within bounds, the hero's cell, the scroll sounds.
    void processMap();
    // Marks the cell of a world position visited (y raised by 5 first) and
    // its in-grid neighbours seen; a visited cell changes nothing. A position
    // outside the grid (or not a number) marks the nearest border cell.
    void processMapFog(CVector position);
    // The scroll speeds from the menu controller's sticks, with the dead
    // zone of deadZone().
    void processMapControls();
    void processSounds();
    void killSounds();

    // The map picture: into render texture 1 in mini-map mode (128 x 128),
    // else drawn 256 x 256 on the back buffer and copied into render
    // texture 2. Nothing without a hero.
    void buildMapTexture();
    // The map page: the panel, then the map on a view-space quad.
    void renderMap();
    void renderMapKiosk();

    // The objective list from the scene's way points named "Obj...", up to
    // 20 in the scene's order.
    void updateObjectives();
    // Every unexplored cell becomes seen.
    void clearDarkFog();
    // Current states into the saved nibbles, back, and the saved ones to 0.
    void saveMapFog();
    void loadMapFog();
    void deleteSavedFog();

    // A cell's current state (column 0..29, row 0..15).
    int fogAt(int column, int row) const { return fog[column][row] & 0x0F; }
    // The cell column and row of a world position, clamped to the grid.
    void cellOf(CVector position, int* column, int* row) const;

    // The legend's text (through the message table by the caller) and its
    // cell of "MapLegend.tif" in 0..1: left, right, top, bottom.
    static const char* getLegendDescription(int element);
    static void getElementUV(int element, float* u0, float* u1, float* v0, float* v1);
    // The description of an objective way point by its name;
    // "Objective Name Invalid in LevelMap" for a name of no objective.
    static const char* objectiveDescription(const char* name);
    // An axis value -1..1 with the map's dead zone: -0.5..0.5 gives 0, the
    // rest stretched back to -1..1.
    static float deadZone(float v);

private:
    void setHeader(const SMapHeader& h);
    void advanceTimers();
};

extern CLevelMap theLevelMap;
extern CLevelMap* gLevelMap;  // &theLevelMap
