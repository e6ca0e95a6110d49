// The powerup: the kind's row and the level-cap substitution at set-up, the
// pickup by the demo's hero (taken, refused, keys, fall mode, distance) with
// the score, the message and the sound it reports, the fade of a taken one,
// and its archive of every version written through the mission writer.
#include "objects/powerup/powerup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "runtime/files/stream.h"
#include "tests/characters/hero_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/objects/written_block.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {

// What a powerup reports, in order: "score:TYPE", "msg:KIND:TEXT",
// "sfx:SOUND" and "event:NAME".
std::vector<std::string>& reports() {
    // Static, so the import replacements, which capture nothing, can reach it. It outlives a test,
    // which is why SetUp() empties it.
    static std::vector<std::string> log;
    return log;
}

// Joins the reports with " | " and empties the list, so each call covers only what came since the
// last one; "" means nothing was reported.
std::string takeReports() {
    std::string out;
    for (const std::string& r : reports()) out += (out.empty() ? "" : " | ") + r;
    reports().clear();
    return out;
}

class Powerups : public HeroWorld {
protected:
    ScopedImports<SGameImports, gameImports, setGameImports> gameRecord;
    ScopedImports<SWorldImports, worldImports, setWorldImports> worldRecord;
    // Tests overwrite the global mission name, since set-up depends on it; TearDown() puts this
    // copy back.
    char savedMission[kMissionNameSize] = {};
    CPowerup p;

    void SetUp() override {
        HeroWorld::SetUp();
        // The frame time as a whole number of 65536ths of a second, with the fraction cut off by
        // the conversion.
        deltaT = int(65536.0f * kFrame);
        snprintf(savedMission, sizeof savedMission, "%s", gSit->missionName);
        // Starts from the table in force, so only the score and message entries change.
        SGameImports game = gameImports();
        game.scoreAddEventBonus = [](int type) { reports().push_back("score:" + std::to_string(type)); };
        game.addHudMessage = [](int kind, const char* text, CVorakActor*) {
            reports().push_back("msg:" + std::to_string(kind) + ":" + text);
        };
        setGameImports(game);
        SWorldImports world = worldImports();
        world.startSfxAt = [](void*, const char* sfx, const CVector&) {
            reports().push_back(std::string("sfx:") + sfx);
            // A handle unlike the 0 of a powerup that played nothing; the pickup test looks for
            // this 7.
            return 7;
        };
        world.raiseEvent = [](const char* e) { reports().push_back(std::string("event:") + e); };
        setWorldImports(world);
        reports().clear();
    }
    void TearDown() override {
        snprintf(gSit->missionName, sizeof gSit->missionName, "%s", savedMission);
        // Taking the red key leaves its flag in the global event list, so it is set to 0 for the
        // tests that follow.
        gEventList->setGameFlag("HasRedKey", 0);
        HeroWorld::TearDown();
    }
    // The powerup of the kind set up at the hero's feet.
    void setUpKind(CPowerup& q, int kind) {
        // The kind goes in before setup(), which picks the row by it and may change it.
        q.pickupType = kind;
        q.location.setPos(hero->location.pos());
        char error[256] = "";
        CStrList cache;
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(q.setup(error, cache)) << error;
        // Set again because setup() moves the powerup to the play plane, which could take it away
        // from the hero.
        q.location.setPos(hero->location.pos());
    }
    // The pickup is a side effect of collideWithMe(), decided by the hero's distance and state, so
    // an empty query will do. The result does not tell whether it was taken; read available for
    // that.
    bool touch(CPowerup& q) {
        CCollisionInfo query;
        return q.collideWithMe(query);
    }
};

TEST_F(Powerups, SetUpTakesTheKindsRowAndReplacesWeaponPowerAtTheSavedLevelCap) {
    // The first rows show the cap growing with the mission: saved level 1 already turns weapon
    // power into kind 4 in 1_start, while 3_docks keeps it at 1 and gives kind 6 at 2, and 10_end
    // still keeps it at 3.
    struct Case {
        const char* mission;
        int kind, savedLevel;
        // The pickupType after set-up. Only a capped weapon power changes; 31 and -4 keep their
        // number although they use the last row.
        int becomes;
        const char *model, *icon, *sound;
        unsigned glow;
        const char* event;
    } cases[] = {
        {"3_docks", 0, 2, 6, "POWERUP.SMF", "powerup_bounce.tif", "powerup_bounce.wav @ 3.0", 0xFF3C963C, ""},
        {"3_docks", 0, 1, 0, "POWER_ALL_LEVEL.SMF", "powerup_power.tif", "powerup_power.wav @ 3.0", 0xFF963C00, ""},
        {"1_start", 0, 1, 4, "POWERUP.SMF", "powerup_max_health.tif", "powerup_max_health.wav @ 4.0", 0xFF3C963C, ""},
        {"9_core", 0, 4, 6, "POWERUP.SMF", "powerup_bounce.tif", "powerup_bounce.wav @ 3.0", 0xFF3C963C, ""},
        {"10_end", 0, 3, 0, "POWER_ALL_LEVEL.SMF", "powerup_power.tif", "powerup_power.wav @ 3.0", 0xFF963C00, ""},
        // No mission index: weapon power stays whatever the level.
        {"demo", 0, 4, 0, "POWER_ALL_LEVEL.SMF", "powerup_power.tif", "powerup_power.wav @ 3.0", 0xFF963C00, ""},
        {"demo", 11, 4, 11, "POWERUP.SMF", "powerup_key_red.tif", "powerup_key_red.wav @ 3.0", 0xFFFF0000,
         "HasRedKey"},
        {"demo", 25, 0, 25, "WEAP_SHOTGUN.SMF", "powerup_ammo_machinegun.tif", "weapSfxshotgun-load.wav @ 3.0",
         0xFF963C00, ""},
        {"11_credits", 3, 0, 3, "POWERUP.SMF", "powerup_health.tif", "powerup_health.wav @ 2.0", 0xFF3C963C, ""},
        // Kinds past the table, and below it, take its last, general row.
        {"demo", 31, 0, 31, "POWERUP.SMF", "white.tif", "powerup_key_blue.wav @ 3.0", 0xFFFFFFFF, ""},
        {"demo", -4, 0, -4, "POWERUP.SMF", "white.tif", "powerup_key_blue.wav @ 3.0", 0xFFFFFFFF, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " kind " + std::to_string(c.kind));
        snprintf(gSit->missionName, sizeof gSit->missionName, "%s", c.mission);
        // Mission name and saved level must both be in place before set-up, which compares them
        // for kind 0.
        gAutoSaveState.weaponLevel = c.savedLevel;
        CPowerup q;
        q.location.setPos(CVector(3, 2, -7));
        setUpKind(q, c.kind);
        EXPECT_EQ(q.pickupType, c.becomes);
        EXPECT_STREQ(q.model.modelName, c.model);
        EXPECT_STREQ(q.hudIcon.name, c.icon);
        EXPECT_EQ(q.hudIcon.mode, 13);
        EXPECT_STREQ(q.pickupSound, c.sound);
        EXPECT_EQ(q.glowColour, c.glow);
        // The colour is held twice, in the powerup and in its glow, and both must match the row.
        EXPECT_EQ(q.glow.colour, c.glow);
        EXPECT_STREQ(q.pickupEvent, c.event);
        EXPECT_FLOAT_EQ(q.simDistance, 48.0f);
    }
    // The powerup stands on the play plane.
    CPowerup q;
    // setup() is called directly here, as setUpKind() would move the powerup back to the hero and
    // hide the change of z from -7 to 4.
    q.location.setPos(CVector(3, 2, -7));
    q.pickupType = 3;
    char error[256] = "";
    CStrList cache;
    ASSERT_TRUE(q.setup(error, cache));
    EXPECT_FLOAT_EQ(q.location.z, 4.0f);
}

TEST_F(Powerups, TheHeroTakesWhatItAcceptsAndTheRestStays) {
    struct Case {
        const char* what;
        int kind;
        // Changes the hero after set-up and just before the touch, to make the powerup acceptable
        // or not.
        void (*before)(CMainCharacter*);
        bool taken;
        const char* reported;
    } cases[] = {
        {"health at full health", 3, [](CMainCharacter*) {}, false, ""},
        {"health once hurt", 3, [](CMainCharacter* h) { h->hitPoints = 30; }, true,
         "score:4 | msg:1:Full Health Restored | sfx:powerup_health.wav @ 4.0"},
        {"the red key", 11, [](CMainCharacter*) {}, true, "msg:1:RED Key Obtained | sfx:powerup_key_red.wav @ 3.0"},
        {"a shotgun the hero owns", 25, [](CMainCharacter*) {}, false, ""},
        {"a shotgun the hero lacks", 25, [](CMainCharacter* h) { h->setGunOwned(1, false); }, true,
         "score:4 | msg:1:SHOTGUN | sfx:weapSfxshotgun-load.wav @ 3.0"},
        {"machine-gun ammunition", 16, [](CMainCharacter*) {}, false, ""},
        {"a kind past the table", 31, [](CMainCharacter*) {}, false, ""},
        {"anything by a dead hero", 5, [](CMainCharacter* h) { h->hitPoints = 0; }, false, ""},
        {"health in fall mode: no message", 3,
         [](CMainCharacter* h) {
             h->hitPoints = 30;
             // Fall mode drops only the message: the score and the sound are still reported.
             h->heroMode = kHeroModeFall;
         },
         true, "score:4 | sfx:powerup_health.wav @ 4.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a healthy hero in normal mode who owns gun 1, the shotgun, because
        // earlier rows take away health or that gun.
        hero->hitPoints = hero->maxHitPoints = 100;
        hero->heroMode = kHeroModeNormal;
        hero->setGunOwned(1, true);
        CPowerup q;
        setUpKind(q, c.kind);
        c.before(hero);
        // Drops anything reported during set-up, so the comparison covers the touch alone.
        reports().clear();
        EXPECT_FALSE(touch(q));  // never a collision
        EXPECT_EQ(!q.available, c.taken);
        EXPECT_EQ(takeReports(), c.reported);
        // 7 is the handle the replaced startSfxAt returns; a refused powerup starts no sound and
        // keeps 0.
        EXPECT_EQ(q.pickupSoundHandle, c.taken ? 7 : 0);
        // A refused powerup is tried again and keeps turning; a taken one
        // is not taken twice.
        q.process(kFrame);
        // The hero has not changed in between, so a refused powerup is refused again, and a taken
        // one gives no second score, message or sound.
        touch(q);
        EXPECT_EQ(takeReports(), "");
    }
    // The last row leaves the hero in fall mode.
    hero->heroMode = kHeroModeNormal;
}

TEST_F(Powerups, AKeyCardSetsItsPersistentFlagAndScoresNothing) {
    // Set to 0 first, so a flag left by an earlier pickup does not pass for this one.
    gEventList->setGameFlag("HasRedKey", 0);
    setUpKind(p, kPowerupTypeRedKey);
    touch(p);
    EXPECT_FALSE(p.available);
    EXPECT_NE(gEventList->findGameFlag("HasRedKey"), -1);
    // No "score:" entry, and no "event:" entry either: the key's name goes to the event list as a
    // flag and is not raised through the imports.
    EXPECT_EQ(takeReports(), "msg:1:RED Key Obtained | sfx:powerup_key_red.wav @ 3.0");
}

TEST_F(Powerups, TheHeroMustBeStrictlyNearerThanOneAndAHalf) {
    // At full health the powerup would be refused at any distance; hurt, only the distance
    // decides.
    hero->hitPoints = 30;
    setUpKind(p, kPowerupTypeHealth);
    // Moved after set-up, which leaves it at the hero's feet. Exactly 1.5 away is refused and 1.49
    // is taken, and a refusal leaves the same powerup ready for the second try.
    p.location.setPos(hero->location.pos() + CVector(1.5f, 0, 0));
    touch(p);
    EXPECT_TRUE(p.available);
    p.location.setPos(hero->location.pos() + CVector(1.49f, 0, 0));
    touch(p);
    EXPECT_FALSE(p.available);
}

TEST_F(Powerups, ATakenPowerupFadesOutWithinASecond) {
    setUpKind(p, kPowerupTypeAbsorbShield);
    EXPECT_FLOAT_EQ(p.fade(), 1.0f);
    // Steps before the pickup must not count: the fade is still 1 right after the touch, so it
    // runs from the pickup and not from set-up.
    for (int i = 0; i < 30; ++i) p.process(kFrame);
    touch(p);
    // If it was not taken there is no fade to measure, so the test stops.
    ASSERT_FALSE(p.available);
    EXPECT_NEAR(p.fade(), 1.0f, 1e-5f);
    // 15 steps take off 0.5, a thirtieth each; the 16 below make 31 thirtieths, which puts the
    // fade just under zero.
    for (int i = 0; i < 15; ++i) p.process(kFrame);
    EXPECT_NEAR(p.fade(), 0.5f, 1e-3f);
    for (int i = 0; i < 16; ++i) p.process(kFrame);
    EXPECT_LT(p.fade(), 0.0f);
    // Faded out, it draws nothing, and says so.
    EXPECT_FALSE(p.render());
}

TEST_F(Powerups, WeaponPowerRaisesTheLevelOfEveryGun) {
    // This mission name has no index and so no level cap; otherwise set-up could turn the powerup
    // into another kind.
    snprintf(gSit->missionName, sizeof gSit->missionName, "demo");
    setUpKind(p, kPowerupTypeWeaponPower);
    touch(p);
    EXPECT_FALSE(p.available);
    EXPECT_EQ(takeReports(), "score:4 | msg:1:Weapon Power Increased | sfx:powerup_power.wav @ 3.0");
    // One slot is read on behalf of the whole list; the test never gives this gun a level itself.
    EXPECT_FLOAT_EQ(hero->gunList[7].level, 1.0f);
}

// The mission writer's record of a described powerup reads back with its
// properties; every older version's record, written by the archive at that
// version, reads its own keys and leaves the later ones at their defaults.
TEST_F(Powerups, EveryArchiveVersionReadsItsOwnKeys) {
    const std::string blockText = objtest::writtenActorBlock(
        "mission m\nset demo\nactor CPowerup \"cell\"\n  location 1 2 3\n  property pickupType 12\n"
        "  property pickupEvent \"GotIt\"\n  property modelName \"NAILS.SMF\"\n");
    // An empty block means the description was not written, and there would be nothing to load.
    ASSERT_FALSE(blockText.empty());
    CPowerup fromTool;
    CInStreamMemory toolIn(blockText.data(), int(blockText.size()));
    fromTool.load(toolIn);
    EXPECT_EQ(fromTool.pickupType, 12);
    EXPECT_STREQ(fromTool.pickupEvent, "GotIt");
    EXPECT_STREQ(fromTool.model.modelName, "NAILS.SMF");
    // load() alone does no set-up, so the position is still the one described.
    EXPECT_FLOAT_EQ(fromTool.location.y, 2.0f);

    CPowerup source;
    source.pickupType = 12;
    snprintf(source.pickupEvent, sizeof source.pickupEvent, "GotIt");
    source.model.setModelName("NAILS.SMF");
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        // New for each version, so a key missing from the record shows its default.
        CPowerup read;
        objtest::roundTripAtVersion(source, read, version);
        EXPECT_EQ(read.pickupType, 12);
        // Version 1 holds the kind, version 2 adds the event and version 3 the model name. Without
        // them the event is empty and the model is POWERUP.SMF.
        EXPECT_STREQ(read.pickupEvent, version >= 2 ? "GotIt" : "");
        EXPECT_STREQ(read.model.modelName, version >= 3 ? "NAILS.SMF" : "POWERUP.SMF");
    }
}

}  // namespace
