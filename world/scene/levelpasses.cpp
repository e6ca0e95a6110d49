// The level's rendering as the scene calls it (the world record's scene-pass
// seams default to these): each hands the call to the portal set's (or the
// queued spot light's) service of the same name.
#include "world/scene/levelpasses.h"

#include "world/level/portallight.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

void levelInitScene() { gPortalSet->initScene(); }

void levelProcess() { gPortalSet->process(); }

void levelCache() { gPortalSet->cache(); }

void levelApplyFog() { gPortalSet->applyFog(); }

void levelRender(int pass, bool mirror) { gPortalSet->render(pass, mirror); }

void levelRenderGlow(const CVector& pos, float size, unsigned colour, int flags, int useWhiteTexture) {
    CVector at = pos;
    gPortalSet->renderGlow(&at, size, colour, flags, useWhiteTexture);
}

void levelRenderTransparent() { gPortalSet->renderTransparent(); }

void levelRenderSelfIlluminated() { gPortalSet->renderSelfIlluminated(); }

void levelRenderWater() { gPortalSet->renderWater(); }

void levelRenderFog() { gPortalSet->renderFog(); }

void levelRenderSpot(int spot) {
    if (spot >= 0 && spot < spotCount) spotList[spot].render();
}

float levelWaterHeight(const CVector& p) {
    CVector at = p;
    return gPortalSet->getWaterHeight(at);
}
