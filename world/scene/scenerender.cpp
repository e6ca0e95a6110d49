// One view's drawing of the level: the choice between the plain scene and a
// vision mode, the fixed order of the plain scene's passes, and the
// brightness boost after them. The passes themselves belong to the level,
// the actors and the later subsystems; they are reached through the world's
// record (its scene-pass seams) so that their order can be watched.
#include <math.h>

#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/screen.h"
#include "runtime/input/keyboard.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/scenelights.h"
#include "world/scene/vorakset.h"

namespace {

constexpr float kBrightnessScale = 63.0f;
constexpr int kDebugGlowKey = '6';
constexpr int kClearDepth = 2;

// The counters of the renderer, to measure what a pass drew.
struct SCounterMark {
    int polys = CMini3D::polyCount;
    int verts = CMini3D::vertexCount;
    void addTo(int* pair) const {
        pair[0] += CMini3D::polyCount - polys;
        pair[1] += CMini3D::vertexCount - verts;
    }
};

void computeVisAndRenderList(CVorakSet& set) {
    const SWorldImports& passes = worldImports();
    passes.computeVis(&CVorakSet::camVisPos);
    const int count = passes.getActorRenderList(set.renderList);
    set.renderCount = count < 0 ? 0 : (count > kMaxSceneActors ? kMaxSceneActors : count);
}

}  // namespace

void CVorakSet::render() {
    const SWorldImports& imports = worldImports();
    mirrorCopied = nullptr;  // each view draws its own mirrors
    switch (imports.renderViewVisionMode()) {
    case 2: imports.renderAuraVision(); break;
    case 3: imports.renderZoomVision(); break;
    case 4: imports.renderSlowMo(); break;
    case 6:
    case 8: imports.renderBloodRage(); break;
    default: renderScene(); break;
    }
    if (gameBrightness > 0.0f) {
        const unsigned v = static_cast<unsigned>(kBrightnessScale * gameBrightness);
        const unsigned grey = v > 255 ? 255 : v;
        brightenScreenGC(0xff000000u | (grey << 16) | (grey << 8) | grey, static_cast<float>(PIXX),
                         static_cast<float>(PIXY));
    }
}

void CVorakSet::renderScene() {
    const SWorldImports& imports = worldImports();

    // A debug glow over the hero's shoulder, toggled by debug key 6.
    static bool debugGlow = false;
    if (gKey && gKey->debounce(kDebugGlowKey)) debugGlow = !debugGlow;
    CVector hero;
    if (debugGlow && imports.heroPosition(&hero)) {
        CVector at = hero + CVector(0.0f, 12.0f, -20.0f);
        addGlowNextFrame(&at, 40.0f, (208u << 16) | (255u << 8) | 126u, kGlowSpriteAndLight, 1, 0);
    }

    CMini3D::setAlphaRef(0);
    shadowMapCount = 0;
    setCameraView();
    CMini3D::beginScene();
    imports.levelApplyFog();
    computeVisAndRenderList(*this);
    CMini3D::setAmbientLight(gPortalSet->ambientLight);
    CMini3D::setLightVector(CVector(1.0f, -1.0f, 1.0f), 0);
    CMini3D::clear(kClearDepth);
    imports.renderSky();

    // Mirrors; a mirror that drew has moved the visibility, so it is run again.
    {
        SCounterMark mark;
        static const int glassHash = actorNameHash("CGlass");
        bool drew = false;
        const int count = renderCount;
        for (int i = 0; i < count; ++i) {
            CVorakActor* actor = renderList[i];
            if (!actorCast(actor, glassHash)) continue;
            if (!imports.mirrorToDraw(actor)) continue;
            if (imports.renderMirrorView(actor)) drew = true;
        }
        if (drew) computeVisAndRenderList(*this);
        mark.addTo(renderStats[kStatMirrors]);
        // A mirror view ends by clearing the window, which wipes the sky
        // drawn above: it is drawn again behind the main view.
        if (drew) imports.renderSky();
    }

    imports.levelRender(0, false);

    {
        SCounterMark mark;
        for (int g = 0; g < glowCount && g < kMaxGlows; ++g) {
            if (glowLightWhat[g] == kGlowLightOnly) continue;
            imports.levelRenderGlow(glowList[g].position, glowList[g].farDistance,
                                      static_cast<unsigned>(glowList[g].colour), 0, glowUseWhiteTexture[g]);
        }
        mark.addTo(renderStats[kStatGlows]);
    }

    computeActorDynamicLightList(nullptr);
    imports.goreRender();
    imports.fireRender();
    imports.rubbishRender();
    renderActorList();

    {
        SCounterMark mark;
        CMini3D::endScene();
        imports.renderShadowPS2();
        CMini3D::beginScene();
        setCameraView();
        mark.addTo(renderStats[kStatShadows]);
    }

    {
        SCounterMark mark;
        const float far = CMini3D::fogMax;
        for (int s = 0; s < spotCount && s < kMaxSpots; ++s) {
            const float d = (spotList[s].position - camPos).length();
            if (d > far) continue;
            CMini3D::setDestBlend(spotBlendList[s]);
            CMini3D::texture(spotTexList[s], 0);
            CMini3D::setOpacity(far > 0.0f ? (far - d) / far * spotList[s].opacity : spotList[s].opacity);
            imports.renderSpot(s);
        }
        mark.addTo(renderStats[kStatSpots]);
    }

    setCameraView();
    computeActorDynamicLightList(nullptr);
    imports.levelRenderTransparent();
    imports.levelRenderSelfIlluminated();
    CMini3D::setAlphaRef(0);
    imports.levelRenderWater();
    imports.levelRenderFog();
    imports.fireRenderTransparent();
    imports.goreRenderTransparent();
    imports.weatherRender();
    imports.targetFxRender();
    CMini3D::disableFog();
    imports.renderEffects();
    imports.hdrRender(camPosX, camPosY, camSizeX, camSizeY);
    renderActorListPostHDR();
    imports.renderEffectsPostHDR();
    glowCount = 0;
}
