// The creatures' fights end to end, one mission a case: build/quillor,
// headless, on a scratch copy of the demo disc whose
// world/01_airlock_port.msn is the mission, driven by its recorded input
// (tests/enemies/INPUT, in mission time). The frame shown matches its
// reference, the fight's sounds are loaded as they first play and none of
// the species' is missing from the disc, and two runs are the same, frame
// for frame and byte for byte.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"

struct SMissionRun {
    const char* mission;
    const char* input;
    int frames;
    int shownFrame;  // the frame checked against its reference
    const char* reference;
    std::vector<const char*> sounds;  // each loaded as it first plays
};

class FightRun : public ScratchMissionRun, public testing::WithParamInterface<int> {
protected:
    // The mission of `run` played twice in a scratch folder named by TAG.
    // UNFOUND: the name prefixes of the species' sounds, none of which may
    // be missing; with missionTimeOnly the menu prefix's frames are not
    // compared between the runs.
    void playsItsFightTheSameTwice(const char* tag, const SMissionRun& run, const std::vector<const char*>& unfound,
                                   bool missionTimeOnly = false) {
        SCOPED_TRACE(run.mission);
        makeScratch(tag, run.mission);
        if (HasFatalFailure()) return;
        const SRuns r = runThreeWays(std::string("enemies/") + run.input, run.frames, "", false);
        ASSERT_EQ(r.a.status, 0);
        ASSERT_EQ(r.b.status, 0);

        expectFrameMatches(run.shownFrame, run.reference);
        expectSoundsLoaded(r.a.err, run.sounds, unfound);

        if (missionTimeOnly) expectSameRuns(run.frames, 1 - menuprefix::kFrames, 1);
        else expectSameRuns(run.frames);
    }
};
