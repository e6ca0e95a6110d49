// The shadow pass: each main character near the camera drawn grey on white
// from a light into render texture 0, and that map projected from the same
// light over the level geometry, multiplying it.
#include <math.h>

#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/imports/worldimports.h"
#include "world/mirror/mirror.h"
#include "world/scene/scenelights.h"
#include "world/scene/vorakset.h"

// Gives each main character in the render list one shadow map per light chosen for it.
// renderShadowPS2 picks the lights, and renderShadowMap checks the range, aims the light, draws
// the caster and multiplies the result over the level. All maps share one texture slot, so each is
// projected before the next is drawn. The range is measured from the renderer's view position, so
// the scene camera has to be put back after every map.
const float debugPos[kMaxShadowMapTiles][2] = {
    {384, 0},   {512, 0},   {384, 128}, {512, 128}, {0, 256},   {128, 256}, {256, 256},
    {384, 256}, {512, 256}, {0, 384},   {128, 384}, {256, 384}, {384, 384},
};

// One light serves these characters in turn, which works because each map is finished before the
// light is moved to the next.
CPortalLight omniLight;

namespace {

constexpr float kNearPlane = 0.25f;
// Has to stay beyond 1000, the depth of the white square that beginShadowRenderPS2 draws.
constexpr float kFarPlane = 2550.0f;
// The projector of CPortalLight divides its focal length by this.
constexpr float kFocalFactor = 18.0f;
constexpr int kMaxCarried = 16;
constexpr int kClearDepth = 2;
constexpr int kPolyTypeDefault = 0xC0;
constexpr int kMultiTextureProject = 8;
constexpr int kBlendZero = 2;          // source factor zero
constexpr int kBlendSourceColour = 2;  // destination factor: the source colour
constexpr unsigned kWhite = 0xFFFFFFFFu;

unsigned short quadPolyList[6] = {0, 1, 2, 0, 2, 3};
unsigned short faceList[6] = {0, 1, 2, 0, 2, 3};

int characterHash() {
    static const int hash = actorNameHash("CCharacter");
    return hash;
}
int mainCharacterHash() {
    static const int hash = actorNameHash("CMainCharacter");
    return hash;
}

// Returns null when there is no hero; no listed actor then matches, and every caster takes the
// light above its head.
CVorakActor* firstHero() {
    CVorakActor* heroes[2] = {};
    if (worldImports().heroes(heroes, 2) < 1) return nullptr;
    return heroes[0];
}

// The map's tile on the screen for the debug display.
void drawDebugTile(CVorakSet& set, const CPortalLight& light) {
    CMini3D::setWindow(0, 0, static_cast<float>(PIXX), static_cast<float>(PIXY));
    CMini3D::setViewPosition(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setZoom(1.0f);
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::selectRenderTexture(kShadowMapSlot, 0);
    // The count is used as an index here, so the caller must have checked it against
    // kMaxShadowMapTiles.
    const float x = debugPos[set.shadowMapCount][0], y = debugPos[set.shadowMapCount][1];
    const float s = static_cast<float>(kShadowMapSize);
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
    const float corner[4][4] = {{0, 0, 0, 0}, {s, 0, 1, 0}, {s, s, 1, 1}, {0, s, 0, 1}};
    // The half-pixel shift lines texels up with pixels: the tile at x = 512 runs from 511.5 to
    // 639.5.
    for (int i = 0; i < 4; ++i)
        v[i] = SD3DTLVertex{x + corner[i][0] - 0.5f, y + corner[i][1] - 0.5f, 1.0f, 1.0f, kWhite, 0, corner[i][2],
                            corner[i][3]};
    CMini3D::polyList(v, 4, faceList, 2);
    if (gMediumFont) gMediumFont->drawText(light.name, static_cast<int>(x), static_cast<int>(y), 0xFF000000u, 0);
    ++set.shadowMapCount;
}

}  // namespace

// Reads 1 from beginShadowRenderPS2 until the map is closed, so drawing code can tell a shadow map
// from a normal view.
int CVorakSet::getShadowRenderMode() { return shadowRenderMode; }

void CVorakSet::renderShadowPS2() {
    CVorakActor* hero = firstHero();
    for (int i = 0; i < renderCount && i < kMaxSceneActors; ++i) {
        CVorakActor* actor = renderList[i];
        if (!actor || !actorCast(actor, characterHash()) || !actorCast(actor, mainCharacterHash())) continue;
        if (actor->isOfType("CNest")) continue;
        if (actor == hero) {
            // The hero gets one map for each light the sort lists, and none if it lists none.
            sortOmniLightsOnActor(actor, 1, 1);
            // Drawing the caster may sort lights again; the maps use the
            // lights chosen here.
            const int count = omniLightCount;
            CPortalLight* lights[kMaxOmniLights];
            for (int k = 0; k < count; ++k) lights[k] = omniLightList[k].light;
            for (int k = 0; k < count; ++k) renderShadowMap(actor, lights[k]);
        } else {
            omniLight.position = actor->getPos() + CVector(0.0f, kShadowLightHeight, 0.0f);
            renderShadowMap(actor, &omniLight);
        }
    }
}

// Changes the light it is given: the near distance and opacity, and for an omni light also the
// focal length and aim, stay as set here afterwards.
void CVorakSet::renderShadowMap(CVorakActor* actor, CPortalLight* light) {
    if (!actor || !light) return;
    const CVector view = CMini3D::getViewPosition();
    const CVector pos = actor->getPos();
    if (view.y < pos.y) return;
    // Measured from the bounding sphere, so it is negative when the camera is inside it, and fade
    // then exceeds 1.
    const float d = (view - pos).length() - actor->boundingRadius;
    if (d > kShadowRange) return;
    if (actorCast(actor, characterHash()) && worldImports().deadState(actor) > 1) return;
    const CVector delta = actor->boundsCentre - light->position;
    const float distance = delta.length();
    light->nearDistance = distance;
    const float fade = 1.0f - d / kShadowRange;
    if (fade < 0.0f) return;
    if (light->omni == 1) {
        // Keeps the caster the same size in the map at any distance. At distance 12 and radius 3
        // this gives 72, which the projector divides by 18 to get 4, or 12 / 3. The radius must
        // not be zero.
        light->focalLength = kFocalFactor * distance / actor->boundingRadius;
        light->orientation = delta2Orient(delta);
        light->direction.genMatrix(light->orientation);
    }

    beginShadowRenderPS2(kShadowMapSlot, 0);
    // Must follow beginShadowRenderPS2, which leaves the view at the origin for its background
    // square.
    light->setView();
    CMini3D::disableClipping();
    // With zero light vectors only the ambient level shades the caster, giving one flat grey.
    for (int k = 0; k < 3; ++k) CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), k);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 1);
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 2);
    // A camera 20 away from a caster of radius 5 gives d = 15, fade = 0.7 and a grey of 0.475; at
    // the full range the grey is 1 and nothing darkens.
    CMini3D::setAmbientLight(1.0f - kShadowDarkness * fade);

    if (actorCast(actor, characterHash())) {
        CVorakActor* carried[kMaxCarried];
        int n = worldImports().carriedActors(actor, carried, kMaxCarried);
        // The count returned may be larger than the array, so it is limited before the loop.
        if (n > kMaxCarried) n = kMaxCarried;
        for (int k = 0; k < n; ++k)
            if (carried[k]) carried[k]->render();
    }
    // Only the character's own result decides whether the map is projected, not that of the things
    // it carries.
    const bool drew = actor->render();

    CMini3D::enableClipping();
    CMini3D::setARGB(kWhite);
    // A white rim multiplies to no change, so a caster that reaches the edge of the map does not
    // darken the level there.
    CMini3D::boxFill(0, 0, 128, 1);
    CMini3D::boxFill(0, 126, 128, 128);
    CMini3D::boxFill(0, 0, 1, 128);
    CMini3D::boxFill(126, 0, 128, 128);
    CMini3D::endScene();
    CMini3D::endRenderToTexture();
    CMini3D::setPolyType(kPolyTypeDefault);
    shadowRenderMode = 0;
    light->opacity = 1.0f;
    // The map leaves the renderer looking from the scene camera, so that the
    // next caster's range is measured from there and not from this light.
    if (!drew) {
        // The scene was closed above and is not reopened, so both ways out leave it closed.
        setCameraView();
        return;
    }

    CMini3D::beginScene();
    setCameraView();
    CMini3D::selectRenderTexture(kShadowMapSlot, 0);
    CMini3D::setMultiTextureBlend(kMultiTextureProject);
    // The result is the level's colour times the map's: 0.8 under a grey of 0.475 becomes 0.38,
    // and white leaves it alone.
    CMini3D::setSrcBlend(kBlendZero);
    CMini3D::setDestBlend(kBlendSourceColour);
    CMini3D::setOpacity(light->opacity);
    light->render();
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::setMultiTextureBlend(0);

    if (worldImports().debugDisplayMode() && shadowMapCount < kMaxShadowMapTiles)
        drawDebugTile(*this, *light);
    setCameraView();
    CMini3D::endScene();
}

void CVorakSet::beginShadowRenderPS2(int slot, unsigned int) {
    CMini3D::beginRenderToTexture(slot);
    CMini3D::setNearFarClippingPlane(kNearPlane, kFarPlane);
    CMini3D::setWindow(0, 0, 128, 128);
    CMini3D::disableFog();
    CMini3D::beginScene();
    // Clearing depth is enough, since the white square below covers the colour.
    CMini3D::clear(kClearDepth);
    shadowRenderMode = 1;

    CMini3D::setViewPosition(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setZoom(1.0f);
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));

    // A white square at depth 1000 over the whole map.
    SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
    // At zoom 1 a half-width of 1000 at depth 1000 just reaches the edges of the view.
    const float corner[4][4] = {{-1000, 1000, 0, 0}, {1000, 1000, 1, 0}, {1000, -1000, 1, 1}, {-1000, -1000, 0, 1}};
    for (int i = 0; i < 4; ++i) v[i] = SD3DLVertex{corner[i][0], corner[i][1], 1000.0f, 0, kWhite, 0, corner[i][2], corner[i][3]};
    CMini3D::selectWhiteTexture(0);
    CMini3D::disableBlend();
    CMini3D::disableClipping();
    CMini3D::setAlphaRef(-1);
    CMini3D::polyList(v, 4, quadPolyList, 2);

    CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), 0);
    // Set after the square is drawn; renderShadowMap replaces it before drawing the caster.
    CMini3D::setAmbientLight(kShadowBackgroundAmbient);
}
