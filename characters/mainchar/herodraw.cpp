// The hero's drawing: the model with the reticle in boss mode, the absorb
// glow, the cigar, the gun in hand and the smoke ring, and the transparent
// pass with its glows (burning, the hurt or absorb flash, the weapon
// switch).
#include <vector>

#include "anim/model/defmodel.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "world/scene/vorakset.h"

namespace {

// Draws the hero's skinned model additively with a glow material at an
// opacity (the polygon type of the transparent pass).
void drawGlow(CDeformableModelInstance& model, CMaterial* material, float opacity) {
    if (!model.model) return;
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setOpacity(opacity);
    CMini3D::setPolyType(0x40);
    model.render(-1, material);
}

// The gun in hand drawn the same way.
void drawGunGlow(CGun* gun, CMaterial* material, float opacity) {
    if (!gun || !gun->model.getModelPtr()) return;
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setOpacity(opacity);
    gun->instance();
    gun->model.render(material);
    gun->instanceRestore();
}

}  // namespace

bool CMainCharacter::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    const bool shadow = gSet->getShadowRenderMode() != 0;
    const bool alive = getDeadState() == 0;
    if (visible) {
        if (!shadow) updateLastFrameNumberVisible();
        // In boss mode the hero draws its own reticle (the view does not),
        // at its world point: outside the hero's own transform.
        if (!shadow && heroMode == kHeroModeBoss) {
            instanceRestore();
            CMini3D::setOrigin(CVector(0, 0, 0));
            CMini3D::enableClipping();
            renderReticle();
            instance();
        }
        if (!shadow && absorbTimer > 0.0f && alive) renderAbsorb();
        renderModelInstance(nullptr);
        if (alive) renderCigar();
    }
    instanceRestore();
    if (alive)
        if (CGun* gun = getCurrentWeaponPtr()) gun->render();
    renderSmokeRing();
    return visible;
}

void CMainCharacter::renderAbsorb() {
    if (!model.model) return;
    // The bones' axes widened 1.5, 1.1 and 1.5 times, more while the hurt
    // flash runs; the instance's own matrices are left as they were.
    const float grow = 1.0f + hurtFlashTimer;
    const float scale[3] = {1.5f * grow, 1.1f * grow, 1.5f * grow};
    model.cacheAllMatrices();
    const int bones = model.model->boneCount;
    std::vector<CXForm> wide(model.boneMatrices, model.boneMatrices + bones);
    for (CXForm& x : wide)
        for (int row = 0; row < 3; ++row)
            for (int axis = 0; axis < 3; ++axis) x.m[row][axis] *= scale[axis];
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setOpacity(1.0f);
    CMini3D::setPolyType(0x40);
    model.model->render(0, wide.data(), model.partShown, &absorbMaterial);

    // The gun in hand enlarged about its bounds' centre.
    CGun* gun = getCurrentWeaponPtr();
    CModel* gunModel = gun ? gun->model.getModelPtr() : nullptr;
    if (gunModel) {
        const CVector c = (gunModel->boundingBox.min + gunModel->boundingBox.max) * 0.5f;
        const float s = 1.5f * grow;
        CMatrix enlarge;
        enlarge.identity();
        for (int i = 0; i < 3; ++i) enlarge.m[i][i] = s;
        instanceRestore();
        gun->instance();
        CMini3D::instance(enlarge, c - c * s);
        gun->model.render(&absorbMaterial);
        CMini3D::instanceRestore();
        gun->instanceRestore();
        instance();
    }
    CMini3D::setOpacity(1.0f);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xc0);
}

bool CMainCharacter::renderTransparent() {
    if (gSet->getShadowRenderMode() != 0 || !wasVisible()) return false;
    instance();
    if (onFire) drawGlow(model, &burntMaterial, burnTime / 10.0f);
    if (hurtTimer > 0.0f && hurtFlashTimer > 0.0f) {
        CMaterial* glow = absorbTimer > 0.0f ? &absorbMaterial : &hurtMaterial;
        drawGlow(model, glow, 0.75f * hurtFlashTimer);
        instanceRestore();
        if (absorbTimer > 0.0f) drawGunGlow(getCurrentWeaponPtr(), glow, 0.75f * hurtFlashTimer);
    } else {
        instanceRestore();
    }
    if (getDeadState() == 0 && weaponSwitchFlashTimer > 0.0f)
        drawGunGlow(getCurrentWeaponPtr(), &weaponSwitchMaterial, 2.0f * weaponSwitchFlashTimer);
    CMini3D::setOpacity(1.0f);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xc0);
    return false;
}

bool CMainCharacter::renderPostHDR() {
    CMini3D::setOrigin(CVector(0, 0, 0));
    return CCharacter::renderPostHDR();
}
