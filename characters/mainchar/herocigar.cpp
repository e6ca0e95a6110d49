// The hero's cigar: it rides on the head bone, the hero takes a drag now
// and then (the cherry glows, then a wisp of smoke rises from the tip and
// a puff is breathed out), and an idle motion blows a smoke ring that
// drifts up and fades.
#include <cmath>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/model/material.h"
#include "render/model/model.h"
#include "render/model/modelinstance.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "world/scene/vorakset.h"

// Places the cigar on the head bone, runs the drag timer with its smoke, and moves and draws a
// single smoke ring. The state lives in globals shared by the hero's methods and the free smoke
// ring functions. cigarFrame works out the placement: processCigar and blowSmokeRing call it
// first, and renderCigar draws with the cigarOrient and cigarOffset it last stored. blowSmokeRing
// starts a ring, processSmokeRing ages it until its flag drops, and renderSmokeRing draws it while
// the flag is up.
CModelInstance cigarModel;
// Below 0 when the model has no such part; renderCigar then draws the cigar in one pass, without a
// glow.
int cigarCherryPart = -1;
const CVector cigarVertex(0.032186f, 0.0711498f, 0.287812f);
CMatrix cigarOrient = [] {
    CMatrix m;
    m.identity();
    return m;
}();
CVector cigarOffset(0, 0, 0);
CVector smokeRingPos(0, 0, 0), smokeRingVel(0, 0, 0), smokeRingAcc(0, 0, 0);
float smokeRingSize = 0.0f;
bool smokeRingOutThere = false;
float smokeRingTimer = 0.0f;
int currSmokeRingTex = 0;
textureStruct smokeRingTex[kSmokeRingTextures] = {
    {0, 0, "smoke_girl.tif", 0},  {0, 0, "smoke_8ball.tif", 0},   {0, 0, "smoke_heart.tif", 0},
    {0, 0, "smoke_idea.tif", 0},  {0, 0, "smoke_peace.tif", 0},   {0, 0, "smoke_skulll.tif", 0},
    {0, 0, "smoke_smileface.tif", 0},
};
float dragTimer = 0.0f;
bool tokinIt = false;
uint32_t cigarSmokeFX = 0;
uint32_t cigarExhaleFX = 0;
const char* const kSmokeFXFilename = "cigarSmoke.fx";
const char* const kExhaleFXFilename = "cigarExhale.fx";

namespace {

// From the cigar's origin to its lit end, in the bone's axes; normalized, it also gives the
// cigar's direction.
const CVector kTipOffset(0.04f, 0.0f, 0.2f);

CMatrix rotationOf(const CXForm& x) {
    CMatrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = x.m[r][c];
    return m;
}

}  // namespace

void CMainCharacter::setupCigar() {
    cigarModel.setModelName("cigar.smf");
    cigarModel.cache();
    dragTimer = fRand(4.0f, 7.0f);
    tokinIt = false;
    cigarCherryPart = cigarModel.findPartByName("knob", 1);
    cacheEffect(kSmokeFXFilename, nullptr);
    cacheEffect(kExhaleFXFilename, nullptr);
    cigarSmokeFX = cigarExhaleFX = 0;
    smokeRingOutThere = false;
}

// Gives world positions and a world direction, but leaves cigarOrient and cigarOffset in the
// hero's body space, because render draws the cigar inside the hero's own transform. On false the
// outputs are not written, so callers must return.
bool CMainCharacter::cigarFrame(CVector* cigar, CVector* tip, CVector* axis) {
    const int head = heroBones[kHeroBoneHead];
    if (!model.model || head < 0) return false;
    const CXForm& bone = model.getOneMatrix(head);
    const CMatrix headRot = rotationOf(bone);
    const CVector vertex = gGame->bigHead ? cigarVertex * 3.0f : cigarVertex;
    cigarOrient = headRot;
    cigarOffset = bone.extractPos_L2P() + headRot.xformB2I(vertex);
    const CVector tipBody = cigarOffset + headRot.xformB2I(kTipOffset);
    *cigar = location.pos() + dirMat.xformB2I(cigarOffset);
    *tip = location.pos() + dirMat.xformB2I(tipBody);
    *axis = dirMat.xformB2I(headRot.xformB2I(kTipOffset));
    if (axis->length() > 0.0f) axis->normalize();
    return true;
}

void CMainCharacter::processCigar(float dt) {
    CVector cigar, tip, axis;
    if (!cigarFrame(&cigar, &tip, &axis)) return;
    const bool idle = gMainView->isIdle();
    // Drags of 2.5 seconds alternate with rests of 7 to 10; the first drag comes 4 to 7 seconds
    // after setupCigar.
    dragTimer -= dt;
    if (dragTimer < 0.0f) {
        tokinIt = !tokinIt;
        if (tokinIt) {
            dragTimer = 2.5f;
            killEffect(cigarSmokeFX);
            cigarSmokeFX = 0;
        } else {
            dragTimer = fRand(7.0f, 10.0f);
            cigarSmokeFX = startEffect(kSmokeFXFilename, tip, CVector(0, 1, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
            if (!isEffectActive(cigarExhaleFX) && idle && model.getCurState() != kHeroLookAhead) {
                // This vector is 1.5 long, so normalizing it and scaling by 1.5 gives the same
                // length back; the two rotations take it from the head's axes through the body's
                // to the world.
                CVector out(-0.5f, -1.0f, 1.0f);
                out.normalize();
                out = dirMat.xformB2I(cigarOrient.xformB2I(out)) * 1.5f;
                cigarExhaleFX = startEffect(kExhaleFXFilename, cigar, out, CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
            }
        }
    }
    // Between drags the wisp follows the tip. It is killed when the view is not idle, even if it
    // was started just above, and starts again once the view is idle.
    if (!tokinIt) {
        if (!idle) {
            killEffect(cigarSmokeFX);
            cigarSmokeFX = 0;
        } else if (!isEffectActive(cigarSmokeFX)) {
            cigarSmokeFX = startEffect(kSmokeFXFilename, tip, CVector(0, 1, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
        } else {
            setEffectPosition(cigarSmokeFX, tip);
        }
    }
    if (isEffectActive(cigarExhaleFX)) {
        setEffectPosition(cigarExhaleFX, cigar);
        // Replaces the starting direction with the cigar's axis lowered by 0.15, so the puff turns
        // with the head.
        setEffectDirection(cigarExhaleFX, axis - CVector(0, 0.15f, 0));
    }
}

void CMainCharacter::blowSmokeRing() {
    CVector cigar, tip, axis;
    if (!cigarFrame(&cigar, &tip, &axis)) return;
    if (isEffectActive(cigarExhaleFX))
        restartEffect(cigarExhaleFX, cigar, axis, CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    else
        cigarExhaleFX = startEffect(kExhaleFXFilename, cigar, axis, CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    // There is state for one ring only, so a new ring replaces one still in the air.
    smokeRingOutThere = true;
    smokeRingPos = cigar;
    smokeRingVel = axis * 1.5f;
    // Over its 2 seconds the ring travels about 3 units along the axis, and this acceleration
    // lifts it about 1 unit more.
    smokeRingAcc = CVector(0, 0.5f, 0);
    smokeRingSize = 0.0f;
    smokeRingTimer = 0.0f;
    currSmokeRingTex = iRand(0, kSmokeRingTextures - 1);
}

void processSmokeRing(float dt) {
    if (!smokeRingOutThere) return;
    smokeRingTimer += dt;
    if (smokeRingTimer > 2.0f) {
        smokeRingTimer = 2.0f;
        smokeRingOutThere = false;
    }
    smokeRingVel += smokeRingAcc * dt;
    smokeRingPos += smokeRingVel * dt;
    // Full size is reached after 2 seconds, just as the ring's time runs out.
    smokeRingSize = std::fmin(smokeRingSize + 0.5f * dt, 1.0f);
}

void renderSmokeRing() {
    if (!smokeRingOutThere) return;
    static unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    // Fades with the timer: 155 at the start, 77 after 1 second, 0 after 2. Later times would give
    // a negative value, but processSmokeRing drops the flag before they can be drawn.
    const unsigned alpha = unsigned(155.0f * (1.0f - 0.5f * smokeRingTimer));
    SD3DLVertex quad[4];
    createBillboard(smokeRingPos, smokeRingSize, (alpha << 24) | 0x808080u, quad, 0.0f);
    CMini3D::enableBlend();
    CMini3D::setPolyType(0x40);
    CMini3D::texture(&smokeRingTex[currSmokeRingTex], 0);
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(1);
    CMini3D::polyList(quad, 4, indices, 2);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
}

void CMainCharacter::renderCigar() {
    // Kept between frames and changed only when the cigar is drawn: full after 1 second of a drag,
    // gone 2 seconds after it ends.
    static float opac = 0.0f;
    CModel* m = cigarModel.getModelPtr();
    if (!m) return;
    const bool cherry = cigarCherryPart >= 0;
    CMini3D::instance(cigarOrient, cigarOffset);
    // The cherry is left out of the solid pass, so that it shows only through the blended pass
    // below.
    if (cherry) cigarModel.setPartStatus(cigarCherryPart, false);
    cigarModel.render(nullptr);
    if (cherry) cigarModel.setPartStatus(cigarCherryPart, true);

    // The cherry: glowing up over a drag, dying down after it.
    if (tokinIt) opac = std::fmin(opac + frameSeconds, 1.0f);
    else opac = std::fmax(opac - 0.5f * frameSeconds, 0.0f);
    if (cherry && opac > 0.0f) {
        // Part visibility is stored on the instance, so it is saved here and put back after the
        // cherry is drawn alone.
        std::vector<bool> shown(size_t(m->partCount));
        for (int p = 0; p < m->partCount; ++p) {
            shown[size_t(p)] = cigarModel.getPartStatus(p);
            cigarModel.setPartStatus(p, p == cigarCherryPart);
        }
        CMaterial* material = m->getMaterial(cigarCherryPart);
        const int flags = material ? material->flags : 0;
        // The material belongs to the model, not to this draw; without restoring the flags it
        // would stay unlit afterwards.
        if (material) material->flags |= CMaterial::kUnlit;
        CMini3D::enableBlend();
        CMini3D::setOpacity(opac);
        cigarModel.render(nullptr);
        CMini3D::setOpacity(1.0f);
        CMini3D::disableBlend();
        if (material) material->flags = flags;
        for (int p = 0; p < m->partCount; ++p) cigarModel.setPartStatus(p, shown[size_t(p)]);
    }
    CMini3D::instanceRestore();
}
