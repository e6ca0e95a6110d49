// The light bulb: its archive of nine versions, set-up, switching, hum loop,
// point light, drawing and collision.
#include "objects/litebulb/litebulb.h"

#include <cstdio>

#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Switches a lamp on and off by level conditions and, while it is lit, queues a point light for
// the next frame. process runs the switch, the light and the hum; render draws the model and
// records that the bulb was seen. The two depend on each other: process queues the light only if
// wasVisible holds, and that rests on the mark render leaves. For this reason a light-emitting
// bulb takes a bounding box as large as its light's reach.
ACTOR_TYPE_DEFINE(CLiteBulb, CVorakActor, 9);

namespace {

constexpr int kHaloTextureMode = 13;
constexpr int kNoLightViewMode = 2;

// The dark-map keys of files before version 4; nothing reads them.
int darkMapType = 0;
textureStruct darkMapTexture = {};
float darkMapIntensity = 0.0f;

}  // namespace

CLiteBulb::CLiteBulb() {
    model.setModelName("question.smf");
    lightTexture.mode = kHaloTextureMode;
    snprintf(lightTexture.name, sizeof lightTexture.name, "%s", kDefaultHalo);
}

CLiteBulb::~CLiteBulb() {
    // A handle of 0 means no loop was started.
    if (loopSfx) worldImports().killSfx(loopSfx);
}

void CLiteBulb::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    if (v == 1) archiveInt(&collisionFlag, "collisionFlag");
    archiveModelName(&model, "modelName");
    archiveString(loopWavName, "loopWavName");
    archiveInt(&groundType, "groundType");
    archiveInt(&renderTransparentFlag, "isTransparent");
    archiveInt(&lightState, "lightState");
    archiveString(liteOnWavName, "liteOnWavName");
    archiveString(liteOffWavName, "liteOffWavName");
    archiveString(liteOnEvent, "liteOnEvent");
    archiveString(liteOffEvent, "liteOffEvent");
    archiveInt(&lightHaloFlag, "lightHaloFlag");
    // Old files carry keys that no field holds any more. They are read into these locals, in their
    // place in the sequence, and dropped.
    int droppedInt = 0;
    float droppedFloat = 0.0f;
    CVector droppedVector(0, 0, 0);
    if (v <= 5) {
        archiveInt(&droppedInt, "lightNoShadowFlag");
        archiveFloat(&droppedFloat, "lightFOVinDegrees");
    }
    archiveVector(&lightPosOffset, "lightPosOffset");
    if (v <= 5) archiveVector(&droppedVector, "lightOrientOffset");
    archiveString(lightTexture.name, kTextureNameSize, "lightTexture");
    if (v <= 8) {
        // Outside mode 1 the four channels are first refreshed from lightColor, so the archive
        // gets the current colour. 0xFF804020 splits into alpha 255, red 128, green 64 and blue
        // 32.
        if (archiveMode != 1) {
            haloColorAlpha = int(lightColor >> 24), haloColorRed = int(lightColor >> 16 & 0xFF);
            haloColorGreen = int(lightColor >> 8 & 0xFF), haloColorBlue = int(lightColor & 0xFF);
        }
        archiveInt(&haloColorAlpha, "haloColorAlpha");
        archiveInt(&haloColorRed, "haloColorRed");
        archiveInt(&haloColorGreen, "haloColorGreen");
        archiveInt(&haloColorBlue, "haloColorBlue");
        // Packs the channels back, so the rest of the code needs lightColor alone. Each channel
        // must lie in 0 to 255, since a blue of 256 would land in the lowest bit of green.
        lightColor = unsigned(haloColorAlpha) << 24 | unsigned(haloColorRed) << 16 | unsigned(haloColorGreen) << 8 |
                     unsigned(haloColorBlue);
    }
    archiveInt(&lightEmitLight, "lightEmitLight");
    if (v <= 3) {
        archiveInt(&darkMapType, "darkMapType");
        archiveString(darkMapTexture.name, kTextureNameSize, "darkmapTexture");
        archiveFloat(&darkMapIntensity, "darkMapIntensity");
    }
    if (v >= 3) archiveFloat(&lightRadius, "lightRadius");
    if (v >= 5) archiveInt(&castShadows, "castShadows");
    if (v >= 7) archiveInt(&lightWhatFlag, "lightWhatFlag");
    if (v >= 8) archiveInt(&drawModel, "drawModel");
    if (v >= 9) {
        // archiveInt works on an int, so the colour goes through a signed copy; the bits come back
        // unchanged.
        int colour = int(lightColor);
        archiveInt(&colour, "lightColor");
        lightColor = unsigned(colour);
    }
}

bool CLiteBulb::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.cache(errorText, cacheList);
    if (!lightEmitLight) {
        if (const CModel* m = model.getModelPtr()) setBoundingBox(m->boundingBox);
    } else {
        CBoundingBox3D box;
        // With the default radius of 22 the box runs from -22 to 22 on each axis, whatever the
        // model's size, so the light stays on while its reach is in view and the fixture itself is
        // not.
        box.min = CVector(-lightRadius, -lightRadius, -lightRadius);
        box.max = CVector(lightRadius, lightRadius, lightRadius);
        setBoundingBox(box);
    }
    lightTexture.mode = kHaloTextureMode;
    lightTexture.slot = 0;
    if (lightTexture.name[0]) CMini3D::texture(&lightTexture, 0);
    // Replaces whatever the archive read for isTransparent.
    renderTransparentFlag = 1;
    return true;
}

void CLiteBulb::process(float dt) {
    selfIlluminated = lightState;
    const SWorldImports& w = worldImports();
    if (lightState == 0) {
        // An empty event name is not tested, so such a bulb stays as it is until other code sets
        // lightState. One switch is made per call: if both conditions stay active, the bulb flips
        // every frame.
        if (liteOnEvent[0] && w.conditionActive(liteOnEvent)) {
            if (liteOnWavName[0]) startSfx(liteOnWavName);
            lightState = 1;
        }
    } else if (liteOffEvent[0] && w.conditionActive(liteOffEvent)) {
        if (liteOffWavName[0]) startSfx(liteOffWavName);
        lightState = 0;
    }
    // Comes after the switch, so a bulb turned on in this call can queue its light at once.
    if (lightEmitLight && wasVisible() && gMainView->viewMode != kNoLightViewMode) positionSpotlight();
    // Starts the hum and starts it again whenever the handle is no longer active. lightState is
    // not asked, so a dark bulb hums too.
    if (loopWavName[0] && !w.isSfxActive(loopSfx)) {
        // The push and pop keep the playback position from applying to other sounds. The random
        // start keeps bulbs that share a wav from humming in step.
        pushSfxOptions();
        setNextSfxPlaybackPos(fRand0To1(), kSamplePosRelative);
        loopSfx = startSfx(loopWavName);
        popSfxOptions();
    }
    CVorakActor::process(dt);
}

void CLiteBulb::positionSpotlight() {
    if (lightState < 1) return;
    // The offset is in body space, so it turns with the bulb.
    CVector point = location.pos() + dirMat.xformB2I(lightPosOffset);
    gSet->addGlowNextFrame(&point, lightRadius, lightColor, lightWhatFlag, castShadows, 0);
}

bool CLiteBulb::render() {
    instance();
    if (gSet->isBoxVisible(boundingBox)) {
        // Marked even when drawModel is 0, so a bulb with a hidden model still counts as seen and
        // gives light.
        updateLastFrameNumberVisible();
        if ((drawModel || gGame->debugDisplayMode) && model.getModelPtr()) model.render(nullptr);
    }
    instanceRestore();
    return wasVisible();
}

bool CLiteBulb::collideWithMe(CCollisionInfo& q) {
    const CModel* m = model.getModelPtr();
    if (q.purpose != 7 || !m) return false;
    CCollisionInfo local;
    // The query is moved into the bulb's own space, where the model's box is aligned with the
    // axes. A miss returns before any result is carried back to q.
    q.instance(location.pos(), dirMat, &local);
    // The actor's own box may be the light's reach, so the hit is tested against the model's box.
    if (!local.intersectBox(m->boundingBox)) return false;
    local.hitActor = this;
    q.instanceRestore(location.pos(), dirMat, local);
    return true;
}

void CLiteBulb::warpTo(const CVector& position, const CVector& orientation) {
    location.setPos(position);
    orient = orientation;
    // orient was written directly, so the matrix must be rebuilt here; the light's offset and the
    // collision query both use it.
    computeDirMat();
    computeBoundsCenter();
}
