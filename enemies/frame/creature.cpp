// The creature frame's shared steps (see creature.h).
#include "enemies/frame/creature.h"

#include <cmath>
#include <cstdio>

#include "anim/skeletal/skeleton.h"
#include "enemies/frame/bossrule.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/level/pathgraph.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// The play plane's depth: the hero never leaves it, and evade points stay on it.
constexpr float kPlayPlaneDepth = 4.0f;

bool creaturesIgnoreHero() { return gGame->enemiesFrozen != 0; }

void pressButton(SControls& controls, int b) {
    controls.buttons[b].state = 1;
    controls.buttons[b].heldTime = 0.0f;
}

bool takeButton(SControls& controls, int b) {
    // Only state 1 counts as a press. Clearing it on the read means one press answers one call: a
    // second call returns false until the button is pressed again.
    if (controls.buttons[b].state != 1) return false;
    controls.buttons[b].state = 0;
    return true;
}

void creatureScriptWalk(CCharacter& c) {
    switch (c.scriptWalkState) {
        case 0:
        case 4:
            c.scriptWalkDest = nullptr;
            c.controls.reset();
            break;
        // Button 3 is the one creatureWalk reads, and it does so only while holdPosActive is set.
        case 1: pressButton(c.controls, 3); break;
        case 3: debugPrintf("%s confused while walking to scriptDest!\n", c.name); break;
        default: break;
    }
}

bool creatureWalk(CCharacter& c, float slow, float fast, float dt) {
    SControls& k = c.controls;
    // The fixed inputs apply only under the AI; a pad's own input passes through. Burning is
    // tested last, so it overrides the patrol's 0.25.
    if (c.holdPosActive) {
        if (k.buttons[3].state == 1 || c.goal == kGoalPatrol) k.move = 0.25f;
        if (c.burning) k.move = 0.5f;
    }
    // The larger axis sets the speed, not the vector's length, so a diagonal of 0.7 and 0.7 counts
    // as 0.7. With slow 2 and fast 6, an input of 0.25 gives 2 * 0.75 + 6 * 0.25 = 3 units a
    // second.
    float s = std::fabs(k.move) > std::fabs(k.strafe) ? std::fabs(k.move) : std::fabs(k.strafe);
    if (s > 1.0f) s = 1.0f;
    const float groundSpeed = slow * (1.0f - s) + fast * s;
    CVector direction(k.strafe, 0.0f, k.move);
    const float length = direction.length();
    // Dividing by length leaves only the heading, since groundSpeed already holds the strength of
    // the input. The test avoids a division by zero and also means that no input adds no movement,
    // although groundSpeed is then slow.
    if (length > 0.0f) c.moveDelta += direction * (groundSpeed * dt / length);
    return k.turn > 0.1f || k.turn < -0.1f;
}

bool creatureIdlesUnderSwitch(const CCharacter& c) {
    return !c.getPatrolStatus() && !c.scriptVictim && !c.victimInfo.victim && creaturesIgnoreHero();
}

void creatureConstruct(CCharacter& c, float hitPoints, const char* model, EBloodType blood) {
    c.hitPoints = c.maxHitPoints = hitPoints;
    c.model.setModelName(model);
    c.renderOpaque = 1;
    c.voiceLetter = 'a';
    c.bloodType = blood;
    c.courage = fRand(0.5f, 1.0f);
    c.marksmanship = fRand(0.5f, 1.0f);
    c.evasiveness = fRand(0.5f, 1.0f);
    c.intelligence = fRand(0.5f, 1.0f);
    c.aggression = fRand(0.5f, 1.0f);
}

void creatureSetupValues(CCharacter& c, float guardDistance) {
    c.awareness = c.perception = 1.0f;
    c.guardDistance = guardDistance;
    c.pathQuery.setPathKey(kPathfindingCapabilitiesFloor);
    // The patrol list is built from the path key, so the key has to be set first.
    if (c.getPatrolStatus()) c.buildPatrolList(c.pathQuery.getPathKey());
    c.arrivalMode = c.timerRestoreMode = 2;
    c.courageMeter = c.courage;
}

void creatureSpawn(CCharacter& c, const CLocation& at, const CVector& orient) {
    c.setupUngracefully();
    if (c.model.model) {
        c.model.skipToMotion("standdefault", 0.0f);
        c.model.setDesiredState(0);
    }
    c.patrolNamePattern[0] = 0;
    c.CCharacter::spawn(at, orient, 0);
    // Written after the base spawn, so these values stand whatever that call left in them.
    c.courageMeter = c.courage;
    c.awareness = c.perception = 1.0f;
}

void creatureSenseHero(CCharacter& c, float dt) {
    const CCharacter* hero = gHeroList[0];
    if (!hero) {
        c.resetVictimInfo();
        return;
    }
    const CVector d = hero->location.pos() - c.location.pos();
    // d * d is the dot product, so squared distances are compared and no root is needed. With a
    // guardDistance of 10, a hero offset by (6, 8, 0) gives 100 against 100 and is still sensed.
    if (d * d <= c.guardDistance * c.guardDistance) c.chooseVictim(dt);
    else c.resetVictimInfo();
}

int creatureDeadState(CCharacter& c, bool inFinalPose, bool killBonus) {
    return creatureDeadStateWithBonus(c, inFinalPose, killBonus ? 2 : -1);
}

int creatureAlliance(const CCharacter* other) { return other && other->holdPosActive ? 100 : -100; }

void creatureScaleRoot(CCharacter& c, float scale) {
    c.model.setBoneScale(0, CVector(scale, scale, scale));
    SPoseBone pose = c.model.getOneBonePose(0);
    // The origin is multiplied in place, so scaling the same pose twice compounds: 2 at scale 1.5
    // becomes 3, then 4.5. creatureAnimate therefore calls this once, straight after setToMotion.
    pose.origin = pose.origin * scale;
    c.model.setOneBonePose(0, pose);
}

CVector creatureBodyToWorld(const CCharacter& c, const CVector& body) {
    return c.location.pos() + c.dirMat.xformB2I(body);
}

CVector creatureBoneWorld(CCharacter& c, int bone) {
    if (bone < 0 || !c.model.model) return c.location.pos();
    return creatureBodyToWorld(c, c.model.getBoneOrgInBodySpace(bone));
}

int creatureFindBone(CCharacter& c, const char* bone) { return c.model.getSkeletonPtr()->findBoneByName(bone, 1); }

SVertexBone creatureOneBoneVertex(int bone, float x, float y, float z) {
    SVertexBone v = {};
    v.boneCount = 1;
    v.bones[0] = {bone, 1.0f, x, y, z};
    return v;
}

CVector creatureVertexWorld(CCharacter& c, const SVertexBone& record) {
    // computeOneVertex needs a model and a real bone, so these cases leave early. Only the first
    // bone is checked, which is enough for records from creatureOneBoneVertex.
    if (!c.model.model || record.boneCount == 0 || record.bones[0].bone < 0) return c.location.pos();
    SVertex v;
    c.model.computeOneVertex(record, &v);
    return creatureBodyToWorld(c, CVector(v.x, v.y, v.z));
}

SDamageInfo creaturePlainDeath(const CCharacter& c, int type) {
    SDamageInfo d;
    d.damageType = type;
    d.hitPoint = c.location.pos();
    d.attackVectorA = c.dirMat.xformB2I(CVector(0, 0, 5.0f));
    return d;
}

bool creatureChaseOrAttackGoal(CCharacter& c) {
    const SVictimInfo& v = c.victimInfo;
    // The evade timer is tested before the victim, so a creature falls back even when it has
    // nobody to fight.
    if (c.aiTimers[kEvadeTimer] > 0.0f) {
        c.goal = kGoalFallBack;
        // creatureIsUnset looks at x alone, so this point reads as unset although y and z are 0.
        c.desiredDestination = CVector(kUnsetPosition, 0, 0);
    } else if (!v.victim) {
        debugPrintf(c.goal == kGoalChase ? "%s is chasing, but he's got no victim!"
                                         : "%s is attacking, but he's got no victim!",
                    c.name);
        c.goal = kGoalRelaxed;
    } else if (v.victimStatus == 2) {
        // Settled before the range tests, so an attacker returns to the chase even if the victim
        // is near enough to strike.
        c.goal = kGoalChase;
    } else if (v.victimStatus == 0) {
        c.goal = kGoalRelaxed;
    } else if (c.goal == kGoalChase) {
        // Both range tests are strict, so at exactly the attack range a chaser keeps chasing and
        // an attacker keeps attacking. The call that switches to attack still returns false; true
        // can come from the next one at the earliest.
        if (v.victimDistance < c.getAttackRange()) c.goal = kGoalAttack;
    } else if (v.victimDistance > c.getAttackRange()) {
        c.goal = kGoalChase;
    } else {
        return true;
    }
    return false;
}

bool creatureIsUnset(const CVector& point) { return point.x >= kUnsetPosition; }

CVector creatureUnset() { return CVector(kUnsetPosition, kUnsetPosition, kUnsetPosition); }

float creatureZone(const CCharacter& c) { return c.model.model ? c.model.getCurZone() : 0.0f; }

int creatureDeathDue(CCharacter& c, int state, int firstDying, int lastDead, float burningDeath) {
    const bool burnedOut = c.burnTime >= burningDeath;
    // Zeroed before the state test, so the check below sees a burnt creature as out of hit points.
    // One already in a dying state loses its points too, but gets -1 and does not start a second
    // death.
    if (burnedOut) c.hitPoints = 0.0f;
    if ((state >= firstDying && state <= lastDead) || c.hitPoints > 0.0f) return -1;
    return burnedOut ? kDamageFire : kDamageGeneric;
}

bool creatureAttackLineClear(CCharacter& c, const CVector& target, float lift) {
    CCollisionInfo q;
    const CVector up(0, lift, 0);
    // The last argument is a displacement, not an end point. Raising the start by lift therefore
    // raises the whole sweep.
    q.setupMovingSphere(c.location.pos() + up, 0.5f, target - c.location.pos());
    q.ignoreActor(&c);
    q.ignoreActorType("CCharacter|CElevator|CBreakable");
    return !gSet->collisionDetection(q);
}

SDamageInfo creatureBlow(CCharacter& c, int type, float amount) {
    SDamageInfo d;
    d.damageType = type;
    d.attackId = c.currentAttackId;
    d.amount = amount;
    d.inflictor = d.attacker = &c;
    d.origin = c.location.pos();
    d.bloodSpray = 0.4f;
    // The vector is not normalised: its length is the distance to the hero. Without a hero it is
    // zero, so code that uses it as a direction must allow for no length.
    const CVector toHero = gHeroList[0] ? gHeroList[0]->location.pos() - c.location.pos() : CVector(0, 0, 0);
    d.attackVectorA = d.attackVectorB = toHero;
    return d;
}

bool creatureHitSphere(CCharacter& c, const CVector& centre, float radius, SDamageInfo& blow) {
    CCollisionInfo q;
    q.setupSphere(centre, radius);
    q.ignoreActor(&c);
    // The leading ! turns the filter round: it names the one type to keep, where
    // creatureAttackLineClear lists the types to skip.
    q.ignoreActorType("!CMainCharacter");
    return gSet->damageActors(q, blow) > 0;
}

void creatureAttackCry(CCharacter& c, const char* sound) {
    // The old cry is cut before the handle is overwritten, because afterwards nothing here could
    // reach it to stop it.
    if (c.attackVoiceHandle && gSound->isSfxActive(c.attackVoiceHandle)) gSound->killSfx(c.attackVoiceHandle);
    c.attackVoiceHandle = c.startSfx(sound);
}

void creatureSay(CCharacter& c, int voice, const char* speaker, int split, int last) {
    if (voice != 5 && voice != 22) {
        c.saySomething(voice, speaker);
        return;
    }
    // With split 3 and last 5, voice 5 draws 1 to 3 and voice 22 draws 4 or 5. The file name has a
    // fixed 0 before the number, so the two-digit pattern holds only up to 9.
    const int cry = voice == 5 ? iRand(1, split) : iRand(split + 1, last);
    char sound[64];
    snprintf(sound, sizeof sound, "%s-attacksuccess-a-0%d.wav", speaker, cry);
    creatureAttackCry(c, sound);
}

bool creatureSfxPlays(int handle) { return handle && gameImports().isSfxActive(handle); }

void creatureBossCry(int (&handles)[2], int& ptr, const char* sound) {
    // The index flips between 0 and 1, so the previous cry plays on in the other handle. Two cries
    // can overlap, and a third cuts the first.
    ptr = ptr >= 1 ? 0 : ptr + 1;
    if (creatureSfxPlays(handles[ptr])) gameImports().killSfx(handles[ptr]);
    handles[ptr] = startSfxNonSpatialized(sound);
}

void creatureKnockBack(CCharacter& c, float& knockSpeed, CVector& knockDirection, float dt) {
    knockSpeed -= 60.0f * dt;
    if (knockSpeed < 0.0f) knockSpeed = 0.0f;
    const float length = knockDirection.length();
    // Both knockSpeed and knockDirection carry over to the next call. At speed 12 and dt 0.1 the
    // speed drops to 6 and the direction gets length 0.6, which still holds the heading for the
    // next rescale. Once the speed reaches 0 the direction is zero too, so a new knock must set
    // both.
    knockDirection = length > 0.0f ? knockDirection * (knockSpeed / length) : CVector(0, 0, 0);
    knockDirection = knockDirection * dt;
    c.moveDelta += c.model.displacement;
    // Cleared once it has joined moveDelta, so that the same displacement is not added again.
    c.model.displacement = CVector(0, 0, 0);
    c.moveDelta += knockDirection;
}

CVector creatureKnockDirection(const CCharacter& c, const CVector& hitDirection, float speed) {
    // creatureWalk adds strafe and forward input to moveDelta as x and z, so a knock that joins
    // the same sum has to be in the creature's axes as well.
    CVector local = c.dirMat.xformI2B(hitDirection);
    const float length = local.length();
    return length > 0.0f ? local * (speed / length) : CVector(0, 0, 0);
}

bool creatureEvadePoint(CCharacter& c, float distance, float lift, CVector* out) {
    return creatureEvadePointAt(c, distance, c.getFloorHeight() + lift, 0.25f, out);
}

bool creatureEvadePointAt(CCharacter& c, float distance, float height, float rayLift, CVector* out) {
    CVector point = c.location.pos();
    point.y = height;
    // Only the sign of x is used: a creature at x 10 with the hero at 12 and a distance of 4 aims
    // for x 6. A missing hero gives 0, the same as one straight above.
    CVector away = gHeroList[0] ? c.location.pos() - gHeroList[0]->location.pos() : CVector(0, 0, 0);
    away.y = away.z = 0.0f;
    // A hero straight above or below leaves no side to go to: the creature keeps its own point.
    if (away.x != 0.0f) point.x += (away.x > 0.0f ? 1.0f : -1.0f) * distance;
    point.z = kPlayPlaneDepth;
    CCollisionInfo q;
    q.setupRay(c.location.pos() + CVector(0, rayLift, 0), point + CVector(0, rayLift, 0));
    q.ignoreAllActors();
    *out = point;
    // The point has been written to out even when the ray is blocked, so callers must test the
    // result before using it.
    return !gSet->collisionDetection(q);
}

void creatureAftermath(CCharacter& c, bool killBonus) { creatureAftermathOfKind(c, killBonus ? 2 : -1); }

void creatureSprayBlood(CCharacter& c, SDamageInfo& damage) { c.sprayBlood(damage); }

void creatureAddBurnableBone(CCharacter& c, int bone) { c.addBoneToBoneFireList(bone); }

void creatureBloodPool(CCharacter& c, const CVector& at) {
    // createBloodPool takes a pointer to a changeable vector, so it gets a copy and the caller's
    // point stays as it was.
    CVector point = at;
    gGore->createBloodPool(&point, c.bloodType);
}

bool creatureRender(CCharacter& c) { return c.CCharacter::render(); }

bool creatureDrawnThisFrame(const CCharacter& c) { return c.getLastFrameNumberVisible() == u32(gFrameNumber); }

void creatureRenderOverlay(CCharacter& c, CMaterial& material, float opacity, int destBlend, bool unlit) {
    // Lighting is the one setting put back to what it was. Blend, opacity and poly type return to
    // fixed values, so a caller's own choice of those does not survive this call.
    const int lighting = CMini3D::useLighting;
    if (unlit) {
        CMini3D::setPolyType(0x40);
        CMini3D::useLighting = 0;
    }
    CMini3D::enableBlend();
    CMini3D::setDestBlend(destBlend);
    CMini3D::setMultiTextureBlend(0);
    CMini3D::setOpacity(opacity);
    c.instance();
    c.renderModelInstance(&material);
    c.instanceRestore();
    CMini3D::setDestBlend(0);
    CMini3D::setMultiTextureBlend(0);
    CMini3D::disableBlend();
    CMini3D::setOpacity(1.0f);
    if (unlit) {
        CMini3D::setPolyType(0xC0);
        CMini3D::useLighting = lighting;
    }
}

void creatureMaterial(CMaterial& material, const char* texture) {
    material.setDefaults();
    // The name is written after setDefaults so that the reset cannot undo it. snprintf cuts a name
    // too long for the field and still ends it with a zero.
    snprintf(material.diffuseTexture.name, sizeof material.diffuseTexture.name, "%s", texture);
}

void creatureRenderProjectile(const CModelInstance& model, const CVector& at, const CVector& angles) {
    if (!model.getModelPtr()) return;
    CMini3D::setCullMode(2);
    CMini3D::setPolyType(0x40);
    CMini3D::setOrigin(at);
    CMini3D::instance(angles, CVector(0, 0, 0));
    model.render(nullptr);
    CMini3D::instanceRestore();
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::setPolyType(0xC0);
    CMini3D::setCullMode(0);
}

bool creatureCatchFire(CCharacter& c, const SDamageInfo& damage) {
    const int type = damage.damageType;
    // The onFire test keeps a second fire hit from setting burnTime back to 0, which would put off
    // the death that creatureDeathDue measures by it.
    if ((type != kDamageFire && type != kDamageExplosion && damage.weaponType != 10) || c.onFire) return false;
    c.setOnFireByBone(damage.amount);
    c.burnTime = 0.0f;
    return true;
}

void creatureAftermathOfKind(CCharacter& c, int bonusKind) {
    // The dead state can be asked for again and again after the final pose; this guard keeps the
    // pool and the score event to one each.
    if (c.poolMe) return;
    if (!c.dying) creatureBloodPool(c, creatureBoneWorld(c, 0));
    c.poolMe = 1;
    c.aiThinking = 1;
    if (bonusKind >= 0) gameImports().scoreAddEventBonus(bonusKind);
}

int creatureDeadStateWithBonus(CCharacter& c, bool inFinalPose, int bonusKind) {
    // Tested first, so a disabled creature reports 2 even with hit points left, and without an
    // aftermath or bonus.
    if (c.enableWord != kActorEnabled) return 2;
    if (c.hitPoints > 0.0f) return 0;
    if (!inFinalPose) return 1;
    c.hitPoints = 0.0f;
    creatureAftermathOfKind(c, bonusKind);
    return 2;
}

bool creatureHurtReaches(CCharacter& c, SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!c.wasVisible() && type != kDamageStake && type != kDamageExplosion && type != kDamageSonic) return false;
    // The qualified call goes straight to the base version, so a class whose own getHurt uses this
    // helper does not re-enter itself.
    c.CCharacter::getHurt(damage);
    // The damage type is read afresh rather than from type, so a refusal written into the damage
    // during the base hurt is noticed.
    return damage.damageType != kDamageRefused && damage.attacker != &c && c.getDeadState() == 0;
}

void creatureTakeHit(CCharacter& c, SDamageInfo& damage) {
    damage.appliedAmount = damage.amount;
    damage.stopped = true;
    damage.notifyAttacker(&c);
    c.sprayBlood(damage);
    // There is no floor at 0 here: 10 hit points and an amount of 25 leave -15, which
    // creatureDeadStateWithBonus sets to 0 in the final pose.
    c.hitPoints -= damage.amount;
}

bool creatureBossLine(CCharacter& c, int voice, const char* speaker) {
    char sound[64];
    switch (voice) {
        case kVoiceAmbient:
            // A line held back because its handle is busy still returns true: the voice has been
            // dealt with, and the caller should not look for another line.
            if (creatureSfxPlays(c.ambientVoiceHandle)) return true;
            snprintf(sound, sizeof sound, "%s-ambient-a-0%d.wav", speaker, iRand(1, 3));
            c.ambientVoiceHandle = startSfxNonSpatialized(sound);
            return true;
        case kVoiceHurt:
            if (creatureSfxPlays(c.lastVoiceHandle)) return true;
            snprintf(sound, sizeof sound, "%s-hurt-a-0%d.wav", speaker, iRand(1, 3));
            c.lastVoiceHandle = startSfxNonSpatialized(sound);
            return true;
        case kVoiceDie:
            // Hurt and death lines share lastVoiceHandle. A hurt line waits for whatever plays
            // there, while the death line cuts it.
            if (creatureSfxPlays(c.lastVoiceHandle)) gameImports().killSfx(c.lastVoiceHandle);
            snprintf(sound, sizeof sound, "%s-die-a-01.wav", speaker);
            c.lastVoiceHandle = startSfxNonSpatialized(sound);
            return true;
        default: return false;
    }
}

bool creatureBossTakesHit(CCharacter& boss, SDamageInfo& damage, float spray, float& flash) {
    // Worked out before the hit points change, since the sparing rule depends on them.
    // damage.amount keeps what the hit carried; only appliedAmount records what was taken.
    const float amount = bossHurtAmount(boss, damage);
    flash = 0.4f;
    damage.appliedAmount = amount;
    damage.notifyAttacker(&boss);
    damage.bloodSpray = spray;
    boss.sprayBlood(damage);
    boss.hitPoints -= amount;
    // A boss spared by the rule leaves here: with 12 hit points, a hit of 50 and a dead hero it
    // loses 7, keeps 5 and says its hurt line.
    if (boss.hitPoints > 0.0f) {
        boss.say(kVoiceHurt);
        return false;
    }
    boss.hitPoints = 0.0f;
    // dying is the flag creatureAftermathOfKind reads to leave out the blood pool.
    if (damage.damageType == kDamageFire) boss.dying = 1;
    if (creatureSfxPlays(boss.lastVoiceHandle)) boss.shutUp();
    boss.say(kVoiceDie);
    return true;
}
