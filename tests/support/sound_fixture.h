// Test fixture of the sound engine: a scratch disc with sounds made by the
// tools, the engine brought up on the console device, and helpers to render
// the mixer's output.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ax/ax.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/memory/aram.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "sound/table/sampletable.h"
#include "tests/support/files_fixture.h"
#include "tests/support/imports_fixture.h"
#include "runtime/files/pod.h"
#include "tools/lib/podwriter.h"
#include "tools/lib/soundwriter.h"

// A tone encoded as a ".gca" file (and its ".sfx" options, when given).
inline void putTone(ScratchDisc& disc, const std::string& name, double hz, double seconds, int rate, bool loop,
                    const std::string& sfx = "") {
    soundwriter::Adpcm a = soundwriter::encodeAdpcm(soundwriter::synthTone(hz, seconds, rate, 0.5, 0.0, loop));
    disc.put("sound/" + name + ".gca", soundwriter::writeGca(a, rate));
    if (!sfx.empty() || loop) disc.put("sound/" + name + ".sfx", sfx + (loop ? "loop\n" : ""));
}

// A sound pod of the given files, written by the tools to the scratch disc as
// `pod` and mounted; a test that calls it checks with ASSERT_NO_FATAL_FAILURE.
inline void mountSoundPod(ScratchDisc& disc, const std::string& pod, const std::vector<podwriter::PodEntry>& entries) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(podwriter::writePod(podwriter::PodFormat::Pod3, entries, "t", &bytes, &error)) << error;
    disc.put(pod, bytes);
    char reason[kPodErrorTextSize];
    ASSERT_EQ(gPod->mountPodVolume(pod.c_str(), reason), 1) << reason;
}

// The demo disc's two sound pods mounted and their sample lists loaded into
// a fresh sample table; a test that calls it checks with
// ASSERT_NO_FATAL_FAILURE.
inline void loadDiscSampleTables() {
    installLookupHooks();
    char reason[kPodErrorTextSize];
    ASSERT_EQ(gPod->mountPodVolume("VIZSOUND.POD", reason), 1) << reason;
    ASSERT_EQ(gPod->mountPodVolume("VIZENSND.POD", reason), 1) << reason;
    freeSampleTable();
    loadSampleTable("samplelist.txt");
    loadSampleTable("localized_samplelist.txt");
}

// Auxiliary memory with the sound device's sample store, once per process
// (without the texture heaps, which sound tests do not need).
inline void bringUpSampleStore() {
    static bool up = false;
    if (up) return;
    up = true;
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> saved;
    SRuntimeImports soundOnly = runtimeImports();
    soundOnly.initAudioHeap = initAudioHeap;
    soundOnly.initTextureHeap = SRuntimeImports().initTextureHeap;
    setRuntimeImports(soundOnly);
    aramInit();
}

class SoundEngineTest : public testing::Test {
protected:
    void SetUp() override {
        installLookupHooks();
        bringUpSampleStore();
        ASSERT_EQ(lockCount, 0);
        initSound();
        ASSERT_TRUE(openSoundDevice());
        ASSERT_TRUE(startSound());
    }
    void TearDown() override {
        killSound();
        while (sfxOptionsStackPtr > 0) popSfxOptions();
        sfxOptionsStack[0] = SfxOptions();
        EXPECT_EQ(lockCount, 0);
    }
    // Hands pending changes over and renders frames through the pacing-free path.
    std::vector<s16> render(int frames) {
        applyPendingSoundChangesNow(true);
        std::vector<s16> out(size_t(frames) * AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) AXHostRenderFrame(&out[size_t(f) * AX_FRAME_SAMPLES * 2]);
        return out;
    }
    static double energy(const std::vector<s16>& st, int channel) {
        double e = 0;
        for (size_t i = 0; i < st.size() / 2; ++i) e += double(st[2 * i + channel]) * st[2 * i + channel];
        return e;
    }
    ScratchDisc disc;
};
