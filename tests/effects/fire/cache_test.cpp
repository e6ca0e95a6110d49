// The fire's caching: every request it makes, in order, through a recording
// stand-in for its calls; and on the demo disc what it loads, between its
// two lines of the debug output, and the order in which it asks the disc
// for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "effects/fire/fire.h"
#include "effects/fire/firecalls.h"
#include "effects/particles/particles.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "render/model/modelinstance.h"
#include "runtime/base/gtfo.h"
#include "tests/characters/hero_fixture.h"
#include "tests/effects/particles/effects_fixture.h"
#include "tests/support/imports_fixture.h"

namespace {

using FireCacheTest = HeroWorld;

TEST_F(FireCacheTest, TheModelsEffectsAndSamplesAreCachedBetweenTheBrackets) {
    const std::string text = fxtest::debugTextOf([] { gFire->cacheTextures(); });
    const size_t open = text.find("CFire::cacheTextures() {\n"), close = text.find("} CFire::cacheTextures()\n");
    ASSERT_NE(open, std::string::npos) << text;
    ASSERT_NE(close, std::string::npos) << text;
    EXPECT_LT(open, close);
    for (CModelInstance* m : {&CBullet::bulletModel, &CBullet::bulletTime, &CBullet::rocketModel, &machineGunMuzz,
                              &chainGunMuzz, &shotGunMuzz, &nailGunMuzz})
        EXPECT_NE(m->getModelPtr(), nullptr);
    const CVector at(40, 3, 20), zero(0, 0, 0);
    for (const char* fx : {"rocketTrail.fx", "explosion.fx", "debris.fx"}) {
        const uint32_t h = startEffect(fx, at, zero, zero, zero, 0.1f);
        EXPECT_NE(h, 0u) << fx;
        killEffect(h);
    }
    EXPECT_EQ(text.find("not found in the sample table"), std::string::npos) << text;
}

// Every request of the caching written as a line of the debug output, so
// that the list keeps its place between the fire's own two lines; nothing
// is loaded.
SFireCalls recordingCacheCalls() {
    SFireCalls c = fireCalls();
    c.cacheModel = [](CModelInstance&, const char* name) { debugPrintf("asked model %s\n", name); };
    c.cacheSample = [](const char* pattern) { debugPrintf("asked sample %s\n", pattern); };
    c.cacheEffect = [](const char* name) { debugPrintf("asked effect %s\n", name); };
    c.cacheTexture = [](textureStruct* t) { debugPrintf("asked texture %s\n", t->name); };
    c.touchSample = [](const char* name) { debugPrintf("asked touch %s\n", name); };
    return c;
}

// The requests and the two bracket lines of a caching's debug output, in
// order, each as it was written.
std::vector<std::string> requestsIn(const std::string& text) {
    std::vector<std::string> seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("asked ", 0) == 0) seen.push_back(line.substr(6));
        else if (line == "CFire::cacheTextures() {" || line == "} CFire::cacheTextures()") seen.push_back(line);
    return seen;
}

TEST(FireCacheRequests, EveryRequestComesInItsOrderWithTheTwoEffectsTenTimesEach) {
    ScopedImports<SFireCalls, fireCalls, setFireCalls> calls;
    setFireCalls(recordingCacheCalls());
    const std::vector<std::string> seen = requestsIn(fxtest::debugTextOf([] { gFire->cacheTextures(); }));

    std::vector<std::string> want = {"CFire::cacheTextures() {", "model bullet.smf",      "model bullettrail.smf",
                                     "model pansc_missle.smf",   "sample bullet-by?.wav", "effect rocketTrail.fx",
                                     "model grenade.smf"};
    // The debris textures by type, 28's without a name.
    for (const char* t : {"flak256.TIF",     "WOODSTRIP1.TIF",  "rockstrip1.tif",  "feathstrip1.tif", "METALSTRIP1.TIF",
                          "GLASSSTRIP1.TIF", "BRICKSTRIP1.TIF", "gutstrip1.tif",   "flameball.tif",   "flameball2.tif",
                          "explosion4.tif",  "DUSTSTRIP1.TIF",  "DUSTSTRIP1.TIF",  "sparky.TIF",      "flameball2.tif",
                          "DUSTSTRIP1.TIF",  "DUSTSTRIP1.TIF",  "duststrip1.TIF",  "eyefx.TIF",       "DUSTSTRIP1.TIF",
                          "flamestrip3.tif", "stmpfstrip1.tif", "flak4256.TIF",    "flak4256.TIF",    "fireball.tif",
                          "splash.TIF",      "flamestrip3.TIF", "flamestrip3.TIF", ""})
        want.push_back(std::string("texture ") + t);
    for (const char* m :
         {"muzzleflashdbl.smf", "muzzleflashchain.smf", "muzzleflash_sg.smf", "muzzleflash_nailgun.smf"})
        want.push_back(std::string("model ") + m);
    for (int i = 0; i < 10; ++i) {
        want.push_back("effect explosion.fx");
        want.push_back("effect debris.fx");
    }
    for (const char* t : {"BLAST1.TIF", "BLASTCRACK.TIF", "LBOLT2.TIF"}) want.push_back(std::string("texture ") + t);
    want.push_back("} CFire::cacheTextures()");
    for (char c = 'A'; c <= 'I'; ++c) want.push_back(std::string("touch RIC-MT0") + c + ".wav");
    want.push_back("touch GREND-BOUNCE-CT-1.WAV");
    EXPECT_EQ(seen, want);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "effect explosion.fx"), 10);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "effect debris.fx"), 10);
}

// The files among `named` that the caching asks the disc for, in order, as
// the file layer's own diagnostics of a synchronous access name them
// ("Querying for file info for NAME"), with the two bracket lines in their
// places. The textures of the models and effects, loaded as each is
// cached, are left out; a name asked for twice in a row counts once.
std::vector<std::string> filesAskedFor(const std::string& text, const std::vector<std::string>& named) {
    static const std::string kQuery = "**WARNING** Querying for file info for ";
    std::vector<std::string> asked;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string name;
        if (line.rfind(kQuery, 0) == 0) name = line.substr(kQuery.size());
        else if (line == "CFire::cacheTextures() {" || line == "} CFire::cacheTextures()") name = line;
        else continue;
        if (std::find(named.begin(), named.end(), name) == named.end()) continue;
        if (!asked.empty() && asked.back() == name) continue;
        asked.push_back(name);
    }
    return asked;
}

// The disc access diagnostics on, and a texture cache to load into.
class CScopedDiskDiagnostics {
public:
    CScopedDiskDiagnostics() : saved(gShouldNotHitTheDisk) {
        gShouldNotHitTheDisk = 1;
        if (slotList) {
            CMini3D::resetTextureCache();
        } else {
            initTexture(64);
            madeTextures = true;
        }
    }
    ~CScopedDiskDiagnostics() {
        gShouldNotHitTheDisk = saved;
        if (madeTextures) killTexture();
    }
    CScopedDiskDiagnostics(const CScopedDiskDiagnostics&) = delete;
    CScopedDiskDiagnostics& operator=(const CScopedDiskDiagnostics&) = delete;

private:
    u8 saved;
    bool madeTextures = false;
};

TEST_F(FireCacheTest, TheFilesAreAskedForInTheCachingOrderBetweenTheBrackets) {
    std::string text;
    {
        CScopedDiskDiagnostics record;
        text = fxtest::debugTextOf([] { gFire->cacheTextures(); });
    }
    // The bullet's model ("bullet.smf") is not among them: the demo
    // mission's sentry turret in the hall holds it as its shell from its
    // set-up on, so the caching finds it loaded.
    const std::vector<std::string> want = {
        "CFire::cacheTextures() {",
        "models\\bullettrail.smb",
        "models\\pansc_missle.smb",
        "data\\rocketTrail.fx",
        "models\\muzzleflashdbl.smb",
        "models\\muzzleflashchain.smb",
        "models\\muzzleflash_sg.smb",
        "models\\muzzleflash_nailgun.smb",
        "data\\explosion.fx",
        "data\\debris.fx",
        "art\\BLAST1.tex",
        "art\\BLASTCRACK.tex",
        "art\\LBOLT2.tex",
        "} CFire::cacheTextures()",
        "sound\\RIC-MT0A.sfx",
        "sound\\RIC-MT0B.sfx",
        "sound\\RIC-MT0C.sfx",
        "sound\\RIC-MT0D.sfx",
        "sound\\RIC-MT0E.sfx",
        "sound\\RIC-MT0F.sfx",
        "sound\\RIC-MT0G.sfx",
        "sound\\RIC-MT0H.sfx",
        "sound\\RIC-MT0I.sfx",
        "sound\\GREND-BOUNCE-CT-1.sfx",
    };
    EXPECT_EQ(filesAskedFor(text, want), want) << text;
}

}  // namespace
