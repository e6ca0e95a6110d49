// The hero's vision modes: each draws the plain scene and then its overlay.
// Slow motion and blood rage stretch a low-resolution re-render of the view
// outward from the centre in nine fading rings (blood rage under a
// flickering red veil), zoom vision does the same in green around the
// scope's centre, and aura vision re-renders only the living creatures, lit
// by their health (green healthy, red dying), into a ring of three render
// textures whose older pictures are drawn larger, leaving trails.
//
// The re-renders draw into the facade's render textures (slots 0 to 2),
// which the HDR glow and the back-buffer copy of the plain scene share; a
// renderer without render textures shows the plain scene (and the veil).
#include <math.h>

#include "render/facade/mini3d.h"
#include "runtime/base/screen.h"
#include "runtime/math/mathutil.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/imports/worldimports.h"
#include "world/posteffects/rendertextures.h"
#include "world/posteffects/visionmodes.h"
#include "world/scene/vorakset.h"

namespace {

constexpr float kSquare = 128.0f;     // the render target's square
constexpr float kPictureRows = 96.0f;  // the 4:3 picture's rows in it
constexpr int kSpokes = 17;            // 16 segments, the last spoke closing the ring
constexpr int kRingVertices = 2 * kSpokes;
constexpr int kRingTriangles = 2 * (kSpokes - 1);
constexpr int kRings = 9;
constexpr int kSlowMoTexture = 2;
constexpr int kZoomTexture = 1;
constexpr int kBlendAdd = 1;
constexpr float kTwoPi = 6.28318530718f;

unsigned short quadPolyList[6] = {0, 1, 2, 0, 2, 3};

// One row of the radial overlay's table.
struct SRadialRings {
    float innerRadius, outerRadius, step;
    unsigned innerColour, outerColour;
    int destBlend;
};

bool isCharacter(CVorakActor* actor) {
    static const int hash = actorNameHash("CCharacter");
    return actorCast(actor, hash) != nullptr;
}

bool isHero(CVorakActor* actor) {
    static const int hash = actorNameHash("CMainCharacter");
    return actorCast(actor, hash) != nullptr;
}

// The creatures aura vision shows: characters other than the hero, alive,
// drawn in the opaque pass.
bool glowsInAura(CVorakActor* actor) {
    if (!actor || !isCharacter(actor) || isHero(actor) || !actor->renderOpaque) return false;
    return worldImports().deadState(actor) == 0;
}

// Draws a creature of the aura re-render lit by its health along the view.
void renderAuraCharacter(CVorakActor* actor) {
    float h = worldImports().healthFraction(actor);
    CMini3D::setAmbientLight(0.0f);
    const CMatrix& m = CVorakSet::camOrient;
    CMini3D::setLightVector(CVector(m.m[0][2], m.m[1][2], m.m[2][2]), 0);
    CMini3D::setLightColor(1.0f - h, h, 0.0f, 0);
    for (int light = 1; light <= 2; ++light) {
        CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), light);
        CMini3D::setLightColor(0.0f, 0.0f, 0.0f, light);
    }
    actor->render();
}

// Re-renders the view at 128 x 96 into render texture `target`: the world,
// then every actor of the render list (aura: the gore, then only the
// creatures it shows). The view's camera is handed back after.
void reRender(CVorakSet& set, int target, bool aura) {
    const SWorldImports& passes = worldImports();
    CMini3D::endScene();
    CMini3D::beginRenderToTexture(target);
    CMini3D::setWindow(0, 0, kSquare, kSquare);
    CMini3D::clear(33);
    CMini3D::beginScene();
    CMini3D::clear(2);
    CMini3D::setWindow(0, 0, kSquare, kPictureRows);
    CMini3D::setViewPosition(CVorakSet::camPos);
    CMini3D::setFocalLength(CVorakSet::camFOV);
    CMini3D::setViewOrientation(CVorakSet::camOrient);
    passes.levelApplyFog();
    passes.levelRender(0, false);
    passes.levelRenderFog();
    const int count = set.renderCount < kMaxSceneActors ? set.renderCount : kMaxSceneActors;
    if (aura) {
        worldImports().goreRender();
        for (int i = count - 1; i >= 0; --i) {
            CVorakActor* actor = set.renderList[i];
            if (glowsInAura(actor)) renderAuraCharacter(actor);
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            CVorakActor* actor = set.renderList[i];
            if (!actor) continue;
            set.computeActorDynamicLightList(actor);
            actor->render();
            CMini3D::enableClipping();
        }
    }
    CMini3D::endScene();
    CMini3D::endRenderToTexture();
    CMini3D::beginScene();
    set.setCameraView();
}

// Nine rings around the screen centre, each stretching the outer part of
// render texture `source` further out and fading in from its inner edge.
void radialOverlay(int source, const SRadialRings& rings) {
    CMini3D::selectRenderTexture(source, 0);
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(kRingVertices));
    static unsigned short indices[kRingTriangles * 3];
    const float w = static_cast<float>(PIXX), h = static_cast<float>(PIXY);
    const float cx = 0.5f * w, cy = 0.5f * h;
    float outer = rings.outerRadius;
    float dirX[kSpokes], dirY[kSpokes];
    for (int i = 0; i < kSpokes; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / 16.0f;
        dirX[i] = cosf(a);
        dirY[i] = sinf(a);
        const float ix = cx + rings.innerRadius * dirX[i], iy = cy + rings.innerRadius * dirY[i];
        const float ox = cx + outer * dirX[i], oy = cy + outer * dirY[i];
        v[2 * i] = SD3DTLVertex{ix, iy, 1.0f, 1.0f, rings.innerColour, 0, ix / w, 0.75f * iy / h};
        v[2 * i + 1] = SD3DTLVertex{ox, oy, 1.0f, 1.0f, rings.outerColour, 0, ox / w, 0.75f * oy / h};
    }
    for (int i = 0; i < kSpokes - 1; ++i) {
        const unsigned short in = static_cast<unsigned short>(2 * i);
        unsigned short* t = &indices[6 * i];
        t[0] = in;
        t[1] = static_cast<unsigned short>(in + 1);
        t[2] = static_cast<unsigned short>(in + 3);
        t[3] = in;
        t[4] = static_cast<unsigned short>(in + 3);
        t[5] = static_cast<unsigned short>(in + 2);
    }
    CMini3D::enableBlend();
    CMini3D::setDestBlend(rings.destBlend);
    CMini3D::disableFog();
    CMini3D::setPolyType(0);
    CMini3D::setTextureClamp(3, 0);
    for (int ring = 0; ring < kRings; ++ring) {
        CMini3D::polyList(v, kRingVertices, indices, kRingTriangles);
        outer += rings.step;
        for (int i = 0; i < kSpokes; ++i) {
            v[2 * i + 1].x = cx + outer * dirX[i];
            v[2 * i + 1].y = cy + outer * dirY[i];
        }
    }
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
    CMini3D::enableFog();
    CMini3D::setPolyType(0xC0);
}

}  // namespace

// The aura ring's position: the render texture the last aura re-render went
// into. The ring runs over the back end's three render textures, 0 to 2.
int nextAuraTexture = 0;

void CVorakSet::renderSlowMo() {
    renderScene();
    if (!renderTexturesAvailable()) return;
    reRender(*this, kSlowMoTexture, false);
    const int vision = worldImports().renderViewVisionMode();
    const float w = static_cast<float>(PIXX), h = static_cast<float>(PIXY);
    if (vision == 6 || vision == 8) {
        radialOverlay(kSlowMoTexture, {0.0f, 1.1f * w, 32.0f, 0x00FF1E1Eu, 0xFFFF1E1Eu, kBlendAdd});
    } else {
        radialOverlay(kSlowMoTexture, {0.35f * h, 1.1f * w, 16.0f, 0x00FFFFFFu, 0xFF9B9B9Bu, 0});
    }
}

void CVorakSet::renderZoomVision() {
    renderScene();
    if (!renderTexturesAvailable()) return;
    reRender(*this, kZoomTexture, false);
    float inner = camFOV - 14.0f;
    if (inner < 1.0f) inner = 1.0f;
    radialOverlay(kZoomTexture, {inner, 1.1f * static_cast<float>(PIXX), 16.0f, 0x00FFFFFFu, 0xFF059B37u, kBlendAdd});
}

void CVorakSet::renderBloodRage() {
    CMini3D::setPolyType(0);
    CMini3D::enableBlend();
    CMini3D::selectWhiteTexture(0);
    const int alpha = static_cast<int>(limit(20.0f, static_cast<float>(50 + iRand(-3, 3)), 60.0f));
    const int green = static_cast<int>(limit(20.0f, static_cast<float>(30 + iRand(-5, 5)), 60.0f));
    const int blue = static_cast<int>(limit(20.0f, static_cast<float>(30 + iRand(-5, 5)), 60.0f));
    const unsigned colour = (static_cast<unsigned>(alpha) << 24) | 0x00FF0000u | (static_cast<unsigned>(green) << 8) |
                            static_cast<unsigned>(blue);
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
    const float w = static_cast<float>(PIXX), h = static_cast<float>(PIXY);
    v[0] = SD3DTLVertex{0.0f, 0.0f, 0.5f, 2.0f, colour, 0, 0.0f, 0.0f};
    v[1] = SD3DTLVertex{w, 0.0f, 0.5f, 2.0f, colour, 0, 1.0f, 0.0f};
    v[2] = SD3DTLVertex{w, h, 0.5f, 2.0f, colour, 0, 1.0f, 1.0f};
    v[3] = SD3DTLVertex{0.0f, h, 0.5f, 2.0f, colour, 0, 0.0f, 1.0f};
    static unsigned short veil[6] = {0, 1, 3, 3, 1, 2};
    CMini3D::polyList(v, 4, veil, 2);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    renderSlowMo();
}

void CVorakSet::renderAuraVision() {
    static int maxAuraTextures = 3;
    // The glow at the eye lights the aura's meshes.
    if (glowCount < kMaxGlows) addGlowNextFrame(&camPos, 75.0f, 0x007F7F7Fu, kGlowSpriteAndLight, 0, 0);

    // A shimmer of debris around each objective actor.
    const int objectives = objectiveActorCount < kMaxObjectiveActors ? objectiveActorCount : kMaxObjectiveActors;
    for (int i = 0; i < objectives; ++i) {
        CVorakActor* actor = objectiveActorList[i];
        if (!actor) continue;
        const CBoundingBox3D& box = actor->boundingBox;
        CVector centre = actor->getPos() + actor->dirMat.xformB2I((box.min + box.max) * 0.5f);
        const float diagonal = (box.max - box.min).length();
        worldImports().createDebris(&centre, CVector(0.0f, 0.0f, 0.0f), 19, diagonal, 0, 3.0f, 0xFF1496FFu, 1.0f, 0);
    }

    renderScene();
    if (!renderTexturesAvailable()) return;

    nextAuraTexture += 1;
    if (nextAuraTexture >= maxAuraTextures || nextAuraTexture < 0) nextAuraTexture = 0;
    reRender(*this, nextAuraTexture, true);

    CMini3D::disableFog();
    CMini3D::enableBlend();
    CMini3D::setDestBlend(kBlendAdd);
    CMini3D::setTextureClamp(3, 0);
    const float w = static_cast<float>(PIXX), h = static_cast<float>(PIXY);
    int slot = nextAuraTexture;
    for (int k = 0; k < maxAuraTextures; ++k) {
        CMini3D::selectRenderTexture(slot, 0);
        const float s = static_cast<float>(k) / 128.0f;
        SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
        const unsigned colour = 0x3F3F3FFFu;
        v[0] = SD3DTLVertex{0.0f, 0.0f, 1.0f, 1.0f, colour, 0, s, s};
        v[1] = SD3DTLVertex{w, 0.0f, 1.0f, 1.0f, colour, 0, 1.0f - s, s};
        v[2] = SD3DTLVertex{w, h, 1.0f, 1.0f, colour, 0, 1.0f - s, 0.75f - s};
        v[3] = SD3DTLVertex{0.0f, h, 1.0f, 1.0f, colour, 0, s, 0.75f - s};
        CMini3D::polyList(v, 4, quadPolyList, 2);
        if (++slot >= maxAuraTextures) slot = 0;
    }
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
}
