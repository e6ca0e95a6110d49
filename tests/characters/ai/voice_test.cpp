// How characters speak, over the sound manager with a small sample table of
// its own (a hero's and a guard's lines), the listener at the origin: the
// voice line's name, the ambient pool of four and its hearing distance, the
// categories that say nothing, urgent lines cutting and being dropped, a
// severed head, dialogue lines (hero lines and their 300-character names)
// and their time-out while the playback position reads 0; then, on the demo
// hero, lip sync and its rest shape.
#include <gtest/gtest.h>

#include <string>

#include "anim/lipsync/lipsync.h"
#include "game/script/script.h"
#include "runtime/files/pod.h"
#include "sound/imports/soundimports.h"
#include "sound/manager/sound.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/support/sound_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class Voice : public testing::Test {
protected:
    ScratchDisc disc;
    ScopedFrameClock clock;
    std::vector<std::unique_ptr<CTestCharacter>> speakers;

    void SetUp() override {
        installLookupHooks();
        bringUpSampleStore();
        std::vector<podwriter::PodEntry> entries;
        std::vector<soundwriter::SampleRow> rows;
        for (const char* n : {"hero-hurt-a-01", "hero-hurt-a-02", "hero-ambient-a-01", "hero-alert-a-01",
                              "guard-hurt-a-01", "guard-die-a-01", "guard-ambient-a-01", "guard-alert-a-01",
                              "talk-line"}) {
            soundwriter::Adpcm a = soundwriter::encodeAdpcm(soundwriter::synthTone(500, 1.0, 32000, 0.5, 0.0, false));
            entries.push_back({std::string("sound\\") + n + ".gca", soundwriter::writeGca(a, 32000)});
            rows.push_back(soundwriter::rowFor(n, a, 32000, false));
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(podwriter::writePod(podwriter::PodFormat::Pod3, entries, "v", &bytes, &error)) << error;
        disc.put("VSND.POD", bytes);
        disc.put("sound/samplelist.txt", soundwriter::writeSampleList(rows));
        char reason[kPodErrorTextSize];
        ASSERT_EQ(gPod->mountPodVolume("VSND.POD", reason), 1) << reason;
        frameSeconds = kFrame;
        gSound->init();
        gSound->start(false);
        ASSERT_TRUE(soundIsActive());
        gSet->nearCharacterList[0] = {nullptr, 0.0f};
        gSet->nearCharacterCount = 0;
    }
    void TearDown() override {
        speakers.clear();
        gSound->kill();
        gPod->unmountPodVolume("VSND.POD");
        while (sfxOptionsStackPtr > 0) popSfxOptions();
        sfxOptionsStack[0] = SfxOptions();
    }
    // A speaker at a distance from the listener (the origin), along x.
    CTestCharacter* speaker(float x) {
        auto* c = new CTestCharacter;
        snprintf(c->name, sizeof c->name, "speaker%d", int(speakers.size()));
        speakers.emplace_back(c);
        c->warpTo(CVector(x, 0, 0), CVector(0, 0, 0));
        c->boundsCentre = c->location.pos();
        return c;
    }
    static std::string sampleOf(int handle) {
        SampleInfo info;
        return handle && getSfxSampleInfo(handle, info) ? info.name : "";
    }
};

TEST_F(Voice, ALineIsTheSpeakerTheWordAndTheLetter) {
    CTestCharacter* c = speaker(5);
    c->saySomething(kVoiceHurt, "hero");
    const std::string played = sampleOf(c->talkHandle);
    EXPECT_TRUE(played == "hero-hurt-a-01" || played == "hero-hurt-a-02") << played;
    EXPECT_EQ(c->lastVoiceHandle, c->talkHandle) << "an urgent line";
    EXPECT_EQ(c->aiTimers[kSpeakTimer], 0.0f) << "urgent lines leave no pause";

    // Categories without a word, and a letter with no lines, say nothing.
    CTestCharacter* d = speaker(6);
    for (int voice : {0, 20, 23, 28}) {
        d->saySomething(voice, "hero");
        EXPECT_EQ(d->talkHandle, 0) << voice;
    }
    d->voiceLetter = 'b';
    d->saySomething(3, "hero");
    EXPECT_EQ(d->talkHandle, 0);
    d->voiceLetter = 'a';
    d->saySomething(3, "hero");
    EXPECT_EQ(sampleOf(d->talkHandle), "hero-alert-a-01");
    EXPECT_GE(d->aiTimers[kSpeakTimer], 5.0f) << "a pause of 5 to 10 s follows";
    EXPECT_LE(d->aiTimers[kSpeakTimer], 10.0f);
    killSfx(d->talkHandle);
    d->saySomething(3, "hero");
    EXPECT_FALSE(isSfxActive(d->talkHandle)) << "nothing during the pause";
}

TEST_F(Voice, AmbientLinesAreHeardWithinFiftyUnitsAndShareFourSlots) {
    CTestCharacter* far = speaker(51);
    far->saySomething(kVoiceAmbient, "guard");
    EXPECT_EQ(far->ambientVoiceHandle, 0) << "51 units from the listener";
    CTestCharacter* edge = speaker(50);
    edge->saySomething(kVoiceAmbient, "guard");
    EXPECT_TRUE(isSfxActive(edge->ambientVoiceHandle)) << "50 units";

    for (float x : {10.0f, 20.0f, 30.0f}) speaker(x)->saySomething(kVoiceAmbient, "guard");
    for (size_t i = 2; i < speakers.size(); ++i) ASSERT_TRUE(isSfxActive(speakers[i]->ambientVoiceHandle)) << i;

    // A fifth speaker farther than all four is dropped.
    CTestCharacter* fifth = speaker(50);
    fifth->location.x = 50.0f;
    fifth->saySomething(kVoiceAmbient, "guard");
    EXPECT_EQ(fifth->ambientVoiceHandle, 0);
    // A nearer one replaces the farthest line (the one at 50).
    CTestCharacter* sixth = speaker(5);
    sixth->saySomething(kVoiceAmbient, "hero");
    EXPECT_TRUE(isSfxActive(sixth->ambientVoiceHandle));
    EXPECT_FALSE(isSfxActive(edge->ambientVoiceHandle));
    EXPECT_EQ(sampleOf(sixth->ambientVoiceHandle), "hero-ambient-a-01");
}

TEST_F(Voice, UrgentLinesTheDeathCryCutsASecondHurtIsDropped) {
    CTestCharacter* c = speaker(5);
    c->saySomething(kVoiceHurt, "guard");
    const int hurt = c->talkHandle;
    ASSERT_TRUE(isSfxActive(hurt));
    c->saySomething(kVoiceHurt, "guard");
    EXPECT_EQ(c->talkHandle, hurt) << "the second hurt line is dropped";
    c->saySomething(kVoiceDie, "guard");
    EXPECT_FALSE(isSfxActive(hurt)) << "the death line cuts the hurt line";
    EXPECT_EQ(sampleOf(c->talkHandle), "guard-die-a-01");
    EXPECT_EQ(c->talkPositional, 0) << "the death line has no position";
    EXPECT_EQ(c->lastVoiceHandle, c->talkHandle);

}

TEST_F(Voice, DialogueLinesHeroLinesAndLongNames) {
    CTestCharacter* c = speaker(5);
    gScript->whoIsSpeaking = c;
    c->startTalking("talk-line", 2.0f, nullptr, true);
    const int first = c->talkHandle;
    ASSERT_TRUE(isSfxActive(first));
    EXPECT_EQ(c->simDistance, 1e37f);
    EXPECT_TRUE(c->isTalking());

    // A line whose first part is "HERO" (any case) or second "HURT" keeps the current one.
    for (const char* name : {"HERO-x-01", "hero-talk", "guard-HURT-a-01", "guard-hurt"}) {
        c->startTalking(name, 0.0f, nullptr, false);
        EXPECT_TRUE(isSfxActive(first)) << name;
    }
    // A 300-character name is read in place: not a hero line, so it cuts.
    const std::string longName = "HEROx" + std::string(290, 'a') + "-HURTx";
    ASSERT_EQ(longName.size(), 301u);
    c->talkHandle = first;
    c->startTalking(longName.c_str(), 0.0f, nullptr, false);
    EXPECT_FALSE(isSfxActive(first));
    const std::string heroLong = "hero-" + std::string(295, 'b');
    c->startTalking("talk-line", 0.0f, nullptr, false);
    const int second = c->talkHandle;
    c->startTalking(heroLong.c_str(), 0.0f, nullptr, false);
    EXPECT_TRUE(isSfxActive(second));
    gScript->whoIsSpeaking = nullptr;
}

TEST_F(Voice, ATimedLineWaitsForItsSoundToStartThenEndsAfterItsLength) {
    CTestCharacter* c = speaker(5);
    c->startTalking("talk-line", 2.0f, nullptr, true);
    gScript->whoIsSpeaking = c;
    ASSERT_TRUE(isSfxActive(c->talkHandle));
    // Not yet mixed: the position reads exactly 0 and the time-out waits.
    for (int i = 0; i < 90; ++i) c->shouldWeBeActive(kFrame);
    EXPECT_EQ(getSfxPlaybackPos(c->talkHandle, kSamplePosSeconds), 0.0f);
    EXPECT_FLOAT_EQ(c->talkTimeout, 2.0f);
    EXPECT_EQ(gScript->whoIsSpeaking, c);

    std::vector<s16> out(size_t(AX_FRAME_SAMPLES) * 2);
    for (int i = 0; i < 8; ++i) {
        applyPendingSoundChangesNow(true);
        AXHostRenderFrame(out.data());
        pollSound();
    }
    ASSERT_GT(getSfxPlaybackPos(c->talkHandle, kSamplePosSeconds), 0.0f);
    int framesLeft = 0;
    while (c->talkTimeout > 0.0f && framesLeft < 200) {
        c->shouldWeBeActive(kFrame);
        ++framesLeft;
    }
    EXPECT_NEAR(framesLeft, 60, 2) << "two seconds once it plays";
    EXPECT_EQ(c->talkHandle, 0);
    EXPECT_EQ(c->simDistance, 250.0f);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr) << "the script heard that the line ended";
    EXPECT_FALSE(c->isTalking());
}

// Lip sync on the demo hero, whose "phonemes" motion holds a mouth pose per shape.
class LipSync : public CharacterWorld {};

TEST_F(LipSync, ShapeZeroLeavesTheMouthUnlessTheRestShapeIsSet) {
    ASSERT_GE(hero->phonemeMotion, 0);
    ASSERT_GE(hero->jawBone, 0);
    CLipSyncData lip;
    lip.allocMemory(30);
    lip.size = 30;
    for (int i = 0; i < 30; ++i) lip.data[i] = i < 10 ? 0x00 : 0x33;  // 0.67 s of shape 0, then shape 3
    hero->lipSyncData = &lip;
    hero->lastMouthShape = 0;

    struct Case {
        const char* what;
        float time;
        u8 rest;
        bool moves;
    } const cases[] = {
        {"shape 0 without the rest shape", 0.1f, 0, false},
        {"shape 0 with the rest shape", 0.1f, 1, true},
        {"shape 3", 1.0f, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const CQuat posed(0.5f, 0.5f, 0.5f, 0.5f);
        hero->model.setBoneOrientInParentBoneSpace(hero->jawBone, posed);
        hero->lipSyncRestShape = k.rest;
        hero->lipTime = k.time;
        hero->applyLipSync();
        const CQuat now = hero->model.getBoneOrientInParentBoneSpace(hero->jawBone);
        EXPECT_EQ(now.w != posed.w || now.x != posed.x || now.y != posed.y || now.z != posed.z, k.moves);
    }
    EXPECT_EQ(hero->lastMouthShape, 3);
    hero->lipSyncData = nullptr;
    hero->lipTime = -1.0f;
}

TEST_F(LipSync, ACharacterWhoseTalkPartIsCutOffSaysNothing) {
    ASSERT_GT(hero->model.model->getPartCount(), 0);
    hero->talkPart = 0;
    hero->model.setPartStatus(0, false);
    hero->startTalking("hero-line", 2.0f, nullptr, true);
    EXPECT_EQ(hero->talkTimeout, 0.0f);
    EXPECT_EQ(hero->talkState, -1.0f);
    EXPECT_FALSE(hero->isTalking());
    hero->model.setPartStatus(0, true);
    hero->startTalking("hero-line", 2.0f, nullptr, true);
    EXPECT_EQ(hero->talkTimeout, 2.0f);
    EXPECT_EQ(hero->talkState, 0.0f);
    hero->shutUp();
}

}  // namespace
