// The spawn tests' crowd: twelve disabled creatures that the mission offers
// to any spawn point (spawn setting 2, far from the hero at the origin),
// four spawn points in a row, set up, and the world's enable call as the
// mission makes it. A fixture enlists the crowd in SetUp and dismisses it in
// TearDown: the creatures are the fixture's, not the mission's to free.
#pragma once
#include <gtest/gtest.h>

#include "objects/spawn/spawn.h"
#include "runtime/files/strlist.h"
#include "tests/objects/objects_fixture.h"
#include "world/imports/worldimports.h"

namespace objtest {

struct SpawnCrowd {
    static constexpr int kCreatures = 12;
    Walker creatures[kCreatures];
    CSpawn points[4];

    // The world's enable call writes the enable word only.
    static void enableByWord(SWorldImports& w) {
        w.enableActor = [](CVorakActor* a, bool on) { a->enableWord = on ? kActorEnabled : kActorDisabled; };
    }
    void enlist() {
        for (Walker& c : creatures) {
            place(c, CVector(300, 0, 0));
            c.enableWord = kActorDisabled;
            c.spawnType = 2;
            c.addToEndOfList(&gSit->actorList);
        }
        for (int i = 0; i < 4; ++i) {
            place(points[i], CVector(20.0f + float(i), 0, 4));
            char error[256] = "";
            CStrList cache;
            EXPECT_TRUE(points[i].setup(error, cache)) << error;
        }
    }
    void dismiss() {
        for (Walker& c : creatures) c.removeFromList();
    }
};

}  // namespace objtest
