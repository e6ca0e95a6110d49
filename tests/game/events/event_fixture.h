// The event list tests' shared fixture: an empty event list, frame times of
// their own, an empty scene and hero list, the debug output captured, and a
// small cast of actors registered like the game's classes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/vcr/vcr.h"
#include "objects/glass/glass.h"
#include "platform/host/host.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "world/scene/vorakset.h"

// A character whose answers the tests set.
class EvCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    int deadState = 0;  // reported while enabled; a disabled one reports 2
    bool weapons = false, talking = false, arrived = false, hidden = false;
    int getDeadState() override { return enableWord == kActorEnabled ? deadState : 2; }
    bool doIHaveAnyWeapons() override { return weapons; }
    bool isTalking() const override { return talking; }
    bool reachedScriptWalkDest() override { return arrived; }
    bool amIHidden() override { return hidden; }
};

class EvHero : public CMainCharacter {
    ACTOR_TYPE_DECLARE()
};

class EvGlass : public CGlass {
    ACTOR_TYPE_DECLARE()
};

class EvProp : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

namespace eventtest {

class EventTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Names an actor, places it and adds it to the scene's actor table.
    static void place(CVorakActor& actor, const char* name, const CVector& at = CVector(0, 0, 0));
    // Makes the character the hero.
    static void makeHero(CCharacter& hero);
    // Runs body with the debug output captured; what it wrote.
    template <typename F>
    static std::string debugOutputOf(F body) {
        testing::internal::CaptureStderr();
        body();
        return testing::internal::GetCapturedStderr();
    }
    // The events raised since the last step, in order.
    static std::vector<std::string> raised();

    CEventList& ev = *gEventList;

    // The game's import record as it was, put back after the test: a test
    // installs its fakes into a copy of gameImports().
    ScopedImports<SGameImports, gameImports, setGameImports> imports;

private:
    CGame savedGame;
    ScopedFrameClock savedClock;
    int savedVcrState = 0;
    bool savedDebugOutput = false;
};

}  // namespace eventtest
