// The flame: its life, events, torch voices, glow and strips.
#include "objects/flame/flame.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Keeps a fire burning and draws it: process ages it, switches it on or off by its two conditions,
// moves the flipbook on, and feeds the torch sound and the glow. renderTransparent turns the same
// age and frame into size, opacity and texture cells for the strips. setup must come after the
// size is loaded, since the box is built from it. The glow's size and the torch voices are static,
// so flames influence one another through them.
ACTOR_TYPE_DEFINE(CFlame, CVorakActor, 11);

textureStruct CFlame::flameTexture[3] = {
    {13, 0, "FLAMESTRIP1.TIF", 0}, {13, 0, "FLAMESTRIP2.TIF", 0}, {13, 0, "FLAMESTRIP3.TIF", 0}};
float CFlame::glowSize = 0.0f;
STorchVoice CFlame::torchVoices[CFlame::kTorchVoices];

namespace {
constexpr int kPolyAdditive = 64;
constexpr int kPolyNormal = 192;
constexpr u32 kFlameRgb = 0xCD9B69;
unsigned short kStripIndices[6] = {3, 2, 0, 2, 1, 0};
}  // namespace

CFlame::CFlame() {
    renderOpaque = 0;
    renderTransparentFlag = 1;
    glowSize = globeScalar;
}

// A record older than a gate leaves the fields behind it at their defaults, so a new field goes
// last, with a higher version in ACTOR_TYPE_DEFINE.
void CFlame::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveVector(&flameSize, "flameSize");
    if (v >= 2) {
        archiveInt(&whichFlame, "whichFlame");
        archiveFloat(&globeScalar, "globeScalar");
    }
    if (v >= 3) archiveString(onEvent, "onEvent");
    // The put-out condition is stored under the lighting one's label too.
    if (v >= 4) archiveString(offEvent, "onEvent");
    if (v >= 5) archiveInt(&flameState, "flameState");
    if (v >= 6) {
        archiveFloat(&intensity, "intensity");
        archiveFloat(&randomness, "randomness");
    }
    if (v >= 7) {
        archiveInt(&burnHero, "burnHero");
        archiveInt(&burnEnemy, "burnEnemy");
    }
    if (v >= 8) {
        archiveFloat(&lifeSpan, "lifeSpan");
        archiveFloat(&age, "age");
        archiveBool(&smoking, "smoking");
    }
    if (v >= 9) archiveBool(&perpetual, "perpetual");
    if (v >= 10) archiveInt(&playSound, "playSound");
    if (v >= 11) archiveInt(&castShadows, "castShadows");
}

bool CFlame::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    for (textureStruct& t : flameTexture) CMini3D::texture(&t, 0);
    mirrored = randBool(0.5f) ? 1 : 0;
    frame = float(iRand(0, 16));
    frameRate = fRand(15.0f, 25.0f);
    CBoundingBox3D box;
    box.min = CVector(-flameSize.x / 2, -0.1f, -flameSize.z / 2);
    box.max = CVector(flameSize.x / 2, flameSize.y + 0.1f, flameSize.z / 2);
    setBoundingBox(box);
    return true;
}

// The search starts from this flame's own distance, so only a voice strictly farther away can be
// taken over. With distSq 400 and playing voices at 100, 900, 1600 and 300, voice 2 is returned;
// if voice 3 were silent, it would be returned instead.
int CFlame::chooseTorchVoice(float distSq) {
    const SWorldImports& w = worldImports();
    int farthest = -1;
    float farthestSq = distSq;
    for (int i = 0; i < kTorchVoices; ++i) {
        if (!w.isSfxActive(torchVoices[i].handle)) return i;
        const float d = gSound->distSqToEar(torchVoices[i].at);
        if (d > farthestSq) farthest = i, farthestSq = d;
    }
    return farthest;
}

void CFlame::process(float seconds) {
    age += seconds;
    if (perpetual && age > 1.0f) age = 1.0f;
    const SWorldImports& w = worldImports();
    // Relighting sets the age to 0, so the flame grows in again; putting out has no fade. When
    // both conditions hold, the second test wins and the flame ends the frame out.
    if (onEvent[0] && !flameState && w.conditionActive(onEvent)) {
        flameState = 1;
        age = 0.0f;
    }
    if (offEvent[0] && flameState && w.conditionActive(offEvent)) flameState = 0;
    if (!flameState) return;
    frame += seconds * frameRate;
    if (frame >= float(frameCount)) frame -= float(frameCount);
    orient = CVector(0, 0, 0);

    // A flame whose voice was taken by another finds its own sound stopped here and competes for a
    // voice again.
    if (playSound && !w.isSfxActive(torchHandle)) {
        const float distSq = gSound->distSqToEar(location.pos());
        const int voice = distSq < kTorchRangeSq ? chooseTorchVoice(distSq) : -1;
        if (voice >= 0) {
            w.killSfx(torchVoices[voice].handle);
            char sfx[64];
            snprintf(sfx, sizeof sfx, "torch.wav * %f", double(fRand(0.95f, 1.05f)));
            pushSfxOptions();
            setNextSfxPlaybackPos(fRand(0.0f, 1.0f), kSamplePosRelative);
            torchHandle = startSfx(sfx);
            popSfxOptions();
            torchVoices[voice].handle = torchHandle;
            torchVoices[voice].at = location.pos();
        }
    } else if (!playSound && torchHandle) {
        w.killSfx(torchHandle);
        torchHandle = 0;
    }

    if (globeScalar > 0.0f) {
        const int r = iRand(230, 255), g = iRand(210, 230), b = iRand(180, 200);
        const unsigned colour = 0xFF000000u | unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b);
        // The shared size wanders by up to randomness a step and is then held to this flame's own
        // range: with globeScalar 2 and intensity 1, from 0.9 to 2.9.
        glowSize += fRand(-randomness, randomness);
        const float lo = 0.45f * globeScalar * intensity, hi = 1.45f * globeScalar * intensity;
        glowSize = glowSize < lo ? lo : glowSize > hi ? hi : glowSize;
        CVector at = location.pos();
        gSet->addGlowNextFrame(&at, glowSize, colour, 0, castShadows, 0);
    }
}

bool CFlame::renderTransparent() {
    const bool debug = worldImports().debugDisplayMode() != 0;
    if ((!flameState && !debug) || CMini3D::shadowFlag) return false;
    float w = flameSize.x, h = flameSize.y;
    int alpha = 155;
    float base = location.pos().y;
    const float left = lifeSpan - age;
    if (debug) {
        alpha = 125;
    } else if (left < 1.0f) {
        const float r = left < 0.0f ? 0.0f : left;
        alpha = int(255.0f * r);
        // As r falls from 1 to 0, the foot of the strips rises from the box's bottom to its top
        // while they shrink to half height, so a dying flame lifts off.
        base += boundingBox.max.y - r * (boundingBox.max.y - boundingBox.min.y);
        h *= 0.5f * r + 0.5f;
    } else if (age < 1.0f) {
        // At age 0.5 the strips have half their width, 0.625 of their height and an alpha of 31.
        w *= age;
        alpha = int(125.0f * age * age);
        h *= 0.75f * age + 0.25f;
    }
    const u32 colour = u32(alpha) << 24 | kFlameRgb;

    // Everything below is drawn relative to the flame's position.
    CMini3D::setOrigin(location.pos());
    // Marking comes before the test, so a flame entering the view is drawn in the same frame.
    if (gSet->isBoxVisible(boundingBox)) updateLastFrameNumberVisible();
    const bool shown = wasVisible();
    if (!shown || whichFlame == 3) return shown;

    const float length = flameSize.length();
    // The strips turn about the vertical only, to face the camera.
    const float heading = CMini3D::getViewOrientation().y;
    const float c = std::cos(heading), sn = std::sin(heading);
    const int n = int(frame);
    CVector origin(0, base - location.pos().y, 0);
    const int fogWas = CMini3D::fogFlag;
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::disableFog();
    CMini3D::setPolyType(kPolyAdditive);
    for (int i = 0; i < 3; ++i) {
        // Gives z offsets of -0.01, 0 and 0.01 times the length, which keeps the strips out of one
        // common plane.
        origin.z += (i == 0 ? -0.01f : 0.01f) * length;
        const int cols = i == 0 ? 8 : 4;
        // The first sheet has 8 by 4 cells, the others 4 by 4, so those run twice per loop. At n =
        // 20 the first uses column 4, row 2; the others use cell 4, which is column 0, row 1.
        const int cell = i == 0 ? n : (n >= 16 ? n - 16 : n);
        const float s = i == 0 ? 0.5f : 1.0f;
        const int col = cell % cols, row = cell / cols;
        float u0 = float(col) / float(cols), u1 = u0 + 1.0f / float(cols);
        if (mirrored) std::swap(u0, u1);
        const float vTop = float(row) * 0.25f, vBottom = vTop + 0.25f - 0.04f;
        const float half = 0.5f * s * w;
        auto corner = [&](float x, float y, float u, float v) {
            return SD3DLVertex{origin.x + c * x, origin.y + y, origin.z - sn * x, 0, colour, 0, u, v};
        };
        SD3DLVertex strip[4] = {corner(half, 0, u0, vBottom), corner(half, h, u0, vTop), corner(-half, h, u1, vTop),
                                corner(-half, 0, u1, vBottom)};
        CMini3D::texture(&flameTexture[i], 0);
        CMini3D::polyList(strip, 4, kStripIndices, 2);
    }
    CMini3D::setPolyType(kPolyNormal);
    if (fogWas) CMini3D::enableFog();
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    return shown;
}
