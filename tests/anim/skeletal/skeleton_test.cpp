// Skeleton files through the writer and the loader, their checks, the
// manager of 10 with its '_skl' handler, lookups and frame tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/skeletal/skeleton.h"
#include "tests/support/anim_fixture.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/skbwriter.h"

namespace {

using animtest::AnimTest;
using animtest::fourBoneSkeleton;
using animtest::loadSkeleton;
using animtest::patchLE32;
using animtest::rkey;
using animtest::vkey;

class SkeletonTest : public AnimTest {};

// Loads motion 1 (walk) with a non-empty list of every kind, so the round trip has values to
// compare and the damage tests have real counts to patch. Motion 0 stays as the fixture made it.
skb::Skeleton richSkeleton() {
    skb::Skeleton s = fourBoneSkeleton();
    skb::Motion& walk = s.motions[1];
    walk.fps = 24;
    // After the target state, the values are type, motion, frame, duration and flag; the round
    // trip reads the first transition back as type 6, frame -1, 0.25 and flag 1.
    walk.transitions = {{0, 6, 0, -1.0f, 0.25f, 1}, {1, 2, 1, 3.0f, 0, 0}};
    walk.signals = {{5, 11}, {15, 12}};
    walk.zones = {7, 14};
    // Y goes from 1 at frame 0 to 2 at frame 10, so the sample at frame 5 must be 1.5.
    walk.tracks[0].origin = {vkey(0, 0, 1, 0), vkey(10, 0, 2, 0)};
    walk.tracks[3].scale = {vkey(4, 2, 2, 2)};
    return s;
}

TEST_F(SkeletonTest, WriterRoundTrip) {
    const std::vector<uint8_t> bytes = skb::writeSkeleton(richSkeleton());
    CSkeleton s;
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    s.loadStreamBinary(in, "chars\\hero.skb");
    // The loader must stop exactly at the end of what the writer produced. A difference here means
    // the two disagree on the layout even if the fields below happen to match.
    EXPECT_EQ(in.tell(), int(bytes.size()));
    // The extension changes from the disc's to the game's, while the directory stays in the name.
    EXPECT_STREQ(s.name, "chars\\hero.skl");
    ASSERT_EQ(s.boneCount, 4);
    EXPECT_STREQ(s.bones[2].name, "hand");
    EXPECT_EQ(s.bones[2].parent, 1);
    EXPECT_EQ(s.bones[0].parent, -1);
    ASSERT_EQ(s.stateCount, 2);
    EXPECT_STREQ(s.stateNames[1], "walk");
    ASSERT_EQ(s.getMotionCount(), 2);
    const CSkeletalAnimation* walk = s.motion(1);
    EXPECT_STREQ(walk->name, "walk");
    EXPECT_EQ(walk->fps, 24.0f);
    EXPECT_EQ(walk->state, 1);
    EXPECT_EQ(walk->frameCount, 21);
    // Frames count from 0, so the last of 21 is frame 20 and this motion exits on its last frame.
    EXPECT_EQ(walk->exitFrame, 20);
    EXPECT_EQ(walk->endTransition.type, 1);
    EXPECT_EQ(walk->endTransition.motion, 1);
    ASSERT_EQ(walk->transitionCount, 2);
    EXPECT_EQ(walk->transitions[0].type, 6);
    EXPECT_EQ(walk->transitions[0].frame, -1.0f);
    EXPECT_EQ(walk->transitions[0].duration, 0.25f);
    EXPECT_EQ(walk->transitions[0].flag, 1);
    EXPECT_EQ(walk->transitions[1].targetState, 1);
    ASSERT_EQ(walk->signalCount, 2);
    EXPECT_EQ(walk->signals[1].frame, 15);
    EXPECT_EQ(walk->signals[1].id, 12);
    ASSERT_EQ(walk->zoneCount, 2);
    EXPECT_EQ(walk->zones[1], 14);
    EXPECT_EQ(walk->trackCount, 4);
    EXPECT_EQ(walk->rotation[1].count, 2);
    EXPECT_EQ(walk->origin[0].count, 2);
    EXPECT_EQ(walk->scale[3].count, 1);
    EXPECT_EQ(walk->displacement.count, 2);
    // The keys read back in the host's order.
    animtest::expectNear(walk->origin[0].vector(5, CVector(0, 0, 0)), 0, 1.5f, 0);
    // Frame 20 is the last displacement key itself, so its z of 10 comes back without
    // interpolation.
    animtest::expectNear(walk->displacement.vector(20, CVector(0, 0, 0)), 0, 0, 10);
    // A quaternion holds half the angle: the arm's 90 degrees about Y give cos 45 = sin 45 =
    // sqrt(0.5) in w and y.
    const float h = std::sqrt(0.5f);
    animtest::expectSameRotation(walk->rotation[1].quat(20), CQuat(h, 0, h, 0), 1e-6f);
}

TEST_F(SkeletonTest, TheTextDescriptionBuildsTheSameFile) {
    // Parents, states and jump targets are given by name, with - for a bone without a parent. The
    // last number of a rot line is the turn about Y in degrees, so 90 here is the rotation the
    // round trip samples at frame 20.
    const char* text =
        "bone root -\nbone arm root\nbone hand arm\nbone leg root\nstate stand\nstate walk\n"
        "motion stand stand 30 11 10\nend jump stand 0 0\n"
        "motion walk walk 30 21 20\nend jump walk 0 0\nrot arm 0 0 0 0\nrot arm 20 0 0 90\n"
        "move 0 0 0 0\nmove 20 0 0 10\n";
    skb::Skeleton parsed;
    std::string error;
    ASSERT_TRUE(skb::parseSkeletonText(text, &parsed, &error)) << error;
    // Comparing the written bytes covers every field the writer puts out, so a value the parser
    // drops or misplaces shows up without a check of its own.
    EXPECT_EQ(skb::writeSkeleton(parsed), skb::writeSkeleton(fourBoneSkeleton()));
    // This text uses state b without declaring it. The next one declares its state but ends in a
    // jump to an unknown motion, and the error has to name that motion.
    EXPECT_FALSE(skb::parseSkeletonText("motion a b 30 1 0\n", &parsed, &error));
    EXPECT_FALSE(skb::parseSkeletonText("state s\nmotion a s 30 1 0\nend jump nowhere 0 0\n", &parsed, &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos);
}

TEST_F(SkeletonTest, AMotionWithoutKeysLoads) {
    skb::Skeleton s = fourBoneSkeleton();
    // Four empty tracks keep one track per bone, so only the keys are gone. The key block pointer
    // is then null, and sampling must give the identity rotation or the caller's fallback vector
    // without reading through it.
    s.motions[1].tracks.assign(4, skb::Track());
    s.motions[1].displacement.clear();
    CSkeleton* loaded = loadSkeleton(s, "bare.skl");
    ASSERT_NE(loaded, nullptr);
    const CSkeletalAnimation* m = loaded->motion(1);
    EXPECT_EQ(m->keyBlock, nullptr);
    animtest::expectSameRotation(m->rotation[2].quat(3), CQuat(1, 0, 0, 0));
    animtest::expectNear(m->scale[2].vector(3, kHomePoseBoneScale), 1, 1, 1);
}

// A damaged file is refused with the loader's own message, naming the file
// and the limit it broke; nothing is read past the storage.
TEST_F(SkeletonTest, CountsPastTheirCapacityAreFatal) {
    // The writer fills this with the byte offset of each count, so a case can damage one field and
    // leave the rest of the file valid.
    skb::Layout L;
    const std::vector<uint8_t> good = skb::writeSkeleton(richSkeleton(), &L);
    const skb::MotionLayout& walk = L.motions[1];
    struct Case {
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {L.boneCount, 121, "damaged.skb: 121 bones, the limit is 120"},
        {L.stateCount, 401, "damaged.skb: 401 states, the limit is 400"},
        {walk.signalCount, 16, "damaged.skb: 16 signals, the limit is 15"},
        {walk.zoneCount, 11, "damaged.skb: 11 zone boundaries, the limit is 10"},
        {walk.trackCount, 121, "damaged.skb: 121 tracks, the limit is 120"},
        // The first track's rotation list runs past the key block.
        {walk.listCounts, 1000, "damaged.skb: motion walk: a list of 1000 keys runs past the end of its"},
        // The totals say the block is smaller than the lists.
        {walk.keyTotals, 0, "damaged.skb: motion walk: a list of [0-9]+ keys runs past the end of its 0-byte key block"},
        {walk.displacementCount, 3, "runs past the end of its"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<uint8_t> bad = good;
        patchLE32(bad, c.at, c.value);
        // The key totals are two 32-bit words side by side. Both must be 0 for the 0-byte block
        // the message names.
        if (c.at == walk.keyTotals) patchLE32(bad, c.at + 4, 0);
        // The block runs in a child process, so the loader's exit with code 10 ends only that
        // child and the next case can go on. The message is matched as a regular expression, which
        // is why one case can use [0-9]+ for the count.
        EXPECT_EXIT(
            {
                CSkeleton s;
                CInStreamMemory in(bad.data(), int(bad.size()));
                s.loadStreamBinary(in, "damaged.skb");
            },
            testing::ExitedWithCode(10), c.message);
    }
}

TEST_F(SkeletonTest, BadVersionsParentsAndShortFilesAreFatal) {
    skb::Layout L;
    const std::vector<uint8_t> good = skb::writeSkeleton(richSkeleton(), &L);
    for (uint32_t version : {1u, 3u}) {
        std::vector<uint8_t> bad = good;
        patchLE32(bad, 0, version);
        EXPECT_EXIT(loadSkeleton(bad, "v.skb"), testing::ExitedWithCode(10),
                    "CSkeleton::loadStreamBinary - bad version");
    }
    // A bone whose parent comes after it.
    std::vector<uint8_t> bad = good;
    // The version and bone count take 8 bytes, and each bone takes 36: 32 of name, then its
    // parent. Byte 8 + 36 + 32 = 76 is therefore the parent of bone 1, and the value 2 hangs the
    // arm on the hand that follows it.
    patchLE32(bad, 8 + 36 + 32, 2);
    EXPECT_EXIT(loadSkeleton(bad, "p.skb"), testing::ExitedWithCode(10),
                "p.skb: bone 1 \\(arm\\) has parent 2, which does not come before it");
    // The cuts fall inside the bone count, 6 bytes into the first state's name, 3 bytes into
    // walk's key block, and 1 byte before the end.
    for (size_t cut : {size_t(6), L.stateCount + 10, L.motions[1].keyBlock + 3, good.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> shortFile(good.begin(), good.begin() + long(cut));
        EXPECT_EXIT(loadSkeleton(shortFile, "short.skb"), testing::ExitedWithCode(10),
                    "short.skb: Unexpected end of data");
    }
}

TEST_F(SkeletonTest, NamesFillingTheirFieldsStayTerminated) {
    skb::Skeleton s = fourBoneSkeleton();
    std::vector<uint8_t> bytes = skb::writeSkeleton(s);
    // Bone 0's 32 bytes and state 0's 30 bytes all letters.
    for (int i = 0; i < 32; ++i) bytes[8 + i] = 'b';
    // State names start after the 8-byte head, four bones of 36 bytes and the 4-byte state count:
    // 8 + 144 + 4 = 156.
    const size_t states = 8 + 4 * 36 + 4;
    for (int i = 0; i < 30; ++i) bytes[states + i] = 's';
    CSkeleton* loaded = loadSkeleton(bytes, "long.skl");
    ASSERT_NE(loaded, nullptr);
    // Building a string reads up to the terminator, so a name stored without one would run on into
    // the bytes after it and compare unequal. Bone 1 is checked below to show its neighbour's full
    // name left it alone.
    EXPECT_EQ(std::string(loaded->bones[0].name), std::string(32, 'b'));
    EXPECT_EQ(std::string(loaded->stateNames[0]), std::string(30, 's'));
    EXPECT_STREQ(loaded->bones[1].name, "arm");
}

// One skeleton in two packages, named by its disc name in one and by its
// game name in the other, takes one slot; an eleventh skeleton is fatal.
TEST_F(SkeletonTest, TheManagerKeepsOneSlotPerBaseName) {
    const std::vector<uint8_t> bytes = skb::writeSkeleton(fourBoneSkeleton());
    CSkeleton* a = loadSkeleton(bytes, "hero.skb");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "hero.skl");
    // The same bytes under another case, extension or directory must give back the first object,
    // not a second copy.
    CSkeleton* b = loadSkeleton(bytes, "HERO.skl");
    CSkeleton* c = loadSkeleton(bytes, "chars\\hero.skb");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    int used = 0;
    for (CSkeleton* s : skeletonList) used += s != nullptr;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(getSkeleton("hero.skl"), a);
    // hero already holds one slot, so starting at 1 adds nine new names, s1 to s9, and fills all
    // ten.
    for (int i = 1; i < kSkeletonManagerSize; ++i) loadSkeleton(bytes, ("s" + std::to_string(i) + ".skl").c_str());
    EXPECT_EXIT(loadSkeleton(bytes, "eleventh.skl"), testing::ExitedWithCode(10),
                "Can't load eleventh.skl because skeleton manager is full.  \\(Size is 10\\)");
    resetSkeletonManager();
    for (CSkeleton* s : skeletonList) EXPECT_EQ(s, nullptr);
}

TEST_F(SkeletonTest, SkeletonsLoadFromTheDiscByTheirGameName) {
    ScratchDisc disc;
    // The file lies on the disc as .skb and is asked for as .skl: the first request loads it, and
    // a later one in another case finds the same object. The fatal message for ghost names the
    // .skb, the name it tried to open.
    disc.put("data\\troll.skb", skb::writeSkeleton(fourBoneSkeleton()));
    CSkeleton* s = getSkeleton("troll.skl");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "troll.skl");
    EXPECT_EQ(s->boneCount, 4);
    EXPECT_EQ(getSkeleton("TROLL.SKL"), s);
    EXPECT_EXIT(getSkeleton("ghost.skl"), testing::ExitedWithCode(10), "CSkeleton::load - Can't open ghost.skb");
}

TEST_F(SkeletonTest, LookupsByName) {
    CSkeleton* s = loadSkeleton(fourBoneSkeleton(), "look.skl");
    ASSERT_NE(s, nullptr);
    // Lookups ignore case. The last argument decides what a miss does: 0 or false returns -1, 1 or
    // true ends the program with a message naming what was sought.
    EXPECT_EQ(s->findBoneByName("HAND", 0), 2);
    EXPECT_EQ(s->findBoneByName("tail", 0), -1);
    EXPECT_EQ(s->findStateByName("Walk", false), 1);
    EXPECT_EQ(s->findStateByName("fly", false), -1);
    EXPECT_EQ(s->findMotionByName("STAND", false), 0);
    EXPECT_EQ(s->findMotionByName("swim", false), -1);
    EXPECT_EXIT(s->findBoneByName("tail", 1), testing::ExitedWithCode(10), "Can't find bone tail in skeleton look.skl!");
    EXPECT_EXIT(s->findStateByName("fly", true), testing::ExitedWithCode(10), "Can't find state \"fly\" in motion list");
    EXPECT_EXIT(s->findMotionByName("swim", true), testing::ExitedWithCode(10),
                "Can't find motion \"swim\" in motion list");
    // With two motions the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EXIT(s->motion(2), testing::ExitedWithCode(10),
                "CSkeleton::motion - invalid index 2, count=2 skeleton=look.skl");
    EXPECT_EXIT(s->motion(-1), testing::ExitedWithCode(10), "invalid index -1");
}

// Which frames make up a requested frame: past the last frame a jump at the
// end blends into the motion it leads to.
TEST_F(SkeletonTest, FrameTweens) {
    skb::Skeleton sk = fourBoneSkeleton();
    sk.motions[0].end = {0, 1, 1, 4.0f, 0, 0};   // stand jumps to walk frame 4
    sk.motions[1].end = {0, 6, 0, 0.0f, 0.5f, 0}; // walk tweens into stand
    CSkeleton* s = loadSkeleton(sk, "tween.skl");
    ASSERT_NE(s, nullptr);
    struct Case {
        int motion;
        float frame;
        int ma;
        float fa;
        int mb;
        float fb;
        float blend;
    } cases[] = {
        {0, -3.0f, 0, 0, 0, 0, 0},
        {0, 0.0f, 0, 0, 0, 0, 0},
        {0, 4.5f, 0, 4.5f, 0, 4.5f, 0},
        {0, 10.0f, 0, 10, 1, 4, 0},        // on the last frame: no blend yet
        {0, 10.25f, 0, 10, 1, 4, 0.25f},   // a quarter into the jump
        {0, 10.9995f, 1, 4, 1, 4, 0},      // all the way: the next motion alone
        {1, 20.5f, 1, 20, 1, 20, 0},       // a tween at the end is no jump
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motion << " @ " << c.frame);
        int ma, mb;
        float fa, fb, blend;
        // Both motion and frame pairs are filled in even when nothing blends, and blend is the
        // weight of the second. Stand ends on frame 10, so 10.25 gives stand 10 and walk 4 with
        // weight 0.25, while 10.9995 counts as arrived and gives walk 4 twice with weight 0.
        s->computeFrameTween(c.motion, c.frame, &ma, &fa, &mb, &fb, &blend);
        EXPECT_EQ(ma, c.ma);
        EXPECT_FLOAT_EQ(fa, c.fa);
        EXPECT_EQ(mb, c.mb);
        EXPECT_FLOAT_EQ(fb, c.fb);
        EXPECT_NEAR(blend, c.blend, 1e-6);
    }
    // An exit frame before the last frame: no blend.
    sk.motions[0].exitFrame = 5;
    // The new name matters: under tween.skl the manager would hand back the skeleton already
    // loaded, with its old exit frame.
    s = loadSkeleton(sk, "early.skl");
    int ma, mb;
    float fa, fb, blend;
    // With the exit on frame 10 this would be half way into walk. The end jump is still set, so
    // only the earlier exit frame keeps the second motion at 0.
    s->computeFrameTween(0, 10.5f, &ma, &fa, &mb, &fb, &blend);
    EXPECT_EQ(mb, 0);
    EXPECT_EQ(blend, 0.0f);
}

}  // namespace
