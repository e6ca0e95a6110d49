// The map page's scroll sounds: each stick axis plays its forward sound
// while it moves the map one way and its reverse sound the other way, one of
// the two at a time, kept playing while held and stopped when let go; the
// zoom shares the vertical axis's sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/character/character.h"
#include "frontend/levelmap/levelmap.h"
#include "runtime/input/controls.h"
#include "runtime/input/menucontrols.h"
#include "sound/table/sampletable.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/sound_fixture.h"

namespace {

constexpr const char* kScrollSounds[] = {"map_scroll_x_fwd", "map_scroll_x_rev", "map_scroll_y_fwd", "map_scroll_y_rev"};

// The sound engine on a scratch disc with the four scroll loops; the pad, the
// hero list and the map's shared switches put back however a test ends.
class LevelMapSounds : public SoundEngineTest {
protected:
    ScopedFrameClock clock;
    const SController savedPad = gController[0];
    const int savedPort = gLastControllerToPushMenuControls;
    CCharacter* savedHero = gHeroList[0];
    CLevelMap m;
    void SetUp() override {
        SoundEngineTest::SetUp();
        double hz = 300.0;
        for (const char* name : kScrollSounds) {
            putTone(disc, name, hz, 0.2, 32000, true);
            ASSERT_TRUE(touchSample(name, kTouchCache)) << name;
            hz += 100.0;
        }
        gHeroList[0] = nullptr;
        gLastControllerToPushMenuControls = 0;
        deltaT = 65536 / 30;
        CLevelMap::justLeftMiniMap = false;
        m.mapX = m.mapY = 0.5f;  // room to scroll both ways
        m.zoom = 0.35f;
    }
    void TearDown() override {
        m.killSounds();
        gController[0] = savedPad;
        gLastControllerToPushMenuControls = savedPort;
        gHeroList[0] = savedHero;
        CLevelMap::justLeftMiniMap = true;
        CLevelMap::inMiniMapMode = CLevelMap::newInfoAdded = false;
        SoundEngineTest::TearDown();
    }
    // A frame of the map page with the sticks held so.
    void frame(float stickX, float stickY, float cStickY) {
        gController[0].stickX = stickX;
        gController[0].stickY = stickY;
        gController[0].cStickY = cStickY;
        m.processMap();
    }
    static std::string playing(int handle) {
        SampleInfo info;
        if (!isSfxActive(handle) || !getSfxSampleInfo(handle, info)) return "";
        return info.name;
    }
};

TEST_F(LevelMapSounds, EachAxisPlaysTheSoundOfItsDirectionOnlyWhileItMoves) {
    // Handles 0-2: forward of x, y and zoom; 3-5: their reverse. The pads'
    // vertical axes read up as negative.
    struct SCase {
        const char* what;
        float stickX, stickY, cStickY;
        int slot;  // the one handle held, -1 none
        const char* sound;
    };
    const SCase cases[] = {
        {"right", 1.0f, 0.0f, 0.0f, 0, "map_scroll_x_fwd"},
        {"left", -1.0f, 0.0f, 0.0f, 3, "map_scroll_x_rev"},
        {"up", 0.0f, -1.0f, 0.0f, 1, "map_scroll_y_fwd"},
        {"down", 0.0f, 1.0f, 0.0f, 4, "map_scroll_y_rev"},
        {"zoom in", 0.0f, 0.0f, -1.0f, 2, "map_scroll_y_fwd"},
        {"zoom out", 0.0f, 0.0f, 1.0f, 5, "map_scroll_y_rev"},
        {"inside the dead zone", 0.4f, -0.5f, 0.45f, -1, ""},
        {"right again", 1.0f, 0.0f, 0.0f, 0, "map_scroll_x_fwd"},
        {"let go", 0.0f, 0.0f, 0.0f, -1, ""},
    };
    int before[6] = {};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        frame(c.stickX, c.stickY, c.cStickY);
        for (int i = 0; i < 6; ++i) {
            if (i == c.slot) {
                EXPECT_STRCASEEQ(playing(m.scrollSounds[i]).c_str(), c.sound);
            } else {
                EXPECT_EQ(m.scrollSounds[i], 0) << "handle " << i;
            }
            // A sound the map let go of is stopped, not left playing.
            if (before[i] && before[i] != m.scrollSounds[i]) {
                EXPECT_FALSE(isSfxActive(before[i])) << "handle " << i;
            }
        }
        if (c.slot >= 0) {
            const int held = m.scrollSounds[c.slot];
            frame(c.stickX, c.stickY, c.cStickY);
            EXPECT_EQ(m.scrollSounds[c.slot], held) << "a held stick restarts its sound";
        }
        memcpy(before, m.scrollSounds, sizeof before);
    }
}

TEST_F(LevelMapSounds, AnAxisStoppedAtTheMapsEdgeFallsSilent) {
    m.mapX = 0.999f;
    frame(1.0f, 0.0f, 0.0f);  // runs into the right edge this frame
    EXPECT_EQ(m.mapX, 1.0f);
    for (int h : m.scrollSounds) EXPECT_EQ(h, 0);
    frame(-1.0f, 0.0f, 0.0f);  // back off it
    EXPECT_STRCASEEQ(playing(m.scrollSounds[3]).c_str(), "map_scroll_x_rev");
}

}  // namespace
