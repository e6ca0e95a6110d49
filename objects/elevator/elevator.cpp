// The elevator: archive, set-up, calls, travel and reversal, the rider's
// buttons, arrival with its announcement, the parasite squish and the part
// animation.
#include "objects/elevator/elevator.h"

#include <cmath>
#include <cstdio>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "game/controls/gamebutton.h"
#include "objects/platform/modelshape.h"
#include "runtime/base/gtfo.h"
#include "sound/engine/soundengine.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Drives a lift car along one straight line between two stops. A call fixes the two ends and the
// duration, then process advances a 0..1 progress, and the car's place is blended from the ends.
// Reversal, the rider's test, the crushing and the arrival all work on that one progress and pair
// of ends, so these must change together. The loop handle is shared too: it holds the travel sound
// under way and the stop sound after arrival.
ACTOR_TYPE_DEFINE(CElevator, CVorakActor, 2);

namespace {

constexpr const char* kCarModel = "ELEVATOR_ANI.SMF";
constexpr const char* kStartSound = "env_elevator_start.wav";
constexpr const char* kStopSound = "env_elevator_stop.wav";
constexpr const char* kCallSound = "env_elevator_call.wav";
constexpr float kSecondsPerFloor = 1.5f;
constexpr float kVerticalFloor = 16.0f;
constexpr float kHorizontalFloor = 8.0f;
constexpr float kRiderLift = 5.5f;          // the rider's test sphere above its feet
constexpr float kAnnounceDistance = 10.0f;  // the hero this near hears the level
constexpr float kAnnounceVolume = 3.0f;
// Half the height of the box set in setup (0 to 14), so heroInCar gets from the box centre back to
// the car's floor. Change the two together.
constexpr float kFloorBelowCentre = 7.0f;
constexpr float kInCarHeight = 2.0f;
constexpr float kInCarRadius = 2.75f;
constexpr float kSquishRadius = 3.0f;
constexpr float kSquishDamage = 1000.0f;
constexpr float kSquishSpray = 0.4f;

// Reads a logical button of the hero's controls and clears it; whether it
// was held.
bool takeButton(CCharacter& hero, int button) {
    // The button is cleared even when the caller then ignores it, so the same reading is not acted
    // on twice.
    SGameButton& b = hero.controls.buttons[button];
    const bool held = b.state == SGameButton::kHeld;
    b.state = SGameButton::kUp;
    b.heldTime = 0.0f;
    return held;
}

}  // namespace

CElevator::CElevator()
    : groundType(5),
      loopHandle(0),
      startHandle(0),
      announcementHandle(0),
      stops{},
      elevatorType(0),
      travelPose(0),
      currentFloor(0),
      targetFloor(kElevatorNoFloor),
      startingFloor(0),
      startPos(0, 0, 0),
      endPos(0, 0, 0),
      travelTime(0.0f),
      moving(false),
      progress(0.0f),
      animationRate(2.5f),
      physicalBaseLevel(-1) {
    processPriority = 50;
    simDistance = 200.0f;
    model.setModelName(kCarModel);
    snprintf(loopSound, sizeof loopSound, "%s", "env_elevator_loop.wav");
}

CElevator::~CElevator() {
    const SWorldImports& w = worldImports();
    if (loopHandle) w.killSfx(loopHandle);
    if (startHandle) w.killSfx(startHandle);
}

void CElevator::archive() {
    CVorakActor::archive();
    archiveModelName(&model, "modelName");
    archiveInt(&elevatorType, "elevatorType");
    archiveInt(&groundType, "groundType");
    for (int& stop : stops) archiveInt(&stop, "Call switch location");
    archiveInt(&startingFloor, "startingFloor");
    // Data of version 1 has no such field and keeps the constructor's -1, which leaves the car
    // without an announcement.
    if (fileVersion >= 2) archiveInt(&physicalBaseLevel, "physicalBaseLevel");
}

bool CElevator::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // archive may have replaced the model name, so it is set again before the model is cached.
    model.setModelName(kCarModel);
    if (!model.cache(errorText, cacheList)) return false;
    CBoundingBox3D box;
    box.min = CVector(-8.0f, 0.0f, 1.0f);
    box.max = CVector(0.0f, 14.0f, 7.25f);
    setBoundingBox(box);
    travelTime = 0.0f;
    startPos = endPos = CVector(0, 0, 0);
    moving = false;
    progress = 0.0f;
    currentFloor = startingFloor;
    loopHandle = startHandle = 0;
    const SWorldImports& w = worldImports();
    w.cacheSfxSample(kStartSound);
    w.cacheSfxSample(kStopSound);
    w.cacheSfxSample(kCallSound);
    return true;
}

void CElevator::callElevator(int floor) {
    // Refusing the current floor also keeps travelTime at 1.5 seconds or more, which process
    // relies on when it divides by it.
    if (moving || floor == currentFloor || floor < 0 || floor >= kElevatorFloors || !stops[floor]) return;
    targetFloor = floor;
    // Signed, so a lower floor gives a negative offset. From floor 1 to floor 4 a vertical car
    // gets 3 floors: 4.5 seconds and 48 units up.
    const int floors = targetFloor - currentFloor;
    travelTime = kSecondsPerFloor * float(std::abs(floors));
    startPos = endPos = location.pos();
    if (elevatorType == 0)
        endPos.y += kVerticalFloor * float(floors);
    else
        endPos.x += kHorizontalFloor * float(floors);
    progress = 0.0f;
    const SWorldImports& w = worldImports();
    pushSfxOptions();
    setNextSfxChannel(0);
    // The handle may still belong to the stop sound of the last arrival, which arrive stores here.
    if (w.isSfxActive(loopHandle)) w.killSfx(loopHandle);
    loopHandle = startSfxTracked(loopSound);
    setNextSfxChannel(0);
    if (w.isSfxActive(startHandle)) w.killSfx(startHandle);
    startHandle = startSfxTracked(kStartSound);
    popSfxOptions();
    travelPose = 1;
    moving = true;
}

void CElevator::processControllerInput(EElevDirection dir) {
    if (dir == kElevUp || dir == kElevHigher) {
        // Scans outward from the current floor, so the first stop found is the nearest. The extra
        // range test in both loops guards the array against a startingFloor outside 0..9, which
        // setup copies unchecked.
        for (int f = currentFloor + 1; f < kElevatorFloors; ++f)
            if (f >= 0 && stops[f]) return callElevator(f);
    } else {
        for (int f = currentFloor - 1; f >= 0; --f)
            if (f < kElevatorFloors && stops[f]) return callElevator(f);
    }
}

void CElevator::reverse() {
    // Mirroring progress while swapping the ends keeps the blended position unchanged, so the car
    // does not jump. At 0.25 of a 4.5 second travel, progress becomes 0.75 and the way back takes
    // the remaining 1.125 seconds. travelTime stays as it was.
    progress = 1.0f - progress;
    const CVector s = startPos;
    startPos = endPos;
    endPos = s;
    const int f = currentFloor;
    currentFloor = targetFloor;
    targetFloor = f;
}

void CElevator::restartLoop() {
    if (worldImports().isSfxActive(loopHandle)) return;
    pushSfxOptions();
    setNextSfxChannel(0);
    loopHandle = startSfxTracked(loopSound);
    popSfxOptions();
}

void CElevator::moveElevator() {
    if (progress > 1.0f) progress = 1.0f;
    const CVector next = startPos * (1.0f - progress) + endPos * progress;
    CCharacter* hero = gHeroList[0];
    // Sweeps a sphere from the rider along this frame's step against the level alone; with actors
    // ignored, the car itself cannot block. A hit turns the car round and leaves it in place for
    // this frame. The step that reaches progress 1 is not tested, so a car at its end always
    // arrives.
    if (hero && hero->restingOn == this && progress != 1.0f) {
        CCollisionInfo q;
        q.purpose = 0;
        q.ignoreAllActors();
        const CVector from = hero->getPos() + CVector(0, kRiderLift, 0);
        q.setupMovingSphere(from, hero->radius, next - location.pos());
        if (gSet->collisionDetection(q)) {
            reverse();
            return;
        }
    }
    warpTo(next, orient);
    restartLoop();
}

void CElevator::handleParsiteSquishing() {
    CCollisionInfo q;
    q.ignoreWorld = true;
    q.ignoreActorType("!CParasite");
    // The sphere is tested again on each travelling frame, so it moves along with the car.
    q.setupSphere(location.pos() + CVector(-3.75f, 4.0f, 2.0f), kSquishRadius);
    SDamageInfo hit;
    hit.damageType = kDamageGeneric;
    hit.amount = kSquishDamage;
    hit.attacker = this;
    hit.inflictor = this;
    hit.origin = location.pos();
    hit.attackVectorA = endPos - startPos;
    hit.bloodSpray = kSquishSpray;
    hit.attackId = SDamageInfo::getNextAttackId();
    gSet->damageWorld(q, hit, nullptr, nullptr);
}

void CElevator::arrive() {
    moving = false;
    // The target must be copied before it is cleared. After a reversal it holds the floor the car
    // had left, so that floor becomes current again.
    currentFloor = targetFloor;
    targetFloor = kElevatorNoFloor;
    progress = 0.0f;
    travelTime = 0.0f;
    startPos = endPos = CVector(0, 0, 0);
    const SWorldImports& w = worldImports();
    if (loopHandle) w.killSfx(loopHandle);
    loopHandle = startSfxTracked(kStopSound);
    travelPose = 0;
    CCharacter* hero = gHeroList[0];
    if (!hero || (hero->getPos() - location.pos()).length() >= kAnnounceDistance) return;
    // Two floors count as one building level, by whole division: base 3 at floor 5 gives 3 + 2,
    // "elevator-level-05.wav". The range test covers the base alone; with floors up to 9 the
    // number can reach 18.
    if (physicalBaseLevel >= 1 && physicalBaseLevel <= 14) {
        if (w.isSfxActive(announcementHandle)) return;
        char sample[32];
        snprintf(sample, sizeof sample, "elevator-level-%.2d.wav", physicalBaseLevel + currentFloor / 2);
        pushSfxOptions();
        setNextSfxVol(kAnnounceVolume);
        announcementHandle = w.startSfx(this, sample);
        popSfxOptions();
    } else {
        debugPrintf("Short bus has arrived. No physicalBaseLevel set for elevator %s\n", name);
    }
}

bool CElevator::heroInCar(const CVorakActor& hero) const {
    const CVector floor = boundsCentre - CVector(0, kFloorBelowCentre, 0);
    const CVector feet = hero.getPos();
    const float above = feet.y - floor.y;
    // Both limits apply: feet 2 units above the floor leave only about 1.9 units of sideways room
    // within the 2.75 radius.
    return above >= 0.0f && above <= kInCarHeight && (feet - floor).length() <= kInCarRadius;
}

void CElevator::process(float dt) {
    if (gSonicBlast) return;
    CCharacter* hero = gHeroList[0];
    if (moving) {
        progress += dt / travelTime;
        moveElevator();
        // Only a vertical car listens to its rider on the way. A button that agrees with the
        // travel is used up without effect. This runs before the arrival test, so a reversal on
        // the last step resets progress to 0 and sends the car back instead of letting it arrive.
        if (hero && hero->restingOn == this && elevatorType == 0) {
            if (takeButton(*hero, kLogicalElevatorUp) && !(endPos.y > startPos.y))
                reverse();
            else if (takeButton(*hero, kLogicalElevatorDown) && !(endPos.y < startPos.y))
                reverse();
        }
        if (progress >= 1.0f)
            arrive();
        else
            handleParsiteSquishing();
    } else if (hero && heroInCar(*hero)) {
        const bool vertical = elevatorType == 0;
        if (takeButton(*hero, kLogicalElevatorUp))
            processControllerInput(vertical ? kElevUp : kElevHigher);
        else if (takeButton(*hero, kLogicalElevatorDown))
            processControllerInput(vertical ? kElevDown : kElevLower);
    }
    const float step = animationRate * dt;
    const float frames = model.getModelPtr() ? float(model.getModelPtr()->frameCount) : 0.0f;
    if (frames > 0.0f) {
        float at = model.frame / frames;
        // The frame is handled as a share of the whole animation, so at rate 2.5 a full run takes
        // 0.4 seconds whatever the frame count. The clamp holds it at either end.
        at += travelPose ? -step : step;
        at = at < 0.0f ? 0.0f : at > 1.0f ? 1.0f : at;
        model.setToPercent(at);
    }
}

bool CElevator::render() { return drawActorModel(*this, model); }

bool CElevator::collideWithMe(CCollisionInfo& q) { return collideWithActorModel(*this, model, q, groundType); }
