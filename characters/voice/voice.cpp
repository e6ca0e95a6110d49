// How characters speak: dialogue lines that the mission script starts, the
// categorised voice lines that the AI and the damage code ask for (urgent,
// ambient through a pool of four shared by every character, and the rest),
// the lip sync that moves the mouth bones from a line's track, and the
// footsteps by ground type with their splashes in water.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "anim/lipsync/lipsync.h"
#include "anim/skeletal/skeleton.h"
#include "characters/character/character.h"
#include "effects/fire/fire.h"
#include "game/script/script.h"
#include "platform/os/clib.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"

namespace {

// The simulation distance of a character while its line plays, and after.
constexpr float kTalkSimDistance = 1e37f;
constexpr float kTalkEndSimDistance = 250.0f;
// Written after the file name in the line handed to the sound engine, as in "name.wav @ 6".
constexpr int kVoiceVolume = 6;
constexpr float kAmbientHearingSq = 2500.0f;  // 50 units
// Taken off the other foot's recorded depth at each step, which decides in playFootstep how deep
// water may be and still splash.
constexpr float kWadeDepth = 1.25f;
constexpr int kWaterGround = 6;

// The word of each voice category; null for one that says nothing.
constexpr const char* kVoiceWords[kVoiceCount] = {
    nullptr,      "ambient",     "ambientresponse", "alert",          "alertresponse", "attacksuccess",
    "attacksuccessresponse",     "missed",          "attackfailresponse", "hurt",      "hurtresponse",
    "die",        "dieresponse", "curious",         "curiousresponse",    "panic",     "panicresponse",
    "lostBodyPart", "fedon",     "feedresponse",    nullptr,          nullptr,         nullptr,
    nullptr,      nullptr,       nullptr,           nullptr,          nullptr,         nullptr,
    "burning",    "hurt",
};

// Urgent categories clear the speaking delay and cut into other speech. Numbers 24 and 25 have no
// word in the table, so they silence the character without a line of their own.
bool isUrgent(int voice) {
    switch (voice) {
        case 9: case 11: case 17: case 18: case 24: case 25: case 29: return true;
        default: return false;
    }
}

// A handle of 0 means no sound and is not passed to the engine.
bool playing(int handle) { return handle && isSfxActive(handle); }

// The ambient pool: the lines now playing and where their speakers stood.
struct SAmbientSlot {
    int handle = 0;
    CVector position = CVector(0, 0, 0);
};
SAmbientSlot ambientPool[4];

// Whether the '-'-separated field at index of name equals word, ignoring
// case. Read in place: a name of any length is neither copied nor overrun.
bool fieldIs(const char* name, int index, const char* word) {
    // In "cop-hurt-a-01.wav" field 0 is "cop" and field 1 is "hurt"; the last field runs to the
    // end of the name, extension included.
    const char* start = name;
    for (int i = 0; i < index; ++i) {
        start = strchr(start, '-');
        if (!start) return false;
        ++start;
    }
    const char* end = strchr(start, '-');
    const size_t length = end ? size_t(end - start) : strlen(start);
    // The lengths must agree first, otherwise "HERO2" would pass for "HERO".
    return length == strlen(word) && strnicmp(start, word, length) == 0;
}

}  // namespace

void CCharacter::say(int) {}

// Counts a line as running while its time lasts or its sound is active, since lines from
// saySomething are given no time.
bool CCharacter::isTalking() const { return talkTimeout > 0.0f || playing(talkHandle); }

CVector CCharacter::talkPosition() {
    if (talkBone >= 0 && model.model) return location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(talkBone));
    return boundsCentre;
}

// Ends the current line and its lip sync, and restores the normal simulation distance. The script
// is told on every call, even when nothing was playing.
void CCharacter::shutUp() {
    killSfx(talkHandle);
    talkHandle = 0;
    talkTimeout = 0.0f;
    talkState = -1.0f;
    lipSyncData = nullptr;
    lipTime = -1.0f;
    simDistance = kTalkEndSimDistance;
    gScript->finishedMyDialog(this);
}

void CCharacter::startTalking(const char* sound, float seconds, CLipSyncData* lipSync, bool positional) {
    if (!sound) return;
    // Hero lines and hurt cries do not cut off the running line here, and so do not report a
    // dialogue as finished to the script.
    if (!fieldIs(sound, 0, "HERO") && !fieldIs(sound, 1, "HURT")) shutUp();
    // Tested after shutUp, so a character who has lost the part that talks falls silent and starts
    // nothing new.
    if (talkPart >= 0 && model.model && !model.getPartStatus(talkPart)) return;
    talkPositional = positional ? 1 : 0;
    talkHandle = positional ? gSound->startSfx(this, sound, talkPosition()) : gSound->startSfx(this, sound);
    talkTimeout = seconds;
    if (lipSync) {
        lipSyncData = lipSync;
        lipTime = 0.0f;
    }
    // Keeps a character simulated at practically any distance while a timed or lip-synced line
    // runs; shutUp lowers the distance again.
    if (talkTimeout > 0.0f || lipTime >= 0.0f) simDistance = kTalkSimDistance;
    talkState = 0.0f;
}

// Works through a series of gates by category, picks a pool slot for an ambient line, then finds a
// matching wave file and starts it. Nothing is played, and no delay is set, unless a file was
// chosen.
void CCharacter::saySomething(int voice, const char* speaker) {
    if (getDeadState() == 2 || !speaker) return;
    const float earSq = gSound->distSqToEar(location.pos());
    const bool urgent = isUrgent(voice);
    if (urgent) {
        aiTimers[kSpeakTimer] = 0.0f;
        // Cuts a dialogue line but spares the last urgent voice line, which the next test deals
        // with. The hero's lines are not cut.
        if (lastVoiceHandle != talkHandle && stricmp(speaker, "hero") != 0) shutUp();
        killSfx(ambientVoiceHandle);
        // lastVoiceHandle is set for urgent lines alone, so this lets one urgent line finish
        // before the next; just the death cry may break in.
        if (playing(lastVoiceHandle) && voice != kVoiceDie) return;
    } else if (voice == kVoiceAmbient) {
        aiTimers[kSpeakTimer] = 0.0f;
        if (earSq > kAmbientHearingSq) return;
        if (playing(talkHandle) || playing(lastVoiceHandle) || playing(ambientVoiceHandle)) return;
    } else if (playing(lastVoiceHandle)) {
        return;
    }
    if (aiTimers[kSpeakTimer] > 0.0f) return;
    // Applies to urgent lines too, after they have already silenced the character above.
    if (getAllyCountForPurpose(5) > 3) return;

    SAmbientSlot* slot = nullptr;
    if (voice == kVoiceAmbient) {
        for (SAmbientSlot& s : ambientPool)
            if (!playing(s.handle)) {
                slot = &s;
                break;
            }
        // With all four slots busy, the line may take the one whose speaker stood farthest from
        // the ear, provided that is farther than this character. Squared distances of 400, 900,
        // 1600 and 100 against 625 give up the slot at 1600; against 2025 none does, and the line
        // is dropped.
        if (!slot) {
            float farthest = earSq;
            for (SAmbientSlot& s : ambientPool) {
                const float d = gSound->distSqToEar(s.position);
                if (d > farthest) {
                    farthest = d;
                    slot = &s;
                }
            }
        }
        if (!slot) return;
    }

    const char* word = voice >= 0 && voice < kVoiceCount ? kVoiceWords[voice] : nullptr;
    if (!word) return;
    char pattern[160];
    // The two question marks stand for the number of the variant, and determineWavToUse chooses
    // among the files that fit.
    snprintf(pattern, sizeof pattern, "%s-%s-%c-??.wav", speaker, word, voiceLetter);
    char chosen[64];
    gSound->determineWavToUse(chosen, pattern);
    if (!chosen[0]) return;
    CLipSyncData* lip = getLipSyncData(chosen, true);
    char line[96];
    snprintf(line, sizeof line, "%s @ %d", chosen, kVoiceVolume);
    // Set once a file is known to exist, so a category without recordings does not cost the
    // character its next line.
    if (!urgent) aiTimers[kSpeakTimer] = fRand(5.0f, 10.0f);

    if (slot) {
        // The old sound must be stopped before its handle is replaced, or nothing could stop it
        // afterwards.
        killSfx(slot->handle);
        startTalking(line, 0.0f, lip, true);
        ambientVoiceHandle = slot->handle = talkHandle;
        slot->position = location.pos();
    } else if (!urgent) {
        if (isTalking()) return;
        killSfx(ambientVoiceHandle);
        startTalking(line, 0.0f, lip, true);
    } else {
        startTalking(line, 0.0f, lip, voice != kVoiceDie);
        lastVoiceHandle = talkHandle;
    }
}

// Poses the mouth bones for the current moment of the track, and does nothing without a track, a
// started time or a phoneme motion.
void CCharacter::applyLipSync() {
    if (!lipSyncData || lipTime < 0.0f || phonemeMotion < 0 || !model.model) return;
    const int shape = lipSyncData->getPhoneme(lipTime);
    // Shape 0 is applied just for characters that ask for it; for others the mouth is left to the
    // animation.
    if (shape == 0 && !lipSyncRestShape) return;
    for (int bone : {lowLipBone, upLipBone, lipCornerBone, jawBone}) {
        if (bone < 0) continue;
        model.setToFrame(phonemeMotion, float(shape), bone);
        // Blends halfway back to the previous shape, so going from shape 5 to 3 does not snap.
        // lastMouthShape is updated after the loop so that all the bones blend from the same one.
        if (shape != lastMouthShape) model.tweenToFrame(phonemeMotion, float(lastMouthShape), 0.5f, bone);
    }
    lastMouthShape = shape;
}

void CCharacter::playFootstep(int bone, float volume, char* soundName) {
    if (bone < 0 || !model.model) return;
    const CVector foot = location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(bone));
    const CVector splashAt(foot.x, location.y, foot.z);
    // Positive when the character's position is under the surface: water at 12 and feet at 10 give
    // 2.
    const float depth = waterHeight - location.y;
    if (depth >= -10.0f) {
        const CSkeleton* skeleton = model.getSkeletonPtr();
        float* mine = nullptr;
        float* other = nullptr;
        if (bone == skeleton->findBoneByName("Bip01 L Foot", 0)) mine = &leftFootHeight, other = &rightFootHeight;
        else if (bone == skeleton->findBoneByName("Bip01 R Foot", 0)) mine = &rightFootHeight, other = &leftFootHeight;
        if (mine) {
            // A foot splashes when its record is negative and the water now covers the position.
            // Walking in water 1 deep, the other foot's record has dropped to -0.25 by its turn,
            // so steps keep splashing; at depth 2 it is still 0.75 and they do not.
            const float previous = *mine;
            *mine = depth;
            *other -= kWadeDepth;
            if (previous < 0.0f && depth > 0.0f) {
                CVector surface(splashAt.x, waterHeight, splashAt.z);
                gFire->createSplash(&surface, 1.0f);
            }
        }
    }
    const int ground = depth > 0.0f ? kWaterGround : groundType;
    CVorakActor::playFootstep(foot, ground, volume, soundName);
}
