// The armed hazards on the demo disc as the build makes it: the turret's
// weapon sound prefixes and suffixes in the message table of every language
// (their texts are the sample names themselves, so every language plays the
// same samples), and the textures of the drones' shared materials.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "objects/envobstacle/envobstacle.h"
#include "objects/turret/turret.h"
#include "runtime/files/message.h"
#include "runtime/files/pod.h"
#include "tests/support/files_fixture.h"

namespace {

TEST(HazardsDemoDisc, EveryLanguagesMessageTableNamesTheTurretsWeaponSounds) {
    installLookupHooks();
    gPod->kill();
    gPod->init();
    const char* const keys[] = {"weapSfxSentry", "weapSfxflameThrower", "weapSfxrocketLauncher",
                                "-start.wav",    "-tail.wav",           "-load.wav"};
    const struct Case {
        int turretClass;
        const char* suffix;
        const char* name;
    } cases[] = {{CTurret::kSentry, "-start.wav", "weapSfxSentry-start.wav"},
                 {CTurret::kSentry, "-load.wav", "weapSfxSentry-load.wav"},
                 {CTurret::kFlameThrower, "-tail.wav", "weapSfxflameThrower-tail.wav"},
                 {CTurret::kRocketLauncher, "-load.wav", "weapSfxrocketLauncher-load.wav"}};
    for (const char* language : {"EN", "FR", "IT", "ES"}) {
        SCOPED_TRACE(language);
        initMessage((std::string(language) + "\\msglist.txt").c_str());
        // Found in the table (a missing tag comes back as the very same text).
        for (const char* key : keys) {
            EXPECT_NE(messageLookup(key), key) << key;
            EXPECT_STREQ(messageLookup(key), key);
        }
        for (const Case& c : cases) {
            CTurret turret;
            turret.turretClass = c.turretClass;
            char name[128];
            turret.weaponSoundName(c.suffix, name, sizeof name);
            EXPECT_STREQ(name, c.name);
        }
        killMessage();
    }
    gPod->kill();
}

TEST(HazardsDemoDisc, TheDronesSharedMaterialsTexturesAreOnTheDisc) {
    const std::string art = std::string(QUILLOR_BINARY_DIR) + "/disc/art/";
    for (const char* stem : {"bluespecgrad", "redspecgrad", "yellowspecgrad", "silverspecgrad", "greenspecgrad"})
        EXPECT_TRUE(std::filesystem::is_regular_file(art + stem + ".tex")) << stem;
}

}  // namespace
