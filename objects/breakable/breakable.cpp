// The breakable prop: its parts, the damage filter, breaking, chunks, debris,
// burning, the fuse, the box, collision and the batched draw.
#include "objects/breakable/breakable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "effects/fire/fire.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/xform.h"
#include "sound/engine/soundengine.h"
#include "world/actor/damage.h"
#include "world/actor/attach.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Runs a destructible prop from intact to broken. Damage enters at getHurt, which filters it and
// then chars the prop, lights a fuse or calls breakIt; breakIt takes the hit points, throws chunks
// and debris, switches parts and sets the simulated box moving. Each step process runs the timers,
// effects and box, and feeds hard impacts back into getHurt. getPartIndex turns hit points into a
// model part, so the bounding box has to be refreshed after they change. The sound ring and the
// draw lists are static and shared by all props.
ACTOR_TYPE_DEFINE(CBreakable, CVorakActor, 15);

int CBreakable::handleList[kRingSize] = {};
int CBreakable::handleListPtr = 0;
// Scratch lists that render fills from index 0 and hands on with a count, so entries left by
// another prop do no harm.
CMesh* CBreakable::meshList[kMaxDrawnParts] = {};
CMaterial* CBreakable::materialList[kMaxDrawnParts] = {};
const char* const CBreakable::kBoxFireFxFilename = "onfire.fx";
const char* const CBreakable::kFireFxFilename = "breakableTrail.fx";

namespace {

constexpr int kPurposeMovement = 0;
constexpr int kPurposeSight = 1;
constexpr int kPurposeBlast = 2;
constexpr int kPurposeCamera = 4;
constexpr int kPurposeBullet = 5;
constexpr int kPurposeFloor = 8;
constexpr int kPurposeRagDoll = 9;
constexpr int kDebrisSplinter = 11;
constexpr int kOilBlood = 4;
constexpr float kBurnEffectSeconds = 10.0f;
// The box keeps no impact report of its own: a step that changes the box's
// velocity by more than this (a bounce off something) is an impact.
constexpr float kImpactVelocityChange = 2.0f;

// Binds the effect calls to the engine; setPropEffects can put another record in place of the
// whole set.
SPropEffects defaultEffects() {
    SPropEffects e;
    e.createChunk = [](CVector* position, CVector* orient, CMesh* mesh, CMaterial* material, CVector* velocity,
                       float size, int kind, int flag, unsigned colour) {
        gFire->createChunk(position, orient, mesh, material, velocity, size, static_cast<EDebrisType>(kind), flag,
                           colour);
    };
    e.createBloodGlobs = [](CVector* point, CVector* direction, int count, int kind) {
        gGore->createBloodGlobs(point, direction, count, static_cast<EBloodType>(kind));
    };
    e.createBloodMist = [](CVector* point, int kind) { gGore->createBloodMist(point, static_cast<EBloodType>(kind)); };
    e.cacheEffect = [](const char* fileName) { return ::cacheEffect(fileName); };
    e.startEffect = [](const char* fileName, const CVector& at, const CVector& direction, float limit) -> unsigned {
        const CVector zero(0, 0, 0);
        return ::startEffect(fileName, at, direction, zero, zero, limit);
    };
    e.isEffectActive = [](unsigned handle) { return ::isEffectActive(handle) != 0; };
    e.killEffect = [](unsigned handle) { ::killEffect(handle); };
    e.setEffectPosition = [](unsigned handle, const CVector& at) { ::setEffectPosition(handle, at); };
    return e;
}
SPropEffects& effectsRecord() {
    // Built on the first call, so code that runs during static initialisation also gets a filled
    // record.
    static SPropEffects record = defaultEffects();
    return record;
}

const CVector kZero(0, 0, 0);

CVector boxCentre(const CBoundingBox3D& b) { return (b.min + b.max) * 0.5f; }
CVector boxSize(const CBoundingBox3D& b) { return b.max - b.min; }

void debris(CVector* at, const CVector& velocity, int kind, float size, unsigned colour) {
    worldImports().createDebris(at, velocity, kind, size, 0, 3.0f, colour, 1.0f, 0);
}

}  // namespace

const SPropEffects& propEffects() { return effectsRecord(); }
void setPropEffects(const SPropEffects& effects) { effectsRecord() = effects; }

// The row number is the ground type. A null name means that no sound is played, while listed tells
// a known silent ground from an unknown one, for which the callers print a warning. Numbers
// outside the table give the same answer as row 0.
SPropGround propGround(int groundType) {
    static const char* const kHitWood = "hit-wood?.wav";
    static const char* const kHitMetal = "hit-metal??.wav";
    static const char* const kHitCloth = "hit-cloth??.wav";
    static const char* const kShatWood = "shat_wood?.wav";
    static const char* const kShatGlass = "shat_glass??.wav";
    static const SPropGround kTable[] = {
        {nullptr, nullptr, false},     // 0 df
        {nullptr, nullptr, true},      // 1 no
        {kHitMetal, kShatWood, true},   // 2 ct
        {kHitWood, kShatWood, true},    // 3 dt
        {kHitWood, kShatWood, true},    // 4 dt
        {kHitMetal, kShatWood, true},   // 5 mt
        {nullptr, nullptr, true},      // 6 wt
        {kHitWood, kShatWood, true},    // 7 wd
        {kHitMetal, kShatWood, true},   // 8 mb
        {kHitWood, kShatWood, true},    // 9 dt
        {kHitCloth, nullptr, true},    // 10 cp
        {nullptr, nullptr, true},       // 11 bd
        {kHitMetal, kShatGlass, true},  // 12 gl
        {kHitWood, kShatWood, true},    // 13 gr
        {kHitWood, kShatWood, true},    // 14 dt
        {kHitWood, kShatWood, true},    // 15 df
        {nullptr, nullptr, true},       // 16 dt
        {nullptr, nullptr, true},      // 17 sn
    };
    constexpr int kCount = int(sizeof kTable / sizeof kTable[0]);
    if (groundType < 0 || groundType >= kCount) return {nullptr, nullptr, false};
    return kTable[groundType];
}

CBreakable::CBreakable() {
    model.setModelName("question.smf");
    // Mode -1 marks a box that has not been built; setup tests for it and process will not
    // simulate it.
    simBox.mode = -1;
    burntMaterial.setDefaults();
    // An empty name means no burnt look: setup then skips the caching and render skips its second
    // pass.
    burntMaterial.diffuseTexture.name[0] = '\0';
}

CBreakable::~CBreakable() = default;

void CBreakable::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    archiveFloat(&weightInPounds, "weightInPounds");
    archiveString(loopWavName, "loopWavName");
    archiveInt(&groundType, "groundType");
    archiveSimBox(&simBox, "simBox");
    // A stored box without mass was never set up; setup builds it.
    if (archiveMode == 1 && !simBox.canSimulate()) simBox.mode = -1;
    archiveInt(&plotInShadowFlag, "plotInShadowFlag");
    archiveInt(&collisionFlag, "collisionFlag");
    archiveString(hitSound, "hitSound");
    archiveString(breakWavName, "breakWavName");
    archiveString(breakEvent, "breakEvent");
    archiveInt(&canBreak, "canBreak");
    archiveString(brokeEvent, "brokeEvent");
    archiveFloat(&hitPoints, "hitPoints");
    archiveInt(&anchored, "anchored");
    archiveFloat(&ignoreDamageThreshold, "ignoreDamageThreshold");
    archiveFloat(&explosiveForce, "explosiveForce");
    archiveInt(&debrisColorAlpha, "debrisColorAlpha");
    archiveInt(&debrisColorRed, "debrisColorRed");
    archiveInt(&debrisColorGreen, "debrisColorGreen");
    archiveInt(&debrisColorBlue, "debrisColorBlue");
    if (v >= 2) archiveInt(&aimAtMe, "aimAtMe");
    // Versions 3 to 5 carry this key a second time, and the later read lands in the same field.
    if (v >= 3 && v <= 5) archiveInt(&anchored, "anchored");
    if (v >= 4) archiveInt(&blockLineOfSight, "blockLineOfSight");
    if (v >= 5) {
        archiveVector(&myVelocity, "myVelocity");
        archiveVector(&myAngVel, "myAngVel");
    }
    if (v >= 7) archiveInt(&breakByPiece, "breakByPiece");
    if (v >= 8) archiveInt(&transparentFlag, "transparentFlag");
    if (v >= 9) archiveInt(&requiresKick, "requiresKick");
    if (v >= 10) archiveInt(&containsOil, "containsOil");
    if (v >= 11) archiveInt(&shatterFromCollision, "shatterFromCollision");
    if (v >= 12) archiveInt(&breakAnimation, "break animation");
    if (v >= 13) archiveFloat(&explosiveRadius, "explosiveRadius");
    if (v >= 14) {
        archiveInt(&moveUpWard, "moveUpWard");
        archiveFloat(&waitToExplodeTime, "waitToExplodeTime");
    }
    // Just the texture name is stored; the rest of the burnt material comes from the constructor's
    // defaults.
    if (v >= 15) archiveString(burntMaterial.diffuseTexture.name, "burnt texture");
}

bool CBreakable::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.cache(errorText, cacheList);
    const CModel* m = model.getModelPtr();
    intactPart = damagedPart = brokenPart = -1;
    chunkCount = 0;
    // A single part counts as the intact one whatever its name.
    if (m && m->partCount == 1) {
        intactPart = 0;
    } else if (m) {
        for (int part = 0; part < m->partCount; ++part) {
            const char* partName = m->partNames[part];
            // The tests run in order, so a name holding both "broken" and "intact" counts as
            // broken. Broken and damaged parts start hidden, and a part that matches no pattern is
            // a chunk.
            if (simplePatternMatch("*broken*", partName, false)) {
                brokenPart = part;
                model.setPartStatus(part, false);
            } else if (simplePatternMatch("*intact*", partName, false)) {
                intactPart = part;
            } else if (simplePatternMatch("*damaged*", partName, false)) {
                damagedPart = part;
                model.setPartStatus(part, false);
            } else {
                // The scan ends at the first chunk whose index is above kMaxChunkPart, so state
                // parts must come before it to be found.
                if (part > kMaxChunkPart) {
                    // The editor's information box; this build shows nothing.
                    char message[128];
                    snprintf(message, sizeof message, "Too many chunks in %s", model.modelName);
                    break;
                }
                ++chunkCount;
            }
        }
    }
    // Debris is opaque whatever alpha was stored. Red 200, green 100 and blue 50 pack to
    // 0xFFC86432.
    debrisColorAlpha = 255;
    debrisColor = (unsigned(debrisColorAlpha & 0xFF) << 24) | (unsigned(debrisColorRed & 0xFF) << 16) |
                  (unsigned(debrisColorGreen & 0xFF) << 8) | unsigned(debrisColorBlue & 0xFF);
    // Taken before refreshBox, because getPartIndex compares the current hit points with this
    // value. Props with canBreak 2 are also refilled from it.
    initialHitPoints = hitPoints;
    refreshBox();
    // Needs the bounding box from the line above. A loaded box that can simulate keeps its stored
    // state.
    if (simBox.mode == -1) setupSimBox();

    const SPropGround ground = propGround(groundType);
    if (!ground.listed) debugPrintf("**WARNING** '%s' is not ground typed\n", name);
    const SWorldImports& w = worldImports();
    // A name set on the prop wins over the one its ground type supplies; the same order is used
    // when the sounds are played.
    const char* hit = hitSound[0] ? hitSound : ground.hitSound;
    const char* shatter = breakWavName[0] ? breakWavName : ground.breakSound;
    if (hit) w.cacheSfxSample(hit);
    if (shatter) w.cacheSfxSample(shatter);
    propEffects().cacheEffect(kFireFxFilename);
    propEffects().cacheEffect(kBoxFireFxFilename);
    if (burntMaterial.diffuseTexture.name[0]) burntMaterial.cache();
    return true;
}

// In piece mode the box covers the whole model, since chunks can be left anywhere in it. Otherwise
// it follows the part for the current hit points, and when getPartIndex gives -1 the last box
// stays.
void CBreakable::refreshBox() {
    const CModel* m = model.getModelPtr();
    if (!m) return;
    if (breakByPiece) {
        setBoundingBox(m->boundingBox);
        return;
    }
    const int part = getPartIndex();
    if (part >= 0 && part < m->partCount) setBoundingBox(*m->getPartBoundingBox(part));
}

void CBreakable::setupSimBox() {
    // Without weight the box is left as it is, and process does not simulate such a prop.
    if (weightInPounds <= 0.0f) return;
    if (!model.getModelPtr()) {
        simBox.mode = -1;
        return;
    }
    // The simulated box is placed by its centre but the actor by its origin, so the centre is
    // turned into world axes and added; process undoes this after each step.
    CVector centre = location.pos() + dirMat.xformB2I(boxCentre(boundingBox));
    CVector turn = orient;
    CVector size = boxSize(boundingBox);
    simBox.setup(&centre, &turn, &size, weightInPounds);
}

void CBreakable::setPos(const CVector* pos, const CVector* newOrient) {
    CVorakActor::setPos(pos, newOrient);
    // setupSimBox returns early for a prop without weight, which is then left with these plain
    // copies.
    simBox.position = location.pos();
    simBox.orient = orient;
    setupSimBox();
}

// Picks the part that stands for the current hit points. Starting from 100, a prop at 50 still
// gives the intact part and one at 49 the damaged part if it has one. At 0 it gives the broken
// part, or -1 when the model is made of chunks and has none, which makes render draw nothing.
int CBreakable::getPartIndex() {
    const CModel* m = model.getModelPtr();
    const int parts = m ? m->partCount : 0;
    if (hitPoints > 0.0f) {
        if (damagedPart >= 0 && hitPoints < initialHitPoints * 0.5f) return damagedPart;
        return intactPart >= 0 ? intactPart : (parts > 0 ? 0 : -1);
    }
    if (brokenPart >= 0) return brokenPart;
    if (chunkCount > 0) return -1;
    return parts > 0 ? 0 : -1;
}

bool CBreakable::effectRunning() const { return fireEffect != 0 && propEffects().isEffectActive(fireEffect); }

// Takes the next slot of the shared ring and stops the sound held there before starting the new
// one. The ring thus tracks at most kRingSize sounds for all props together, and the oldest gives
// way.
void CBreakable::playRingSound(const char* sfx) {
    handleListPtr = (handleListPtr + 1) % kRingSize;
    if (handleList[handleListPtr]) worldImports().killSfx(handleList[handleListPtr]);
    handleList[handleListPtr] = startSfx(sfx);
}

void CBreakable::getHurt(SDamageInfo& hit) {
    // Fire takes no hit points from a burnable prop, it chars it. The prop catches fire once,
    // because burnState goes from 0 to 1 here, to 2 when the effect ends, and not back.
    if (groundType == kBurnableGround && hit.damageType == kDamageFire) {
        if (burnState == 0 && !effectRunning()) {
            burnState = 1;
            fireEffect = propEffects().startEffect(kBoxFireFxFilename, location.pos(), orient, kBurnEffectSeconds);
            // The fuse timer doubles as the burn countdown. As fused stays false, its running out
            // does not break the prop.
            fuseTimer = kBurnSeconds;
        }
        return;
    }
    if (groundType == kBurnableGround && hit.damageType == kDamageBullet) {
        // The hit point is in the prop's own frame, so it is turned and moved into the world for
        // the splinter. Bullets do no damage to burnable ground.
        CVector at = location.pos() + dirMat.xformB2I(hit.hitPoint);
        worldImports().createDebris(&at, kZero, kDebrisSplinter, fRand(0.25f, 1.25f), 0, 3.0f, 0xFFFFFFFFu, 1.0f,
                                    0);
        return;
    }
    // In piece mode this is left to breakIt, which marks the hit as stopped when it knocks a chunk
    // off.
    if (!breakByPiece) hit.stopped = true;
    // The prop's own impacts are generic damage, so this turns them away as well. The event is
    // raised for the first hero alone.
    if (requiresKick && hit.damageType != kDamageExplosion && hit.damageType != kDamageKick) {
        if (gHeroList[0] && hit.attacker == gHeroList[0]) worldImports().raiseEvent("MustKick");
        return;
    }
    // One attack can report the same prop several times, and its id lets it count once. Only the
    // last id is kept, and it is recorded even when the amount then falls below the threshold.
    if (!canBreak || hit.attackId == lastAttackId) return;
    lastAttackId = hit.attackId;
    if (hit.amount < ignoreDamageThreshold) return;
    // Keeps a broken prop that is still tumbling from breaking again at each landing.
    if (hit.attacker == this && hitPoints == 0.0f) return;
    // A prop with moveUpWard takes off on a fuse instead of breaking. Generic damage still breaks
    // it at once, and that includes its own hard landings, so it can go off before the fuse ends.
    if (!moveUpWard || hit.damageType == kDamageGeneric) {
        breakIt(hit);
        return;
    }
    // Further hits neither restart nor shorten a burning fuse.
    if (fused) return;
    fuseTimer = waitToExplodeTime;
    fused = true;
    if (explosiveForce > 0.0f && !effectRunning()) {
        const char* fx = groundType == kBurnableGround ? kBoxFireFxFilename : kFireFxFilename;
        fireEffect = propEffects().startEffect(fx, location.pos(), orient, trailScale);
    }
    simBox.setVelocity(&myVelocity, &myAngVel);
    simulating = true;
}

void CBreakable::blowChunk(int part, SDamageInfo& hit) {
    CModel* m = model.getModelPtr();
    if (!m || part < 0 || part >= m->partCount) return;
    CVector at = location.pos() + dirMat.xformB2I(boxCentre(*m->getPartBoundingBox(part)));
    CVector turn = orient;
    // Each chunk gets the stored velocity and an upward kick of 5 to 10, then a random disturbance
    // with 50 degrees as its limit argument, and half of the result is kept.
    CVector velocity = dirMat.xformB2I(myVelocity) + CVector(0, fRand(5.0f, 10.0f), 0);
    velocity = perterbVector(velocity, 50.0f * 3.14159265f / 180.0f) * 0.5f;
    // Chunk size follows the diagonal of the box: a box of 3 by 4 by 12 has a diagonal of 13 and
    // gives 1.95.
    const float size = 0.15f * boxSize(boundingBox).length();
    int flag = 0;
    // Chunks of an explosive prop all get the flag; those of other props can get it by chance, and
    // only when an explosion did the damage.
    if (explosiveForce > 0.0f) {
        flag = 1;
    } else if (hit.damageType == kDamageExplosion) {
        flag = randBool(0.25f) ? 1 : 0;
    }
    propEffects().createChunk(&at, &turn, m->parts[part], m->getMaterial(part), &velocity, size,
                              int(getDebrisType(groundType)), flag, debrisColor);
}

// Applies a hit that has passed the filters, or one made by breakNow. The broken branch comes
// first, then the hit sound, the push, the debris and the refill. Later steps read hitPoints and
// myVelocity as the earlier ones left them, so the order matters.
void CBreakable::breakIt(SDamageInfo& hit) {
    fused = false;
    if (!canBreak) return;
    // The prop's own landing hurts it but pushes nothing: its box has
    // already answered the contact, and a push from the stored velocity
    // would throw it up again at every landing, each landing a new hit,
    // until the prop broke itself.
    const bool ownImpact = hit.attacker == this;
    // The push is adopted when no velocity is stored; a velocity loaded from the record takes
    // precedence over it.
    if (!ownImpact && myVelocity.x == 0.0f && myVelocity.y == 0.0f && myVelocity.z == 0.0f) myVelocity = hit.push;
    // Remembered before the subtraction, so that the explosion, the chunks and the break sound
    // happen on the way to zero and not again on a prop already there.
    const bool wasZero = hitPoints == 0.0f;
    hitPoints -= hit.amount;
    getPartIndex();
    CModel* m = model.getModelPtr();
    const int parts = m ? m->partCount : 0;
    const auto isChunk = [&](int part) {
        return part != intactPart && part != damagedPart && part != brokenPart;
    };
    if (hitPoints <= 0.0f) {
        simulating = true;
        // With canBreak 1 the prop breaks once and ignores later hits; with 2 it stays breakable
        // and is refilled below.
        if (canBreak == 1) canBreak = 0;
        // Collision flag 2 means solid until broken, so it becomes 0 here.
        if (collisionFlag == 2) collisionFlag = 0;
        raiseEvent(brokeEvent);
        if (!wasZero) {
            if (explosiveForce > 0.0f) {
                CVector at = location.pos() + dirMat.xformB2I(boxCentre(boundingBox));
                worldImports().createExplosion(&at, explosiveRadius, explosiveForce, explosiveRadius * 0.5f, 0,
                                               kZero);
            }
            // Piece mode throws its remaining chunks once, below.
            if (chunkCount > 0 && !breakByPiece)
                for (int part = 0; part < parts; ++part)
                    if (isChunk(part)) blowChunk(part, hit);
            if (intactPart >= 0) model.setPartStatus(intactPart, false);
            if (brokenPart >= 0) model.setPartStatus(brokenPart, true);
            // Clamped to exactly 0, because getHurt and wasZero compare with equality.
            hitPoints = 0.0f;
            const char* shatter = breakWavName[0] ? breakWavName : propGround(groundType).breakSound;
            if (shatter) {
                playRingSound(shatter);
            } else if (!propGround(groundType).listed) {
                debugPrintf("**WARNING** '%s' is not ground typed\n", name);
            }
            if (breakByPiece && chunkCount > 0) {
                // Each remaining chunk goes once, with its own spread of the
                // push; the caller's hit keeps its push.
                SDamageInfo spread = hit;
                for (int part = 0; part < parts; ++part) {
                    if (!isChunk(part) || !model.getPartStatus(part)) continue;
                    model.setPartStatus(part, false);
                    spread.push = CVector(hit.push.x * fRand(0.8f, 1.2f), hit.push.y * fRand(0.8f, 1.2f),
                                          hit.push.z * fRand(0.8f, 1.2f));
                    blowChunk(part, spread);
                }
            }
        }
    } else if (breakByPiece && m && chunkCount > 0) {
        // The hit names no part, so the nearest chunk still in place is taken if it is within
        // reach.
        if (hit.hitPart < 0) {
            const CVector target = location.pos() + dirMat.xformB2I(hit.hitPoint);
            // The reach shrinks as the chunks get more numerous: a diagonal of 2 with 30 chunks
            // gives 0.5.
            const float reach = 7.5f * boxSize(boundingBox).length() / float(chunkCount);
            float best = 9999.0f;
            for (int part = 0; part < parts; ++part) {
                if (!isChunk(part) || !model.getPartStatus(part)) continue;
                const CVector c = location.pos() + dirMat.xformB2I(boxCentre(*m->getPartBoundingBox(part)));
                const float d = (c - target).length();
                if (d < best && d < reach) {
                    best = d;
                    hit.hitPart = part;
                }
            }
        }
        // The part may come from the caller, so it can be out of range, a state part or a chunk
        // that has already gone.
        if (hit.hitPart >= 0 && hit.hitPart < parts && isChunk(hit.hitPart) && model.getPartStatus(hit.hitPart)) {
            model.setPartStatus(hit.hitPart, false);
            SDamageInfo knock = hit;
            knock.push = hit.push * 0.24f;
            blowChunk(hit.hitPart, knock);
            ++piecesBlown;
            hit.stopped = true;
        }
        // Once the last chunk has gone the prop counts as broken, even if the damage left it hit
        // points.
        if (piecesBlown >= chunkCount) {
            hitPoints = 0.0f;
            if (collisionFlag == 2) collisionFlag = 0;
        }
    }

    const char* sfx = hitSound[0] ? hitSound : propGround(groundType).hitSound;
    if (sfx) {
        // The name and its volume, bounded to the buffer.
        char withVolume[kSoundNameSize + 32];
        // The name and volume go out as one string, such as "hit-wood?.wav @1.000000".
        snprintf(withVolume, sizeof withVolume, "%s @%f", sfx, 1.0);
        playRingSound(withVolume);
    } else if (!propGround(groundType).listed) {
        debugPrintf("**WARNING** '%s' is not ground typed\n", name);
    }

    // Anchored 1 holds the prop in place for good; anchored 2 holds it until its hit points are
    // gone.
    if (!ownImpact && !(anchored == 1 || (anchored == 2 && hitPoints > 0.0f))) {
        simBox.mode = 2;
        simBox.setVelocity(&myVelocity, &myAngVel);
    }
    // The debris below starts from this velocity, so a prop that survives throws it back against
    // the push, while a broken one throws it onward.
    if (!ownImpact && hitPoints > 0.0f) myVelocity = myVelocity * -1.0f;

    float scale = 1.0f;
    // Ground type 15 scatters at a quarter of the speed, in both the random part and the stored
    // velocity.
    if (groundType == 15) {
        scale = 0.25f;
        myVelocity = myVelocity * 0.25f;
    }
    const int kind = int(getDebrisType(groundType));
    if (!breakByPiece && kind != 2 && kind != 4 && kind != 28) {
        // Ten bits start at random points inside the box. The vertical part is 0 to 15, so the
        // scatter itself adds no downward speed.
        for (int i = 0; i < 10; ++i) {
            const CVector local(fRand(boundingBox.min.x, boundingBox.max.x), fRand(boundingBox.min.y, boundingBox.max.y),
                                fRand(boundingBox.min.z, boundingBox.max.z));
            CVector at = location.pos() + dirMat.xformB2I(local);
            const float vx = fRand(-5.0f, 5.0f);
            const float vy = fRand(0.0f, 15.0f);
            const float vz = fRand(-5.0f, 5.0f);
            CVector velocity = myVelocity + CVector(vx, vy, vz) * scale;
            if (containsOil) {
                propEffects().createBloodGlobs(&at, &velocity, 5, kOilBlood);
                propEffects().createBloodMist(&at, kOilBlood);
            } else {
                debris(&at, velocity, kind, 0.5f, debrisColor);
            }
        }
    }
    // The refill follows every hit, so damage does not add up: with 50 points a hit of 20 leaves
    // 50 again, and one hit must take them all to break the prop. The cooldown holds off impact
    // damage for 1 to 2 seconds.
    if (canBreak == 2) {
        hitPoints = initialHitPoints;
        impactCooldown = fRand(1.0f, 2.0f);
    }
    // Comes after the refill, since the part and thus the box depend on the final hit points.
    refreshBox();
}

// Asks for one point more than is left, so 30 points end at -1 and are clamped to 0. It goes
// straight to breakIt, past the kick, threshold and attack id filters, but canBreak still applies.
void CBreakable::breakNow() {
    SDamageInfo hit;
    hit.damageType = kDamageGeneric;
    hit.amount = hitPoints + 1.0f;
    hit.push = myVelocity;
    breakIt(hit);
}

void CBreakable::process(float dt) {
    impactCooldown = std::fmax(0.0f, impactCooldown - dt);
    fuseTimer = std::fmax(0.0f, fuseTimer - dt);
    if (fused) {
        propEffects().setEffectPosition(fireEffect, location.pos());
        if (fuseTimer <= 0.0f) {
            breakNow();
            fused = false;
        }
    } else if (fireEffect) {
        if (effectRunning()) {
            if (hitPoints <= 0.0f) {
                // The check below asks again whether the effect is active, and drops the handle
                // once it has ended.
                propEffects().killEffect(fireEffect);
            } else {
                propEffects().setEffectPosition(fireEffect, location.pos() + CVector(0, boundingRadius * 0.5f, 0));
                // The glow fades over the last two seconds: with 1 second left it has half its
                // size.
                const float s = fuseTimer <= 2.0f ? fuseTimer * 0.5f : 1.0f;
                CVector at = location.pos();
                gSet->addGlowNextFrame(&at, 10.0f * boundingRadius * s, 0xFFC86432u, 0, 0, 0);
            }
        }
        if (!effectRunning()) {
            fireEffect = 0;
            // The burn is over, and from now on render draws the burnt material fully opaque.
            if (burnState == 1) burnState = 2;
        }
    }
    const SWorldImports& w = worldImports();
    // The condition is polled on each step. For canBreak 1 a condition that stays active still
    // breaks the prop once, because breakIt returns early after that.
    if (breakEvent[0] && w.conditionActive(breakEvent)) breakNow();
    // The loop is started again whenever its handle is no longer active. The random start keeps
    // props with the same loop from sounding in unison, and the pushed options confine that
    // setting to this sound.
    if (loopWavName[0] && !w.isSfxActive(loopSfx)) {
        pushSfxOptions();
        setNextSfxPlaybackPos(fRand0To1(), kSamplePosRelative);
        loopSfx = startSfxTracked(loopWavName);
        popSfxOptions();
    }
    if (harpoonedBy) {
        const CVector moved = location.pos() + harpoonPull * dt;
        location.setPos(moved);
        simulating = true;
    }
    // Anchored 2 lets the prop move once it is broken or its fuse is lit; with anchored 1 this
    // block does not run.
    if (simulating && weightInPounds > 0.0f && simBox.mode != -1 &&
        (anchored == 0 || (anchored == 2 && (broken() || fused)))) {
        simBox.mode = hitPoints > 0.0f ? 2 : 0;
        CCollisionInfo q;
        q.purpose = kPurposeMovement;
        q.ignoreActor(this);
        const CVector before = simBox.velocity;
        simBox.process(dt, q);
        // The new turn has to reach dirMat before the next line uses it to go from the box's
        // centre to the actor's origin. For an upright box from 0 to 2 in height, a centre at 5
        // puts the origin at 4.
        orient = simBox.orient;
        computeDirMat();
        location.setPos(simBox.position - dirMat.xformB2I(boxCentre(boundingBox)));
        computeBoundsCenter();
        if ((simBox.velocity - before).length() > kImpactVelocityChange) {
            const float speed = before.length();
            // Speed before the impact sets the splinter size: 5 gives 1, 10 or more gives 2, and
            // anything below 2.5 gives 0.
            float size = std::fmin(speed / 5.0f, 2.0f);
            if (size < 0.5f) size = 0.0f;
            CVector corner = location.pos() + dirMat.xformB2I(boundingBox.min);
            worldImports().createDebris(&corner, kZero, kDebrisSplinter, size, 0, 3.0f, 0xFFFFFFFFu, 1.0f, 0);
            if (impactCooldown <= 0.0f) {
                // Damage is factor times speed times weight: at 0.25, a prop of 20 pounds landing
                // at speed 6 takes 30.
                const float f = groundType == 12 ? 1.0f : groundType == kBurnableGround ? 0.75f : 0.25f;
                SDamageInfo self;
                self.damageType = kDamageGeneric;
                self.amount = f * speed * weightInPounds;
                self.push = before;
                // Naming itself as attacker tells breakIt that this is the prop's own impact,
                // which brings damage but no new push.
                self.attacker = this;
                getHurt(self);
            }
        }
    }
    CVorakActor::process(dt);
    if (collisionFlag == 0) {
        SRestingOnActorNotify notice{};
        for (CVorakActor* a = restingHead; a;) {
            // Read before the call, because the notified actor may take itself off the list.
            CVorakActor* next = a->restingNext;
            a->restingOnActorNotify(notice);
            a = next;
        }
    }
}

bool CBreakable::collideWithMe(CCollisionInfo& q) {
    static const int characterHash = actorNameHash("CCharacter");
    // While a CCharacter is being processed its queries pass through the prop, blasts excepted.
    if (gSimActor && actorCast(gSimActor, characterHash) && q.purpose != kPurposeBlast) return false;
    // Mode 0 does not block, mode 2 blocks until the prop is broken, and other values block in
    // either state.
    const auto blocks = [&](int mode) { return !(mode == 0 || (mode == 2 && broken())); };
    if (q.purpose == kPurposeMovement && !blocks(collisionFlag)) return false;
    if ((q.purpose == kPurposeSight || q.purpose == kPurposeCamera || q.purpose == kPurposeFloor) &&
        !blocks(blockLineOfSight))
        return false;
    if ((q.purpose == kPurposeBlast || q.purpose == kPurposeBullet || q.purpose == kPurposeRagDoll) && broken())
        return false;
    // This flag holds for every purpose, so a sight, camera or floor query has to be blocked by
    // both flags to be tested at all.
    if (!blocks(collisionFlag)) return false;

    CModel* m = model.getModelPtr();
    bool hitMe = false;
    if (m && m->collisionPartCount > 0) {
        hitMe = collideWithMyCollisionMesh(q, m->getCollisionPart(-1));
    } else if (m && breakByPiece && q.kind == kCollisionRay) {
        CCollisionInfo local;
        q.instance(location.pos(), dirMat, &local);
        for (int part = 0; part < m->partCount; ++part) {
            if (part == intactPart || part == damagedPart || part == brokenPart || !model.getPartStatus(part))
                continue;
            if (local.intersectBox(*m->getPartBoundingBox(part))) {
                local.hitPart = part;
                hitMe = true;
            }
        }
        if (hitMe) {
            local.hitActor = this;
            // The local result goes back to the world query on a hit alone, so a miss leaves the
            // query as it was.
            q.instanceRestore(location.pos(), dirMat, local);
        }
    } else {
        hitMe = collideWithMyBoundingBox(q);
    }
    if (!hitMe) return false;
    q.hitGroundType = groundType;
    if (q.purpose != kPurposeSight && q.purpose != kPurposeFloor && q.purpose != kPurposeRagDoll &&
        shatterFromCollision && gSimActor && gSimActor != gHeroList[0] && actorCast(gSimActor, characterHash))
        breakNow();
    return true;
}

bool CBreakable::render() {
    const int state = getPartIndex();
    CModel* m = model.getModelPtr();
    if (!m || state < 0 || state >= m->partCount) return false;
    const CMesh* mesh = m->parts[state];
    if (!mesh || mesh->vertexCount < 3 || mesh->triangleCount <= 0) return false;
    if (!plotInShadowFlag && gSet->shadowRenderMode) return false;
    instance();
    if (!gSet->isBoxVisible(boundingBox)) {
        instanceRestore();
        return false;
    }
    updateLastFrameNumberVisible();
    int count = 0;
    // In a model without any named state part, the part from getPartIndex takes that role, so
    // there is still something to draw outside piece mode.
    const bool noStateParts = intactPart < 0 && damagedPart < 0 && brokenPart < 0;
    for (int part = 0; part < m->partCount; ++part) {
        const bool statePart = part == intactPart || part == damagedPart || part == brokenPart ||
                               (noStateParts && part == state);
        // Normal mode draws the state parts and leaves out the chunks; piece mode does the
        // reverse. Hidden parts are skipped in both.
        if (statePart == (breakByPiece != 0) || !model.getPartStatus(part)) continue;
        if (count == kMaxDrawnParts) {
            debugPrintf("WARNING: Breakable actor '%s' has too many pieces!\n", name);
            break;
        }
        meshList[count] = m->parts[part];
        materialList[count] = m->getMaterial(part);
        ++count;
    }
    gSet->renderMesh(meshList, materialList, count, nullptr);
    if (!breakByPiece && burntMaterial.diffuseTexture.name[0] && burnState != 0) {
        // The same meshes are drawn a second time with the burnt material. While the prop burns
        // the layer fades in: with half of kBurnSeconds left its opacity is 0.5.
        for (int i = 0; i < count; ++i) materialList[i] = &burntMaterial;
        if (burnState == 1) {
            CMini3D::enableBlend();
            CMini3D::setOpacity(1.0f - fuseTimer / kBurnSeconds);
        }
        gSet->renderMesh(meshList, materialList, count, nullptr);
        // Put back so that the fade does not carry over into whatever is drawn next.
        CMini3D::setOpacity(1.0f);
        CMini3D::disableBlend();
    }
    instanceRestore();
    return true;
}

bool CBreakable::renderTransparent() {
    const int state = getPartIndex();
    CModel* m = model.getModelPtr();
    if (!m || state < 0 || state >= m->partCount) return false;
    const CMesh* mesh = m->parts[state];
    if (!mesh || mesh->vertexCount < 3 || mesh->triangleCount <= 0) return false;
    CMini3D::setOpacity(1.0f);
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    // Hands over the model itself instead of the part lists that render builds, and adds no burnt
    // layer.
    if (visible) gSet->renderMesh(m);
    instanceRestore();
    return visible;
}

// Draws nothing; it just answers whether the box is in view.
bool CBreakable::renderPostHDR() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    instanceRestore();
    return visible;
}

bool CBreakable::getHarpooned(CMainCharacter* hero, const CVector& pull, int) {
    // A weakened prop held by anchored 2 can be torn loose: with 4 points left, a tug of 5 brings
    // it to 0. The tug goes through getHurt, whose filters can still refuse it, so the hit points
    // are tested again below.
    if (anchored == 2 && hitPoints < 5.0f) {
        SDamageInfo tug;
        tug.damageType = kDamageGeneric;
        tug.amount = 5.0f;
        tug.push = pull;
        getHurt(tug);
    }
    if (anchored == 0 || (anchored == 2 && hitPoints <= 0.0001f)) {
        // The pull is kept as a speed that process multiplies by the step time. True is returned
        // only when the prop is free to come along.
        harpoonPull = pull;
        harpoonedBy = hero;
        return true;
    }
    return false;
}

void CBreakable::startBeingCarried(CVorakActor* by) {
    carrier = by;
    // Stops the box simulation from moving the prop while it is carried; stopBeingCarried turns it
    // on again.
    simulating = false;
}

void CBreakable::stopBeingCarried(CVector*) {
    carrier = nullptr;
    simulating = true;
}
