// The hero: construction, set-up, archive, the per-frame step and the
// regular simulation.
#include "characters/mainchar/mainchar.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "anim/skeletal/skeleton.h"
#include "anim/softbody/softbody.h"
#include "characters/weapon/gun.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

ACTOR_TYPE_DEFINE(CMainCharacter, CCharacter, 2);

float gAimSpeed = 0.325f;
// While this is not zero, handleRegularSim stops right after the burning damage: no controls,
// gravity, collision or animation for the hero.
int gSonicBlast = 0;
float reticleRotation = 0.0f;
// These starting values are replaced in setup by the index found for each hand's name, or by -1
// when there is none, so code that indexes carryHands with them has to check the range.
int CMainCharacter::handLeft = 0;
int CMainCharacter::handRight = 1;

namespace {

constexpr float kPi = 3.14159265f;
const char* const kBounceFxFilename = "bounce.fx";

// The order is the order of the part indices: setup stores the result for name p in heroParts[p],
// and code then reads it through constants such as kHeroPartRHand. Moving a name without its
// constant would swap parts.
const char* const kHeroPartNames[kHeroPartCount] = {
    "rhand",      "rshin",      "lhand",      "torsobottom", "larm",        "rarm",        "head",
    "lshin",      "torsotop",   "Mesh03",     "lforearm",    "lite_arm01",  "lite_arm02",  "lite_arm03",
    "lite_arm04", "lite_arm05", "lite_arm06", "lite_jet01",  "lite_jet02",  "lite_jet03",  "lite_jet04",
    "lite_head01", "lite_head02", "lite_head03", "lite_head04", "lite_head05", "lite_head06", "lite_head07",
};

// Index 1 has no bone; 15 (the chest) is a copy of "Bip01 Spine1".
const char* const kHeroBoneNames[kHeroBoneCount] = {
    "Bip01 Head",      nullptr,           "Bip01 Pelvis",    "Bip01 L Hand",    "Bip01 R Hand",
    "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm", "Bip01 R UpperArm", "Bip01 L Clavicle",
    "Bip01 R Clavicle", "Bip01 L Foot",   "Bip01 R Foot",    "Bip01 Spine",     "Bip01 Spine1",
    nullptr,           "Bip01 L Thigh",   "Bip01 R Thigh",   "Bip01 L Calf",    "Bip01 R Calf",
    "Bip01 L Toe0",    "Bip01 R Toe0",
};

// The place of a hand relative to a bone, used when the carry-hand list has no names yet. The part
// given here is provisional, since the end of that stage in setup puts the upper-arm parts in its
// place.
struct SHandDefault {
    const char* name;
    CVector pos, orient;
    const char* bone;
    const char* part;
};
// The right hand is attached to the forearm bone and not to the hand bone, unlike the left.
const SHandDefault kHandDefaults[2] = {
    {"HAND_LEFT", CVector(-0.327735f, -0.23932f, -0.180405f), CVector(-0.469048f, -0.155009f, 0.070519f),
     "Bip01 L Hand", "lhand"},
    {"HAND_RIGHT", CVector(0.077761f, -0.396374f, 0.108494f), CVector(1.37874f, 2.01647f, 1.94083f),
     "Bip01 R ForeArm", "rarm"},
};
struct SNozzleDefault {
    const char* bone;
    CVector pos, orient;
};
const SNozzleDefault kNozzleDefaults[2] = {
    {"Bip01 L Clavicle", CVector(-0.25f, -0.5f, -0.60638f), CVector(1.02033f, -2.50594f, -2.43922f)},
    {"Bip01 R Clavicle", CVector(0.25f, -0.5f, -0.634619f), CVector(1.0223f, 2.6002f, 2.59123f)},
};


}  // namespace

// The module's materials (the drawing's passes use them, herodraw.cpp).
CMaterial burntMaterial, hurtMaterial, absorbMaterial, weaponSwitchMaterial;

namespace {
int walkNMotion = -1;
// Starts as "not started", is put back to that by setup, and otherwise takes whatever startSfx
// returned, even a failure. That is what limits the death cry to one attempt.
int hDeathCrySfx = kDeathCryNotStarted;
// Read in setup from the first frame of the "aim" motion; they are the starting values of the
// hero's spine and arm rotations.
CQuat defaultSpineRotation, defaultLeftArmRotation, defaultRightArmRotation;

// Stops at exactly zero: 0.01 less a step of 0.03 gives 0, not -0.02. The tests for "> 0" and "<=
// 0" elsewhere depend on a finished timer staying there.
void countDown(float* t, float dt) { *t = *t - dt > 0.0f ? *t - dt : 0.0f; }

// Resets the whole material before naming the texture, so blend mode and flags have to be set
// after this call, and before the material is cached.
void plainMaterial(CMaterial* m, const char* texture) {
    m->setDefaults();
    snprintf(m->diffuseTexture.name, sizeof m->diffuseTexture.name, "%s", texture);
}

}  // namespace

// Leaves the hero in a state that can be destroyed or set up but not yet played: indices are -1,
// no gun is selected and no effect runs. Everything that needs the model's skeleton waits for
// setup.
CMainCharacter::CMainCharacter() {
    layerActions[0].reset();
    layerActions[1].reset();
    // -1 stands for "not found"; users test for a negative index before they touch the model.
    for (int& p : heroParts) p = -1;
    for (int& b : heroBones) b = -1;
    model.setModelName("tarn.dfm");
    hitPoints = maxHitPoints = 100.0f;
    radius = 1.2f;
    height = 5.5f;
    sizeValue = 0.6f;
    victimHeight = 200.0f;
    characterWord = 1;
    voiceLetter = 'a';
    courage = fRand(0.5f, 1.0f);
    marksmanship = fRand(0.5f, 1.0f);
    evasiveness = fRand(0.5f, 1.0f);
    intelligence = fRand(0.5f, 1.0f);
    aggression = fRand(0.5f, 1.0f);
    // Two hands, which is also the count that the defaults in setup are written for.
    allocCarryHandList(2);
    drones.reset();
    heroMode = kHeroModeNormal;
    renderTransparentFlag = 1;  // the glows of the transparent pass
    gunList = new (std::nothrow) CGun[kHeroGunCount];
    if (!gunList) GTFO("Out of memory for gunList");
    currentWeapon = -1;
    for (int i = 0; i < 2; ++i) {
        // A nozzle bone of -1 makes process leave its nozzle loop, so an unset nozzle is not used
        // to index a bone matrix.
        nozzles[i] = {-1, xformIdentity, CVector(0, 0, 0), CVector(0, 0, 0)};
        jetFx[i] = 0;
    }
    spineRotation = rightArmRotation = leftArmRotation = quatIdentity;
    // This may come back null, as the allocation does not throw; setup and process test the
    // pointer before using it.
    softBody = new (std::nothrow) CSoftBsimList;
}

// A hand may point at an element of gunList. The pointers are cleared before the array is freed,
// so that nothing run later in the destruction can follow them to a deleted gun.
CMainCharacter::~CMainCharacter() {
    // The guns go first: their carrier is this hero.
    for (int h = 0; h < numCarryHands; ++h) carryHands[h].actor = nullptr;
    delete[] gunList;
    gunList = nullptr;
    delete softBody;
    softBody = nullptr;
}

// The caller's buffer must hold 16 bytes; the name takes 14 with its terminator.
void CMainCharacter::getFootstepWavName(char* out) { snprintf(out, 16, "%s", "FOOTSTEP-BOOT"); }

// Answers 3 for the airborne states and 2 for the rest, or when there is no model. The test is a
// range, so the states from kHeroAirborneHigh to kHeroLanding must keep consecutive values.
// handleRegularSim picks its kind of collision by this answer.
int CMainCharacter::getHowImPositioned() {
    const int state = model.model ? model.getCurState() : 0;
    return state >= kHeroAirborneHigh && state <= kHeroLanding ? 3 : 2;
}

// The order matters: the model is cached first, then bones and parts are looked up, then the aim
// pose is sampled, then the hands are found, and only after the base class's set-up come the aim,
// the guns and the effects that build on them.
bool CMainCharacter::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    plainMaterial(&burntMaterial, "inferno.tif");
    burntMaterial.cache();

    const CSkeleton* skeleton = model.getSkeletonPtr();
    // An entry without a name is skipped and keeps its -1; the chest gets its index from the copy
    // made just after the loop.
    for (int b = 0; b < kHeroBoneCount; ++b)
        if (kHeroBoneNames[b]) heroBones[b] = skeleton->findBoneByName(kHeroBoneNames[b], 1);
    heroBones[kHeroBoneChest] = heroBones[kHeroBoneSpine1];
    walkNMotion = skeleton->findMotionByName("walkn", false);

    layeredEnable = 0;
    layerModes[0] = 1;
    layerModes[1] = 2;
    for (int& w : layerWords) w = 0;
    pendingSwitch = nullptr;

    const CDeformableModel* m = model.getModelPtr();
    for (int p = 0; p < kHeroPartCount; ++p) heroParts[p] = m->findPartByName(kHeroPartNames[p], 0);
    // The separate right-hand part is hidden if the model has it.
    if (heroParts[kHeroPartRHand] >= 0) model.setPartStatus(heroParts[kHeroPartRHand], false);
    initializePartInfo();

    // The model is put into the first frame of "aim" just long enough to read three bone
    // orientations, then handed back to its motion. Reading them without that pose would make the
    // default rotations depend on whatever the model was showing.
    const int aim = skeleton->findMotionByName("aim", true);
    model.setToFrame(aim, 0.0f, -1);
    defaultRightArmRotation = model.calcBoneOrientInBodySpace(heroBones[kHeroBoneRUpperArm]);
    defaultSpineRotation = model.calcBoneOrientInBodySpace(heroBones[kHeroBoneSpine1]);
    defaultLeftArmRotation = model.calcBoneOrientInBodySpace(heroBones[kHeroBoneLUpperArm]);
    rightArmRotation = defaultRightArmRotation;
    spineRotation = defaultSpineRotation;
    leftArmRotation = defaultLeftArmRotation;
    model.setToMotion();

    bodyState = 0;
    stateTimer = 0.0f;
    deathCryTimer = 3.0f;
    bloodyFeetTimer = 0.0f;
    setupWord = 2;
    bloodyFeetType = kBloodGreen;
    runBlend = 0.0f;
    for (float& f : moveFloats) f = 0.0f;
    simDistance = 300.0f;

    // A list whose first hand already has a name is taken as filled in and is kept; the defaults
    // apply just to an unnamed one.
    if (numCarryHands > 0 && !carryHands[0].name[0]) {
        initializeCarryHandInformation(2);
        for (int h = 0; h < 2; ++h) {
            SCarryHand& hand = carryHands[h];
            const SHandDefault& d = kHandDefaults[h];
            snprintf(hand.name, sizeof hand.name, "%s", d.name);
            hand.offsetPos = d.pos;
            hand.offsetOrient = d.orient;
            hand.xform.setupLocalToParent(d.pos, d.orient);
            hand.bone = skeleton->findBoneByName(d.bone, 0);
            hand.part = m->findPartByName(d.part, 0);
        }
        for (int n = 0; n < 2; ++n) {
            nozzles[n].bone = skeleton->findBoneByName(kNozzleDefaults[n].bone, 0);
            nozzles[n].offset.setupLocalToParent(kNozzleDefaults[n].pos, kNozzleDefaults[n].orient);
        }
    }
    // The index depends on the list's order, which may not be that of the defaults, so the hands
    // are looked up by name.
    if (!findHandByName("HAND_LEFT", &handLeft)) handLeft = -1;
    if (!findHandByName("HAND_RIGHT", &handRight)) handRight = -1;
    if (handLeft >= 0) carryHands[handLeft].part = m->findPartByName("larm", 0);
    if (handRight >= 0) carryHands[handRight].part = m->findPartByName("rarm", 0);

    guardDistance = 300.0f;
    victimHeightCopy = victimHeight;
    guardDistanceCopy = guardDistance;
    arrivalMode = timerRestoreMode = 2;
    courageMeter = courage;
    talkBone = heroBones[kHeroBoneHead];
    talkPart = heroParts[kHeroPartHead];
    processPriority = 75;

    if (!CCharacter::setup(errorText, cacheList)) return false;

    if (stricmp(model.getModelName(), "kingpin.dfm") == 0 || stricmp(model.getModelName(), "senator.dfm") == 0)
        voiceLetter = 'a';
    lipSyncRestShape = 1;

    // The aim starts level, ten units ahead of the shoulder.
    CVector shoulder = model.getBoneOrgInBodySpace(heroBones[kHeroBoneRForeArm]);
    aimTarget = shoulder;
    aimTarget.z = kPlayPlaneZ;
    aimPitch = 0.0f;
    setNormalizeAimSpeed(gAimSpeed);
    directionLock = controlLatch = 0;
    aimStickVertical = 0.0f;
    aimStickHorizontal = 1.0f;
    reticleSize = 1.0f;
    // aimTarget is held in body space, while aimPoint is the same point in the world, so the
    // position and dirMat must be valid by now.
    aimPoint = location.pos() + dirMat.xformB2I(aimTarget);

    // An orient.y of exactly zero counts as facing -1.
    facing = orient.y > 0.0f ? 1.0f : -1.0f;
    heroMode = kHeroModeNormal;

    // Without a soft body the hero still works; this step is then left out.
    if (softBody) setupSoftBodyState(kSoftBodyInitial, true);

    drones.reset();
    processPriority = 75;
    setupGuns(errorText, cacheList);
    armed = 1;

    cacheEffect("jetpack.fx", nullptr);
    jetFx[0] = jetFx[1] = 0;
    gSound->cacheSample("hero_jumppack_*.wav");
    jetGlow = jetGlowRate = 0.0f;

    // For each of these materials the blend mode and flags follow plainMaterial, which would wipe
    // them, and come before cache.
    plainMaterial(&hurtMaterial, "red.tif");
    hurtMaterial.blendMode = 8;
    hurtMaterial.flags |= CMaterial::kUnlit;
    hurtMaterial.cache();
    plainMaterial(&absorbMaterial, "blue.tif");
    absorbMaterial.blendMode = 8;
    absorbMaterial.flags |= CMaterial::kUnlit;
    absorbMaterial.cache();
    plainMaterial(&weaponSwitchMaterial, "weapon_switch.tif");
    weaponSwitchMaterial.flags = 9;
    weaponSwitchMaterial.cache();
    hurtFlashTimer = weaponSwitchFlashTimer = 0.0f;

    setupCigar();

    cacheReticleTextures();
    speedTimer = absorbTimer = bounceTimer = bounceAngle = 0.0f;
    // Zero means "no effect": process and placeBounceShield treat the handles that way.
    for (uint32_t& fx : bounceFx) fx = 0;
    cacheEffect("bouncehit.fx", nullptr);
    cacheEffect(kBounceFxFilename, nullptr);
    frameDelta = CVector(0, 0, 0);
    rightArmWeight = spineWeight = 1.0f;
    for (textureStruct& t : smokeRingTex) CMini3D::texture(&t, 0);

    // Loads footstep-boot-MT-1 to -4 ahead of play, so that a first step does not have to wait for
    // its sample.
    for (int i = 1; i <= 4; ++i) {
        char sample[32];
        snprintf(sample, sizeof sample, "footstep-boot-MT-%d.WAV", i);
        touchSample(sample, kTouchCache);
    }
    ambientState = 0;
    hDeathCrySfx = kDeathCryNotStarted;
    // process takes the frame's motion as the position less lastPos; starting them equal keeps the
    // first frame from showing a jump that would tilt the bounce shield.
    lastPos = location.pos();
    return true;
}

// In mode 2 the object in the right hand is dropped before the base class archives the hands, so
// it is not recorded as carried. The index is checked first because setup may have left it at -1.
void CMainCharacter::archive() {
    if (archiveMode == 2 && handRight >= 0 && handRight < numCarryHands) dropObjectNow(handRight, nullptr);
    CCharacter::archive();
    archiveModelName(&model, "modelName");
    archiveMotionState(&model, "motion state");
    // Versions below 2 hold one more integer here. It is read into a throwaway variable to keep
    // whatever follows in step.
    if (fileVersion < 2) {
        int scratch = 0;
        archiveInt(&scratch, nullptr);
    }
}

// Answers 0 for alive, 1 for dying and 2 for gone or not enabled. It is more than a query: for a
// dead hero it sets the health to zero, releases the trigger and, once the cry's time is up, sets
// poolMe and drops what is carried. Soft-body states 3 and 6 count as death even with health left.
int CMainCharacter::getDeadState() {
    if (enableWord != kActorEnabled) return 2;
    if (hitPoints <= 0.0f || softBodyState == 3 || softBodyState == 6) {
        hitPoints = 0.0f;
        if (CGun* gun = getCurrentWeaponPtr()) gun->releaseTrigger();
        // setup gives the cry 3 seconds, and process replaces that with the sample's real length
        // when it is known. process runs the timer down in state 1, and reaching zero turns state
        // 1 into 2.
        if (deathCryTimer <= 0.0f) poolMe = 1;
        if (poolMe) {
            dropEverything();
            return 2;
        }
        return 1;
    }
    return 0;
}

// One frame runs in this order: death and timers, then either the soft body or the regular
// simulation, then the hold on the play plane, firing, and last the effects that hang on the final
// position. An inactive hero just keeps his carried objects in place.
void CMainCharacter::process(float dt) {
    if (!shouldWeBeActive(dt)) {
        positionObjectsIAmCarrying(dt);
        return;
    }
    if (heroMode == kHeroModeFall) {
        // The fall overrides the player's input here, before anything reads it: the attack button
        // shows as released, so the firing stage further down lets go of the trigger. Walking is
        // blocked too while hurtTimer is above 0.5.
        controls.buttons[kLogicalWeaponAttack].state = SGameButton::kReleased;
        controls.buttons[kLogicalJetPack].state = SGameButton::kReleased;
        if (hurtTimer > 0.5f) controls.move = 0.0f;
    }
    // Stepped before the early return below, so that flying parts go on moving after the hero is
    // dead, and the return waits for them.
    const int goreUnderWay = processGoreParts(dt);
    // poolMe is tested last because getDeadState itself may set it during this line.
    if (getDeadState() == 2 && softBodyState <= 0 && !goreUnderWay && poolMe) return;
    if (getDeadState() == 1 && hDeathCrySfx == kDeathCryNotStarted && !isSfxActive(lastVoiceHandle)) {
        // The cry is started once per set-up, whatever the sound engine answers.
        hDeathCrySfx = gSound->startSfx(this, "red-dead-??.wav @ 6.0");
        SampleInfo info;
        if (hDeathCrySfx && getSfxSampleInfo(hDeathCrySfx, info)) deathCryTimer = info.lengthInSeconds();
    }

    const CVector start = location.pos();
    speed = speedTimer > 0.0f ? 3.0f : 1.0f;
    // The angle grows by 2 radians a second, a full circle in about 3.1 seconds, and is wrapped to
    // stay small.
    if (bounceTimer > 0.0f) bounceAngle = wrap2Pi(bounceAngle + 2.0f * dt);
    else bounceAngle = 0.0f;
    reticleRotation = wrap2Pi(reticleRotation + dt);

    // Null when the hand is empty or holds something other than a weapon; the firing and glow
    // stages below test it.
    CWeapon* gunInHand = static_cast<CWeapon*>(actorCast(getCarriedObject(handRight), CWeapon::registryEntry.nameHash));
    // Two full turns a second, scaled to the frame: at 1/60 second it is about 0.21 radians.
    turnRate = 4.0f * kPi * dt;
    bodyState = getBodyState(dt);
    countDown(&stateTimer, dt);
    countDown(&bloodyFeetTimer, dt);
    countDown(&speedTimer, dt);
    countDown(&absorbTimer, dt);
    countDown(&bounceTimer, dt);
    countDown(&weaponSwitchFlashTimer, dt);
    if (getDeadState() == 1) countDown(&deathCryTimer, dt);
    if (hurtTimer > 0.0f) countDown(&hurtFlashTimer, dt);
    // Any of these inputs sets the idle time back to zero; above 5 seconds handleRegularSim lets
    // the hero look around.
    const bool busy = controls.buttons[kLogicalWeaponAttack].state == SGameButton::kHeld ||
                      controls.buttons[kLogicalJetPack].state == SGameButton::kHeld || controls.move != 0.0f ||
                      controls.look != 0.0f;
    idleTime = busy ? 0.0f : idleTime + dt;
    updateTimers(dt);

    // A requested change is carried out before the choice below, so the new state is already the
    // one simulated in this frame.
    const ESoftBodyState previous = softBodyState;
    if (requestedSoftBodyState != previous) processNewSoftBody(dt);
    if (softBodyState > 0) {
        processSoftBody(dt);
        checkDamageBreakables();
        positionObjectsIAmCarrying(dt);
    } else {
        handleRegularSim(dt, model.model ? model.getCurState() : 0, gunInHand);
    }

    // Whichever simulation ran, the hero's z is put back to the play plane before firing and
    // effects read the position.
    CVector onPlane = location.pos();
    onPlane.z = kPlayPlaneZ;
    if (onPlane != location.pos()) {
        // A rag doll is carried back onto the plane with the hero: its next
        // step must not see the hold as a slide, which its floor friction
        // would turn into motion of its own (and the body would never rest).
        if (softBody && softBodyState > 0) softBody->carry(onPlane - location.pos());
        setPos(&onPlane, nullptr);
    }
    // The frame's motion has been used up; left standing, it would be applied again on the next
    // frame.
    moveDelta = CVector(0, 0, 0);
    model.displacement = CVector(0, 0, 0);

    // A held position suspends both firing and releasing. Otherwise the trigger is released
    // whenever the button is not held, and also when the hero is a soft body.
    if (!holdPosActive) {
        if (softBodyState <= 0 && controls.buttons[kLogicalWeaponAttack].state == SGameButton::kHeld && gunInHand) {
            fireWeapon();
            CGun* gun = static_cast<CGun*>(actorCast(gunInHand, CGun::registryEntry.nameHash));
            // Under the unlimited-ammunition cheat an empty gun goes on firing.
            if (gun && gun->ammoCount <= 0 && gun->ammoCount != kUnlimitedAmmoCount && !gGame->infiniteAmmo) {
                // The empty gun's trigger is released while currentWeapon still points to it. Gun
                // 0 is then taken directly, and selectWeapon(0) puts it in the hand without sound
                // or flash, as the slot does not change.
                if (CGun* current = getCurrentWeaponPtr()) current->releaseTrigger();
                currentWeapon = 0;
                selectWeapon(0);
            }
        } else if (gunInHand) {
            gunInHand->releaseTrigger();
        }
    }

    // Built after the hold on the plane, so the nozzles follow the hero's final place in this
    // frame.
    CXForm toWorld;
    toWorld.setupLocalToParent(location.pos(), orient);
    for (SNozzleInfo& n : nozzles) {
        if (n.bone < 0 || !model.model) break;
        // The product reads from left to right: nozzle to bone, bone to body, body to world. The
        // jet's direction is the nozzle's own z axis turned the same way.
        const CXForm x = n.offset * model.getOneMatrix(n.bone) * toWorld;
        n.position = x.extractPos_L2P();
        n.direction = x.rotate(CVector(0, 0, 1));
    }
    drones.process(dt);
    for (int i = 0; i < 2; ++i) {
        if (!isEffectActive(jetFx[i])) continue;
        setEffectPosition(jetFx[i], nozzles[i].position);
        setEffectDirection(jetFx[i], nozzles[i].direction);
    }
    // The rate may be positive or negative; the glow is kept from 0 to 20, and at 0 no light is
    // added.
    jetGlow = limit(0.0f, jetGlow + jetGlowRate * dt, 20.0f);
    if (jetGlow > 0.0f) {
        CVector at = location.pos();
        gSet->addGlowNextFrame(&at, jetGlow, 0xFF6496FFu, 0, 0, 0);
    }
    for (int i = 0; i < kHeroGunCount; ++i) gunList[i].process(dt);

    // The bounce colour wins over the absorb colour when both timers run, and white is the normal
    // light.
    const unsigned aura = bounceTimer > 0.0f ? 0xFF9BFE5Cu : (absorbTimer > 0.0f ? 0xFF5078C8u : 0xFFFFFFFFu);
    if (model.model && heroBones[kHeroBoneHead] >= 0) {
        CVector head = location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(heroBones[kHeroBoneHead]));
        gSet->addGlowNextFrame(&head, 12.0f, aura, 1, 0, 0);
    }
    CVector above = location.pos() + CVector(0.0f, 12.0f, -20.0f);
    gSet->addGlowNextFrame(&above, 40.0f, aura, 2, 1, 0);
    // Has to come before placeBounceShield, which leans the shield by this motion, and before
    // lastPos is moved up at the end.
    frameDelta = location.pos() - lastPos;
    if (bounceTimer <= 0.0f)
        for (uint32_t& fx : bounceFx) {
            // The handle is cleared along with the effect, so a later powerup finds no stale one
            // and starts a fresh glow.
            killEffect(fx);
            fx = 0;
        }
    else
        placeBounceShield();
    const int slot = currentWeapon >= 0 && currentWeapon < kHeroGunCount ? currentWeapon : 0;
    if (slot == kGunSpitfire && gunInHand) {
        CVector tip = gunInHand->location.pos() + gunInHand->dirMat.xformB2I(gunInHand->gunTip());
        gSet->addGlowNextFrame(&tip, 5.0f, 0x004040FFu, 0, 0, 0);
    }
    if (model.model) {
        if (gGame->bigHead && heroBones[kHeroBoneHead] >= 0) model.setBoneScale(heroBones[kHeroBoneHead], CVector(3, 3, 3));
        if (gGame->bigFeet) {
            if (heroBones[kHeroBoneLFoot] >= 0) model.setBoneScale(heroBones[kHeroBoneLFoot], CVector(3, 3, 3));
            if (heroBones[kHeroBoneRFoot] >= 0) model.setBoneScale(heroBones[kHeroBoneRFoot], CVector(3, 3, 3));
        }
    }
    if (getDeadState() == 0) processCigar(dt);
    // The cigar stops with the hero's death, but a smoke ring goes on being stepped.
    processSmokeRing(dt);
    (void)start;
    lastPos = location.pos();
}

// The bounce shield's four glows circle the hero, their frame leaning
// against the frame's motion, each started when it is not running.
void CMainCharacter::placeBounceShield() {
    const CVector displacement = frameDelta * -1.0f;
    CMatrix frame;
    // Motion is turned into a small lean: moving 0.5 along x gives a displacement of -0.5 and adds
    // -0.45 to the first angle, while y is weighted by 0.8.
    frame.genMatrix(orient + CVector(0.9f * displacement.x, 0.8f * displacement.y, 0.0f));
    const float a = bounceAngle;
    const CVector turns[4] = {CVector(0.75f * kPi, a, -a), CVector(0.25f * kPi, a, -a), CVector(a, a, -a),
                              CVector(-a, -a, -a)};
    for (int i = 0; i < 4; ++i) {
        CMatrix turn;
        turn.genMatrix(turns[i]);
        // Three glows circle at 3 units and the fourth at about 3.2, around a centre 3 units above
        // the hero's position. The turns differ, so the glows do not share one path.
        const CVector offset = i == 3 ? CVector(0, -3, 1) : CVector(0, 0, 3);
        const CVector at = location.pos() + CVector(0, 3, 0) + frame.xformB2I(turn.xformB2I(offset));
        if (!isEffectActive(bounceFx[i]))
            bounceFx[i] = startEffect(kBounceFxFilename, at, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
        setEffectDisplacement(bounceFx[i], displacement);
        setEffectPosition(bounceFx[i], at);
    }
}

// Moves and poses a hero who is not a soft body. Controls fill in the intended motion, contact and
// collision deal with it, the animation is advanced, and the aim is laid over the animated pose
// last.
void CMainCharacter::handleRegularSim(float dt, int motionState, CWeapon*) {
    if (burning) checkDamageBreakables();
    if (gSonicBlast) return;
    // Result 1 leaves the hero to his controls and ends a held position; 2 means a script is
    // walking him. With other results no controls are processed, but gravity, collision and
    // animation still run.
    switch (processScript(dt)) {
        case 1:
            holdPosActive = 0;
            processControls(dt, motionState);
            break;
        case 2:
            // In these two walk states the destination is dropped and the controls are cleared, so
            // no leftover input moves the hero.
            if (scriptWalkState == 0 || scriptWalkState == 4) {
                scriptWalkDest = nullptr;
                controls.reset();
            } else if (scriptWalkState == 3) {
                debugPrintf("%s confused while walking to scriptDest!\n", name);
            } else if (scriptWalkState == 1 && holdPosActive && goal == kGoalPatrol) {
                controls.move = 0.25f;
            }
            processControls(dt, motionState);
            break;
        default:
            break;
    }
    if (aiThinking || idleTime > 5.0f) {
        if (motionState == kHeroLookAhead) {
            const CVector ahead = location.pos() + dirMat.xformB2I(CVector(5.0f * facing, 6.0f, 0.0f));
            (void)ahead;
        }
        findSomethingToLookAt(dt, 0, nullptr);
    }
    addGravity(dt, 4.0f);

    // Walking into a character costs 1 point, without a push. The capsule is swept along this
    // frame's motion, turned from body to world directions. Nothing is tested while hurtTimer
    // runs, so touching does not hurt on each frame, nor when the hero stands still.
    if (hurtTimer <= 0.0f && moveDelta * moveDelta > 0.0f) {
        CVector a, b;
        float r;
        getCapsule(&a, &b, &r);
        CCollisionInfo q;
        q.setupCapsule(a, b, r, dirMat.xformB2I(moveDelta));
        q.ignoreActor(this);
        q.ignoreActorType("!CCharacter");
        if (gSet->collisionDetection(q) && q.hitActor) {
            SDamageInfo info;
            info.damageType = kDamageGeneric;
            info.amount = 1.0f;
            info.attackId = SDamageInfo::getNextAttackId();
            info.attacker = q.hitActor;
            info.origin = q.hitActor->location.pos();
            info.bloodSpray = 0.4f;
            info.push = CVector(0, 0, 0);
            getHurt(info);
        }
    }

    // The flag is raised for the hero's own move and then put back to its earlier value and not to
    // 0, so a hero whose collision was already off stays that way.
    const u8 wasOff = collisionOff;
    collisionOff = 1;
    if (getHowImPositioned() == 3) collisionDetection(moveDelta);
    else handleCollisionDetection(motionState, dt);
    collisionOff = wasOff;

    applyDeltaHeading();
    processLayeredActions(dt);
    // The speed powerup works here: with speed at 3 the animation gets three times the frame's
    // time.
    advanceAnimation(dt * speed, motionState);
    if (model.model) model.setToMotion();

    if (model.model && model.getStatePct(kHeroRunForward) >= 0.001f) {
        const float target = limit(0.0f, std::fabs(controls.move), 1.0f);
        const float k = limit(0.0f, 8.0f * frameSeconds, 1.0f);
        // Goes a share of the remaining way on each frame: at 1/60 second k is about 0.13, so from
        // 0 towards 1 the first step gives 0.13. The limit of 1 on k stops a long frame from
        // overshooting, and a difference of 0.0001 or less snaps to the target.
        float next = runBlend + (target - runBlend) * k;
        if (std::fabs(next - target) <= 0.0001f) next = target;
        runBlend = limit(0.0f, next, 1.0f);
    }
    // Must follow setToMotion, which would overwrite these poses. The spine is posed before the
    // arm, because the arm hangs from it and moves with it.
    aimWeapon();
    poseSpine(dt);
    poseRightArm(dt);
    posingFinished(dt);
}
