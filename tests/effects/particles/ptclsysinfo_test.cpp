// The effect file's system descriptions: the defaults and clamps, the
// current form's system block in every version (written by the effect
// writer, read back field by field) with its damaged forms, and the legacy
// form's keys, counts and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "effects/particles/effectinfo.h"
#include "effects/particles/ptclsysinfo.h"
#include "runtime/files/stream.h"
#include "tests/effects/particles/effects_fixture.h"
#include "tools/lib/fxwriter.h"

namespace {

using fxtest::debugTextOf;

// The first system block of a current-form file (past its header).
void readBlock(const std::string& file, SPtclSysInfo* out) {
    // Skips the header line, reads the file version from the second line and leaves the stream at
    // the system count, where loadCurrent takes over. Only the first system is copied out, so a
    // test that needs a second block drives loadCurrent itself.
    CInStreamMemory in(file.data(), int(file.size()));
    CEffectInfo entry;
    entry.reset();
    in.skipLine(1);
    int version = 0;
    in.scanf("%d\n", &version);
    entry.loadCurrent(in, version);
    *out = entry.systems[0];
}

// The entry is reset first, so a test may load into the same entry again without systems of the
// earlier text showing through. The result is the loader's own answer, which the refusal tests
// rely on.
bool readLegacy(const std::string& text, CEffectInfo* entry) {
    CInStreamMemory in(text.data(), int(text.size()));
    entry->reset();
    return entry->loadLegacy(in);
}

// One legacy system of the lines given (version 2 unless said).
std::string legacyOf(const std::string& lines, int version = 2) {
    // The lines given must end in a newline, because ENDSYSTEM() is appended directly after them
    // and would otherwise become part of the last value.
    return "version=" + std::to_string(version) + "\nnumSystems=1\nBEGINSYSTEM()\n" + lines + "ENDSYSTEM()\n";
}

CVector vec(const fx::Vec& v) { return CVector(v.x, v.y, v.z); }
// Packs alpha into the top byte, then red, green and blue: {200, 10, 20, 30} becomes 0xC80A141E.
uint32_t word(const fx::Colour& c) { return packPtclSysColour(c.a, c.r, c.g, c.b); }

// A system with every field away from its default and inside its range.
fx::System everyField(int version) {
    // Neighbouring fields get different values so that two lines read in the wrong order show up.
    // The values must also stay inside the ranges slam enforces, since the loader clamps what it
    // reads: a LifeVar above Life, for one, would come back changed and fail the comparison.
    fx::System s;
    s.version = version;
    s.Name = "every field";
    s.TextureFilename = "spark.tif";
    // A box keeps three unequal sizes through slam; a sphere type would come back with x copied
    // into y and z.
    s.ShapeType = 4;
    s.BlendMode = 3;
    s.ShapeSize = {1.5f, 2.5f, 3.5f};
    s.ShapeRadiusVar = 0.25f;
    s.Origin = {1, 2, 3};
    s.Velocity = {-4, 5, -6};
    s.Force = {0, -9.5f, 0};
    // A vector of length one: 0.36 + 0.64 = 1.
    s.Direction = {0.6f, 0, 0.8f};
    s.Acceleration = {0.5f, 0.25f, 0.125f};
    s.Frequency = {0.1f, 0.2f, 0.3f};
    s.EmitAngles = {0.4f, 0.5f, 0.6f};
    s.Rate = 12.5f;
    s.PulseFlag = 1;
    s.PulseTimer = 0.75f;
    s.Life = 2.5f;
    s.LifeVar = 0.5f;
    s.StartSize = 0.3f;
    s.SizeVar = 0.1f;
    s.EndSize = 1.7f;
    s.StartColor = {200, 10, 20, 30};
    s.EndColor = {5, 250, 240, 230};
    s.CeilingColor = {1, 2, 3, 4};
    s.Speed = 7.5f;
    s.SpeedVar = -1.5f;
    s.AttractFlag = 1;
    s.AttractPoint = {9, 8, 7};
    s.AttractStrength = 3.25f;
    s.AttachFlag = 1;
    s.Spin = 1.25f;
    s.SpinVar = 0.75f;
    s.UseCollision = 1;
    s.Anchored = 1;
    s.Rotation = 1.5f;
    s.RotationVar = 0.5f;
    s.AnimatedTex = 4;
    s.FramesPerSec = 12;
    s.FrameSize = 16;
    s.NumFrames = 8;
    return s;
}

// Compares floats exactly, so the writer has to print enough digits for each value to read back to
// the same float. Pass false for hasRotationVar where the form stores no such line; the field must
// then hold its default of 0.
void expectSame(const fx::System& w, const SPtclSysInfo& r, bool hasRotationVar) {
    EXPECT_STREQ(r.Name, w.Name.c_str());
    EXPECT_STREQ(r.texture.name, w.TextureFilename.c_str());
    EXPECT_EQ(r.ShapeType, w.ShapeType);
    EXPECT_EQ(r.BlendMode, w.BlendMode);
    EXPECT_EQ(r.ShapeSize, vec(w.ShapeSize));
    EXPECT_EQ(r.ShapeRadiusVar, w.ShapeRadiusVar);
    EXPECT_EQ(r.Origin, vec(w.Origin));
    EXPECT_EQ(r.Velocity, vec(w.Velocity));
    EXPECT_EQ(r.Force, vec(w.Force));
    EXPECT_EQ(r.Direction, vec(w.Direction));
    EXPECT_EQ(r.Acceleration, vec(w.Acceleration));
    EXPECT_EQ(r.Frequency, vec(w.Frequency));
    EXPECT_EQ(r.EmitAngles, vec(w.EmitAngles));
    EXPECT_EQ(r.Rate, w.Rate);
    // The writer holds flags as integers and the loaded system as booleans, so any non-zero number
    // counts as set.
    EXPECT_EQ(r.PulseFlag, w.PulseFlag != 0);
    EXPECT_EQ(r.PulseTimer, w.PulseTimer);
    EXPECT_EQ(r.Life, w.Life);
    EXPECT_EQ(r.LifeVar, w.LifeVar);
    EXPECT_EQ(r.StartSize, w.StartSize);
    EXPECT_EQ(r.SizeVar, w.SizeVar);
    EXPECT_EQ(r.EndSize, w.EndSize);
    EXPECT_EQ(r.StartColor, word(w.StartColor));
    EXPECT_EQ(r.EndColor, word(w.EndColor));
    EXPECT_EQ(r.CeilingColor, word(w.CeilingColor));
    EXPECT_EQ(r.Speed, w.Speed);
    EXPECT_EQ(r.SpeedVar, w.SpeedVar);
    EXPECT_EQ(r.AttractFlag, w.AttractFlag != 0);
    EXPECT_EQ(r.AttractPoint, vec(w.AttractPoint));
    EXPECT_EQ(r.AttractStrength, w.AttractStrength);
    EXPECT_EQ(r.AttachFlag, w.AttachFlag != 0);
    EXPECT_EQ(r.Spin, w.Spin);
    EXPECT_EQ(r.SpinVar, w.SpinVar);
    EXPECT_EQ(r.UseCollision, w.UseCollision != 0);
    EXPECT_EQ(r.Anchored, w.Anchored != 0);
    EXPECT_EQ(r.Rotation, w.Rotation);
    EXPECT_EQ(r.RotationVar, hasRotationVar ? w.RotationVar : 0.0f);
    EXPECT_EQ(r.AnimatedTex, w.AnimatedTex);
    EXPECT_EQ(r.FramesPerSec, w.FramesPerSec);
    EXPECT_EQ(r.FrameSize, w.FrameSize);
    EXPECT_EQ(r.NumFrames, w.NumFrames);
}

TEST(PtclSysInfo, ResetGivesAWhiteAdditiveEmitterOfAHundredASecond) {
    SPtclSysInfo s;
    s.reset();
    EXPECT_STREQ(s.Name, "System");
    EXPECT_STREQ(s.texture.name, "white.tif");
    EXPECT_EQ(s.BlendMode, kBlendOne);
    // Also the upper limit slam allows, so the default passes the clamps unchanged.
    EXPECT_EQ(s.Rate, 100.0f);
    EXPECT_EQ(s.Life, 1.0f);
    EXPECT_EQ(s.StartColor, 0xFFFFFFFFu);
    EXPECT_EQ(s.EndColor, 0u);
    // The lowest value slam allows; in the legacy form a timer of -1 means no pulse.
    EXPECT_EQ(s.PulseTimer, -1.0f);
    EXPECT_EQ(s.Direction, CVector(0, 0, 1));
    EXPECT_EQ(s.ShapeSize, CVector(1, 1, 1));
}

// Each case changes a freshly reset system, runs slam and tests the outcome. Running slam again on
// the result must leave it as it is, which also catches clamps done in the wrong order, where one
// limit depends on another field.
TEST(PtclSysInfo, SlamClampsEachRangeAndTwiceChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(SPtclSysInfo&)> set;
        std::function<bool(const SPtclSysInfo&)> holds;
    };
    const float twoPi = kPtclSysTwoPi;
    // Limits are the same on both sides of zero for vectors, Rate, SpeedVar and RotationVar, while
    // sizes and Speed stop at 0. LifeVar is held by Life: with Life 2, a LifeVar of 5 becomes 2.
    // For the shape, types 1, 5 and 7 copy x into y and z, types 3 and 6 copy x into z only, and 4
    // and 9 keep all three.
    const Case cases[] = {
        {"Force", [](SPtclSysInfo& s) { s.Force = CVector(5e4f, -5e4f, 1); },
         [](const SPtclSysInfo& s) { return s.Force == CVector(36000, -36000, 1); }},
        {"Velocity", [](SPtclSysInfo& s) { s.Velocity = CVector(-1e9f, 0, 4e4f); },
         [](const SPtclSysInfo& s) { return s.Velocity == CVector(-36000, 0, 36000); }},
        {"EmitAngles", [](SPtclSysInfo& s) { s.EmitAngles = CVector(400, -400, 2); },
         [](const SPtclSysInfo& s) { return s.EmitAngles == CVector(360, -360, 2); }},
        {"Frequency", [](SPtclSysInfo& s) { s.Frequency = CVector(0, 4e4f, 0); },
         [](const SPtclSysInfo& s) { return s.Frequency == CVector(0, 36000, 0); }},
        {"Rate high", [](SPtclSysInfo& s) { s.Rate = 150; }, [](const SPtclSysInfo& s) { return s.Rate == 100; }},
        {"Rate low", [](SPtclSysInfo& s) { s.Rate = -150; }, [](const SPtclSysInfo& s) { return s.Rate == -100; }},
        {"sizes", [](SPtclSysInfo& s) { s.StartSize = -1, s.EndSize = 200, s.SizeVar = 101; },
         [](const SPtclSysInfo& s) { return s.StartSize == 0 && s.EndSize == 100 && s.SizeVar == 100; }},
        {"Life", [](SPtclSysInfo& s) { s.Life = 30; }, [](const SPtclSysInfo& s) { return s.Life == 10; }},
        {"LifeVar against Life", [](SPtclSysInfo& s) { s.Life = 2, s.LifeVar = 5; },
         [](const SPtclSysInfo& s) { return s.LifeVar == 2; }},
        {"speeds", [](SPtclSysInfo& s) { s.Speed = -1, s.SpeedVar = -6000; },
         [](const SPtclSysInfo& s) { return s.Speed == 0 && s.SpeedVar == -5000; }},
        {"ShapeRadiusVar", [](SPtclSysInfo& s) { s.ShapeRadiusVar = 600; },
         [](const SPtclSysInfo& s) { return s.ShapeRadiusVar == 500; }},
        {"PulseTimer", [](SPtclSysInfo& s) { s.PulseTimer = -5; },
         [](const SPtclSysInfo& s) { return s.PulseTimer == -1; }},
        {"rotations", [](SPtclSysInfo& s) { s.Rotation = 7, s.RotationVar = -7; },
         [twoPi](const SPtclSysInfo& s) { return s.Rotation == twoPi && s.RotationVar == -twoPi; }},
        {"sphere shell sizes", [](SPtclSysInfo& s) { s.ShapeType = 1, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 2, 2); }},
        {"hemisphere sizes", [](SPtclSysInfo& s) { s.ShapeType = 5, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 2, 2); }},
        {"sphere volume sizes", [](SPtclSysInfo& s) { s.ShapeType = 7, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 2, 2); }},
        {"disc sizes", [](SPtclSysInfo& s) { s.ShapeType = 3, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 3, 2); }},
        {"ring sizes", [](SPtclSysInfo& s) { s.ShapeType = 6, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 3, 2); }},
        {"box sizes", [](SPtclSysInfo& s) { s.ShapeType = 4, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 3, 4); }},
        {"ellipsoid sizes", [](SPtclSysInfo& s) { s.ShapeType = 9, s.ShapeSize = CVector(2, 3, 4); },
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(2, 3, 4); }},
    };
    for (const Case& c : cases) {
        SPtclSysInfo s;
        s.reset();
        c.set(s);
        s.slam();
        EXPECT_TRUE(c.holds(s)) << c.what;
        // Starts from the already clamped system and compares whole objects byte by byte, so a
        // second pass that moves a field the case does not name is caught too.
        SPtclSysInfo again = s;
        again.slam();
        EXPECT_EQ(memcmp(&again, &s, sizeof s), 0) << c.what;
    }
}

TEST(PtclSysInfo, EveryFieldRoundTripsThroughTheCurrentFormOfEachVersion) {
    // Both versions carry the RotationVar line, hence the true passed to expectSame.
    for (int version : {4, 5}) {
        const fx::System w = everyField(version);
        SPtclSysInfo r;
        readBlock(fx::write(fxtest::effectOf({w})), &r);
        expectSame(w, r, true);
    }
    // A version 3 block has no RotationVar line: the block after it reads
    // from its own first line.
    fx::System three = everyField(3), next = everyField(4);
    next.Name = "after";
    // Differs from the first block's 0.5, so a value carried over from it cannot pass for this
    // one.
    next.RotationVar = 0.25f;
    const std::string file = fx::write(fxtest::effectOf({three, next}));
    CInStreamMemory in(file.data(), int(file.size()));
    CEffectInfo entry;
    entry.reset();
    // Passes the header line and the file version line; the version is handed to loadCurrent
    // directly instead of being read.
    in.skipLine(2);
    entry.loadCurrent(in, 2);
    ASSERT_EQ(entry.systemCount, 2);
    expectSame(three, entry.systems[0], false);
    expectSame(next, entry.systems[1], true);
}

TEST(PtclSysInfo, TheShapeBlockOfEachVersionSetsTheShapeSize) {
    // The radius and the three vector components are all different numbers, so the expected size
    // tells which of them was used for each axis.
    struct Case {
        int version, type;
        float radius;
        CVector want;
    };
    // In version 3 the type decides between radius and vector: a sphere of radius 2.5 ignores (7,
    // 8, 9), while a box ignores the radius. Version 5 takes the vector for both types listed, and
    // slam then turns the sphere's (7, 8, 9) into (7, 7, 7).
    const Case cases[] = {
        {3, 1, 2.5f, CVector(2.5f, 2.5f, 2.5f)},  // the radius, whatever the vector
        {3, 2, 2.5f, CVector(7, 0, 9)},           // a plane keeps no height
        {3, 3, 2.5f, CVector(7, 0, 7)},           // a disc: no height, z from x
        {3, 6, 2.0f, CVector(2, 0, 2)},           // a ring of the radius
        {3, 4, 2.5f, CVector(7, 8, 9)},           // a box keeps the vector
        {1, 1, 1.0f, CVector(1, 1, 1)},
        {5, 1, 2.5f, CVector(7, 7, 7)},           // the vector, then slam copies x
        {5, 4, 2.5f, CVector(7, 8, 9)},
    };
    for (const Case& c : cases) {
        fx::System s;
        s.version = c.version;
        s.ShapeType = c.type;
        s.ShapeRadius = c.radius;
        s.ShapeSize = {7, 8, 9};
        SPtclSysInfo r;
        readBlock(fx::write(fxtest::effectOf({s})), &r);
        EXPECT_EQ(r.ShapeSize, c.want) << "version " << c.version << " type " << c.type;
    }
}

TEST(PtclSysInfo, CurrentColoursAreMaskedChannelByChannel) {
    fx::System s;
    // Channels are cut to their low eight bits, not clamped: 300 is 256 + 44 and leaves 44, or
    // 0x2C, and -1 leaves 0xFF. Clamping would have given 0xFF and 0x00.
    s.StartColor = {300, -1, 0, 128};
    SPtclSysInfo r;
    readBlock(fx::write(fxtest::effectOf({s})), &r);
    EXPECT_EQ(r.StartColor, 0x2CFF0080u);
    // 256 has nothing in its low eight bits, so red becomes 0; without the mask its ninth bit
    // would run into the alpha byte.
    EXPECT_EQ(packPtclSysColour(0xFF, 256, 0x12, 0x34), 0xFF001234u);
}

// Loading a bad block ends the process, so each load runs in a child that must exit with code 10
// and print text matching the message. The parent goes on to the next case.
TEST(PtclSysInfoDeathTest, AnUnreadableBlockOrABadVersionIsFatal) {
    const std::string good = fx::write(fxtest::effectOf({fx::System()}));
    struct Case {
        std::string file;
        const char* message;
    };
    // Both labels are six characters long with their newline, so cutting at the position plus 6
    // ends the file right after the label, with no value line to read.
    const size_t rate = good.find("Rate:\n");
    const size_t name = good.find("Name:\n");
    std::string badVersion = fx::write(fxtest::effectOf({fx::System()}));
    fx::System six;
    // One above the highest block version these tests load; 0 below is one under the lowest.
    six.version = 6;
    fx::System zero;
    zero.version = 0;
    std::string twoNumbers = good, threeChannels = good;
    // The lengths 6 and 16 count the newline, which the replacement puts back. The number of lines
    // stays the same, so the failure comes from the missing component and not from lines having
    // shifted.
    twoNumbers.replace(twoNumbers.find("0,0,1\n"), 6, "0,0\n");
    threeChannels.replace(threeChannels.find("255,255,255,255\n"), 16, "255,255,255\n");
    const Case cases[] = {
        {good.substr(0, rate + 6), "SParticleSysInfo::loadText - Corrput"},    // ends before a value
        {good.substr(0, name + 6), "SParticleSysInfo::loadText - Corrput"},    // a name line at the end
        {twoNumbers, "SParticleSysInfo::loadText - Corrput"},                  // a vector of two
        {threeChannels, "SParticleSysInfo::loadText - Corrput"},               // a colour of three
        {fx::write(fxtest::effectOf({six})), "SParticleSysInfo::load - Bad version 6"},
        {fx::write(fxtest::effectOf({zero})), "SParticleSysInfo::load - Bad version 0"},
    };
    for (const Case& c : cases) {
        SPtclSysInfo r;
        EXPECT_EXIT(readBlock(c.file, &r), testing::ExitedWithCode(10), c.message);
    }
}

TEST(PtclSysInfo, LegacyKeysStoreAsTheFormSays) {
    // Longer than the 63 characters a name keeps. The case also sets Life on the next line, which
    // shows that the rest of an overlong line is not taken for a new key.
    const std::string seventy(70, 'n');
    struct Case {
        const char* what;
        // Placed between the BEGINSYSTEM() and ENDSYSTEM() lines, in this order. Order matters:
        // ShapeSize takes effect for a plane only once ShapeType has been read, and a later
        // ShapeRadius overwrites all three sizes.
        std::string lines;
        // The file version, which decides whether the animation keys are read: version 1 leaves
        // them at 0, version 2 stores them.
        int version;
        std::function<bool(const SPtclSysInfo&)> holds;
    };
    // An empty value keeps the default, so "Life=" stays 1, but text that is no number stores 0,
    // so "Speed=fast" gives 0. A blank before the equals sign stops the key from being recognised,
    // and Rate stays 100. Whole numbers drop their fraction, 12.5 becoming 12, and too large ones
    // stop at 2147483647. Clamps run after reading: Life 30 becomes 10 first, and LifeVar 12 is
    // then held to that 10.
    const Case cases[] = {
        {"a whole Rate", "Rate=12.5\n", 2, [](const SPtclSysInfo& s) { return s.Rate == 12.0f; }},
        {"degrees", "EmitAngles=90 0 0\nFrequency=0 180 0\n", 2,
         [](const SPtclSysInfo& s) {
             // The first comparison uses the same constant as the conversion and would pass with a
             // wrong one, so the second checks the result against a quarter turn written out in
             // radians.
             return s.EmitAngles == CVector(90 * kPtclSysDegreesToRadians, 0, 0) &&
                    std::fabs(s.EmitAngles.x - 1.5707964f) < 1e-6f && s.Frequency.y == 180 * kPtclSysDegreesToRadians;
         }},
        {"a blank before the =", "Rate =5\n", 2, [](const SPtclSysInfo& s) { return s.Rate == 100.0f; }},
        {"a key without a value", "Life=\nName=\nStartColor=\n", 2,
         [](const SPtclSysInfo& s) { return s.Life == 1.0f && !strcmp(s.Name, "System") && s.StartColor == ~0u; }},
        {"a long name", "Name=" + seventy + "\nTextureFilename=" + seventy + "\nLife=3\n", 2,
         [](const SPtclSysInfo& s) {
             return strlen(s.Name) == 63 && strlen(s.texture.name) == 63 && s.Life == 3.0f;
         }},
        {"ShapeSize of a point", "ShapeSize=1 2 3\n", 2, [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(1, 1, 1); }},
        {"ShapeSize of a plane", "ShapeType=2\nShapeSize=1 2 3\n", 2,
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(1, 2, 3); }},
        {"ShapeRadius after ShapeSize", "ShapeType=4\nShapeSize=1 2 3\nShapeRadius=5\n", 2,
         [](const SPtclSysInfo& s) { return s.ShapeSize == CVector(5, 5, 5); }},
        {"a pulse", "PulseTimer=2\n", 2, [](const SPtclSysInfo& s) { return s.PulseFlag && s.PulseTimer == 2; }},
        {"no pulse", "PulseTimer=-1\n", 2, [](const SPtclSysInfo& s) { return !s.PulseFlag; }},
        {"animation keys of version 1", "AnimatedTex=3\nNumFrames=4\n", 1,
         [](const SPtclSysInfo& s) { return s.AnimatedTex == 0 && s.NumFrames == 0; }},
        {"animation keys of version 2", "AnimatedTex=3\nNumFrames=4\nFramesPerSec=8\n", 2,
         [](const SPtclSysInfo& s) { return s.AnimatedTex == 3 && s.NumFrames == 4 && s.FramesPerSec == 8; }},
        {"masked colours", "StartColor=300 -1 0 0\n", 2, [](const SPtclSysInfo& s) { return s.StartColor == 0x2CFF0000u; }},
        {"a short colour", "EndColor=128\n", 2, [](const SPtclSysInfo& s) { return s.EndColor == 0x80000000u; }},
        {"a short vector", "Origin=4\n", 2, [](const SPtclSysInfo& s) { return s.Origin == CVector(4, 0, 0); }},
        {"no number", "Speed=fast\nShapeType=x\n", 2, [](const SPtclSysInfo& s) { return s.Speed == 0 && s.ShapeType == 0; }},
        {"a huge integer", "NumFrames=99999999999\n", 2, [](const SPtclSysInfo& s) { return s.NumFrames == 2147483647; }},
        {"clamped after reading", "Life=30\nLifeVar=12\n", 2,
         [](const SPtclSysInfo& s) { return s.Life == 10 && s.LifeVar == 10; }},
        {"flags", "AttractFlag=2\nAttachFlag=1\nUseCollision=1\nAnchored=1\n", 2,
         [](const SPtclSysInfo& s) { return s.AttractFlag && s.AttachFlag && s.UseCollision && s.Anchored; }},
    };
    for (const Case& c : cases) {
        CEffectInfo entry;
        // Stops the test at the first text that fails to load, since the checks below would then
        // describe a system that was not read.
        ASSERT_TRUE(readLegacy(legacyOf(c.lines, c.version), &entry)) << c.what;
        EXPECT_EQ(entry.systemCount, 1) << c.what;
        EXPECT_TRUE(c.holds(entry.systems[0])) << c.what;
    }
}

TEST(PtclSysInfo, EveryLegacyFieldRoundTripsThroughTheWriter) {
    fx::System w = everyField(5);
    w.ShapeType = 2;  // a plane keeps its ShapeSize in the legacy form
    // The legacy form reads Rate as a whole number, so the 12.5 of everyField would come back as
    // 12.
    w.Rate = 12;
    CEffectInfo entry;
    fx::Effect e = fxtest::effectOf({w}, fx::Form::Legacy);
    ASSERT_TRUE(readLegacy(fx::write(e), &entry));
    const SPtclSysInfo& r = entry.systems[0];
    // What the legacy form has no key for keeps its default.
    w.Acceleration = {};
    w.Rotation = w.RotationVar = 0;
    // The legacy form has no line for the flag; it follows from the timer, and a timer of 0.75
    // turns it on.
    w.PulseFlag = w.PulseTimer > 0;
    // The angles go out in degrees and come back in radians, which can cost the last bit. The
    // originals are kept here and the loaded values put into w, so that the exact comparison in
    // expectSame passes for these two fields; they are then checked against the originals with a
    // tolerance.
    const fx::Vec angles = w.EmitAngles, turning = w.Frequency;
    w.EmitAngles = {r.EmitAngles.x, r.EmitAngles.y, r.EmitAngles.z};
    w.Frequency = {r.Frequency.x, r.Frequency.y, r.Frequency.z};
    // The legacy form has no key for RotationVar, so the loaded field must still be 0.
    expectSame(w, r, false);
    // Degrees are exact to a float's step.
    EXPECT_NEAR(r.EmitAngles.x, angles.x, 1e-6);
    EXPECT_NEAR(r.EmitAngles.z, angles.z, 1e-6);
    EXPECT_NEAR(r.Frequency.y, turning.y, 1e-6);
}

TEST(PtclSysInfo, LegacyCountsKeepFiveAndRunTheClampsOnEveryWayOut) {
    // Three declared, two written: the third slot runs with its defaults.
    CEffectInfo entry;
    // The comment line and the empty line between the blocks must be passed over without ending
    // the load.
    ASSERT_TRUE(readLegacy("version=2\nnumSystems=3\nBEGINSYSTEM()\nName=a\nENDSYSTEM()\n"
                           "// between\n\nBEGINSYSTEM()\nName=b\nENDSYSTEM()\n",
                           &entry));
    // The count is the declared one, not the number of blocks found, so slot 2 counts as a system
    // although no block filled it.
    EXPECT_EQ(entry.systemCount, 3);
    EXPECT_STREQ(entry.systems[1].Name, "b");
    EXPECT_STREQ(entry.systems[2].Name, "System");
    EXPECT_EQ(entry.systems[2].Rate, 100.0f);
    EXPECT_EQ(entry.systems[2].BlendMode, kBlendOne);
    EXPECT_EQ(entry.systems[2].StartColor, 0xFFFFFFFFu);

    // Seven declared, six written: five kept, the sixth stops the load,
    // which still clamps.
    std::string six = "version=2\nnumSystems=7\n";
    for (int i = 0; i < 6; ++i)
        six += "BEGINSYSTEM()\nName=s" + std::to_string(i) + "\nLife=2\nLifeVar=5\nENDSYSTEM()\n";
    // Starts as false so that the true below has to come from the load, which reports success even
    // though it stopped at the sixth block.
    bool ok = false;
    const std::string said = debugTextOf([&] { ok = readLegacy(six, &entry); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(said, "PARTICLE MANAGER: Trying to load too many systems! Stopped at 5.\n");
    EXPECT_EQ(entry.systemCount, 5);
    for (int i = 0; i < 5; ++i) {
        // The five kept are the first five of the file, in its order.
        EXPECT_EQ(entry.systems[i].Name, "s" + std::to_string(i));
        EXPECT_EQ(entry.systems[i].LifeVar, 2.0f);
    }
}

TEST(PtclSysInfo, CurrentCountsKeepFiveAndANegativeOneReadsNone) {
    // Two more than an entry holds. The names number the blocks, so s4 in the last slot shows that
    // the first five were kept in order.
    std::vector<fx::System> seven(7);
    for (size_t i = 0; i < seven.size(); ++i) seven[i].Name = "s" + std::to_string(i);
    const std::string file = fx::write(fxtest::effectOf(seven));
    CInStreamMemory in(file.data(), int(file.size()));
    CEffectInfo entry;
    entry.reset();
    in.skipLine(2);
    entry.loadCurrent(in, 2);
    EXPECT_EQ(entry.systemCount, 5);
    EXPECT_STREQ(entry.systems[4].Name, "s4");

    fx::Effect negative = fxtest::effectOf({fx::System()});
    // Changes only the count that is written; the block itself still follows it in the file and
    // must be left unread. The legacy form differs here, as it refuses a negative count.
    negative.count = -3;
    const std::string none = fx::write(negative);
    CInStreamMemory in2(none.data(), int(none.size()));
    entry.reset();
    in2.skipLine(2);
    entry.loadCurrent(in2, 2);
    EXPECT_EQ(entry.systemCount, 0);
}

TEST(PtclSysInfo, LegacyFilesAreRefusedWithTheirReasons) {
    struct Case {
        // The whole debug output is compared, so a second message or a missing newline also fails
        // the case. The first two messages end without one.
        std::string text, message;
    };
    // The version and count messages appear for texts that reach a BEGINSYSTEM() line. An empty
    // text has neither version nor count, yet it reports the missing ENDSYSTEM() instead. A count
    // of -2 is treated like one that was never given.
    const Case cases[] = {
        {"numSystems=1\nBEGINSYSTEM()\nENDSYSTEM()\n", "PARTICLE MANAGER: No version specified! Load Failed..."},
        {"version=2\nBEGINSYSTEM()\nENDSYSTEM()\n",
         "PARTICLE MANAGER: Number of systems to load not specified! Load Failed..."},
        {"version=2\nnumSystems=-2\nBEGINSYSTEM()\nENDSYSTEM()\n",
         "PARTICLE MANAGER: Number of systems to load not specified! Load Failed..."},
        {"version=2\nnumSystems=1\nBEGINSYSTEM()\nName=a\n", "PARTICLE MANAGER: No ENDSYSTEM() tag found! Load fail...\n"},
        {"version=2\nnumSystems=1\n", "PARTICLE MANAGER: No ENDSYSTEM() tag found! Load fail...\n"},
        {"", "PARTICLE MANAGER: No ENDSYSTEM() tag found! Load fail...\n"},
    };
    for (const Case& c : cases) {
        CEffectInfo entry;
        // Starts as true so that a refusal has to come from the loader's return value.
        bool ok = true;
        EXPECT_EQ(debugTextOf([&] { ok = readLegacy(c.text, &entry); }), c.message);
        EXPECT_FALSE(ok) << c.message;
    }
}

}  // namespace
