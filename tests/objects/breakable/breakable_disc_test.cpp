// The demo disc holds a sample for every sound the props' ground-type table
// names: a prop of any listed ground type is heard when it is hit and when it
// shatters.
#include <gtest/gtest.h>

#include "objects/breakable/breakable.h"
#include "sound/manager/sound.h"
#include "sound/table/sampletable.h"
#include "tests/support/sound_fixture.h"

namespace {

class BreakableDiscSounds : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadDiscSampleTables());
    }
    void TearDown() override { freeSampleTable(); }
};

TEST_F(BreakableDiscSounds, EverySoundOfTheGroundTypeTableHasASampleOnTheDisc) {
    int named = 0;
    for (int type = 0; type < 32; ++type) {
        const SPropGround ground = propGround(type);
        for (const char* pattern : {ground.hitSound, ground.breakSound}) {
            if (!pattern) continue;
            ++named;
            EXPECT_GT(gSound->findMatchingWavs(pattern), 0) << "ground type " << type << ": " << pattern;
        }
    }
    // Metal, wood and cloth knocks, wood and glass shatters, across the types.
    EXPECT_GE(named, 20);
    // A name that is not on the disc is seen as such.
    EXPECT_EQ(gSound->findMatchingWavs("shat_stone??.wav"), 0);
}

}  // namespace
