// The character base's damage step, blood, scripted damage and death,
// dismemberment into flying body parts, falling apart and bursting, fire on
// bones, the per-frame gore step, the collision test of queries against a
// character, and its drawing with the aura of aura vision.
#include "characters/damage/damage.h"

#include <cmath>
#include <cstdio>

#include "anim/motion/motionctrl.h"
#include "anim/skeletal/skeleton.h"
#include "anim/softbody/softbody.h"
#include "characters/character/character.h"
#include "effects/bodypart/bodypart.h"
#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "runtime/debug/edtools.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

const char* const kBodyFireFxFilename = "onfire.fx";
// Starts at 0, and createAura puffs only below 0, so the first call takes off one frame's time and
// the next call makes the first puff.
float auraTimer = 0.0f;

namespace {

// The lambdas capture nothing, so they convert to the plain function pointers of the record. They
// read gGore and gFire when called, not when the record is built, so the record can be filled
// during static initialisation, before those objects exist.
SCharacterEffectCalls realEffectCalls() {
    SCharacterEffectCalls c;
    c.createBodyPart = [](const CVector& p, const CVector& o, const CVector* v, const CVorakActor* owner,
                          int blood) { return ::createBodyPart(p, o, v, owner, blood); };
    c.finalizeBodyPart = [](CBodyPart* part) { part->finalize(); };
    c.attachSound = [](CBodyPart* part, int handle) { part->attachSound(handle); };
    c.bloodGlobs = [](CVector* p, CVector* v, int n, EBloodType b) { gGore->createBloodGlobs(p, v, n, b); };
    c.bloodMist = [](CVector* p, EBloodType b) { gGore->createBloodMist(p, b); };
    c.bloodPool = [](CVector* p, EBloodType b) { gGore->createBloodPool(p, b); };
    c.explosion = [](CVector* p, float strength, float radius, float value, int kind, CVector v) {
        gFire->createExplosion(p, strength, radius, value, kind, v);
    };
    c.debris = [](CVector* p, const CVector& v, EDebrisType type, float size, int trail, float life, unsigned colour,
                  float value, int variant) {
        gFire->createDebris(p, v, type, size, trail, life, colour, value, variant);
    };
    return c;
}

SCharacterEffectCalls effectCalls = realEffectCalls();

// The bullet body-hit sounds now playing and whom each follows.
int handleList[kBodyHitSounds] = {};
// An owner stays in its slot after its sound has ended, until the slot is reused or
// forgetBodyHitSounds clears it. The pointer is only compared here, not followed.
const CCharacter* handleOwner[kBodyHitSounds] = {};

// A zero handle counts as silent without asking the sound engine.
bool sfxPlaying(int handle) { return handle && isSfxActive(handle); }
// Dismembering, falling apart and shattering all need this: a loaded model whose name is not
// empty.
bool hasNamedModel(const CDeformableModelInstance& m) {
    const char* name = m.getModelName();
    return m.model && name && name[0];
}

}  // namespace

const SCharacterEffectCalls& characterEffectCalls() { return effectCalls; }
// The whole record is copied over the old one. The callers in this file test no entry for null, so
// every pointer must be filled in; start from a copy of characterEffectCalls() when replacing just
// one.
void setCharacterEffectCalls(const SCharacterEffectCalls& calls) { effectCalls = calls; }

int bodyHitSound(int slot) { return slot >= 0 && slot < kBodyHitSounds ? handleList[slot] : 0; }

// Must run before a character is destroyed. A pointer left behind could match a later character
// created at the same address and stop that one's sounds.
void forgetBodyHitSounds(const CCharacter* character) {
    for (int i = 0; i < kBodyHitSounds; ++i)
        if (handleOwner[i] == character) {
            if (handleList[i]) killSfx(handleList[i]);
            handleList[i] = 0;
            handleOwner[i] = nullptr;
        }
}

float auraHealthRatio(float hitPoints, float maxHitPoints) {
    // Written as a negated test so that a NaN maximum also becomes 1. With 50 hit points and a
    // maximum of 0 the ratio is 50 and is then cut to 1.
    if (!(maxHitPoints > 0.0f)) maxHitPoints = 1.0f;
    const float r = hitPoints / maxHitPoints;
    // Negative ratios and NaN both end here as 0: -5 of 100 gives 0, 150 of 100 falls through to
    // 1.
    if (!(r > 0.0f)) return 0.0f;
    return r < 1.0f ? r : 1.0f;
}

// --- damage -----------------------------------------------------------------------------

void CCharacter::getHurt(SDamageInfo& info) {
    // The first part of a hit: it refuses or accepts the damage, plays out the violent kinds,
    // reports the hurt and records whom to blame. It does not itself subtract from hitPoints.
    const bool god = gGame->heroInvulnerable && gHeroList[0] == this;
    // The event is for the character's own flag only; a hero protected by the game's setting
    // raises nothing.
    if (!god && invulnerableFlag) raiseEvent("ShotInvulnerable");
    // One attack can reach the same character several times under one attackId, and only the first
    // accepted call counts. A refusal is reported back through the caller's record: the type
    // becomes kDamageRefused and both amounts become 0.
    if (god || invulnerableFlag || info.attackId == lastAttackId) {
        info.damageType = kDamageRefused;
        info.amount = 0.0f;
        info.appliedAmount = 0.0f;
        return;
    }
    // The negated test also refuses a NaN amount.
    if (!(info.amount > 0.0f)) {
        info.damageType = kDamageRefused;
        return;
    }
    // Stored only once the hit is accepted. A call with id 7 and amount 0 is refused above and
    // leaves the id unused, so a later call with id 7 and amount 5 still lands.
    lastAttackId = info.attackId;
    // A push of zero length is passed on as null, which fallApart takes to mean that the pieces
    // have no common direction to scatter around.
    CVector* spray = info.push.length() > 0.0f ? &info.push : nullptr;

    switch (info.damageType) {
        case kDamageExplode: explode(spray, info.breakForce); break;
        case kDeathFallApart:
        case kDeathChopped: fallApart(spray, info.breakForce, 0); break;
        case kDeathShatter:
            startSfx("glass-1.wav@2.0");
            if (hasNamedModel(model)) model.shatter(location.pos(), orient, 0);
            // The glass pieces stand in for the body from here on, so the actor is disabled after
            // shattering, even when it had no named model to shatter.
            gSit->enableActor(this, false);
            break;
        case kDamageBullet:
            // Takes the first slot whose sound has ended. When all the slots are still playing,
            // the hit adds no sound, which limits the noise of rapid fire across all characters.
            for (int i = 0; i < kBodyHitSounds; ++i)
                if (!sfxPlaying(handleList[i])) {
                    handleList[i] = startSfxTracked("bodyhit-bullet?.wav @ 0.3");
                    handleOwner[i] = this;
                    break;
                }
            break;
        default: break;
    }

    gameImports().characterHurtEvent(this, info.appliedAmount);

    if (info.amount > 0.0f) {
        // The attacker is preferred and the inflictor is the fallback. If neither is a character,
        // as with a drone that names itself as both, lastAttacker keeps its old value.
        CCharacter* blamed = nullptr;
        if (info.attacker && info.attacker->isOfType("CCharacter"))
            blamed = static_cast<CCharacter*>(info.attacker);
        else if (info.inflictor && info.inflictor->isOfType("CCharacter"))
            blamed = static_cast<CCharacter*>(info.inflictor);
        // A repeat hit by the same character does not restart aiTimers[11], and someone whose
        // alliance is 100 does not become lastAttacker.
        if (blamed && blamed != lastAttacker && getAlliance(blamed) != 100) {
            lastAttacker = blamed;
            aiTimers[11] = fRand(0.0f, 5.0f);
        }
        // Restarted by every accepted hit, whether or not anyone could be blamed for it.
        aiTimers[kAlertTimer] = fRand(10.0f, 30.0f);
    }
}

// hitPoint is held in the body's own axes, so it is turned by dirMat and moved to the character's
// position before any blood is placed there.
void CCharacter::sprayBlood(SDamageInfo& info) {
    if (!(info.bloodSpray > 0.0f)) return;
    CVector at = location.pos() + dirMat.xformB2I(info.hitPoint);
    // The added 1 guarantees a glob for a weak hit: amount 1 with a spray of 0.4 gives int(0.4) +
    // 1 = 1, and amount 25 gives 11.
    effectCalls.bloodGlobs(&at, &info.push, int(info.amount * info.bloodSpray) + 1, bloodType);
    effectCalls.bloodMist(&at, bloodType);
}

void CCharacter::hurtMe(int damageType, float amount) {
    // Characters already dying or dead are left alone, so a scripted hurt cannot set off a second
    // death.
    if (getDeadState() > 0) return;
    SDamageInfo info;
    info.damageType = damageType;
    info.amount = amount;
    getHurt(info);
}

void CCharacter::killMe(int deathType, const CVector* vector, float angle) {
    if (getDeadState() > 0) return;
    SDamageInfo info;
    info.damageType = deathType;
    // The amount exceeds the remaining health whatever it is: 100 hit points give 10199.9. The
    // constant keeps it above zero at 0 hit points too, where getHurt would otherwise refuse it.
    info.amount = 2.0f * hitPoints + 9999.9f;
    if (vector) info.push = *vector;
    // A negative angle means none was given and leaves the record's own breakForce. The value ends
    // up as the spread of the pieces in fallApart.
    if (angle >= 0.0f) info.breakForce = angle;
    getHurt(info);
}

// --- dismemberment ----------------------------------------------------------------------

int CCharacter::getPartCount() const { return model.model ? model.model->getPartCount() : 0; }

// Bone 0, a negative or too large index and a character without a model all give the world origin,
// which a caller cannot tell from a real position. The model is tested before the skeleton is
// asked for its bone count.
CVector CCharacter::getBoneWorldPos(int bone) {
    if (bone <= 0 || !model.model || bone >= model.getSkeletonPtr()->boneCount) return CVector(0, 0, 0);
    return location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(bone));
}

// Tears one part off as a flying piece. False means that nothing came off: no named model, a part
// already gone, or no piece available. The status is tested before the piece is created, so none
// is made for a missing part.
bool CCharacter::dismember(int part, const CVector* velocity, int flags, bool hide) {
    if (!hasNamedModel(model) || part < 0 || !model.getPartStatus(part)) return false;
    CBodyPart* piece = effectCalls.createBodyPart(location.pos(), orient, velocity, this, bloodType);
    if (!piece || !dismemberIntoPartChecked(piece, part, flags, hide)) return false;
    // Launched last, after the part's geometry and any speech have been moved into the piece.
    effectCalls.finalizeBodyPart(piece);
    return true;
}

void CCharacter::dismemberIntoPart(CBodyPart* bodyPart, int partIndex, int flags, bool hide) {
    dismemberIntoPartChecked(bodyPart, partIndex, flags, hide);
}

bool CCharacter::dismemberIntoPartChecked(CBodyPart* bodyPart, int part, int, bool) {
    if (!hasNamedModel(model) || part < 0 || !model.getPartStatus(part)) return false;
    model.dismemberIntoPart(bodyPart, part);
    // If the part that speaks is torn off during positional speech, the sound goes with the flying
    // piece. talkHandle is cleared before shutUp, so shutUp no longer finds there the handle that
    // was just handed over.
    if (part == talkPart && talkHandle && talkPositional) {
        if (bodyPart) effectCalls.attachSound(bodyPart, talkHandle);
        talkHandle = 0;
        shutUp();
    }
    raiseEvent("StartShowoff");
    return true;
}

// Throws every remaining part off, each in its own random direction around the velocity. The
// mangling sound and the blood come even for a model of one part, which stays whole.
void CCharacter::fallApart(CVector* velocity, float spread, int) {
    if (hasNamedModel(model) && getPartCount() > 1) {
        // A negative spread selects the default of 20 to either side; exactly 0 sends all the
        // parts along the same velocity.
        if (spread < 0.0f) spread = 20.0f;
        // The count is taken once; parts already lost are turned away inside dismember.
        const int parts = getPartCount();
        for (int part = 0; part < parts; ++part) {
            if (!velocity || spread <= 0.0f) {
                dismember(part, velocity, 0, false);
                continue;
            }
            // The velocity is turned into angles, jittered on two axes and turned back. Only the
            // direction changes: the rotated vector is (0, 0, length), so each piece keeps the
            // full speed.
            CVector angles = delta2Orient(*velocity);
            angles.y += fRand(-spread, spread);
            angles.x += fRand(-spread, spread);
            CMatrix m;
            m.genMatrix(angles);
            const CVector fly = m.xformB2I(CVector(0, 0, velocity->length()));
            dismember(part, &fly, 0, false);
        }
    }
    startSfxTracked("bodyhit-mangler?.wav");
    CVector centre = boundsCentre;
    effectCalls.bloodGlobs(&centre, velocity, 100, bloodType);
}

void CCharacter::explode(CVector* velocity, float spread) {
    // A copy, because the effect calls take a pointer to a vector they may write to.
    CVector centre = boundsCentre;
    effectCalls.explosion(&centre, 2.0f, 500.0f, 4.0f, 0, CVector(0, 0, 0));
    fallApart(velocity, spread, 0);
}

// Gives -1 for a part out of range or a character without a model.
int CCharacter::boneForPart(int part) {
    if (!model.model || part < 0 || part >= model.model->getPartCount()) return -1;
    return model.model->part(part).bone;
}

void CCharacter::initializePartInfo() {
    for (SPartInfo& p : partInfo) p = {-1, 0, 0, 0, 3, 0, 0};
}

// --- fire -------------------------------------------------------------------------------

void CCharacter::setOnFire(float) { burning = onFire = 1; }

void CCharacter::setOnFireByBone(float) {
    onFire = 1;
    for (auto& entry : burningBones) {
        // The walk stops at the first unused entry, marked by bone -1, or at the first fire still
        // burning. Unused entries must therefore hold -1.
        if (entry[0] == -1 || isEffectActive(uint32_t(entry[1]))) break;
        entry[1] = int(startEffect(kBodyFireFxFilename, getBoneWorldPos(entry[0]), CVector(0, 1, 0),
                                   CVector(0, 0, 0), CVector(0, 0, 0), 7.0f));
    }
}

void CCharacter::addBoneToBoneFireList(int bone) {
    if (boneFireCount >= kMaxBurningBones) {
        std::fprintf(stderr, "addBoneToBoneFireList - the list of %d bone fires is full\n", kMaxBurningBones);
        return;
    }
    // Each entry pairs a bone with the id of its fire effect, 0 until one is started. Duplicates
    // are not filtered, so adding a bone twice uses two places.
    burningBones[boneFireCount][0] = bone;
    burningBones[boneFireCount][1] = 0;
    ++boneFireCount;
}

// Moves the live fires along with their bones each frame and keeps one burning sound going for the
// whole character for as long as at least one fire lasts.
int CCharacter::processGoreParts(float) {
    bool anyFire = false;
    for (auto& entry : burningBones) {
        if (!isEffectActive(uint32_t(entry[1]))) continue;
        anyFire = true;
        setEffectPosition(uint32_t(entry[1]), getBoneWorldPos(entry[0]));
    }
    if (anyFire) {
        // Started again only when the last one has ended, so several burning bones do not stack
        // the sound.
        if (!sfxPlaying(burnSound)) burnSound = startSfx("torch.wav");
    } else if (sfxPlaying(burnSound)) {
        killSfx(burnSound);
        burnSound = 0;
    }
    burning = 0;
    return 0;
}

// --- collision --------------------------------------------------------------------------

bool CCharacter::collideWithMe(CCollisionInfo& q) {
    // Queries of these purposes pass through characters. The drones' line-of-sight ray uses
    // purpose 1, so bystanders do not block it.
    if (q.purpose == 1 || q.purpose == 4 || q.purpose == 9) return false;
    // Purposes 2, 5 and 7 also find dead characters; other queries meet only living ones.
    const bool anyState = q.purpose == 2 || q.purpose == 5 || q.purpose == 7;
    if (!anyState && getDeadState() != 0) return false;
    if (q.purpose == 2 && invulnerableFlag) return false;
    bool hit;
    switch (q.kind) {
        case 1:
        case 2:
        // The exact skeletal test needs a loaded model; without one the bounding box stands in.
        case 7: hit = model.model ? collideWithMySkeletalModel(q, model) : collideWithMyBoundingBox(q); break;
        case 4:
        case 6: {
            // While a character moves, the pair is skipped if either has collision off or either
            // lists the other as ignored. Both lists are checked, so it is enough for one side to
            // hold the entry.
            if (gSimActor && gSimActor != this && gSimActor->isOfType("CCharacter")) {
                auto* mover = static_cast<CCharacter*>(gSimActor);
                if (collisionOff || mover->collisionOff) return false;
                for (int i = 0; i < mover->tempIgnoreCount && i < kTempIgnoreMax; ++i)
                    if (mover->tempIgnoreList[i] == this) return false;
                for (int i = 0; i < tempIgnoreCount && i < kTempIgnoreMax; ++i)
                    if (tempIgnoreList[i] == mover) return false;
            }
            CVector a, b;
            float r;
            getCapsule(&a, &b, &r);
            hit = q.intersectCapsule(a, b, r);
            break;
        }
        default: hit = collideWithMyBoundingBox(q); break;
    }
    if (!hit) return false;
    // Written only on a real hit, so a miss leaves the query's ground type untouched.
    q.hitGroundType = 16;
    return true;
}

// --- drawing ----------------------------------------------------------------------------

void CCharacter::renderModelInstance(CMaterial* material) {
    if (model.model) model.render(-1, material);
    if (gGame->showCollision && !gSet->getShadowRenderMode()) {
        // The shapes are placed in world space, outside the model's placement.
        instanceRestore();
        debugCollision();
        instance();
    }
    // Aura vision shows living characters only.
    if (gRenderView && gRenderView->visionMode == 2 && getDeadState() == 0) createAura();
}

bool CCharacter::render() {
    // Every path through render must leave the placement stack as it found it, so each
    // instanceRestore has its matching instance. The visibility test runs with the placement set.
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible) {
        const bool shadowPass = gSet->getShadowRenderMode() != 0;
        // A shadow pass does not count as being seen, so it leaves the last visible frame alone.
        if (!shadowPass) updateLastFrameNumberVisible();
        renderModelInstance(nullptr);
        if (motionDebugFlag && !shadowPass && model.model) {
            instanceRestore();
            renderRagDollSpheres();
            instance();
            model.debug(this);
            debugAimPoints();
        }
    }
    instanceRestore();
    return visible;
}

bool CCharacter::renderTransparent() {
    instance();
    if (gSet->isBoxVisible(boundingBox)) renderModelInstance(nullptr);
    instanceRestore();
    // Drawn after the placement is restored, since the marker sets an origin of its own.
    if (gGame->debugActor == this) renderDestinationMarker();
    return wasVisible();
}

namespace {

// Draws at a point relative to the origin set (the character's position).
template <typename Draw>
void drawAt(const CVector& at, Draw draw) {
    CMini3D::instance(CVector(0, 0, 0), at);
    draw();
    CMini3D::instanceRestore();
}

// The top byte 0x78 gives every goal the same translucency; goals without a case share the almost
// black default.
u32 markerColour(int goal) {
    switch (goal) {
        case kGoalSearch: return 0x78C805F0u;
        case kGoalRelaxed: return 0x78143714u;
        case kGoalPatrol: return 0x781437C8u;
        case kGoalSearchArea: return 0x786405F0u;
        case kGoalChase: return 0x78FF0505u;
        case kGoalEvading: return 0x7814FF19u;
        case kGoalUnEvading: return 0x7828377Du;
        case kGoalPickupWeapon: return 0x78143737u;
        case kGoalFindWeapon: return 0x7814379Bu;
        default: return 0x78000502u;
    }
}

}  // namespace

void CCharacter::renderRagDollSpheres() const {
    if (!softBody) return;
    const CSBSCollisionList& list = softBody->spheres;
    // The list may count more than it can hold, so reading stops at its capacity.
    const int count = list.count() < list.capacity ? list.count() : list.capacity;
    const u32 saved = CMini3D::constantColorARGB;
    CMini3D::setARGB(0xFF0000FFu);
    CMini3D::setOrigin(location.pos());
    for (int i = 0; i < count; ++i) {
        const CSBSCollision& s = list.spheres[i];
        if (!s.point || !s.bone) continue;
        // The points lie relative to the character, in world axes.
        drawAt(s.point->pos, [&] { gEd->drawSphere(s.bone->contactRadius, 0); });
    }
    CMini3D::setARGB(saved);
}

void CCharacter::debugCollision() {
    if (gSet->getShadowRenderMode()) return;
    const u32 saved = CMini3D::constantColorARGB;
    CMini3D::enableBlend();
    CMini3D::selectWhiteTexture(0);
    CMini3D::setCullMode(2);
    CMini3D::setPolyType(0x40);
    // Faint blue when collision is off, stronger green when it is on.
    CMini3D::setARGB(collisionOff ? 0x100000FFu : 0x4000FF00u);
    CMini3D::setOrigin(location.pos());
    CVector bottom, top;
    float radius = 0.0f;
    getCapsule(&bottom, &top, &radius);
    const CVector ends[2] = {bottom, top};
    for (const CVector& end : ends) drawAt(end - location.pos(), [&] { gEd->drawSphere(radius, 0); });
    // Held between 0 and kMaxContacts, so a count outside the arrays cannot make the loop read
    // past them.
    const int contacts = contactCount < kMaxContacts ? (contactCount > 0 ? contactCount : 0) : kMaxContacts;
    for (int i = 0; i < contacts; ++i) {
        // Carries the world-space triangles into coordinates relative to the character and lifts
        // them 0.1 along the normal, clear of the surface they lie on.
        const CVector lift = contactNormals[i] * 0.1f - location.pos();
        const CVector* t = contactTriangles + 3 * i;
        drawAt(CVector(0, 0, 0), [&] {
            gEd->drawTriangleSolid(t[0] + lift, t[1] + lift, t[2] + lift);
            const CVector centre = (t[0] + t[1] + t[2]) * (1.0f / 3.0f) + lift;
            gEd->drawLine(centre, centre + contactNormals[i]);
        });
    }
    CMini3D::setPolyType(0x40);
    CMini3D::setOpacity(1.0f);
    CMini3D::setPolyType(0xC0);
    CMini3D::setCullMode(0);
    CMini3D::disableBlend();
    CMini3D::setARGB(saved);
}

void CCharacter::renderDestinationMarker() const {
    const u32 saved = CMini3D::constantColorARGB;
    CMini3D::enableBlend();
    CMini3D::selectWhiteTexture(0);
    CMini3D::setARGB(markerColour(goal));
    CMini3D::setOrigin(location.pos());
    // A thin post, 0.25 wide and 8 high, stands at the destination, given relative to the origin
    // set above.
    drawAt(desiredDestination - location.pos(),
           [] { gEd->drawBoxSolid(CVector(-0.125f, 0.0f, -0.125f), CVector(0.125f, 8.0f, 0.125f)); });
    CMini3D::disableBlend();
    CMini3D::setARGB(saved);
}

void CCharacter::createAura() {
    // The timer is shared, so each call by any character in aura vision lowers it, and the one
    // whose call finds it below 0 gets the puff.
    if (auraTimer >= 0.0f) {
        auraTimer -= frameSeconds;
        return;
    }
    auraTimer = fRand(0.3f, 0.8f);
    const float r = auraHealthRatio(hitPoints, maxHitPoints);
    // A victim's green fades with health: at ratio 0.5 it is 127, giving 0x37C87F01. Everyone else
    // gets the fixed 0x64FF0000.
    const unsigned colour = victimInfo.victim
                                ? (55u << 24) | (200u << 16) | (unsigned(255.0f * r) << 8) | 1u
                                : (100u << 24) | (255u << 16);
    const float halfDiagonal = boundingBox.computeBoundingSphereRadiusFromCenter();
    CVector at = boundsCentre;
    at.y += 0.5f * halfDiagonal;
    // The size scales with the health ratio, so the aura shrinks as the character weakens and has
    // size 0 at no hit points.
    effectCalls.debris(&at, CVector(0, 0, 0), EDebrisType(15), r * 2.0f * halfDiagonal, 0, 3.0f, colour, 1.0f, 0);
}
