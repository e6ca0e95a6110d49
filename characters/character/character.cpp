// The character base: construction and teardown, set-up, the archive keys,
// the per-frame housekeeping, the hero list.
#include "characters/character/character.h"

#include "characters/damage/damage.h"

#include <cstring>

#include "anim/skeletal/skeleton.h"
#include "effects/particles/particles.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"

ACTOR_TYPE_DEFINE_ABSTRACT(CCharacter, CVorakActor, 19);

float capsuleHeightAdjust = 0.01f;

CCharacter* gHeroList[kMaxHeroes];
int gHeroCount;

namespace {
// Only the address of this byte matters. As an object of its own it can equal neither null nor the
// address of a character, so kScriptNoVictim can be compared but must not be followed.
char noVictimTag;

// Reads (or, saving, writes an empty) value of an old key that nothing keeps.
void dropInt(const char* key) {
    int scratch = 0;
    CVorakActor::archiveInt(&scratch, key);
}
void dropFloat(const char* key) {
    float scratch = 0;
    CVorakActor::archiveFloat(&scratch, key);
}
void dropActor(const char* key) {
    CVorakActor* scratch = nullptr;
    CVorakActor::archiveActorPtr(&scratch, key);
}

// A character reference of the archive: an actor that is no character, or a
// reserved marker, reads as none.
void archiveCharacter(CCharacter** value, const char* key) {
    // The actor starts from the current value, so the same call writes it when saving. The local
    // is needed because the archive fills a CVorakActor pointer, not a CCharacter one.
    CVorakActor* actor = *value;
    CVorakActor::archiveActorPtr(&actor, key);
    // Mode 1 is loading, and only then is the caller's pointer replaced. The marker test comes
    // before the cast because a marker is no object whose type could be looked up.
    if (CVorakActor::archiveMode == 1)
        *value = actor && !isActorPtrMarker(actor)
                     ? static_cast<CCharacter*>(actorCast(actor, CCharacter::registryEntry.nameHash))
                     : nullptr;
}

}  // namespace

CCharacter* const kScriptNoVictim = reinterpret_cast<CCharacter*>(&noVictimTag);

// Assigning a fresh record keeps the meaning of "no victim" in one place, the member initialisers.
void SVictimInfo::clear() { *this = SVictimInfo(); }

CCharacter::CCharacter() {
    speed = fRand(0.9f, 1.1f);
    // SPartInfo and the bone-fire pairs have no initialisers of their own, so without these two
    // loops they would hold garbage. The -1 stands for no parent part and no bone.
    for (SPartInfo& p : partInfo) p = {-1, 0, 0, 0, 0, 0, 0};
    for (auto& b : burningBones) b[0] = -1, b[1] = 0;
    controls.reset();
}

CCharacter::~CCharacter() {
    // The HUD must not keep a bar that shows a freed character.
    gameImports().forgetHealthBar(this);
    // The slot becomes a hole and gHeroCount stays as it is, so whoever walks the list has to test
    // each entry for null.
    for (CCharacter*& slot : gHeroList)
        if (slot == this) slot = nullptr;
    if (view) {
        // The view may follow someone else by now: after setHero(a, 0) and setHero(b, 1), a still
        // points at the main view while the view shows b. Destroying a must then leave the view
        // alone.
        if (view->character == this) view->reset(nullptr);
        view = nullptr;
    }
    if (gGame->debugActor == this) gGame->debugActor = nullptr;
    // The voice line and the burning sound follow the character: neither
    // may outlive it.
    forgetBodyHitSounds(this);
    if (talkHandle) killSfx(talkHandle);
    if (burnSound) killSfx(burnSound);
    talkHandle = burnSound = 0;
    delete[] carryHands;
    carryHands = nullptr;
    numCarryHands = 0;
}

bool CCharacter::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    floorHeightCache = kInvalidFloorHeight;
    groundType = 0;

    // A hand filled before set-up knows its item, but the item may not know its carrier. The link
    // is completed here, and an item that names another carrier is reported as a conflict.
    for (int h = 0; h < numCarryHands; ++h) {
        CVorakActor* held = carryHands[h].actor;
        if (!held) continue;
        CVorakActor* carrier = held->whoIsCarryingMe();
        if (!carrier) held->startBeingCarried(this);
        else if (carrier != this)
            GTFO("%s is carrying %s, but %s thinks it is being carried by %s", name, held->name, held->name,
                 carrier->name);
    }

    // A model name is the sign that there is a skeleton to search, so every bone lookup stays
    // inside this test.
    const bool modelLoaded = model.getModelName()[0] != 0;
    if (modelLoaded) {
        model.preCache();
        const CSkeleton* skeleton = model.getSkeletonPtr();
        const int head = skeleton->findBoneByName("bip01 head", 0);
        lookAtHeadBone = head;
        // Without a head bone talkBone keeps the value it had, while lookAtHeadBone takes the
        // negative result.
        if (head >= 0) talkBone = head;
        phonemeMotion = skeleton->findMotionByName("phonemes", false);
        // Skeletons use one of two names for each face bone. The second is tried only when the
        // first is not found, and a negative index remains when neither exists.
        auto either = [&](const char* a, const char* b) {
            const int bone = skeleton->findBoneByName(a, 0);
            return bone >= 0 ? bone : skeleton->findBoneByName(b, 0);
        };
        lowLipBone = either("bip01 lowlip", "bip01 llip");
        upLipBone = either("bip01 uplip", "bip01 ulip");
        lipCornerBone = either("bip01 corners", "bip01 cornerlip");
        jawBone = either("bip01 mandible", "bip01 jaw");
    }

    lookAtTarget = nullptr;
    // A capsule needs room for its two end spheres, so the height may not fall below two radii and
    // a little more. With radius 1 the minimum is 2.05: the default height of -999 is first
    // replaced by the model's top divided by sizeScale (6 at scale 2 gives 3), and a result still
    // too low, or no model, gives 2.05.
    const float minimum = 2.0f * radius + 0.05f;
    if (height < minimum && modelLoaded) height = model.getGoodBoundingBox().max.y / sizeScale;
    if (height < minimum) height = minimum;

    CBoundingBox3D box;
    if (!modelLoaded) {
        box.min = CVector(-radius, 0.0f, -radius);
        box.max = CVector(radius, height > 0.0f ? height : 6.0f, radius);
    } else {
        box = model.getGoodBoundingBox();
    }
    setBoundingBox(box);

    for (CVector& p : searchPoints) p = CVector(0, 0, 0);
    victimInfo.clear();
    for (int t = 0; t < kAiTimerCount; ++t)
        if (t != kUnresetTimer) aiTimers[t] = 0.0f;
    goal = kGoalRelaxed;
    bodyState = 0;
    aiThinking = 0;
    lastAttacker = nullptr;
    searchOrigin = desiredDestination = CVector(kUnsetPosition, 0, 0);
    evadeTarget = attackVector = pathPointTarget = CVector(0, 0, 0);
    pathQuery.next = CVector(0, 0, 0);
    currentPatrolPointIndex = -1;
    victimHeight = 150.0f;
    // The meter is a working copy, so changes to it leave the archived courage value untouched.
    courageMeter = courage;
    searchAreaTime = 0.0f;
    scriptVictim = nullptr;
    softBodyConstraints[0].boneCode = softBodyConstraints[1].boneCode = -1;

    if (softBody) setupSoftBodyState(kSoftBodyInitial, true);

    for (auto& b : burningBones) b[0] = -1, b[1] = 0;
    boneFireCount = 0;
    burnSound = 0;

    cacheEffect(kBodyFireFxFilename, nullptr);
    if (model.model) model.setToMotion();
    return true;
}

// One sequence of calls both loads and saves, so the order of the keys is the file layout. A key
// that is no longer kept must still be consumed at its old place for the versions that had it, and
// a new key needs a version test so that older files still load.
void CCharacter::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveFloat(&hitPoints, "hitPoints");
    if (v >= 2) {
        // Loading fills hands that already exist and allocates none, so the class must have
        // created its carry hands before this runs.
        if (archiveMode == 1) {
            int count = 0;
            archiveInt(&count, "numCarryHands");
            // A count or a hand beyond the hands the class has would reach
            // past the block: the archive refuses them as it refuses any
            // value that does not read.
            if (count < 0 || count > numCarryHands) archivePropertyError("numCarryHands", "Int");
            for (int i = 0; i < count; ++i) {
                int h = 0;
                archiveInt(&h, "carry hand");
                if (h < 0 || h >= numCarryHands) archivePropertyError("carry hand", "Int");
                SCarryHand& hand = carryHands[h];
                archiveActorPtr(&hand.actor, "carry actor");
                if (isActorPtrMarker(hand.actor)) hand.actor = nullptr;
                // Files before version 11 hold no offset and keep the identity. A weight of 1
                // means the item is already in its carry pose, so it does not slide there again
                // after loading.
                hand.xform.identity();
                hand.blendWeight = 1.0f;
                if (v >= 11) {
                    CVector pos(0, 0, 0), orientation(0, 0, 0);
                    archiveVector(&pos, "carry pos");
                    archiveOrient(&orientation, "carry orient");
                    hand.xform.setupLocalToParent(pos, orientation);
                }
            }
        } else {
            // Only occupied hands are written, each with its index. With three hands and an item
            // in hand 2, the file gets count 1 and then index 2, and loading puts the item back in
            // the same hand.
            int count = 0;
            for (int h = 0; h < numCarryHands; ++h) count += carryHands[h].actor != nullptr;
            archiveInt(&count, "numCarryHands");
            for (int h = 0; h < numCarryHands; ++h) {
                SCarryHand& hand = carryHands[h];
                if (!hand.actor) continue;
                int index = h;
                archiveInt(&index, "carry hand");
                archiveActorPtr(&hand.actor, "carry actor");
                if (v >= 11) {
                    CVector pos = hand.xform.extractPos_L2P(), orientation = hand.xform.extractPBH_L2P();
                    archiveVector(&pos, "carry pos");
                    archiveOrient(&orientation, "carry orient");
                }
            }
        }
    }
    // A window with two ends marks a key that came and went: this one is present in versions 3 to
    // 14 and absent from 15 on.
    if (v >= 3 && v <= 14) archiveDroppedString("talkToMeEvent");
    if (v >= 4 && v <= 15) {
        dropActor("grabbedBy");
        dropInt("grabbedType");
    }
    if (v >= 4 && v <= 16) archiveSkippedLines(3);
    if (v >= 5) archiveFloat(&sizeScale, "sizeScale");
    if (v >= 6 && v <= 12) dropInt("healthBarMode");
    if (v >= 6 && v <= 14) archiveDroppedString("descriptiveName");
    if (v >= 6) archiveFloat(&maxHitPoints, "maxHitPoints");
    else if (archiveMode == 1) maxHitPoints = hitPoints;
    if (v >= 7 && v <= 18) dropInt("spectralFlag");
    if (v >= 8) archiveInt(&invulnerableFlag, "invulnerableFlag");
    if (v >= 9) archiveInt(&etheralFlag, "etheralFlag");
    if (v >= 10) {
        archiveActorPtr(&scriptWalkDest, "scriptWalkDest");
        archiveFloat(&scriptWalkDist, "scriptWalkDist");
        archiveFloat(&scriptRunDist, "scriptRunDist");
        archiveFloat(&scriptWalkTimer, "scriptWalkTimer");
        archiveInt(&scriptWalkState, "scriptWalkState");
        archiveActorPtr(&scriptDoorToOpen, "scriptDoorToOpen");
    }
    if (v >= 12 && v <= 18) dropActor("whoIsControllingMe");
    if (v >= 14) archiveInt(&canInfest, "canInfest");

    // Keys below this line are neither read nor written for the hero. A key that the hero needs
    // too has to go above it.
    if (isOfType("CMainCharacter")) return;

    archiveFloat(&speed, "speed");
    archiveInt(&poolMe, "poolMe");
    archiveInt(&randomizeMe, "randomizeMe");
    archiveCharacter(&scriptVictim, "scriptVictim");
    archiveString(patrolNamePattern, "patrolNamePattern");
    archiveFloat(&guardDistance, "guardDistance");
    archiveFloat(&victimHeight, "victimHeight");
    archiveCharacter(&victimInfo.victim, "victim");
    // The dropped keys stood between kept ones, so they are consumed in several small groups at
    // their old places instead of in one block.
    if (v <= 17) {
        dropFloat("smellDist");
        dropFloat("loquaciousness");
    }
    archiveFloat(&evasiveness, "evasiveness");
    archiveFloat(&courage, "courage");
    if (v <= 17) dropFloat("loyalty");
    archiveFloat(&marksmanship, "marksmanship");
    archiveFloat(&awareness, "awareness");
    archiveFloat(&perception, "perception");
    archiveActorPtr(&ourPost, "ourPost");
    archiveFloat(&intelligence, "intelligence");
    archiveFloat(&aggression, "aggression");
    if (v <= 17) dropFloat("valor");
    archiveInt(&postModeFlag, "postModeFlag");
    if (v <= 17) archiveDroppedString("postModeCond");
    archiveInt(&holdPosFlag, "holdPosFlag");
    if (v <= 17) {
        archiveDroppedString("holdPosCond");
        dropInt("largestPatrolPointIndex");
    }
    archiveInt(&currentPatrolPointIndex, "currentPatrolPointIndex");
    if (v <= 17) dropActor("nextPatrolPoint");
    archiveInt(&spawnType, "spawnType");
}

bool CCharacter::overlapsForIgnore(CCharacter* other) {
    if (getDeadState() > 1 || other->getDeadState() > 1) return false;
    const float feet = location.y, otherFeet = other->location.y;
    // The lower character's height decides. With a height of 6, another's feet may be up to 7
    // higher and still count as overlapping.
    if (otherFeet - feet > height + 1.0f || feet - otherFeet > other->height + 1.0f) return false;
    const float dx = other->location.x - location.x, dz = other->location.z - location.z;
    // Squares are compared, which saves a root. Two radii of 1 give a reach of 3, so offsets of 2
    // and 2 overlap (8 against 9).
    const float reach = radius + other->radius + 1.0f;
    return dx * dx + dz * dz <= reach * reach;
}

bool CCharacter::shouldWeBeActive(float dt) {
    if (gesture != -1) {
        const SMotion* m = model.model ? model.getSkeletonPtr()->motion(gesture) : nullptr;
        if (!m) {
            gesture = -1;
        } else {
            // gestureTime counts frames, not seconds: a motion of 45 frames at 30 per second ends
            // after 1.5 seconds. An index the model does not have ends the gesture at once.
            gestureTime += dt * m->fps;
            if (gestureTime >= float(m->frameCount)) {
                if (gestureLoop == 1) gestureTime = 0.0f;
                else gesture = -1;
            }
        }
    }

    bool asked = false;
    float position = -1.0f;
    // talkState counts down to the next query of the sound's position, and a negative value means
    // no more queries. The asked flag tells a real answer from the initial -1.
    if (talkState >= 0.0f) {
        talkState -= dt;
        if (talkState < 0.0f) {
            position = getSfxPlaybackPos(talkHandle, kSamplePosSeconds);
            asked = true;
            // A negative position ends the queries, 0 asks again next frame, and a sound that is
            // under way is asked again after a second.
            talkState = position < 0.0f ? -1.0f : (position == 0.0f ? 0.0f : 1.0f);
        }
    }
    // Between queries the lip time runs on with dt, and each positive answer sets it to the
    // sound's real position, so drift cannot build up.
    if (lipSyncData) {
        if (asked && position == 0.0f) lipTime = 0.0f;
        else if (asked && position > 0.0f) lipTime = position;
        else lipTime += dt;
    }
    // The time-out does not run in a frame where the sound is found at position 0, so waiting for
    // it to start does not shorten the line.
    if (talkTimeout > 0.0f && !(asked && position == 0.0f)) {
        talkTimeout -= dt;
        if (talkTimeout <= 0.0f) shutUp();
    }

    deltaHeading = 0.0f;
    moveDelta = CVector(0, 0, 0);

    if (collisionOff) {
        tempIgnoreCount = 0;
    } else {
        int i = 0;
        while (i < tempIgnoreCount) {
            CCharacter* other = tempIgnoreList[i];
            const bool keep = other && other != this && overlapsForIgnore(other);
            if (keep) {
                ++i;
                continue;
            }
            // The last entry fills the gap and i stays put, because the moved entry has not been
            // tested yet. Removing A from A, B, C leaves C, B and tests C next.
            tempIgnoreList[i] = tempIgnoreList[--tempIgnoreCount];
            tempIgnoreList[tempIgnoreCount] = nullptr;
        }
    }
    return true;
}

// A result above 1 counts as dead in overlapsForIgnore, so a disabled character drops out of the
// temporary ignore lists.
int CCharacter::getDeadState() { return enableWord == kActorEnabled ? 0 : 2; }

bool setHero(CCharacter* character, int index) {
    if (!character) return false;
    // Only the two slots exist: a slot outside them would be written past the list.
    if (index < 0 || index >= kMaxHeroes) return false;
    // The old hero lets go before the new one takes over. If both are the same character, the port
    // and view cleared here are set again below.
    if (CCharacter* previous = gHeroList[index]) {
        if (previous->controllerPort == 0) previous->controllerPort = -1;
        previous->view = nullptr;
    }
    gHeroList[index] = character;
    gHeroCount = 1;
    gMainView->character = character;
    character->view = gMainView;
    character->controllerPort = 0;
    return true;
}

bool heroIsWithinDistance(const CVector& point, float distance) {
    for (int i = 0; i < gHeroCount && i < kMaxHeroes; ++i) {
        const CCharacter* hero = gHeroList[i];
        if (!hero) continue;
        const CVector d = hero->location.pos() - point;
        // Squared lengths are compared and the limit itself is outside: a hero offset by (3, 0, 4)
        // gives 25, which fails for distance 5 and passes for 5.1.
        if (d * d < distance * distance) return true;
    }
    return false;
}
