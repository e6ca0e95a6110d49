// The alarm: ringing, spawning, sparking, blowing up and its bulb.
#include "objects/alarm/alarm.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "objects/litebulb/litebulb.h"
#include "objects/spawn/spawn.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Runs the alarm as a state machine around alarmState. Events start and stop the ringing, process
// counts the timers down and keeps the current sound going, and getPartIndex turns lost hit points
// into sparking or the explosion. That query therefore has side effects, and drawing or hitting
// the alarm can change its state. No event, hit or timer here leaves kAlarmBlown. One handle,
// alarmSfx, is shared by the three sounds.
ACTOR_TYPE_DEFINE(CAlarm, CBreakable, 1);

namespace {

constexpr int kMetalGround = 5;
constexpr int kDebrisSpark = 13;
constexpr float kSparkSize = 1.05f;
constexpr unsigned kSparkColour = 0x32373737u;  // alpha 50, grey 55
constexpr float kSparkChance = 0.2f;
constexpr int kBlowSparks = 200;
constexpr float kBulbRadius = 0.5f;
constexpr float kBulbOpacity = 0.3f;
constexpr float kBlowDamage = 10.0f;

}  // namespace

CAlarm::CAlarm() {
    model.setModelName("alarmfixture.smf");
    groundType = kMetalGround;
    shatterFromCollision = 0;
    // The nothrow form returns null on failure, which lets the fatal message below be reached
    // instead of an exception.
    bulb = new (std::nothrow) CLiteBulb;
    if (!bulb) GTFO("CAlarm out of memory for its bulb");
}

CAlarm::~CAlarm() {
    stopSound();
    delete bulb;
}

void CAlarm::archive() {
    CBreakable::archive();
    archiveInt(&alarmState, "alarmState");
    archiveActorPtr(&spawnEmitter[0], "spawnEmitter1");
    archiveActorPtr(&spawnEmitter[1], "spawnEmitter2");
    archiveActorPtr(&spawnEmitter[2], "spawnEmitter3");
    archiveActorPtr(&spawnEmitter[3], "spawnEmitter4");
}

bool CAlarm::setup(char* errorText, CStrList& cacheList) {
    if (!CBreakable::setup(errorText, cacheList)) return false;
    model.cache(errorText, cacheList);
    // process calls spawnNewEnemy through these pointers, so a reference to another type of actor
    // must be dropped before the first frame.
    for (CSpawn*& s : spawnEmitter)
        if (s && !actorCast(s, CSpawn::registryEntry.nameHash)) s = nullptr;
    bulb->model.setModelName("lightbulb4alarm.smf");
    snprintf(bulb->name, sizeof bulb->name, "%.*s", int(sizeof bulb->name) - 1, name);
    bulb->setupUngracefully();
    // Set-up files an actor in the world, where the scene would draw it on
    // its own; the lamp is the alarm's to draw (dimmed, and not once it
    // sparks or is blown).
    bulb->removeFromBsp();
    bulb->model.cache(errorText, cacheList);
    bulb->warpTo(location.pos(), orient);
    bulb->lightRadius = kBulbRadius;
    bulb->lightEmitLight = 1;
    bulb->lightState = 1;
    return true;
}

void CAlarm::stopSound() {
    if (alarmSfx) worldImports().killSfx(alarmSfx);
    // Zero stands for no sound, so clearing the handle makes a second call harmless.
    alarmSfx = 0;
}

void CAlarm::activateAlarm() {
    // Activating an alarm that already rings does not extend its 5 seconds.
    if (alarmState == kAlarmRinging || alarmState == kAlarmSparking || alarmState == kAlarmBlown) return;
    alarmState = kAlarmRinging;
    ringTimer = kRingSeconds;
}

void CAlarm::deActivateAlarm() {
    if (alarmState == kAlarmBlown) return;
    alarmState = kAlarmIdle;
    ringTimer = 0.0f;
    stopSound();
    // activateAlarm does not clear the count, so the next ringing gets its full quota of spawns
    // only because it is cleared here.
    spawnCount = 0;
}

int CAlarm::getPartIndex() {
    const int part = CBreakable::getPartIndex();
    if (alarmState == kAlarmBlown || part < 0) return part;
    if (part == damagedPart) {
        // The timer is set only on entry. The query repeats while the part stays damaged, and
        // setting it each time would keep the alarm from ever blowing up.
        if (alarmState != kAlarmSparking) blowTimer = kSparkSeconds;
        alarmState = kAlarmSparking;
        showLook(damagedPart);
    } else if (part == brokenPart) {
        blowupAlarm();
    }
    return part;
}

void CAlarm::showLook(int part) {
    // A part index below 0 means the model lacks that look, and it is skipped. With parts 1, 2 and
    // 3, showLook(2) hides 1 and 3 and shows 2.
    for (int look : {intactPart, damagedPart, brokenPart})
        if (look >= 0) model.setPartStatus(look, look == part);
}

void CAlarm::spark() {
    CVector from = location.pos() + dirMat.xformB2I(CVector(0, 2, 0));
    const CVector velocity = dirMat.xformB2I(CVector(fRand(-1.0f, 1.0f), fRand(-1.0f, 2.0f), -fRand(0.1f, 2.0f)));
    worldImports().createDebris(&from, velocity, kDebrisSpark, kSparkSize, 0, fRand(1.0f, 3.2f), kSparkColour, 1.0f,
                                0);
    CVector at = bulb->location.pos();
    gSet->addGlowNextFrame(&at, kSparkSize, kSparkColour, 0, 0, 0);
}

void CAlarm::process(float dt) {
    ringTimer = std::max(0.0f, ringTimer - dt);
    blowTimer = std::max(0.0f, blowTimer - dt);
    // The light is off unless the ringing branch below turns it on again, so it goes dark in the
    // frame after the ringing ends.
    bulb->lightState = 0;
    const SWorldImports& w = worldImports();
    if (alarmState == kAlarmRinging) {
        bulb->lightState = 1;
        if (ringTimer <= 0.0f) {
            deActivateAlarm();
        } else {
            if (!w.isSfxActive(alarmSfx)) alarmSfx = startSfx(kRingSound);
            // A spawn point that yields nothing is not counted and is asked again next frame. With
            // two points that both succeed, the quota of four is used up in two frames.
            for (CSpawn* s : spawnEmitter) {
                if (spawnCount >= kMaxSpawnsPerRinging) break;
                if (s && s->spawnNewEnemy()) ++spawnCount;
            }
        }
    } else if (alarmState == kAlarmSparking) {
        if (!w.isSfxActive(alarmSfx)) alarmSfx = startSfx(kSparkSound);
        bulb->lightEmitLight = 0;
        bulb->lightState = 0;
        // The chance is rolled once per call and not scaled by dt, so more frames per second give
        // more sparks.
        if (randBool(kSparkChance)) spark();
        if (blowTimer <= 0.0f) blowupAlarm();
    }
    // The bulb was taken out of the world in setup, so it is advanced from here, in every state.
    bulb->process(dt);
}

void CAlarm::blowupAlarm() {
    if (alarmState == kAlarmBlown) return;
    // The state is set before the burst deals damage, so if the burst reaches this alarm, getHurt
    // ignores it and the explosion cannot start itself again.
    alarmState = kAlarmBlown;
    CVector centre = location.pos() + dirMat.xformB2I(CVector(0, 0, -0.5f));
    CCollisionInfo q;
    q.setupSphere(centre, kBurstRadius);
    SDamageInfo burst;
    burst.damageType = kDamageMelee;
    burst.amount = fRand(5.0f, 15.0f);
    burst.inflictor = burst.attacker = this;
    burst.origin = centre;
    gSet->damageActors(q, burst);
    hitPoints = 0.0f;
    if (brokenPart >= 0) showLook(brokenPart);
    CVector from = bulb->location.pos();
    // One lifetime is drawn for the whole shower, while each spark gets its own velocity.
    const float life = fRand(1.0f, 3.2f);
    for (int i = 0; i < kBlowSparks; ++i) {
        const CVector velocity = dirMat.xformB2I(CVector(fRand(-4.0f, 4.0f), fRand(-1.0f, 10.0f), fRand(0.1f, 2.0f)));
        worldImports().createDebris(&from, velocity, kDebrisSpark, kSparkSize, 0, life, kSparkColour, 1.0f, 0);
    }
    // The old sound must stop before alarmSfx is overwritten, or its handle would be lost and
    // nothing here could end it.
    stopSound();
    alarmSfx = startSfx(kBlowSound);
    worldImports().createExplosion(&centre, kBurstRadius, kBlowDamage, 4.0f, 0, CVector(0, 0, 0));
}

bool CAlarm::render() {
    CBreakable::render();
    // Tested after the breakable has drawn, because its part query may just have moved the alarm
    // to sparking or blown.
    if (alarmState != kAlarmSparking && alarmState != kAlarmBlown) {
        CMini3D::enableBlend();
        CMini3D::setOpacity(kBulbOpacity);
        bulb->render();
        // Opacity and blending are shared render state, so both are put back for whatever is drawn
        // next.
        CMini3D::setOpacity(1.0f);
        CMini3D::disableBlend();
    }
    return true;
}

bool CAlarm::collideWithMe(CCollisionInfo& q) { return alarmState != kAlarmBlown && collideWithMyBoundingBox(q); }

void CAlarm::getHurt(SDamageInfo& hit) {
    if (alarmState != kAlarmBlown) CBreakable::getHurt(hit);
}
