// The weather: switching and caching, the particles and their floors, the
// lightning, the sound loops and the drawing of the flash, the bolt and the
// streaks or flakes.
#include "world/weather/weather.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "runtime/memory/aram.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"

// Holds the weather state and draws it around the camera. Switching to rain or snow allocates two
// parallel arrays, one of particle positions and one of the floor height under each, then scatters
// the particles. Each frame process ages the flash and bolt, keeps the sounds going, moves the
// particles and may start a strike; render draws what those values say. The two share prevViewPos,
// which render stores and which process and the placement then use as the camera.
CWeather ourWeather;
CWeather* gWeather = &ourWeather;

CVector* rainLoc = nullptr;
float* groundHeight = nullptr;
float maxRainZone = 50.0f;
CVector prevViewPos(0.0f, 0.0f, 0.0f);
float boltTimer = 0.0f;
char ambientSound[kWeatherAmbientSoundSize] = "";
int ambientSoundHandle = 0, rainSoundHandle = 0;
textureStruct rainTexture = {13, 0, "RAINDRP1.TIF", 0};
textureStruct snowTexture = {13, 0, "SNOWFLKE.TIF", 0};  // a 4 x 4 atlas of flakes
textureStruct boltTexture = {0, 0, "LBOLT.TIF", 0};

// The wind loops of the demo disc's sets.
const SWeatherWind kWeatherWindTable[] = {
    {"demo", "wind_demo.wav", true},
};
const int kWeatherWindCount = int(sizeof kWeatherWindTable / sizeof kWeatherWindTable[0]);

namespace {

// Texture offsets of the 16 snow cells: the column comes from i % 4 and the row from i % 16.
// Particle 6, for example, gets u 0.5 and v 0.25.
constexpr float deltaU[4] = {0.0f, 0.25f, 0.5f, 0.75f};
constexpr float deltaV[16] = {0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f,
                              0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 0.75f};
constexpr int kQuadsPerList = 100;
constexpr char kThunderNear[] = "light-thunder?.wav @ 5.0";
constexpr char kThunderFar[] = "light-thunder?.wav";

int startSound(const char* sfx) { return worldImports().startSfx(gWeather, sfx); }

bool precipitates(int type) { return type == kWeatherRain || type == kWeatherSnow; }

// Fills in only the array that is missing, so calling it again keeps the existing particles. The
// new floor heights are uninitialised until placeParticles runs.
void allocParticles() {
    if (rainLoc && groundHeight) return;
    debugPrintf("WEATHER: Allocating memory for precipitation\n");
    // The nothrow form gives null on failure, which lets the check below report it instead of an
    // exception leaving the function.
    if (!rainLoc) rainLoc = new (std::nothrow) CVector[kWeatherParticles];
    if (!groundHeight) groundHeight = new (std::nothrow) float[kWeatherParticles];
    if (!rainLoc || !groundHeight) GTFO("CWeather::allocMemory - Out of it");
}

// The floor under (x, z): the level's first hit of a ray from 50 above the
// camera to 50 below it, else reference - 25.
float floorUnder(float x, float z, float reference) {
    // The query is built by placement new in scratch memory, so its destructor must be called by
    // hand, before the pop, and the pop must name the size that was pushed.
    void* block = pushScratchMemory(int(sizeof(CCollisionInfo)));
    CCollisionInfo* q = new (block) CCollisionInfo;
    q->setupRay(CVector(x, prevViewPos.y + 50.0f, z), CVector(x, prevViewPos.y - 50.0f, z));
    q->ignoreAllActors();
    // The hit must be copied out here, since the query is gone after the pop. On a miss with a
    // reference of 12 the floor becomes -13.
    const float floor = gPortalSet->collisionDetection(*q) ? q->hitPoint.y : reference - 25.0f;
    q->~CCollisionInfo();
    popScratchMemory(int(sizeof(CCollisionInfo)));
    return floor;
}

// Needs both arrays allocated and maxRainZone already set for the new weather. Casts one ray for
// each particle.
void placeParticles() {
    const float zone = maxRainZone;
    for (int i = 0; i < kWeatherParticles; ++i) {
        CVector& p = rainLoc[i];
        p.x = prevViewPos.x + fRand(-zone, zone);
        p.z = prevViewPos.z + fRand(-zone, zone);
        groundHeight[i] = floorUnder(p.x, p.z, prevViewPos.y);
        // The random height spreads the particles through the 50 units above their floor, so they
        // do not come down as one sheet.
        p.y = groundHeight[i] + 50.0f * fRand(0.0f, 1.0f);
    }
}

SD3DLVertex litVertex(const CVector& p, unsigned colour, float u, float v) {
    return SD3DLVertex{p.x, p.y, p.z, 0, colour, 0, u, v};
}

// Columns of the direction matrix of an orientation: right, up, forward.
void axesOf(const CVector& orient, CVector* right, CVector* up, CVector* forward) {
    CMatrix m;
    m.genMatrix(orient);
    *right = CVector(m.m[0][0], m.m[1][0], m.m[2][0]);
    *up = CVector(m.m[0][1], m.m[1][1], m.m[2][1]);
    *forward = CVector(m.m[0][2], m.m[1][2], m.m[2][2]);
}

void renderFlash(float level) {
    const float grey = 255.0f * level;
    // Limited before the conversion, because converting a negative or too large float to unsigned
    // is undefined. A level of 0.5 gives 127, so the colour is 0xFF7F7F7F; levels above 1 stay
    // white.
    const unsigned a = grey >= 255.0f ? 255u : grey > 0.0f ? unsigned(grey) : 0u;
    const unsigned colour = 0xFF000000u | a << 16 | a << 8 | a;
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
    const float xs[4] = {0.0f, float(PIXX), float(PIXX), 0.0f};
    const float ys[4] = {0.0f, 0.0f, float(PIXY), float(PIXY)};
    // The corners are in screen pixels, already transformed, so the camera does not affect the
    // quad.
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 1.0f;
        v[i].rhw = 1.0f;
        v[i].color = colour;
        v[i].specular = 0;
        v[i].u = v[i].v = 0.5f;
    }
    unsigned short faces[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::selectWhiteTexture(0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::polyList(v, 4, faces, 2);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
}

void renderBolt() {
    const CVector o = CMini3D::getViewOrientation();
    CVector right, up, forward;
    // Leaves out the third component of the view orientation, so the bolt does not turn with it.
    axesOf(CVector(o.x, o.y, 0.0f), &right, &up, &forward);
    // The quad stands 100 units ahead of the camera, 100 wide and 100 high, with its lower edge
    // through this point.
    const CVector c = prevViewPos + forward * 100.0f;
    float u0 = 0.0f, u1 = 1.0f;
    if (randBool(0.5f)) {  // mirrored at random each frame
        u0 = 1.0f;
        u1 = 0.0f;
    }
    SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
    v[0] = litVertex(c + right * 50.0f + up * 100.0f, 0xFFFFFFFFu, u0, 0.0f);
    v[1] = litVertex(c - right * 50.0f + up * 100.0f, 0xFFFFFFFFu, u1, 0.0f);
    v[2] = litVertex(c - right * 50.0f, 0xFFFFFFFFu, u1, 1.0f);
    v[3] = litVertex(c + right * 50.0f, 0xFFFFFFFFu, u0, 1.0f);
    unsigned short faces[6] = {0, 3, 2, 0, 2, 1};
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setTextureClamp(3, 0);
    CMini3D::texture(&boltTexture, 0);
    CMini3D::disableFog();
    CMini3D::enableClipping();
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setPolyType(0x40);
    CMini3D::polyList(v, 4, faces, 2);
    // The blend mode, fog and poly type are put back so that later drawing does not inherit the
    // bolt's settings.
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::enableFog();
    CMini3D::setPolyType(0xC0);
}

void renderParticles(int type) {
    const bool rain = type == kWeatherRain;
    const CVector o = CMini3D::getViewOrientation();
    CVector right, up, forward;
    // Rain ignores the first component of the view orientation, so its streaks do not tilt with
    // it, while flakes take the full orientation and face the view.
    axesOf(rain ? CVector(0.0f, o.y, o.z) : o, &right, &up, &forward);
    // These are half extents: a streak is 0.08 wide and 1 high, a flake 0.4 on each side.
    const CVector r = right * (rain ? 0.04f : 0.2f);
    const CVector u = up * (rain ? 0.5f : 0.2f);

    // Particle positions are already in world coordinates, so the origin must be zero.
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::texture(rain ? &rainTexture : &snowTexture, 0);
    CMini3D::setTextureClamp(3, 0);
    CMini3D::enableBlend();
    CMini3D::setPolyType(0x40);
    CMini3D::setDestBlend(1);
    CMini3D::disableFog();

    const SViewRecord* rec = CMini3D::vptr;
    const CVector cam(rec->pos[0], rec->pos[1], rec->pos[2]);
    const CVector axis(rec->view[0][2], rec->view[1][2], rec->view[2][2]);
    const unsigned colour = 0xFF000000u | 128u << 16 | 128u << 8 | 170u;
    SD3DLVertex* out = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(kQuadsPerList * 4));
    unsigned short faces[kQuadsPerList * 6];
    int quads = 0;
    for (int i = 0; i < kWeatherParticles; ++i) {
        const CVector& p = rainLoc[i];
        // The dot product is the distance along the view direction. Particles behind the camera or
        // less than 1 unit ahead are skipped.
        if ((p - cam) * axis < 1.0f) continue;
        float u0 = 0.0f, u1 = 0.5f, v0 = 0.0f, v1 = 1.0f;
        if (!rain) {
            u0 = deltaU[i % 4];
            v0 = deltaV[i % 16];
            u1 = u0 + 0.25f;
            v1 = v0 + 0.25f;
        }
        // Indices count from the start of the current batch, so the highest is 99 * 4 + 3 = 399,
        // well within 16 bits.
        const int n = quads * 4;
        out[n + 0] = litVertex(p + r + u, colour, u0, v0);
        out[n + 1] = litVertex(p - r + u, colour, u1, v0);
        out[n + 2] = litVertex(p - r - u, colour, u1, v1);
        out[n + 3] = litVertex(p + r - u, colour, u0, v1);
        unsigned short* f = faces + quads * 6;
        f[0] = (unsigned short)n, f[1] = (unsigned short)(n + 3), f[2] = (unsigned short)(n + 2);
        f[3] = (unsigned short)n, f[4] = (unsigned short)(n + 2), f[5] = (unsigned short)(n + 1);
        // A full batch is submitted before its vertex slots are filled again from the start.
        if (++quads == kQuadsPerList) {
            CMini3D::polyList(out, quads * 4, faces, quads * 2);
            quads = 0;
        }
    }
    // Draws the remainder: 250 visible particles go out as 100, 100 and then 50 here.
    if (quads) CMini3D::polyList(out, quads * 4, faces, quads * 2);
    CMini3D::enableFog();
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
    CMini3D::setPolyType(0xC0);
}

}  // namespace

// The pointers must go back to null, since allocation, process and render all test them. With the
// type at none, a later setWeather to the same kind as before does its full set-up again.
void CWeather::reset() {
    delete[] rainLoc;
    rainLoc = nullptr;
    delete[] groundHeight;
    groundHeight = nullptr;
    type = kWeatherNone;
}

// Allocates but does not place the particles; setWeather does that. The bolt texture is loaded for
// every kind except none, since lightningNow can show a bolt in snow too.
void CWeather::cache(int kind) {
    if (kind == kWeatherNone) return;
    debugPrintf("WEATHER: Caching for weather type %d\n", kind);
    CMini3D::texture(&boltTexture, 0);
    if (precipitates(kind)) {
        allocParticles();
        CMini3D::texture(kind == kWeatherRain ? &rainTexture : &snowTexture, 0);
    }
}

void CWeather::setWeather(int kind) {
    // Asking for the current weather again leaves the particles and the lightning timer
    // undisturbed.
    if (kind == type) return;
    debugPrintf("WEATHER: Setting weather to type %d\n", kind);
    if (kind != kWeatherNone) cache(kind);
    type = EWeather(kind);
    // At these speeds a fall of 50 units takes 1.25 seconds for rain and 5 for snow.
    if (kind == kWeatherRain) {
        fallSpeed = 40.0f;
        maxRainZone = 50.0f;
    } else {
        fallSpeed = 10.0f;
        maxRainZone = 40.0f;
    }
    lightningTimer = fRand(10.0f, 20.0f);
    flashOn = 0;
    flashLevel = 0.0f;
    // Must come after the zone is set above, because the placement reads it.
    if (precipitates(kind)) placeParticles();
}

void CWeather::lightningNow(float level, int withThunder) {
    // Restarting the countdown keeps a random strike from following at once.
    lightningTimer = fRand(10.0f, 20.0f);
    flashOn = 1;
    flashLevel = level;
    if (withThunder) {
        boltTimer = 1.0f;
        startSound(kThunderNear);
    }
}

void CWeather::cache() {
    // Cleared first, so a set that is null or not in the table ends up with no wind loop.
    ambientSound[0] = 0;
    const char* set = worldImports().missionSetName();
    if (!set) return;
    for (int i = 0; i < kWeatherWindCount; ++i) {
        const SWeatherWind& row = kWeatherWindTable[i];
        if (stricmp(set, row.setName) != 0) continue;
        snprintf(ambientSound, sizeof ambientSound, "%s", row.sound);
        if (row.preCache) worldImports().cacheSfxSample(row.sound);
        return;
    }
}

void CWeather::process() {
    const float dt = frameSeconds;
    if (flashOn) {
        flashLevel -= dt;
        // The condition cuts only the flash short; the bolt and the thunder carry on.
        if (flashLevel < 0.0f || worldImports().conditionActive("noLightningFlash")) {
            flashOn = 0;
            flashLevel = 0.0f;
        }
    }
    if (boltTimer > 0.0f) {
        // Counts down ten times faster than real time, so a bolt started at 1 shows for about 0.1
        // second.
        boltTimer -= 10.0f * dt;
        if (boltTimer < 0.0f) boltTimer = 0.0f;
    }
    if (ambientSound[0] && !worldImports().isSfxActive(ambientSoundHandle))
        ambientSoundHandle = startSound(ambientSound);
    // The flash, the bolt and the wind loop are handled above this return, so they also run down
    // or play when there is no weather.
    if (type == kWeatherNone) return;

    if (precipitates(type) && rainLoc && groundHeight) {
        const float zone = maxRainZone;
        for (int i = 0; i < kWeatherParticles; ++i) {
            CVector& p = rainLoc[i];
            p.y -= fallSpeed * dt;
            // The old position is kept to detect a wrap below; only wrapped particles need a new
            // floor ray.
            const float x = p.x, z = p.z;
            // With a zone of 50 and the camera at 0, a particle at 51 moves to -49. One step is
            // taken a frame, so after a long camera jump a particle 230 away needs two frames:
            // 130, then 30.
            if (p.x - prevViewPos.x > zone) {
                p.x -= 2.0f * zone;
            } else if (p.x - prevViewPos.x < -zone) {
                p.x += 2.0f * zone;
            }
            if (p.z - prevViewPos.z > zone) {
                p.z -= 2.0f * zone;
            } else if (p.z - prevViewPos.z < -zone) {
                p.z += 2.0f * zone;
            }
            if (p.x != x || p.z != z) {
                groundHeight[i] = floorUnder(p.x, p.z, p.y);
                p.y = groundHeight[i] + 50.0f * fRand(0.0f, 1.0f);
            }
            // A landed particle starts again 50 to 62.5 units above the same floor, which still
            // holds because x and z did not change. The random part keeps particles from falling
            // in step.
            if (p.y < groundHeight[i]) p.y = groundHeight[i] + 50.0f + fRand(0.0f, 12.5f);
        }
    }

    if (type == kWeatherRain || type == kWeatherPrestorm) {
        lightningTimer -= dt;
        if (lightningTimer < 0.0f) {
            // One outcome is a near strike with a flash that lasts 0.1 to 0.6 seconds; the other
            // shows the bolt with the far thunder and no flash. Both restart the countdown.
            if (randBool(0.4f)) {
                flashLevel = fRand(0.1f, 0.6f);
                lightningTimer = fRand(10.0f, 20.0f);
                flashOn = 1;
                boltTimer = 1.0f;
                startSound(kThunderNear);
            } else {
                lightningTimer = fRand(10.0f, 20.0f);
                boltTimer = 1.0f;
                startSound(kThunderFar);
            }
        }
    }
    if (type == kWeatherRain && !worldImports().isSfxActive(rainSoundHandle)) rainSoundHandle = startSound("rain.wav");
}

void CWeather::render() {
    // Stored before the early return, so that weather switched on later is placed around the
    // current camera.
    prevViewPos = CMini3D::getViewPosition();
    if (type == kWeatherNone) return;
    if (flashOn) renderFlash(flashLevel);
    if (boltTimer > 0.0f) renderBolt();
    if (type == kWeatherPrestorm || !precipitates(type) || !rainLoc) return;
    renderParticles(type);
}
