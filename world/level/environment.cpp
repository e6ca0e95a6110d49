// The level's environment: the ambient and fog fades and their setters, the
// night sky of outdoor rooms (stars and the moon), the volumetric fog
// particles, the sky box behind mirror views, the once-per-frame update, and
// the scene resources set up at initScene and freed at killScene.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "world/imports/worldimports.h"
#include "world/level/levelrender.h"
#include "world/level/portallight.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"
#include "world/water/water.h"
#include "world/weather/weather.h"

CModel skyBoxModel;
textureStruct moonTexture = {0, 0, "moonface.tif", 0};
textureStruct fogTex = {0, 0, "VOLFOG.TIF", 0};
// Owned here: allocated by initScene, released by freeFog. Null means there are no particles, and
// both process and renderFog test for it.
CVector* fogPos = nullptr;
// Four vertices and six indices for each star, filled once by initScene and drawn by renderFog in
// a single call.
SD3DLVertex starVertexList[kStarCount * 4];
unsigned short starFaceList[kStarCount * 6];

namespace {

// Two triangles over the four corners in the order drawBallInTheSky lists them; a change to that
// order must be matched here.
unsigned short ballList[6] = {0, 2, 1, 0, 3, 2};
constexpr int kFogBatchTriangles = 200;

void freeFog() {
    delete[] fogPos;
    fogPos = nullptr;
}

// The first and second columns of the camera's direction matrix without its
// bank: the screen's right and up in the world.
void billboardAxes(CVector* a, CVector* b) {
    const CVector o = CMini3D::getViewOrientation();
    CMatrix m;
    // With the bank left at zero the quads do not roll with the camera.
    m.genMatrix(CVector(o.x, o.y, 0.0f));
    *a = CVector(m.m[0][0], m.m[1][0], m.m[2][0]);
    *b = CVector(m.m[0][1], m.m[1][1], m.m[2][1]);
}

SD3DLVertex vertexAt(const CVector& p, unsigned int colour, float u, float v) {
    return SD3DLVertex{p.x, p.y, p.z, 0, colour, 0, u, v};
}

bool anyOutdoorRoomVisible() {
    const CPortalSet& set = *gPortalSet;
    for (int k = 0; k < set.visibleRoomCount; ++k)
        if (set.rooms[set.visibleRooms[k]]->outdoors) return true;
    return false;
}

int clampChannel(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

}  // namespace

void drawBallInTheSky(textureStruct* texture, float size, float uMin, float vMin, float uMax, float vMax,
                      unsigned int colour) {
    // Kept so that the caller's fog flag can be put back at the end.
    const int fog = CMini3D::fogFlag;
    CMini3D::texture(texture, 0);
    CMini3D::setOrigin(CMini3D::getViewPosition());
    const CVector sun = gPortalSet->sunDirection;
    // The ball sits opposite the sun direction, around the camera. The height uses 450 instead of
    // 1000, which pulls it towards the horizon: a sun direction of (0, -1, 0) puts it 450 above
    // the camera.
    const CVector s(-1000.0f * sun.x, -450.0f * sun.y, -1000.0f * sun.z);
    // Half the side of the quad: size 16 gives 62.5, a ball 125 units across.
    const float h = size * 1000.0f / 256.0f;
    CVector a, b;
    billboardAxes(&a, &b);
    SD3DLVertex v[4] = {vertexAt(s + (a + b) * h, colour, uMax, vMin), vertexAt(s + (b - a) * h, colour, uMin, vMin),
                        vertexAt(s - (a + b) * h, colour, uMin, vMax), vertexAt(s + (a - b) * h, colour, uMax, vMax)};
    CMini3D::disableFog();
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setTextureClamp(0, 0);
    CMini3D::enableClipping();
    CMini3D::polyList(v, 4, ballList, 2);
    CMini3D::disableClipping();
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    CMini3D::fogFlag = fog;
}

void CPortalSet::renderFog() {
    // The moon and stars need clear weather and at least one outdoor room in view. They are drawn
    // even when the volumetric fog below is not.
    if (gWeather->type == kWeatherNone && anyOutdoorRoomVisible()) {
        drawBallInTheSky(&moonTexture, 16.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x7FFFFFFF);
        CMini3D::enableClipping();
        CMini3D::setOrigin(CMini3D::getViewPosition());
        CMini3D::selectWhiteTexture(0);
        CMini3D::enableBlend();
        CMini3D::setDestBlend(1);
        CMini3D::disableFog();
        CMini3D::polyList(starVertexList, kStarCount * 4, starFaceList, kStarCount * 2);
        CMini3D::enableFog();
        CMini3D::setDestBlend(0);
        CMini3D::disableBlend();
    }

    if (!volumetricFog || !fogEnabled || !fogAllowed || volumetricFogOff || !fogPos) return;
    CVector a, b;
    billboardAxes(&a, &b);
    // Scaled once here, the axes lead straight from a particle's centre to its corners.
    a = a * fogParticleSize;
    b = b * fogParticleSize;
    CMini3D::texture(&fogTex, 0);
    CMini3D::setTextureClamp(3, 0);
    CMini3D::enableBlend();
    CMini3D::setPolyType(0x40);
    CMini3D::setDestBlend(1);
    CMini3D::disableFog();
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));

    const CVector view = CMini3D::getViewPosition();
    const float far = CMini3D::fogMax;
    // A corner lies about 1.414 times the particle size from its centre, so the box test is
    // widened by that: far 100 and size 10 give 114.14. It is a cheap first test; the distance
    // test after it is stricter.
    const float reach = far + 1.414f * fogParticleSize;
    const SViewRecord* rec = CMini3D::vptr;
    const CVector cam(rec->pos[0], rec->pos[1], rec->pos[2]);
    const CVector axis(rec->view[0][2], rec->view[1][2], rec->view[2][2]);
    // A full batch of 200 triangles is 100 quads, or 400 vertices, hence two vertices for each
    // triangle.
    SD3DLVertex* out = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(kFogBatchTriangles * 2));
    unsigned short faces[kFogBatchTriangles * 3];
    int vertices = 0, triangles = 0;
    for (int i = 0; i < fogParticleCount; ++i) {
        const CVector& p = fogPos[i];
        if (std::fabs(p.x - view.x) > reach || std::fabs(p.z - view.z) > reach || std::fabs(p.y - view.y) > reach)
            continue;
        const float t = (p - view).length() / far;
        if (t <= 0.0f || t >= 1.0f) continue;
        // Particles behind the camera, or less than one unit ahead of it along the view axis, are
        // dropped.
        if ((p - cam) * axis < 1.0f) continue;
        // The opacity rises from zero at the camera to its full value halfway to the fog's end and
        // falls back to zero there, so particles do not pop in or out. With opacity 100, t = 0.25
        // and t = 0.75 both give 50. The opacity must not exceed 255, or the shift loses its upper
        // bits.
        const unsigned int alpha = (unsigned int)((t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t)) * fogParticleOpacity);
        const unsigned int colour = alpha << 24 | 0xFFFFFF;
        // Indices count from the start of the batch, which is why the flush sets vertices back to
        // zero with triangles.
        const unsigned short base = (unsigned short)vertices;
        out[vertices++] = vertexAt(p + a + b, colour, 0.0f, 0.0f);
        out[vertices++] = vertexAt(p - a + b, colour, 1.0f, 0.0f);
        out[vertices++] = vertexAt(p - a - b, colour, 1.0f, 1.0f);
        out[vertices++] = vertexAt(p + a - b, colour, 0.0f, 1.0f);
        const unsigned short tri[6] = {base, (unsigned short)(base + 3), (unsigned short)(base + 2),
                                       base, (unsigned short)(base + 2), (unsigned short)(base + 1)};
        memcpy(&faces[triangles * 3], tri, sizeof tri);
        triangles += 2;
        if (triangles >= kFogBatchTriangles) {
            CMini3D::polyList(out, vertices, faces, triangles);
            vertices = triangles = 0;
        }
    }
    // Draws the last batch, which is seldom full; an empty one is skipped.
    if (triangles) CMini3D::polyList(out, vertices, faces, triangles);
    CMini3D::enableFog();
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
    CMini3D::setPolyType(0xC0);
}

void CPortalSet::clear() {
    if (skyBoxModelName[0]) {
        // With a sky box set and no outdoor room in view, nothing is drawn or cleared.
        if (!anyOutdoorRoomVisible()) return;
        // Centred on the camera, the sky box never comes nearer as the player moves.
        CMini3D::setOrigin(CMini3D::getViewPosition());
        CMini3D::instance(CVector(0.0f, -0.5135296f, 0.0f), CVector(0.0f, 0.0f, 0.0f));
        const int fog = CMini3D::fogFlag;
        const int lighting = CMini3D::useLighting;
        CMini3D::disableFog();
        CMini3D::enableClipping();
        CMini3D::setLightEnable(0);
        CMini3D::disableBlend();
        CMini3D::setPolyType(0);
        skyBoxModel.render(nullptr);
        CMini3D::setPolyType(0xC0);
        CMini3D::instanceRestore();
        drawBallInTheSky(&moonTexture, 16.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x7FFFFFFF);
        // This has to follow the moon: drawBallInTheSky restores the flag it found, which by then
        // is the one set for the sky box, not the caller's.
        CMini3D::fogFlag = fog;
        CMini3D::setTextureClamp(0, 0);
        CMini3D::setLightEnable(lighting);
        return;
    }
    // Without a sky box the clear is done only when fog is on, and not inside a mirror view.
    if (fogEnabled && fogAllowed && !gSet->inMirrorView) CMini3D::clear(41);
}

void CPortalSet::process() {
    // deltaT is fixed point with 65536 to the second, so 32768 is half a second.
    const float dt = float(deltaT) / 65536.0f;
    if (ambientFadeTime > dt) {
        // Dividing by the time left, not the full time, makes the fade linear. From 0 to 1 with
        // one second left and dt 0.25, the first step adds 0.25; the next adds 0.75 * 0.25 / 0.75,
        // again 0.25.
        ambientLight += (ambientTarget - ambientLight) * dt / ambientFadeTime;
        ambientFadeTime -= dt;
    } else {
        // When the time left is no longer than the frame, the value lands exactly on the target,
        // which also avoids a division by zero.
        ambientLight = ambientTarget;
        ambientFadeTime = 0.0f;
    }
    if (fogFadeTime > dt) {
        const float f = dt / fogFadeTime;
        for (int c = 0; c < 3; ++c) fogColour[c] = int(float(fogColour[c]) + f * float(fogTargetColour[c] - fogColour[c]));
        fogNear += f * (fogTargetNear - fogNear);
        fogFar += f * (fogTargetFar - fogFar);
        fogFadeTime -= dt;
    } else {
        // The integer colours lose their fractions during the fade; copying the targets at its end
        // removes that error.
        for (int c = 0; c < 3; ++c) fogColour[c] = fogTargetColour[c];
        fogNear = fogTargetNear;
        fogFar = fogTargetFar;
        fogFadeTime = 0.0f;
    }
    if (ambientLight < 0.0f) ambientLight = 0.0f;
    if (fogNear < 0.0f) fogNear = 0.0f;
    // The far distance gives way to the near one: near 50 and far 30 become 50 and 50.
    if (fogFar < fogNear) fogFar = fogNear;
    for (int c = 0; c < 3; ++c) fogColour[c] = clampChannel(fogColour[c]);

    if (volumetricFog && fogPos) {
        const CVector extent = levelBox.max - levelBox.min;
        const CVector step = fogDrift * dt;
        for (int i = 0; i < fogParticleCount; ++i) {
            // The three axes are walked through a pointer to x, which relies on x, y and z lying
            // next to each other as floats.
            float* p = &fogPos[i].x;
            const float* lo = &levelBox.min.x;
            const float* hi = &levelBox.max.x;
            const float* s = &step.x;
            const float* e = &extent.x;
            for (int k = 0; k < 3; ++k) {
                p[k] += s[k];
                // A particle that drifts out of one side of the level box comes back in at the
                // other: with a box from 0 to 100, 101 becomes 1. One extent is added or taken per
                // frame, so the drift in a frame must stay shorter than the box.
                if (p[k] > hi[k]) p[k] -= e[k];
                if (p[k] < lo[k]) p[k] += e[k];
            }
        }
    }
    if (waterEnabled) gWater->process(dt);
    processChunkables(chunkables, dt);
    for (int l = 0; l < lightCount; ++l) {
        CPortalLight& light = lights[l];
        if (light.omni) continue;
        if (light.spinRate != 0.0f) {
            light.orientation.y = wrapPi(light.orientation.y + light.spinRate * dt);
            // The matrices depend on the orientation, so they are rebuilt after each turn and left
            // alone for lights that do not spin.
            light.computeMatrices();
        }
        if (light.castsSpot)
            gSet->addSpotNextFrame(&light.position, &light.orientation, light.focalLength, &light.texture, 5,
                                   nullptr);
    }
}

void CPortalSet::setAmbientLight(float level, float seconds) {
    // The fade starts from the present level, so a call during a running fade changes course
    // without a jump.
    ambientTarget = level;
    if (seconds <= 0.0f) {
        ambientLight = level;
        ambientFadeTime = 0.0f;
    } else {
        ambientFadeTime = seconds;
    }
}

void CPortalSet::setFog(int r, int g, int b, float fogNearTarget, float fogFarTarget, float seconds) {
    const int colour[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        if (colour[c] >= 0) fogTargetColour[c] = colour[c];
    if (fogNearTarget >= 0.0f) fogTargetNear = fogNearTarget;
    if (fogFarTarget >= 0.0f) fogTargetFar = fogFarTarget;
    if (seconds <= 0.0f) {
        // All targets are applied at once, including those an earlier fade was still heading for.
        for (int c = 0; c < 3; ++c) fogColour[c] = fogTargetColour[c];
        fogNear = fogTargetNear;
        fogFar = fogTargetFar;
        fogFadeTime = 0.0f;
    } else {
        fogFadeTime = seconds;
    }
}

void CPortalSet::applyFog() {
    if (fogEnabled && fogAllowed) {
        // Vision mode 2 replaces the level's fog with black fog that is complete at 75 units; the
        // stored fog values do not change.
        if (worldImports().renderViewVisionMode() == 2)
            CMini3D::setFog(0, 0, 0, 0.0f, 75.0f);
        else
            CMini3D::setFog(fogColour[0], fogColour[1], fogColour[2], fogNear, fogFar);
        CMini3D::fogFlag = 1;
    } else {
        // With fog off, the range is also pushed out to nearly 10000 units.
        CMini3D::setFog(fogColour[0], fogColour[1], fogColour[2], 9999.8f, 9999.9f);
        CMini3D::fogFlag = 0;
    }
}

void CPortalSet::cache() {
    debugPrintf("CPortalSet::cache() {\n");
    for (int m = 0; m < materialCount; ++m) materials[m].cache();
    for (int r = 0; r < roomCount; ++r)
        if (rooms[r]->roomTexture.name[0]) CMini3D::texture(&rooms[r]->roomTexture, 0);
    skyBoxModel.cache();
    CMini3D::texture(&moonTexture, 0);
    CMini3D::texture(&fogTex, 0);
    for (int l = 0; l < lightCount; ++l)
        if (lights[l].castsSpot) CMini3D::texture(&lights[l].texture, 0);
    debugPrintf("} CPortalSet::cache()\n");
}

void CPortalSet::initScene() {
    cache();

    // A scene may be set up again without killScene, so the old particles are released first.
    freeFog();
    if (volumetricFog) {
        if (fogParticleCount > kMaxFogParticles) fogParticleCount = kMaxFogParticles;
        // A count below one (the file refuses negative ones) gives no particles.
        if (fogParticleCount < 0) fogParticleCount = 0;
        if (fogParticleCount > 0) {
            fogPos = new (std::nothrow) CVector[fogParticleCount];
            if (!fogPos) GTFO("Out of memory for volumetric fog");
            for (int i = 0; i < fogParticleCount; ++i) {
                // Three separate statements fix the order of the random draws; as constructor
                // arguments their order would be left to the compiler.
                const float x = fRand(levelBox.min.x, levelBox.max.x);
                const float y = fRand(levelBox.min.y, levelBox.max.y);
                const float z = fRand(levelBox.min.z, levelBox.max.z);
                fogPos[i] = CVector(x, y, z);
            }
        }
    }

    // A tenth of a degree in radians, used to each side, so a star spans about 0.2 degrees of
    // pitch.
    const double d = 0.0017453294;
    // The stars lie one unit inside the fog's far distance as it is now; a later fog fade does not
    // move them.
    const double radius = fogFar - 1.0f;
    for (int s = 0; s < kStarCount; ++s) {
        const double heading = fRand(-3.14159265f, 3.14159265f);
        // Between 9 and 72 degrees above the horizon, so no star falls below it or crowds together
        // overhead.
        const double pitch = fRand(0.15707964f, 1.2566371f);
        // One value from 0 to 63 for all three channels gives a dim grey: 63 makes 0xFF3F3F3F.
        const unsigned int g = unsigned(randomDraw()) & 63;
        const unsigned int colour = 0xFF000000u | g << 16 | g << 8 | g;
        const double corner[4][2] = {{heading + d, pitch + d}, {heading - d, pitch + d},
                                     {heading - d, pitch - d}, {heading + d, pitch - d}};
        for (int c = 0; c < 4; ++c) {
            const double h = corner[c][0], p = corner[c][1];
            const CVector at(float(radius * std::cos(h) * std::cos(p)), float(radius * std::sin(p)),
                             float(radius * std::sin(h) * std::cos(p)));
            starVertexList[s * 4 + c] = vertexAt(at, colour, 0.5f, 0.5f);
        }
        // The indices are 16 bits wide, so kStarCount * 4 must not exceed 65536.
        const unsigned short b = (unsigned short)(s * 4);
        const unsigned short faces[6] = {b, (unsigned short)(b + 1), (unsigned short)(b + 2),
                                         b, (unsigned short)(b + 2), (unsigned short)(b + 3)};
        memcpy(&starFaceList[s * 6], faces, sizeof faces);
    }

    volumetricFogOff = 0;
    memset(roomStreamMarks, 0, sizeof roomStreamMarks);
    // The last level's model goes even when this level names none, so no old sky box is left
    // behind.
    skyBoxModel.freeMemory();
    if (skyBoxModelName[0]) skyBoxModel.load(skyBoxModelName);
    visibleLightCount = 0;
    potentiallyVisibleRoomCount = 0;
    potentiallyVisibleLightCount = 0;

    if (waterEnabled) {
        // The level's water settings are handed over before init is called.
        gWater->setHeight(waterHeight, 0.0f);
        gWater->opacity = waterOpacity;
        gWater->red = waterColour[0];
        gWater->green = waterColour[1];
        gWater->blue = waterColour[2];
        gWater->init();
    }
    worldImports().setRubbishCount(rubbishCount);
    debugPrintf("PORTAL: initted scene OK\n");
}

void CPortalSet::killScene() {
    // The draw lists point into the rooms about to go.
    memset(materialRenderList, 0, sizeof materialRenderList);
    freeFog();
    skyBoxModel.freeMemory();
    // Called whether or not this level had its water enabled.
    gWater->kill();
}
