// The table of named reverb environments: 27 of them, each name once
// (without regard to case), every value in its range.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/clib.h"
#include "sound/manager/sound.h"

namespace {

TEST(ReverbPresets, TwentySevenNamedEnvironmentsWithValuesInRange) {
    for (int i = 0; i < kReverbPresetCount; ++i) {
        const SReverbPreset& p = presetList[i];
        ASSERT_NE(p.name, nullptr) << i;
        SCOPED_TRACE(p.name);
        EXPECT_GT(strlen(p.name), 0u);
        for (int j = 0; j < i; ++j) EXPECT_NE(stricmp(p.name, presetList[j].name), 0) << presetList[j].name;
        EXPECT_TRUE(p.level >= 0.0f && p.level <= 1.0f) << p.level;
        EXPECT_TRUE(p.decaySeconds > 0.0f && p.decaySeconds <= 20.0f) << p.decaySeconds;
        EXPECT_TRUE(p.damping >= 0.0f && p.damping <= 2.0f) << p.damping;
    }
    EXPECT_STREQ(presetList[0].name, "none");
    EXPECT_EQ(presetList[0].level, 0.0f);
}

}  // namespace
