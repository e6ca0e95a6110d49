// The gun's special modes (see gun.h): the flamethrower's flame, sweep, glow
// and fuel; the sonic cannon's charge sounds, blast, beam and screen warp;
// the billboard quads the beam is drawn with. The chainsaw's spin is the
// model animation of gun.cpp.
#include <algorithm>
#include <cmath>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs two held-trigger weapons frame by frame. For the flame, startFlame starts the effect and
// raises the reach, processFlameThrower moves it, sweeps for burns and counts fuel, and stopFlame
// kills it. For the cannon, processSonicCannon builds the charge until thresholdReached is set,
// sonicReleaseTrigger then deals the damage and seeds the beam, and later processSonicCannon calls
// lengthen the beam, eat it and end the blast while renderSonicCannon draws it. Beam, charge timer
// and glow size are globals, so guns in these modes work on the same values and one blast runs at
// a time.
SSonicCannonState sonicCannon;
float kFlameGlowSize = 0.0f;
float kFlameGlowGrowRate = 0.0f;

namespace {

constexpr float kFuelUnitSeconds = 5.0f;
constexpr float kFlameReach = 20.0f;
constexpr float kFlameRadius = 1.5f;
// Each sweep rearms flameIdTimer to this, so startFlame keeps the current attack id unless 0.3 s
// have passed without a sweep.
constexpr float kFlameIdSeconds = 0.3f;
constexpr float kFlameGlowMax = 25.0f;
constexpr unsigned kFlameGlowColour = 0x00FF8040u;  // alpha 0, 255, 128, 64
constexpr unsigned kSonicGlowColour = 0xFF0247D9u;  // alpha 255, 2, 71, 217
constexpr float kSonicSpeed = 200.0f;
constexpr float kSonicGrowSeconds = 2.0f;
constexpr float kSonicPieceSeconds = 0.0625f;
constexpr float kSonicEatSeconds = 0.01f;
// With all 12 pieces laid, the last segment joins pieces 10 and 11, so the blast ends when
// currSonic reaches 10.
constexpr int kSonicLastEaten = 10;
constexpr float kSonicGlowMax = 100.0f;
constexpr float kBlastRadius = 25.0f;
constexpr float kBlastAmount = 10000.0f;
constexpr int kBlastDamageType = 125;
constexpr float kBlastFactor = 1000.0f;
// The model's animation frame decides when the cannon is charged, not the charge timer, which
// drives the sounds.
constexpr int kChargedFrame = 15;
const char* const kChargeSound = "weap-sonic-loop-a-01.wav";
const CVector kZero(0, 0, 0);

// Clears the handle even when its sound has already ended, so a second call does nothing.
void killHandle(int& h) {
    if (h && isSfxActive(h)) killSfx(h);
    h = 0;
}

// The two charge sounds follow the charge level c (0..1): outside it they
// stop.
void applyChargeSound(float c) {
    SSonicCannonState& s = sonicCannon;
    pushSfxOptions();
    setNextSfxChannel(0);
    // Ramps from 0 to 3 over the first fifth of the charge and then holds; the two halves meet at
    // c = 0.2, where 15 * 0.2 = 3.
    const float volume = c < 0.2f ? 3.0f * 5.0f * c : 3.0f;
    if (c > 1.0f || c < 0.0f) {
        killHandle(s.sonicLoSndHnd);
        killHandle(s.sonicHiSndHnd);
    } else {
        if (!isSfxActive(s.sonicLoSndHnd)) s.sonicLoSndHnd = startSfxNonSpatialized(kChargeSound);
        if (!isSfxActive(s.sonicHiSndHnd)) s.sonicHiSndHnd = startSfxNonSpatialized(kChargeSound);
        // The same sample plays twice and the pitches cross as c rises: this one climbs from 0.5
        // to 1.0 while the other falls from 1.4 to 0.9. At c = 0.5 they stand at 0.75 and 1.15,
        // with volumes 2.25 and 1.5.
        setSfxFreq(s.sonicHiSndHnd, 0.5f + 0.5f * c);
        setSfxVol(s.sonicHiSndHnd, volume * (1.0f - 0.5f * c));
        setSfxFreq(s.sonicLoSndHnd, 1.5f - 0.5f * c - 0.1f);
        setSfxVol(s.sonicLoSndHnd, volume * c);
    }
    popSfxOptions();
}

// Stops both sounds at exactly zero, where applyChargeSound would keep them running at volume 0.
void windDownChargeSound(float c) {
    if (c <= 0.0f) {
        killHandle(sonicCannon.sonicLoSndHnd);
        killHandle(sonicCannon.sonicHiSndHnd);
    } else {
        applyChargeSound(c);
    }
}

// Can be called every frame: it starts the effect once, storing the new handle in fx, and
// afterwards only moves it.
void placeEffect(uint32_t& fx, const char* name, const CVector& at) {
    if (!isEffectActive(fx)) fx = startEffect(name, at, kZero, kZero, kZero, 0.0f);
    else setEffectPosition(fx, at);
}

// Guards the division: a zero vector comes back as zero.
CVector unitOrZero(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? v / l : kZero;
}

}  // namespace

bool CGun::sonicBlastUnderWay() const { return gSonicBlast != 0; }

// Also turns the charge timer's range back to 0..1, which the wind-down leaves reversed.
void CGun::killSonicChargeSounds() {
    killHandle(sonicCannon.sonicLoSndHnd);
    killHandle(sonicCannon.sonicHiSndHnd);
    CHUDTimer& t = sonicCannon.sonicBuildUpTimer;
    t.end = 1.0f;
    t.start = 0.0f;
}

// Acts on the shared state, so it ends the blast whichever cannon began it. Rewinding the model
// matters because processSonicCannon reads the charge from its frame; left at frame 15, the next
// pull would count as charged at once.
void CGun::resetSonicCannon() {
    SSonicCannonState& s = sonicCannon;
    killEffect(s.blastFx);
    killEffect(s.sonicFx);
    s.blastFx = s.sonicFx = 0;
    gGame->screenWarpOn = 0;
    gGame->screenWarpAmount = 0.0f;
    gSonicBlast = 0;
    s.sonicFinish = false;
    s.sonicTimer = 0.0f;
    thresholdReached = 0;
    if (model.modelPtr) model.setToPercent(0.0f);
    killSonicChargeSounds();
}

// --- the flamethrower ---------------------------------------------------------------------

void CGun::startFlame() {
    // Refills only an empty unit: letting go with 3 s left and pulling again carries on from 3 s.
    if (fuelTimer <= 0.0f) fuelTimer = kFuelUnitSeconds;
    if (triggerDown) {
        const CVector tip = location.pos() + dirMat.xformB2I(gunTip());
        const CVector shot = projectileDelta();
        // State 0 leaves the effect alone, 1 restarts it under the same handle, and any other
        // state starts a new one. Only a new effect sets the glow back to zero; a restart grows it
        // from its present size.
        switch (getEffectState(flameFx)) {
            case 0:
                break;
            case 1:
                restartEffect(flameFx, tip, shot, kZero, kZero, 0.0f);
                kFlameGlowGrowRate = 30.0f;
                break;
            default:
                flameFx = startEffect("flameThrower.fx", tip, shot, kZero, kZero, 0.0f);
                kFlameGlowSize = 0.0f;
                kFlameGlowGrowRate = 30.0f;
                break;
        }
    }
    if (flameIdTimer <= 0.0f) flameAttackId = SDamageInfo::getNextAttackId();
    flameLevelRate = 1.0f;
}

// The glow rate turns negative, but the size itself changes only in processFlameThrower while the
// flame effect is still active.
void CGun::stopFlame() {
    killEffect(flameFx);
    kFlameGlowGrowRate = -15.0f;
}

void CGun::processFlameThrower(float dt) {
    if (gunType != kGunSpitfire) return;
    flameIdTimer = std::max(0.0f, flameIdTimer - dt);
    // Rising at 1 per second, the level takes 3 s to go from 0 to its cap of 3, which
    // checkFlameCollisions turns into full reach.
    flameLevel = limit(0.0f, flameLevel + flameLevelRate * dt, 3.0f);
    const CVector tip = location.pos() + dirMat.xformB2I(gunTip());
    const CVector shot = projectileDelta();
    if (!isEffectActive(flameTipFx)) flameTipFx = startEffect("flameTip.fx", tip, shot, kZero, kZero, 0.0f);
    setEffectPosition(flameTipFx, tip);
    setEffectDirection(flameTipFx, unitOrZero(shot));
    if (isEffectActive(flameFx)) {
        setEffectPosition(flameFx, tip);
        setEffectDirection(flameFx, unitOrZero(shot));
        if (triggerDown && carriedByHero())
            if (auto* h = static_cast<CMainCharacter*>(actorCast(carriedByActor, CMainCharacter::registryEntry.nameHash)))
                setEffectDisplacement(flameFx, h->frameDelta * 0.8f);
        checkFlameCollisions();
        kFlameGlowSize = std::min(kFlameGlowSize + kFlameGlowGrowRate * dt, kFlameGlowMax);
        if (kFlameGlowSize > 0.0f) {
            CVector at = location.pos();
            gSet->addGlowNextFrame(&at, kFlameGlowSize, kFlameGlowColour, 0, 0, 0);
        } else {
            kFlameGlowSize = 0.0f;
        }
    }
    if (!triggerDown) return;
    // Ammunition is paid when a unit runs out, not when it is started. The timer is zeroed before
    // releaseTrigger so that the next startFlame loads a fresh 5 s.
    fuelTimer -= dt;
    if (fuelTimer > 0.0f) return;
    // As every gun: the unlimited count and the hero's cheat spend nothing.
    if (ammoCount != kUnlimitedAmmoCount && !(gGame->infiniteAmmo && carriedByHero())) --ammoCount;
    fuelTimer = 0.0f;
    ejectShell();  // the spent canister
    releaseTrigger();
}

// Sweeps a sphere from the muzzle and burns what it meets. The id changes after each sweep that
// hits, so the next burn counts as a new attack; a miss keeps the id.
void CGun::checkFlameCollisions() {
    const CVector tip = location.pos() + dirMat.xformB2I(gunTip());
    SDamageInfo info;
    info.damageType = kDamageFire;
    info.amount = strength();
    info.bloodSpray = 0.4f;
    info.weaponType = ammoType;
    info.weaponValue = tuning ? tuning->hitFactor : 0.0f;
    info.inflictor = this;
    info.attacker = carriedByActor;
    info.origin = tip;
    info.attackId = flameAttackId;
    info.stopped = false;
    // A level of 1.5 gives 1.5 / 3 * 20 = 10 units. The end point is measured from the gun's
    // origin along its local z, while the sweep starts at the muzzle.
    const float reach = flameLevel / 3.0f * kFlameReach;
    const CVector end = location.pos() + dirMat.xformB2I(CVector(0, 0, reach));
    auto sweep = [&](CCollisionInfo& q, float part) {
        q.setupMovingSphere(tip, kFlameRadius, (end - tip) * part);
        q.purpose = 2;
        q.ignoreActor(this);
        q.ignoreActorType("CMainCharacter");
    };
    CCollisionInfo q;
    sweep(q, 1.0f);
    if (gSet->collisionDetection(q)) {
        // The first hit shortens q, and what q hit would no longer meet it:
        // the burn is a fresh sweep up to a little past the hit.
        CCollisionInfo burn;
        // A hit at 0.5 of the path burns up to 0.535. The added 0.01 keeps the sweep from having
        // no length when the hit is at 0, and the cap stops it passing the flame's end.
        sweep(burn, std::min(1.0f, q.intersectT * 1.05f + 0.01f));
        gSet->damageActors(burn, info);
        flameAttackId = SDamageInfo::getNextAttackId();
    }
    flameIdTimer = kFlameIdSeconds;
}

// --- the sonic cannon ---------------------------------------------------------------------

namespace {

// The muzzle raised by 0.25 along the gun's forward axis: where the charge
// glows.
CVector chargePoint(CGun& g) { return g.location.pos() + g.dirMat.xformB2I(g.gunTip() + CVector(0, 0, 0.25f)); }
// The blast plays a unit below it.
CVector blastPoint(CGun& g) { return chargePoint(g) - CVector(0, 0, 1.0f); }

}  // namespace

// Without a living character as carrier, the charge is dropped and true is returned. Otherwise it
// returns false, whether or not a blast starts: an uncharged cannon, or a blast already running,
// makes the call do nothing.
bool CGun::sonicReleaseTrigger() {
    SSonicCannonState& s = sonicCannon;
    auto* carrier = static_cast<CCharacter*>(actorCast(carriedByActor, CCharacter::registryEntry.nameHash));
    if (!carrier || carrier->hitPoints <= 0.0f) {
        killEffect(s.sonicFx);
        killSonicChargeSounds();
        s.sonicBuildUpTimer.end = 1.0f;
        s.sonicBuildUpTimer.start = 0.0f;
        s.sonicBuildUpTimer.reset(false);
        return true;
    }
    if (!thresholdReached || gSonicBlast) return false;
    gSonicBlast = 1;
    s.sonicFinish = false;
    if (!gGame->infiniteAmmo) ammoCount = std::max(0, ammoCount - 1);
    const CVector tip = gunTip();
    // Beam positions and velocity are kept in the gun's model space, so the growing beam swings
    // with the gun. Piece 0 sits at the muzzle and nextSonic starts at 1, the next free slot.
    s.bSonicTail = s.bSonicHead = tip;
    s.bSonicVel = unitOrZero(dirMat.xformI2B(projectileDelta())) * kSonicSpeed;
    s.sonicList[0].modelPos = tip;
    s.sonicList[0].worldPos = location.pos() + dirMat.xformB2I(tip);
    s.sonicList[0].frame = 0.0f;
    s.nextSonic = 1;
    s.currSonic = 0;
    s.sonicTimer = 0.0f;
    kFlameGlowGrowRate = 300.0f;
    kFlameGlowSize = 0.0f;
    gGame->screenWarpOn = 1;
    placeEffect(s.blastFx, "blast.fx", blastPoint(*this));

    SDamageInfo info;
    info.amount = kBlastAmount;
    info.damageType = kBlastDamageType;
    info.bloodSpray = 0.4f;
    info.push = kZero;
    info.weaponValue = kBlastFactor;
    info.inflictor = this;
    info.attacker = carriedByActor;
    info.origin = location.pos() + dirMat.xformB2I(tip);
    info.attackId = SDamageInfo::getNextAttackId();
    info.stopped = false;
    CCollisionInfo q;
    // All the damage is dealt here, at the moment of release, in a sphere around the gun; the beam
    // that follows is only drawn.
    q.setupSphere(location.pos(), kBlastRadius);
    q.purpose = 2;
    gSet->damageWorld(q, info, nullptr, nullptr);
    return false;
}

// Takes one of three paths: charging while the trigger is held, the blast and its fading glow
// while thresholdReached is set, and otherwise the wind-down of the charge sounds.
void CGun::processSonicCannon(float dt) {
    SSonicCannonState& s = sonicCannon;
    CHUDTimer& t = s.sonicBuildUpTimer;
    if (triggerDown) {
        // A negative rate is the mark left by a wind-down, so the timer is set to climb again only
        // on the first frame of a new charge.
        if (t.rate < 0.0f) {
            t.start = 0.0f;
            t.end = 1.0f;
            t.rate = 1.0f;
            t.reset(false);
        }
        t.update();
        applyChargeSound(t.value);
        gGame->screenWarpAmount = 0.0f;
        const CModel* m = model.modelPtr;
        if (m && m->frameCount > 0 && model.frame >= float(kChargedFrame)) {
            // Holds the animation at frame 15 for as long as the trigger stays down; with 30
            // frames that is 50 percent.
            model.setToPercent(float(kChargedFrame) / float(m->frameCount));
            placeEffect(s.sonicFx, "chargeup.fx", chargePoint(*this));
            thresholdReached = 1;
        }
        return;
    }
    if (thresholdReached) {
        killEffect(s.sonicFx);
        if (gSonicBlast && !s.sonicFinish) {
            s.bSonicTail = s.bSonicHead;
            s.bSonicHead = s.bSonicHead + s.bSonicVel * dt;
            // One piece is laid per frame, so spacing follows the frame time: at 0.02 s pieces lie
            // 4 units apart and the twelfth is 44 units from the muzzle. After that the head moves
            // on without adding any.
            if (s.nextSonic < kSonicPieces) {
                SSonicPiece& p = s.sonicList[s.nextSonic];
                p.modelPos = s.bSonicHead;
                p.worldPos = location.pos() + dirMat.xformB2I(s.bSonicHead);
                p.frame = float(s.nextSonicFrame);
                ++s.nextSonic;
                s.nextSonicFrame = (s.nextSonicFrame + 1) % 4;
            }
            for (int i = 0; i < s.nextSonic; ++i) {
                SSonicPiece& p = s.sonicList[i];
                p.frameTimer += frameSeconds;
                if (p.frameTimer > kSonicPieceSeconds) {
                    p.frame = p.frame + 1.0f >= 4.0f ? 0.0f : p.frame + 1.0f;
                    p.frameTimer = 0.0f;
                }
                // Each frame is a quarter of the texture's width: frame 2 covers u 0.5 to 0.75.
                p.u0 = p.frame * 0.25f;
                p.u1 = (p.frame + 1.0f) * 0.25f;
                p.worldPos = location.pos() + dirMat.xformB2I(p.modelPos);
            }
            // The two offsets scroll in opposite directions, one for each drawing pass.
            s.sonicOffset = std::fmod(s.sonicOffset - dt, 1.0f);
            s.sonicOffset2 = std::fmod(s.sonicOffset2 + dt, 1.0f);
            setEffectPosition(s.blastFx, blastPoint(*this));
            s.sonicTimer += dt;
            // After 2 s growth stops and the glow turns to shrinking; from 100 at 100 per second
            // it takes about another second to vanish.
            if (s.sonicTimer > kSonicGrowSeconds) {
                s.sonicFinish = true;
                s.sonicTimer = 0.0f;
                kFlameGlowGrowRate = -100.0f;
                killEffect(s.blastFx);
            }
            t.reset(false);
            if (!isSfxActive(s.ballBlaster)) {
                pushSfxOptions();
                setNextSfxVol(2.5f);
                s.ballBlaster = startSfxNonSpatialized("weap-sonic-fire-a-01.wav");
                popSfxOptions();
            }
            t.rate = 0.5f;
            t.update();
            applyChargeSound(1.0f - t.value);
        } else if (gSonicBlast && s.sonicFinish) {
            s.sonicTimer += dt;
            // At most one piece is eaten per frame, so the beam needs at least ten frames to go.
            // World positions are no longer refreshed in this phase, so the beam stays where it
            // was while the gun moves.
            if (s.sonicTimer > kSonicEatSeconds) {
                ++s.currSonic;
                s.sonicTimer = 0.0f;
            }
            if (s.currSonic < kSonicPieces) setEffectPosition(s.blastFx, s.sonicList[s.currSonic].worldPos);
            if (s.currSonic >= kSonicLastEaten) {
                gSonicBlast = 0;
                s.sonicFinish = false;
            }
            // The rate is still positive from the growing phase, so this setup runs once and later
            // frames only update the timer.
            if (t.rate > 0.0f) {
                t.rate = -4.0f;
                t.end = 0.0f;
                t.start = 1.0f;
                t.reset(false);
            }
            t.update();
            windDownChargeSound(t.value);
        }
        kFlameGlowSize += kFlameGlowGrowRate * dt;
        gGame->screenWarpAmount = kFlameGlowSize / 100.0f;
        kFlameGlowSize = std::min(kFlameGlowSize, kSonicGlowMax);
        // The glow outlasts the beam, and its falling below zero is what ends this path and lets
        // the cannon charge again.
        if (kFlameGlowSize < 0.0f) {
            kFlameGlowSize = 0.0f;
            thresholdReached = 0;
        }
        if (kFlameGlowSize > 0.0f) {
            CVector at = location.pos() + dirMat.xformB2I(gunTip());
            gSet->addGlowNextFrame(&at, kFlameGlowSize, kSonicGlowColour, 0, 0, 0);
            gSet->addGlowNextFrame(&at, kFlameGlowSize, kSonicGlowColour, 0, 0, 0);
        }
        return;
    }
    // Not charged: the charge level winds down.
    if (t.value == t.end) t.direction = 1;
    t.start = 1.0f;
    t.end = 0.0f;
    t.rate = -std::fabs(t.rate);
    t.update();
    windDownChargeSound(t.value);
}

void CGun::renderSonicCannon() {
    SSonicCannonState& s = sonicCannon;
    if (!gSonicBlast) return;
    unsigned short tris[6] = {0, 1, 2, 0, 2, 3};
    // Each segment needs two pieces, so nothing is drawn until a second one is laid. With 12
    // pieces and currSonic at 3, segments 3 to 10 are drawn.
    for (int i = s.currSonic; i <= s.nextSonic - 2; ++i) {
        const SSonicPiece& a = s.sonicList[i];
        const SSonicPiece& b = s.sonicList[i + 1];
        SD3DLVertex v[4];
        CMini3D::setOrigin(kZero);
        CMini3D::enableBlend();
        CMini3D::setSrcBlend(1);
        CMini3D::setDestBlend(1);
        CMini3D::setCullMode(0);
        CMini3D::setPolyType(0x40);
        CMini3D::setTextureClamp(0, 0);
        CMini3D::enableClipping();
        createBillboard(a.worldPos, b.worldPos, a.u0 + s.sonicOffset, a.u1 + s.sonicOffset, 2.0f, 0xFFFFFFFFu, v,
                        false);
        CMini3D::texture(&s.sonicTex, 0);
        CMini3D::polyList(v, 4, tris, 2);
        // The second pass lays the same segment over the first with the other scroll offset and v
        // flipped, so the two layers slide against each other.
        CMini3D::setSrcBlend(0);
        createBillboard(a.worldPos, b.worldPos, a.u0 + s.sonicOffset2, a.u1 + s.sonicOffset2, 2.0f, 0xFFFFFFFFu, v,
                        true);
        CMini3D::texture(&s.sonicTex, 0);
        CMini3D::polyList(v, 4, tris, 2);
        CMini3D::disableClipping();
        CMini3D::setCullMode(0);
        CMini3D::setFillMode(2);
        CMini3D::disableBlend();
        CMini3D::setPolyType(0xc0);
    }
}

void createBillboard(const CVector& a, const CVector& b, float u0, float u1, float halfWidth, unsigned int colour,
                     SD3DLVertex* out, bool flipV) {
    const CVector axis = unitOrZero(b - a);
    const CVector toView = unitOrZero((a + b) * 0.5f - CMini3D::getViewPosition());
    // Perpendicular to both the segment and the line of sight, which turns the quad to the viewer.
    // For a segment of no length, or one seen exactly end on, it is zero and the quad has no area.
    const CVector side = unitOrZero(toView.crossProduct(axis)) * halfWidth;
    const float v0 = flipV ? 1.0f : 0.0f, v1 = flipV ? 0.0f : 1.0f;
    // Runs round the outline, which the index list 0 1 2, 0 2 3 in renderSonicCannon relies on to
    // form two triangles.
    const CVector p[4] = {a + side, b + side, b - side, a - side};
    const float u[4] = {u0, u1, u1, u0};
    const float v[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) out[i] = SD3DLVertex{p[i].x, p[i].y, p[i].z, 0, colour, 0, u[i], v[i]};
}
