// The level map: header, fog of war, objectives, the mini-map and the map
// page with its panel, stick scrolling and scroll sounds.
#include "frontend/levelmap/levelmap.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/character/character.h"
#include "frontend/hud/hudpoly.h"
#include "game/events/eventlist.h"
#include "game/mission/mission.h"
#include "game/text/gametext.h"
#include "objects/waypoint/waypoint.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/message.h"
#include "runtime/files/stream.h"
#include "runtime/input/controls.h"
#include "runtime/input/menucontrols.h"
#include "runtime/math/hudtimer.h"
#include "sound/engine/soundengine.h"
#include "world/actor/actortype.h"
#include "world/scene/vorakset.h"

// Keeps the state of one level map and draws it either as a small map that follows the hero or as
// a page the player scrolls. initMap reads the header numbers that tie image pixels, world units
// and fog cells together, and later positions depend on them. In a frame, processMiniMap or
// processMap moves the view and sets inMiniMapMode, which selects the drawing path. renderMap
// builds the small map itself, but for the page it samples render texture 2, which an earlier
// buildMapTexture call must have filled. A fog byte holds the live state in its low four bits and
// the saved state in its high four.
CLevelMap theLevelMap;
CLevelMap* gLevelMap = &theLevelMap;

bool CLevelMap::inMiniMapMode = false;
// Starts true so that the first processMap resets the zoom.
bool CLevelMap::justLeftMiniMap = true;
// Raised by updateObjectives and lowered by processMap, so the notice lasts until the map page has
// run.
bool CLevelMap::newInfoAdded = false;

namespace {

constexpr const char* kFallbackMission = "01_airlock_port";
constexpr float kPi = 3.14159265358979f;

textureStruct mapTexture(const char* name) {
    textureStruct t{};
    t.mode = 13;
    snprintf(t.name, sizeof t.name, "%s", name);
    return t;
}

textureStruct mapScan = mapTexture("CircuitG2.tif");
textureStruct mapBorder = mapTexture("BorderFade.tif");
textureStruct mapKiosk = mapTexture("mapKiosk.tif");
textureStruct mapLegend = mapTexture("MapLegend.tif");
textureStruct mapBorderInv = mapTexture("BorderFadeInv.tif");
textureStruct mapHeroIcon = mapTexture("mapHeroIcon.tif");
textureStruct mapHeroIconPulse = mapTexture("mapHeroIconPulse.tif");

// advanceTimers copies the timer values into the floats below. sweepTimer also gives processMap
// its frame time through lastDt.
CHUDTimer sweepTimer(0.0f, 10000.0f, 0.3f, kTimerWrap);
CHUDTimer pulseTimer(0.0f, 1.0f, 1.0f, kTimerWrap);
CHUDTimer newInfoTimer(0.0f, 1.0f, 1.0f, kTimerReflect);
float sweepTime = 0.0f, pulseTime = 0.0f, newInfoTime = 0.0f;

// May be null; the callers test it before use.
CVorakActor* hero() { return gHeroList[0]; }

// The mission's base name (no folder, no extension), "" without a mission.
void missionBaseName(char* out, size_t size) {
    char name[kMissionNameSize] = "";
    splitFilename(gSit->missionName, nullptr, nullptr, name, nullptr);
    snprintf(out, size, "%s", name);
}

// One header line "key value": the value text when the key is the one
// expected (case-sensitive); null otherwise.
const char* valueOf(const char* line, const char* key) {
    char read[32];
    int used = 0;
    // The key is the text up to the first space, and %n records where the value begins without
    // counting in the result. For "legoX 40" the key is "legoX", used is 6 and the returned text
    // is "40".
    if (sscanf(line, "%31[^ ] %n", read, &used) != 1 || strcmp(read, key) != 0 || used == 0) return nullptr;
    return line + used;
}

// Leaves *out untouched unless a number was parsed, which is how missing or damaged header lines
// keep their defaults.
bool readFloat(const char* line, const char* key, float* out) {
    const char* v = valueOf(line, key);
    if (!v) return false;
    char* end = nullptr;
    const float f = strtof(v, &end);
    if (end == v) return false;
    *out = f;
    return true;
}

// An integer value; the file's number kept within a range no sum of the
// map's overflows.
bool readInt(const char* line, const char* key, int* out) {
    const char* v = valueOf(line, key);
    if (!v) return false;
    char* end = nullptr;
    errno = 0;
    // strtol saturates on overflow, and the clamp below then limits the result, so the later
    // additions and subtractions of cell counts fit an int.
    const long n = strtol(v, &end, 10);
    if (end == v) return false;
    *out = int(std::clamp(n, -1000000L, 1000000L));
    return true;
}

// A size that divides: above 0 (not a number is not), else the default.
void keepDivisor(float* value, float fallback, const char* name) {
    // Infinity is refused as well as zero, negatives and not a number.
    if (*value > 0.0f && std::isfinite(*value)) return;
    debugPrintf("LEVELMAP: %s %g cannot size the map; %g kept\n", name, double(*value), double(fallback));
    *value = fallback;
}


// Each component must be within 0..255, or its bits spill into the neighbouring one.
unsigned rgb(int r, int g, int b) { return 0xFF000000u | unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b); }

// Scales red, green and blue but keeps alpha, rounding down. 0xFFDCB478 at 0.5 gives 0xFF6E5A3C:
// 220, 180 and 120 become 110, 90 and 60.
unsigned scaled(unsigned colour, float f) {
    f = std::clamp(f, 0.0f, 1.0f);
    unsigned out = colour & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) out |= unsigned(float((colour >> shift) & 0xFF) * f) << shift;
    return out;
}


// Gives 0 when there is no title font.
int fontHeight(const char* c) { return gTitleFont ? gTitleFont->getCharHeight(c[0]) : 0; }

struct SObjective {
    const char* name;
    const char* description;
};
constexpr SObjective kObjectives[] = {
    {"Obj_RedKey", "Find the Red Key Card."},
    {"Obj_GreenKey", "Find the Green Key Card."},
    {"Obj_BlueKey", "Find the Blue Key Card."},
    {"Obj_Blast1", "Activate the controls for Blast Door 1."},
    {"Obj_Blast2", "Activate the controls for Blast Door 2."},
    {"Obj_Blast3", "Activate the controls for Blast Door 3."},
    {"Obj_Network", "Activate the Network Node"},
    {"Obj_Teleport", "Activate the exit teleporter."},
    {"Obj_Destruct1", "Activate self-destruct node."},
    {"Obj_Destruct2", "Activate self-destruct node."},
    {"Obj_Destruct3", "Activate self-destruct node."},
    {"Obj_Destruct4", "Activate self-destruct node."},
};
// renderMapKiosk recognises this fallback by comparing pointers, so objectiveDescription has to
// return this very pointer and not a copy of the text.
constexpr const char* kInvalidObjective = "Objective Name Invalid in LevelMap";

// Starts the sound of a handle unless it plays; stops the other.
void playOne(int* on, int* off, const char* name, float volume) {
    if (*off) killSfx(*off);
    *off = 0;
    // A sound still playing is left alone; otherwise a held stick would restart it each frame.
    if (*on && isSfxActive(*on)) return;
    // Channel and volume apply to the next sound started, so they are set just before the start.
    setNextSfxChannel(4);
    setNextSfxVol(volume);
    *on = startSfxNonSpatialized(name);
}

void stopBoth(int* a, int* b) {
    if (*a) killSfx(*a);
    if (*b) killSfx(*b);
    *a = *b = 0;
}

}  // namespace

// Writes whole fog bytes, so the saved half is reset together with the live half, unlike in
// initMap. Without a hero the view position keeps its initial value.
CLevelMap::CLevelMap() {
    for (auto& column : fog)
        for (uint8_t& cell : column) cell = kMapFogUnexplored;
    if (CVorakActor* h = hero()) {
        const CVector p = h->getPos();
        mapX = p.x / worldXMax;
        mapY = (6.5f + p.y) / worldYMax;
    }
}

// legoX and legoY are expected to carry the extra 2 that readHeader adds to the file's numbers,
// since the code that uses them subtracts it again.
void CLevelMap::setHeader(const SMapHeader& h) {
    pixxMin = h.pixxMin;
    pixyMin = h.pixyMin;
    pixxMax = h.pixxMax;
    pixyMax = h.pixyMax;
    worldXMax = h.worldXMax;
    worldYMax = h.worldYMax;
    xMaxRez = h.xMaxRez;
    yMaxRez = h.yMaxRez;
    baseTextureSize = h.baseTextureSize;
    negativeLegoX = h.negativeLegoX;
    negativeLegoY = h.negativeLegoY;
    legoX = h.legoX;
    legoY = h.legoY;
}

void CLevelMap::initMap() {
    // Room for the image names' suffix within a texture name.
    char base[kTextureNameSize - 16];
    missionBaseName(base, sizeof base);
    snprintf(leftImage.name, sizeof leftImage.name, "%s_map_left.tif", base);
    snprintf(rightImage.name, sizeof rightImage.name, "%s_map_right.tif", base);
    // The names have just changed, so the slots of the previous images are dropped with them.
    leftImage.slot = rightImage.slot = 0;
    // Defaults go in first because readHeader replaces just the values it can parse; without this,
    // numbers of the previous mission would remain.
    setHeader(SMapHeader{});
    // False also means that the fallback mission's header was read, so the images must switch to
    // the same mission to match its pixel numbers.
    if (!readHeaderFile()) {
        snprintf(leftImage.name, sizeof leftImage.name, "%s_map_left.tif", kFallbackMission);
        snprintf(rightImage.name, sizeof rightImage.name, "%s_map_right.tif", kFallbackMission);
    }
    for (int& s : scrollSounds) s = 0;
    // Resets the live state and keeps the saved one, so loadMapFog can still restore it after a
    // restart of the map.
    for (auto& column : fog)
        for (uint8_t& cell : column) cell = uint8_t((cell & 0xF0) | kMapFogUnexplored);
    objectiveCount = 0;
    for (CVorakActor*& o : objectives) o = nullptr;
    // Has to follow the header, whose world size divides the position. Without a hero the origin
    // is used.
    const CVector p = hero() ? hero()->getPos() : CVector(0, 0, 0);
    mapX = p.x / worldXMax;
    mapY = (6.5f + p.y) / worldYMax;
    zoom = 1.0f;
    scrollSpeedX = scrollSpeedY = scrollSpeedZoom = 0.0f;
    sweepTimer.reset(false);
    pulseTimer.reset(false);
    newInfoTimer.reset(false);
}

bool CLevelMap::readHeaderFile() {
    char base[kMissionNameSize], name[kMissionNameSize + 16];
    missionBaseName(base, sizeof base);
    snprintf(name, sizeof name, "%s_map.inf", base);
    CInStreamFile in;
    // An empty base name skips straight to the fallback file.
    bool own = base[0] && in.open("data", name, FILE_MODE_TEXT);
    if (!own) {
        snprintf(name, sizeof name, "%s_map.inf", kFallbackMission);
        if (!in.open("data", name, FILE_MODE_TEXT)) return false;
    }
    readHeader(in);
    in.close();
    // Reports whether the mission's own file was opened, not whether some header was read.
    return own;
}

// Reads by position: each next() consumes one line whether or not its key matches, and the bare
// calls skip the lines between groups. An inserted or missing line therefore shifts what follows,
// and the mismatched keys leave their values unchanged.
void CLevelMap::readHeader(CInStream& in) {
    char line[256];
    auto next = [&] {
        const int n = in.getLine(line, sizeof line);
        // At the end of the file the buffer is emptied, so the last line is not parsed again and
        // the remaining values keep their defaults.
        if (n < 0) line[0] = 0;
        return line;
    };
    readFloat(next(), "pixxMin", &pixxMin);
    readFloat(next(), "pixyMin", &pixyMin);
    readFloat(next(), "pixxMax", &pixxMax);
    readFloat(next(), "pixyMax", &pixyMax);
    next();
    readFloat(next(), "worldXMax", &worldXMax);
    readFloat(next(), "worldYMax", &worldYMax);
    next();
    int n = 0;
    // Goes through n because the field is a float; it changes only when the line parsed.
    if (readInt(next(), "xMaxRez", &n)) xMaxRez = float(n);
    if (readInt(next(), "yMaxRez", &n)) yMaxRez = float(n);
    if (readInt(next(), "baseTextureSize", &n)) baseTextureSize = float(n);
    next();
    readInt(next(), "negativeLegoX", &negativeLegoX);
    readInt(next(), "negativeLegoY", &negativeLegoY);
    next();
    // Stored with 2 added. A file value of 40 becomes 42, and with negativeLegoX 5 the world width
    // spans 42 - 2 - 5 = 35 cells.
    if (readInt(next(), "legoX", &n)) legoX = n + 2;
    if (readInt(next(), "legoY", &n)) legoY = n + 2;

    const SMapHeader d;
    keepDivisor(&worldXMax, d.worldXMax, "worldXMax");
    keepDivisor(&worldYMax, d.worldYMax, "worldYMax");
    keepDivisor(&xMaxRez, d.xMaxRez, "xMaxRez");
    keepDivisor(&yMaxRez, d.yMaxRez, "yMaxRez");
    keepDivisor(&baseTextureSize, d.baseTextureSize, "baseTextureSize");
    // The difference divides the world width in cellOf and the map width in buildMapTexture, so it
    // must be above 0. Both numbers are replaced together, because a default paired with a file
    // value could fail again.
    if (legoX - 2 - negativeLegoX <= 0) {
        debugPrintf("LEVELMAP: legoX %d with negativeLegoX %d leaves no cells; defaults kept\n", legoX - 2,
                    negativeLegoX);
        legoX = d.legoX;
        negativeLegoX = d.negativeLegoX;
    }
    if (legoY - 2 - negativeLegoY <= 0) {
        debugPrintf("LEVELMAP: legoY %d with negativeLegoY %d leaves no cells; defaults kept\n", legoY - 2,
                    negativeLegoY);
        legoY = d.legoY;
        negativeLegoY = d.negativeLegoY;
    }
}

// Needs the image names from initMap. The last texture in the list is the one left selected.
void CLevelMap::cacheTextures() {
    CMini3D::texture(&leftImage, 0);
    CMini3D::texture(&rightImage, 0);
    for (textureStruct* t : {&mapScan, &mapBorder, &mapKiosk, &mapLegend, &mapBorderInv, &mapHeroIcon,
                             &mapHeroIconPulse})
        CMini3D::texture(t, 0);
}

// --- the fog --------------------------------------------------------------------------

void CLevelMap::cellOf(CVector p, int* column, int* row) const {
    // World units per cell, taken from the x axis and used for both axes. With worldXMax 350 and
    // 35 cells a cell is 10 units, so p.x = 73 with negativeLegoX 5 falls in column 7 + 5 + 1 =
    // 13.
    const double c = double(worldXMax) / double(legoX - 2 - negativeLegoX);
    double x = std::floor(double(p.x) / c) + negativeLegoX + 1;
    double y = std::floor(double(p.y + 5.0f) / c) + negativeLegoY + 1;
    // Clamped while still a double: not a number goes to the first cell.
    x = x >= 0.0 ? std::min(x, double(kMapFogColumns - 1)) : 0.0;
    // The clamp must come before the casts, since converting a double outside the range of int is
    // undefined.
    y = y >= 0.0 ? std::min(y, double(kMapFogRows - 1)) : 0.0;
    *column = int(x);
    *row = int(y);
}

void CLevelMap::processMapFog(CVector position) {
    int column = 0, row = 0;
    cellOf(position, &column, &row);
    // Makes standing still cheap: the neighbours are marked when a cell first becomes visited.
    if (fogAt(column, row) == kMapFogVisited) return;
    // Changes the low half of the byte, so exploring does not alter the saved state.
    auto set = [&](int i, int j, uint8_t state) { fog[i][j] = uint8_t((fog[i][j] & 0xF0) | state); };
    set(column, row, kMapFogVisited);
    // Marks the surrounding cells as seen without lowering visited ones. At the grid's edge the
    // block is clipped, so cell (0, 0) has three neighbours to mark.
    for (int i = column - 1; i <= column + 1; ++i)
        for (int j = row - 1; j <= row + 1; ++j)
            if (i >= 0 && i < kMapFogColumns && j >= 0 && j < kMapFogRows && fogAt(i, j) != kMapFogVisited)
                set(i, j, kMapFogSeen);
}

// Lifts unexplored cells to seen; visited cells and the saved half stay as they are.
void CLevelMap::clearDarkFog() {
    for (auto& column : fog)
        for (uint8_t& cell : column)
            if ((cell & 0x0F) == kMapFogUnexplored) cell = uint8_t((cell & 0xF0) | kMapFogSeen);
}

// Copies the live half over the saved half: 0x02 becomes 0x22.
void CLevelMap::saveMapFog() {
    for (auto& column : fog)
        for (uint8_t& cell : column) cell = uint8_t((cell & 0x0F) << 4 | (cell & 0x0F));
}

// Copies the saved half over the live half, discarding exploration since the save: 0x21 becomes
// 0x22.
void CLevelMap::loadMapFog() {
    for (auto& column : fog)
        for (uint8_t& cell : column) cell = uint8_t((cell & 0xF0) | cell >> 4);
}

// Zeroes the saved half and keeps the live one: 0x22 becomes 0x02. A loadMapFog after this sets
// the live states to 0.
void CLevelMap::deleteSavedFog() {
    for (auto& column : fog)
        for (uint8_t& cell : column) cell &= 0x0F;
}

// --- objectives and legend ------------------------------------------------------------

void CLevelMap::updateObjectives() {
    // The list is rebuilt from the actors, and the old count is kept to decide on the notice
    // below. Way points whose names begin with "Obj" are taken in actor order until the array is
    // full, and that order sets the numbers shown on the map and in the panel.
    const int old = objectiveCount;
    objectiveCount = 0;
    for (int i = 0; i < gSet->actorCount && objectiveCount < kMapMaxObjectives; ++i) {
        CVorakActor* a = gSet->actorList[i];
        if (!actorCast(a, CWayPoint::registryEntry.nameHash)) continue;
        if (strncmp(a->name, "Obj", 3) == 0) objectives[objectiveCount++] = a;
    }
    // Clears the slots beyond the new count so that no pointer from the previous list remains.
    for (int i = objectiveCount; i < kMapMaxObjectives; ++i) objectives[i] = nullptr;
    // An unchanged count also raises the notice; a smaller one does not.
    newInfoAdded = objectiveCount >= old;
    newInfoTimer.reset(false);
}

// A null or unknown name gives kInvalidObjective.
const char* CLevelMap::objectiveDescription(const char* name) {
    for (const SObjective& o : kObjectives)
        if (name && strcmp(name, o.name) == 0) return o.description;
    return kInvalidObjective;
}

const char* CLevelMap::getLegendDescription(int element) {
    // The order must match the legend element numbers, as must the rows of getElementUV.
    static const char* const kTexts[kLegendCount] = {"Position",  "Objective", "Red Door",   "Green Door", "Blue Door",
                                                     "Blast Door", "One Way",  "Safe Point", "Teleporter"};
    if (element < 0) return "Bogus Element";
    if (element >= kLegendCount) return "";
    return kTexts[element];
}

void CLevelMap::getElementUV(int element, float* u0, float* u1, float* v0, float* v1) {
    // Pixel columns and rows of the 128 x 128 legend image.
    static const int kCells[kLegendCount][4] = {{96, 127, 96, 127}, {96, 127, 96, 127}, {0, 31, 0, 31},
                                                {64, 95, 0, 31},    {32, 63, 0, 31},    {96, 127, 0, 31},
                                                {0, 47, 32, 79},    {48, 95, 80, 127},  {0, 47, 80, 127}};
    // A negative element takes the first cell, and one past the end gives four zeros.
    const int* c = element < 0 ? kCells[0] : element < kLegendCount ? kCells[element] : nullptr;
    *u0 = c ? float(c[0]) / 128.0f : 0.0f;
    *u1 = c ? float(c[1]) / 128.0f : 0.0f;
    *v0 = c ? float(c[2]) / 128.0f : 0.0f;
    *v1 = c ? float(c[3]) / 128.0f : 0.0f;
}

// --- per frame ------------------------------------------------------------------------

void CLevelMap::advanceTimers() {
    sweepTimer.rate = 0.3f;
    sweepTimer.update();
    pulseTimer.update();
    // The notice timer runs only while there is something to announce; updateObjectives restarts
    // it.
    if (newInfoAdded) newInfoTimer.update();
    sweepTime = sweepTimer.value;
    pulseTime = pulseTimer.value;
    newInfoTime = newInfoTimer.value;
}

void CLevelMap::processMiniMap() {
    advanceTimers();
    // Tells the next processMap to begin again at zoom 0.
    justLeftMiniMap = true;
    const CVector p = hero() ? hero()->getPos() : CVector(0, 0, 0);
    mapX = p.x / worldXMax;
    mapY = (6.5f + p.y) / worldYMax;
    // The view is recentred on the hero and the zoom fixed each frame, so scrolling done on the
    // page does not carry over. Sounds are not touched here; killSounds ends the ones the page
    // started.
    zoom = 0.7f;
    scrollSpeedX = scrollSpeedY = scrollSpeedZoom = 0.0f;
    if (hero()) processMapFog(p);
    inMiniMapMode = true;
}

// Readings from -0.5 to 0.5 count as rest, and the remainder is stretched to start at 0 without a
// jump: 0.75 gives 0.5 and 1 gives 1.
float CLevelMap::deadZone(float v) {
    if (v < -0.5f) return (v + 0.5f) * 2.0f;
    if (v > 0.5f) return (v - 0.5f) * 2.0f;
    return 0.0f;
}

void CLevelMap::processMapControls() {
    // An index outside the controller array falls back to port 0.
    const int port = gLastControllerToPushMenuControls >= 0 && gLastControllerToPushMenuControls < PAD_MAX_CONTROLLERS
                         ? gLastControllerToPushMenuControls
                         : 0;
    const SController& c = gController[port];
    // The pads' vertical axes read up as negative.
    scrollSpeedX = deadZone(c.stickX);
    scrollSpeedY = deadZone(-c.stickY);
    scrollSpeedZoom = deadZone(-c.cStickY);
}

void CLevelMap::processMap() {
    if (justLeftMiniMap) {
        zoom = 0.0f;
        justLeftMiniMap = false;
    }
    processMapControls();
    advanceTimers();
    // lastDt is fresh because advanceTimers has just run. A fully pushed stick moves the view half
    // of baseTextureSize in image pixels per unit of dt; with sizes 512 and 1024 that is 256 /
    // 1024 = 0.25 of the map.
    const float dt = sweepTimer.lastDt, k = 0.5f * baseTextureSize;
    mapX += scrollSpeedX * dt * k / xMaxRez;
    mapY += scrollSpeedY * dt * k / yMaxRez;
    zoom += scrollSpeedZoom * dt;
    // Stops the speed along with the value at a limit, so that processSounds, called afterwards,
    // falls silent at the map's edge.
    auto hold = [](float* v, float lo, float hi, float* speed) {
        if (*v <= lo) {
            *v = lo;
            *speed = 0.0f;
        } else if (*v >= hi) {
            *v = hi;
            *speed = 0.0f;
        }
    };
    hold(&mapX, 0.0f, 1.0f, &scrollSpeedX);
    hold(&mapY, 0.0f, 1.0f, &scrollSpeedY);
    // The upper limit equals the fixed zoom of the mini-map.
    hold(&zoom, 0.0f, 0.7f, &scrollSpeedZoom);
    if (hero()) processMapFog(hero()->getPos());
    processSounds();
    // Cleared after advanceTimers; opening the page counts as having seen the new objectives.
    newInfoAdded = false;
    inMiniMapMode = false;
}

void CLevelMap::processSounds() {
    struct SAxis {
        float speed;
        const char* forward;
        const char* reverse;
        float volume;
    };
    // Entry i uses scrollSounds[i] for forward and scrollSounds[i + 3] for reverse. The zoom
    // shares the y sounds' files but has its own handles, so both can play at once.
    const SAxis axes[3] = {{scrollSpeedX, "map_scroll_x_fwd.wav", "map_scroll_x_rev.wav", 0.3f},
                           {scrollSpeedY, "map_scroll_y_fwd.wav", "map_scroll_y_rev.wav", 0.6f},
                           {scrollSpeedZoom, "map_scroll_y_fwd.wav", "map_scroll_y_rev.wav", 0.6f}};
    // Pairs with popSfxOptions below, which keeps the channel and volume settings of playOne from
    // reaching other sounds.
    pushSfxOptions();
    for (int i = 0; i < 3; ++i) {
        int* forward = &scrollSounds[i];
        int* reverse = &scrollSounds[i + 3];
        if (axes[i].speed > 0.0f) playOne(forward, reverse, axes[i].forward, axes[i].volume);
        else if (axes[i].speed < 0.0f) playOne(reverse, forward, axes[i].reverse, axes[i].volume);
        else stopBoth(forward, reverse);
    }
    popSfxOptions();
}

// The handles are zeroed so that a later processSounds starts afresh.
void CLevelMap::killSounds() {
    for (int& s : scrollSounds) {
        if (s) killSfx(s);
        s = 0;
    }
}

// --- drawing --------------------------------------------------------------------------

void CLevelMap::buildMapTexture() {
    // Leaves before any target or window is changed, so the render texture keeps its earlier
    // picture.
    if (!hero()) return;
    CMini3D::setTextureClamp(3, 3);
    const bool mini = inMiniMapMode;
    // Sizes below are laid out for a 256-pixel square and scaled by k. The mini-map has S = 128, k
    // = 0.5 and its centre c at 64.
    const float S = mini ? 128.0f : 256.0f, k = S / 256.0f, c = S / 2.0f;
    if (mini) CMini3D::beginRenderToTexture(1);
    CMini3D::setWindow(0, 0, S, S);
    // A render texture is composed in a corner of the frame buffer, which a
    // clear would reach past: it starts from an opaque black square instead.
    if (mini) CHUDPoly::at(c, c, S, S, kPolyAlignCenter, 0xFF000000u, &whiteTexture).draw(kPolyBlendOpaque);
    else CMini3D::clear(1);
    // Magnification grows with the square of the zoom: 0 gives 1, and 0.7 gives 3 * 0.49 + 1 =
    // 2.47.
    const float Z = 3.0f * zoom * zoom + 1.0f;

    // Width of one half image; the extra 0.5 is there because two halves lie side by side. At Z =
    // 1 and k = 1, with xMaxRez and baseTextureSize both 512, each is 128 wide and the pair fills
    // 256.
    const float W = Z * (256.0f * xMaxRez / baseTextureSize) * k * 0.5f;
    const float H = Z * (256.0f * yMaxRez / baseTextureSize) * k;
    // Places the left edge so that the image column under mapX falls on the centre. With columns 0
    // to 512, mapX 0.5, Z = 1 and k = 1, column 256 lies 128 pixels in, so lx = 128 - 128 = 0.
    const float lx = c - (mapX * (pixxMax - pixxMin) + pixxMin) * 0.5f * Z * k;
    // The bottom edge, by the same idea: image rows count downward while mapY grows upward, so the
    // distance is measured from the image's last row.
    const float ly = c + (yMaxRez - (pixyMax - mapY * (pixyMax - pixyMin))) * 0.5f * Z * k;
    CHUDPoly::at(lx, ly, W, H, kPolyAlignLowerLeft, 0xFFFFFFFFu, &leftImage).draw(kPolyBlendAdditive);
    CHUDPoly::at(lx + W, ly, W, H, kPolyAlignLowerLeft, 0xFFFFFFFFu, &rightImage).draw(kPolyBlendAdditive);

    // Width of a fog cell on the target: the playable part of the image divided by the cells it
    // spans.
    const float cw = (2.0f * W * (pixxMax - pixxMin) / xMaxRez) / float(legoX - 2 - negativeLegoX);
    const float ch = (H * (pixyMax - pixyMin) / yMaxRez) / float(legoY - 2 - negativeLegoY);
    // Column 0 begins negativeLegoX + 1 cells left of the world's origin, matching cellOf, which
    // puts x = 0 in column negativeLegoX + 1.
    const float x0 = lx + pixxMin * 2.0f * W / xMaxRez - cw * float(negativeLegoX + 1);
    const float y0 = ly - (yMaxRez - pixyMax) * H / yMaxRez + ch * float(negativeLegoY + 1);
    for (int i = 0; i < kMapFogColumns; ++i)
        for (int j = 0; j < kMapFogRows; ++j) {
            const int state = fogAt(i, j);
            // Visited cells show the image unchanged. The fog is drawn after the images and before
            // the markers, so it does not cover the markers.
            if (state == kMapFogVisited) continue;
            // The colour is subtracted from the image: unexplored cells go black, while seen ones
            // lose 120 per channel, so 255 becomes 135.
            const unsigned colour = state == kMapFogSeen ? 0x78787878u : 0xFFFFFFFFu;
            CHUDPoly::at(x0 + cw * float(i), y0 - ch * float(j), cw, ch, kPolyAlignLowerLeft, colour, &whiteTexture)
                .draw(kPolyBlendSubtractive);
        }

    // Markers are held this far inside the square, so something beyond the view still shows its
    // direction at the edge. On the mini-map the range is 10 to 118.
    const float lo = 20.0f * k, hi = S - 20.0f * k;
    // Full size until the pulse reaches 0.3, then shrinking evenly to half size at 1.
    const float size = pulseTime < 0.3f ? 16.0f * k : 16.0f * k - 8.0f * k * (pulseTime - 0.3f) / 0.7f;
    // The extra step past the last objective is the hero, drawn last and so on top.
    for (int i = 0; i <= objectiveCount; ++i) {
        const bool isHero = i == objectiveCount;
        CVorakActor* a = isHero ? hero() : objectives[i];
        if (!a) continue;
        const unsigned colour = isHero ? rgb(180, 80, 60) : rgb(220, 180, 120);
        const CVector P = a->getPos();
        const float x = std::clamp(c + (P.x / worldXMax - mapX) * 0.5f * Z * k * (pixxMax - pixxMin), lo, hi);
        // The difference is reversed compared with x because screen y runs downward.
        const float y = std::clamp(c + (mapY - (2.0f + P.y) / worldYMax) * 0.5f * Z * k * (pixyMax - pixyMin), lo, hi);
        // Subtracting the white shape first darkens the map beneath it, so the coloured pass that
        // follows is not washed out by the image.
        CHUDPoly::at(x, y, size, size, kPolyAlignCenter, 0xFFFFFFFFu, &mapHeroIcon).draw(kPolyBlendSubtractive);
        CHUDPoly::at(x, y, size, size, kPolyAlignCenter, colour, &mapHeroIcon).draw(kPolyBlendAdditive);
        // The ring grows from 8 to 70 layout pixels over one pulse. Its colour holds until half
        // way and then fades to black, which adds nothing.
        const float ring = 62.0f * k * pulseTime + 8.0f * k;
        const float fade = pulseTime >= 0.5f ? 1.0f - (pulseTime - 0.5f) / 0.5f : 1.0f;
        const unsigned grey = scaled(0xFFFFFFFFu, 1.0f - pulseTime);
        CHUDPoly::at(x, y, ring, ring, kPolyAlignCenter, grey, &mapHeroIconPulse).draw(kPolyBlendSubtractive);
        CHUDPoly::at(x, y, ring, ring, kPolyAlignCenter, scaled(colour, fade), &mapHeroIconPulse).draw(kPolyBlendAdditive);
        // The number is the list index plus 1, the same one renderMapKiosk prints beside the
        // description.
        if (!isHero && !mini)
            withTitleFont(0.45f * k, [&](CBitFont& f) {
                char number[16];
                snprintf(number, sizeof number, "%d", i + 1);
                f.drawTextC(int(x), int(y - 0.5f * float(f.getCharHeight('j'))), 0xFFFFFFFFu, 0xFF000000u, number);
            });
    }

    // Ends after a limited count of the timer even if the page is not opened; the two directions
    // of the timer alternate white and grey.
    if (newInfoAdded && newInfoTimer.count < 11) {
        const unsigned colour = newInfoTimer.direction > 0 ? 0xFFFFFFFFu : 0xFF787878u;
        withTitleFont(0.8f * k, [&](CBitFont& f) {
            f.drawTextC(int(c), int(c - 40.0f * k), colour, 0, "UPDATE");
            f.drawTextC(int(c), int(c + 40.0f * k), colour, 0, "UPDATE");
        });
    }
    // Text has to be drawn before the border, which darkens it at the edges too, and before the
    // render target changes.
    flushAllFonts();
    // Drawn twice to deepen the fade at the edges.
    for (int i = 0; i < 2; ++i) CHUDPoly::at(c, c, S, S, kPolyAlignCenter, 0xFFFFFFFFu, &mapBorder).draw(kPolyBlendSubtractive);

    if (mini) {
        CMini3D::endRenderToTexture();
    } else {
        // The flag is raised around this one copy and lowered straight after it.
        gGCBigRenderTextureFlag = 1;
        CMini3D::copyBackBufferToRenderTexture(2);
        gGCBigRenderTextureFlag = 0;
    }
    // Returns the window and texture clamp to the full-screen settings that later drawing relies
    // on.
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::setTextureClamp(0, 0);
}

void CLevelMap::renderMap() {
    renderMapKiosk();
    // The mini-map picture is composed here, after the panel; the page uses the copy already held
    // in render texture 2.
    if (inMiniMapMode) buildMapTexture();
    else CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    // The view is zeroed so the sheet keeps a fixed place before the camera, and put back at the
    // end.
    const CVector savedOrientation = CMini3D::getViewOrientation();
    const CVector savedPosition = CMini3D::getViewPosition();
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    CMini3D::setViewPosition(CVector(0, 0, 0));
    static unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    auto sheet = [&](unsigned colour) {
        SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
        // A 2 by 2 square, shifted upward, with the image's top row at the higher y.
        const float corners[4][4] = {{-1, -0.6317f, 0, 1}, {1, -0.6317f, 1, 1}, {1, 1.3683f, 1, 0}, {-1, 1.3683f, 0, 0}};
        for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 0.0f, 0, colour, 0, corners[i][2], corners[i][3]};
        CMini3D::polyList(v, 4, indices, 2);
    };
    CMini3D::setPolyType(0);
    CMini3D::enableBlend();
    CMini3D::setCullMode(2);
    CMini3D::setOrigin(CVector(0.13f, 0.0f, 2.25f));
    CMini3D::instance(CVector(0, 0, 0), CVector(0, 0, 0));
    CMini3D::texture(&mapBorderInv, 0);
    // Factors 1 and 5 are the subtractive pair of CHUDPoly: the first sheet darkens what lies
    // behind the map, and the second is then added on top.
    CMini3D::setSrcBlend(1);
    CMini3D::setDestBlend(5);
    sheet(0xFF3C3C3Cu);
    CMini3D::selectRenderTexture(inMiniMapMode ? 1 : 2, 0);
    CMini3D::setDestBlend(1);
    sheet(0xFEFFFFFFu);
    CMini3D::instanceRestore();
    // The state from here on is set to fixed values, not to what was in force before the call;
    // only the view is saved and restored.
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    CMini3D::setViewOrientation(savedOrientation);
    CMini3D::setViewPosition(savedPosition);
    CMini3D::setCullMode(0);
    CMini3D::setFillMode(2);
}

void CLevelMap::renderMapKiosk() {
    // f scales a layout 640 units wide to the screen, and u is the smaller unit of the panel and
    // its legend.
    const float f = float(PIXX) / 640.0f, u = 0.7f * f;
    const float X = 340.0f * f, Y = 190.0f * f;
    const float width = u * (512.0f * (0.99f - 0.01f) + 1.0f);
    struct SPiece {
        float x, y, vTop, vBottom, angle;
        unsigned colour;
    };
    // Three strips cut from one image: top, bottom, and the left side, which is a strip turned by
    // a quarter.
    const SPiece pieces[3] = {{X + 20 * u, Y - 230 * u, 0.021484375f, 0.25585938f, 0, 0xFE28A0E5u},
                              {X + 20 * u, Y + 220 * u, 0.30664062f, 0.50976562f, 0, 0xFE28A0E5u},
                              {X - 320 * u, Y + 8 * u, 0.51953125f, 0.9765625f, kPi / 2, 0xFF28A0E5u}};
    float L = 0, B = 0;
    for (int i = 0; i < 3; ++i) {
        const SPiece& s = pieces[i];
        // The height comes from the strip's rows in a 512-pixel image, counting both ends: rows 11
        // to 131 give 120 + 1 = 121, times u.
        CHUDPoly p = CHUDPoly::at(s.x, s.y, width, u * (512.0f * (s.vBottom - s.vTop) + 1.0f), kPolyAlignCenter, s.colour,
                          &mapKiosk);
        p.uMin = 0.01f;
        p.uMax = 0.99f;
        p.vMin = s.vTop;
        p.vMax = s.vBottom;
        p.angle = s.angle;
        p.draw(kPolyBlendAdditive);
        // The bottom strip gives the left and bottom edges from which the objective list is
        // placed, so its index matters.
        if (i == 1) {
            L = p.x - 0.5f * p.width;
            B = p.y + 0.5f * p.height;
        }
    }

    auto legendQuad = [&](int element, float x, float y, float scale) {
        float u0, u1, v0, v1;
        getElementUV(element, &u0, &u1, &v0, &v1);
        // The table holds first and last pixels, hence the added 1: a cell from 0 to 31 is 32
        // pixels wide, and one from 0 to 47 is 48.
        CHUDPoly p = CHUDPoly::at(x, y, scale * 0.9f * u * (128.0f * (u1 - u0) + 1.0f),
                          scale * 0.9f * u * (128.0f * (v1 - v0) + 1.0f), kPolyAlignCenter, 0xFEFFFFFFu, &mapLegend);
        p.uMin = u0;
        p.uMax = u1;
        p.vMin = v0;
        p.vMax = v1;
        p.draw(kPolyBlendAdditive);
    };
    for (int i = 0; i < kLegendCount; ++i) {
        const float ix = X - 360 * u, iy = Y - 120 * u + 30 * u * float(i);
        // The first two entries show the map's own marker at half size, in the colours
        // buildMapTexture uses: 0xFFB4503C is rgb(180, 80, 60) and 0xFFDCB478 is rgb(220, 180,
        // 120).
        if (i <= kLegendObjective) {
            float u0, u1, v0, v1;
            getElementUV(i, &u0, &u1, &v0, &v1);
            const float side = 0.5f * 0.9f * u * (128.0f * (u1 - u0) + 1.0f);
            CHUDPoly::at(ix, iy, side, side, kPolyAlignCenter, i == 0 ? 0xFFB4503Cu : 0xFFDCB478u, &mapHeroIcon)
                .draw(kPolyBlendAdditive);
        } else {
            legendQuad(i, ix, iy, 1.0f);
        }
        // Lowered for the label and set back to 1 below, so the next icon is drawn at full
        // opacity.
        CMini3D::setOpacity(0.8f);
        CMini3D::enableBlend();
        withTitleFont(0.6f * u, [&](CBitFont& font) {
            font.drawText(int(ix + 20 * u), int(iy - 0.5f * float(font.getCharHeight('j'))), 0xFEC8E6FFu, 0xFF0A0A0Au,
                          messageLookup(getLegendDescription(i)));
        });
        CMini3D::setOpacity(1.0f);
    }

    withTitleFont(0.7f * u, [&](CBitFont& font) {
        font.drawTextC(int(525 * f), int(80 * f), 0xFFFFFFFFu, 0xFF000000u, "Key Cards");
    });
    struct SKey {
        const char* event;
        int element;
        float x;
    };
    const SKey keys[3] = {{"HasBlueKey", kLegendBlueDoor, 500}, {"HasGreenKey", kLegendGreenDoor, 525},
                          {"HasRedKey", kLegendRedDoor, 550}};
    bool anyKey = false;
    // Each key has a fixed place, so a missing one leaves a gap instead of shifting the others.
    for (const SKey& key : keys)
        if (gEventList->isActive(key.event)) {
            legendQuad(key.element, key.x * f, 110 * f, 1.0f);
            anyKey = true;
        }
    if (!anyKey) {
        int jHeight = 0;
        withTitleFont(0.7f * u, [&](CBitFont&) { jHeight = fontHeight("j"); });
        withTitleFont(0.6f * u, [&](CBitFont& font) {
            font.drawTextC(int(525 * f), int(110 * f - 0.5f * float(jHeight)), 0xFEC8E6FFu, 0xFF000000u,
                           messageLookup("- NONE -"));
        });
    }

    withTitleFont(0.7f * u, [&](CBitFont& font) {
        font.drawTextC(int(525 * f), int(130 * f), 0xFFFFFFFFu, 0xFF000000u, "Blast Doors");
    });
    bool anyDoor = false;
    // The icons, their numbers and the "- CLOSED -" text share one font setup, so half fits them
    // all. Open doors keep fixed places at 500, 525 and 550 layout units.
    withTitleFont(0.5f * u, [&](CBitFont& font) {
        const char* const events[3] = {"BlastDoor1Open", "BlastDoor2Open", "BlastDoor3Open"};
        const char* const numbers[3] = {"1", "2", "3"};
        const float half = 0.5f * float(font.getCharHeight('j'));
        for (int i = 0; i < 3; ++i) {
            if (!gEventList->isActive(events[i])) continue;
            const float x = (500.0f + 25.0f * float(i)) * f;
            legendQuad(kLegendBlastDoor, x, 160 * f, 1.5f);
            font.drawTextC(int(x), int(160 * f - half), 0xFEC8E6FFu, 0xFF000000u, numbers[i]);
            anyDoor = true;
        }
        if (!anyDoor)
            font.drawTextC(int(525 * f), int(160 * f - half), 0xFEC8E6FFu, 0xFF000000u, messageLookup("- CLOSED -"));
    });

    const float sw = float(PIXX), sh = float(PIXY);
    withTitleFont(0.7f * u, [&](CBitFont& font) {
        const float j = float(font.getCharHeight('j'));
        font.drawTextC(int(0.83f * sw), int(0.45f * sh), 0xFFFFFFFFu, 0xFF000000u, "  - ZOOM - ");
        // Placed one letter height below its heading, using the font set up for this block.
        renderGameText(int(0.83f * sw - 10 * f), int(0.45f * sh + j), &font, messageLookup("@@mapZoom@@"));
        font.drawTextC(int(0.83f * sw), int(0.58f * sh), 0xFFFFFFFFu, 0xFF000000u, "- MOVE MAP -");
        renderGameText(int(0.83f * sw - 33 * f), int(0.58f * sh + j), &font,
                       messageLookup("@@mapMoveX@@  @@mapMoveY@@"));
    });

    for (int k = 0; k < objectiveCount; ++k) {
        if (!objectives[k]) continue;
        withTitleFont(0.55f * f, [&](CBitFont& font) {
            const float H = 1.1f * float(font.getCharHeight('J')), Wd = font.getCharWidth('W');
            // The first row starts one line above the bottom strip's lower edge, and later rows
            // follow downward.
            const float y = B + H * float(k - 1);
            const char* d = objectiveDescription(objectives[k]->name);
            char text[128];
            // The fallback text is printed as it is, while a known description goes through
            // messageLookup. Longer text is cut to fit the buffer.
            snprintf(text, sizeof text, " : %s", d == kInvalidObjective ? d : messageLookup(d));
            font.drawText(int(0.5f * L + 1.5f * Wd), int(y), 0xFFFFFFFFu, 0, text);
            char number[16];
            snprintf(number, sizeof number, "%d", k + 1);
            font.drawTextC(int(0.5f * L + Wd), int(y), 0xFEC8E6FFu, 0, number);
        });
    }
    // Sends out the panel's text before renderMap goes on to change the view and blend state.
    flushAllFonts();
}
