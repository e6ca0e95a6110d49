// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the props' mission (data/missions/props.txt,
// with its script data/scripts/props.txt), driven by recorded input
// (tests/objects/props_run.txt). The hero holds the machine gun's trigger:
// his shots break the crate in front of him, then burst the barrel behind
// it, then shatter the glass pane beyond the platform, and then light the
// fuse of the barrel on the ledge, which flies off the ledge tumbling and
// bursts where it lands; its blast pushes the heavy crate at the ledge's end
// off it, to the ground at its foot. The broken crate raises its event, and
// the script answers it with the break event of a small pane standing aslant
// across the walkway at the platform's west end, which no hit breaks: it
// shatters at once. A box-actor crate dropped from above the terrace's walls
// lands on the ledge's west edge and tumbles over it against the pane beyond
// the platform, and falls to the ground once that pane has shattered. His
// script puts the skull lying behind him into his
// left hand and, two seconds on, has him drop it, so that it falls to the
// platform at his feet; two seconds later the mirror at the back of the
// walkway takes a shot and shatters. Until then the mirror shows its
// reflection: a barrel standing out of the camera's sight shows in it. The frames of each step match their
// references; the wood's and the glass's shatter sounds and the fused
// barrel's blast are heard in the sound output (and not in the same mission
// left alone, where the crate stands and so does the small pane), the glass
// of each pane after its own moment, the glass again once the mirror
// shatters; and two runs are the same, byte for byte in every frame and in
// their sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 460;
// A frame of the run and the reference it matches.
struct SStep {
    int frame;
    const char* reference;
};
const SStep kSteps[] = {
    // The box-actor crate, dropped from above the terrace's walls, has
    // landed on the ledge's west edge and tumbles over it.
    {180, "props_boxcrate_tumbling.png"},
    // The crate on top has just broken and raised its event; the small pane
    // at the platform's west end still stands whole.
    {209, "props_eventpane_whole.png"},
    // The crate on top has broken (its base stands), the barrel still
    // stands and the pane is whole; the skull lies on the platform behind
    // the hero, before the mirror; the fused barrel stands on the ledge; the
    // small pane has shattered.
    {214, "props_crate_broken.png"},
    // The small pane's shards fall to the platform.
    {216, "props_eventpane_shattering.png"},
    // The barrel is gone and the pane's shards are flying.
    {232, "props_pane_shattered.png"},
    // The fused barrel, lit by a shot, flies tumbling off the ledge with its
    // trail.
    {236, "props_barrel_launched.png"},
    // It has landed on the ground beyond the ledge and burst.
    {250, "props_barrel_burst.png"},
    // Its blast has pushed the crate off the ledge: it lies at the ledge's
    // foot.
    {300, "props_crate_off_ledge.png"},
    // The skull is in the hero's left hand; the floor where it lay is bare.
    {320, "props_skull_carried.png"},
    // Dropped, it has fallen to the platform at his feet; the mirror stands
    // and shows the terrace behind the camera.
    {380, "props_skull_dropped.png"},
    // The mirror has taken its shot: its shards are falling.
    {400, "props_mirror_shattering.png"},
    // They have landed; a few stay in its frame.
    {440, "props_mirror_shattered.png"},
};
// The samples (data/sounds.txt): the shatters of wood at 200 and 230 Hz and
// of glass at 2400 and 2600 Hz, the blasts at 60 and 70 Hz; the gun's own
// sounds lie between 300 and 1400 Hz.
const std::vector<double> kWoodHz = {200.0, 230.0};
const std::vector<double> kGlassHz = {2400.0, 2600.0};
const std::vector<double> kBlastHz = {60.0, 70.0};
// The mirror shatters after this frame of the sound output, every other
// shatter and blast comes before it.
constexpr int kMirrorFrom = 350;
// The crate breaks in this frame and the small pane shatters in the next.
constexpr int kCrateBroken = 209;
// The frames through which each pane's glass sounds on: the small pane's
// (louder, being nearer) from its shattering, and that of the pane beyond the
// platform once the small pane's has died away.
struct SGlassSpan {
    const char* what;
    int from, to;
} const kGlassSpans[] = {
    {"the small pane's shatter", kCrateBroken + 1, 222},
    {"the pane's shatter", 229, 239},
};
// The part of a run's mission sound before or after a frame: the sound's
// frames are counted back from its end, the run's last frame (the mission's
// first frames are presented before its sound starts).
long sampleOfFrame(const std::vector<s16>& x, int frame) {
    const long at = long(x.size()) - long((kFrames - frame) * menuprefix::kSamplesPerFrame);
    return std::clamp(at, 0L, long(x.size()));
}
std::vector<s16> before(const std::vector<s16>& x, int frame) {
    return std::vector<s16>(x.begin(), x.begin() + sampleOfFrame(x, frame));
}
std::vector<s16> after(const std::vector<s16>& x, int frame) {
    return std::vector<s16>(x.begin() + sampleOfFrame(x, frame), x.end());
}
// The quietest and the loudest that the tones HZ sound (the louder of them
// in each frame) in a run's mission sound over frames [from, to) of mission
// time, each measured over a tenth of a second from the frame on. A
// shatter's glass is one sample sounding on, steady, through such a span;
// the ricochets of the hero's shots have the glass's pitch but come and go
// within a few frames.
struct SToneSpan {
    double least, most;
};
SToneSpan toneOver(const std::vector<s16>& x, const std::vector<double>& hz, int from, int to) {
    const int runFrames = menuprefix::runFrame(kFrames);
    SToneSpan span = {-1.0, 0.0};
    for (int f = from; f < to; ++f) {
        double loudest = 0.0;
        for (double h : hz) loudest = std::max(loudest, toneAtFrame(x, runFrames, menuprefix::runFrame(f), h, 0.1));
        span.least = span.least < 0.0 ? loudest : std::min(span.least, loudest);
        span.most = std::max(span.most, loudest);
    }
    span.least = std::max(span.least, 0.0);
    return span;
}

// Where the skull shows in the full-size frame: the floor where it lies
// behind the hero, his left hand, the platform at his feet.
struct SRect {
    unsigned x0, x1, y0, y1;
};
constexpr SRect kSkullFloor = {70, 115, 315, 340}, kSkullHand = {150, 172, 272, 298}, kSkullFeet = {140, 175, 312, 336};
// In the mirror: the barrel behind the camera, and the reflected terrace
// above it and to its left.
// The crate at the ledge's east end: on its top, and on the ground at its
// foot.
constexpr SRect kLedgeTop = {410, 452, 278, 314}, kLedgeFoot = {455, 495, 318, 350};
constexpr SRect kMirroredBarrel = {98, 110, 290, 304}, kMirrorAbove = {98, 110, 258, 274}, kMirrorLeft = {80, 92, 290, 304};
// The upper part of the small pane at the platform's west end.
constexpr SRect kEventPane = {5, 55, 296, 312};

class PropsEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("props", "props"); }
    // A full-size frame of run a; false when it cannot be read.
    bool readFrame(int frame, std::vector<unsigned char>* rgb) const {
        unsigned w = 0, h = 0;
        return readPngRgb(menuprefix::frameFile(dir + "/a", frame), rgb, &w, &h) && w == 640 && h == 480;
    }
    // The pixels inside a rectangle of a run's frame whose red, green and
    // blue pass `keep` (-1 when the frame cannot be read).
    template <class F>
    int countPixels(int frame, const SRect& r, F keep) const {
        std::vector<unsigned char> rgb;
        const unsigned w = 640;
        if (!readFrame(frame, &rgb)) return -1;
        int n = 0;
        for (unsigned y = r.y0; y < r.y1; ++y)
            for (unsigned x = r.x0; x < r.x1; ++x) {
                const unsigned char* p = &rgb[3 * (y * w + x)];
                n += keep(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
            }
        return n;
    }
    // The skull's lit plaster pixels.
    int skullPixels(int frame, const SRect& r) const {
        return countPixels(frame, r, [](int red, int green, int blue) {
            return red > 140 && green > 120 && red - blue > 12 && red - blue < 50;
        });
    }
    // The crate's lit wood pixels.
    int cratePixels(int frame, const SRect& r) const {
        return countPixels(frame, r, [](int red, int green, int blue) { return red > 110 && red - blue > 45 && red > green; });
    }
    // The mean of the red, green and blue values inside a rectangle of a
    // run's frame (-1 when the frame cannot be read).
    double meanLevel(int frame, const SRect& r) const {
        std::vector<unsigned char> rgb;
        const unsigned w = 640;
        if (!readFrame(frame, &rgb)) return -1;
        double sum = 0;
        for (unsigned y = r.y0; y < r.y1; ++y)
            for (unsigned x = r.x0; x < r.x1; ++x)
                for (int c = 0; c < 3; ++c) sum += rgb[3 * (y * w + x) + c];
        return sum / (3.0 * (r.x1 - r.x0) * (r.y1 - r.y0));
    }
};

TEST_F(PropsEndToEnd, ShotsBreakLaunchAndShatterABlastPushesACrateOffTheLedgeTheHeroCarriesAndDropsTheSkullAndTheMirrorReflectsAndShattersSeenAndHeard) {
    const SRuns runs = runThreeWays("objects/props_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission 'props'\n"), std::string::npos) << a.err;
    // The panes' textures are cached with the mission's, never first read in play.
    for (const char* texture : {"SGLASS.RAW", "reflect.tif"})
        EXPECT_EQ(a.err.find(std::string("texture '") + texture + "' was not cached"), std::string::npos) << texture;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'props.scb' OK\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("Error checking script"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("is not ground typed"), std::string::npos) << a.err;

    for (const SStep& step : kSteps) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", step.frame)), step.reference, &why))
            << step.frame << ": " << why;
    }

    // The skull lies on the floor, is held in the hand with the floor bare,
    // then lies at the hero's feet with his hand empty.
    EXPECT_GT(skullPixels(214, kSkullFloor), 200);
    EXPECT_EQ(skullPixels(320, kSkullFloor), 0);
    EXPECT_GT(skullPixels(320, kSkullHand), 10);
    EXPECT_EQ(skullPixels(380, kSkullFloor), 0);
    EXPECT_EQ(skullPixels(380, kSkullHand), 0);
    EXPECT_GT(skullPixels(380, kSkullFeet), 30);

    // The crate stands on the ledge as the fused barrel flies, and after the
    // blast lies at the ledge's foot, the ledge bare.
    EXPECT_GT(cratePixels(240, kLedgeTop), 30);
    EXPECT_EQ(cratePixels(240, kLedgeFoot), 0);
    EXPECT_EQ(cratePixels(300, kLedgeTop), 0);
    EXPECT_GT(cratePixels(300, kLedgeFoot), 100);

    // The small pane stands whole, pale against the wall behind, until the
    // crate breaks; within a few frames of it the pane has shattered, and once
    // its shards have fallen the wall shows where it stood.
    const double paneWhole = meanLevel(kCrateBroken, kEventPane);
    EXPECT_GT(paneWhole, meanLevel(kCrateBroken + 3, kEventPane) + 20.0) << paneWhole;
    EXPECT_GT(paneWhole, meanLevel(225, kEventPane) + 40.0) << paneWhole;

    // The mirror shows what stands before it: the dark barrel out of the
    // camera's sight, darker than the reflected terrace around it.
    const double barrel = meanLevel(380, kMirroredBarrel);
    EXPECT_LT(barrel + 5.0, meanLevel(380, kMirrorAbove)) << barrel;
    EXPECT_LT(barrel + 5.0, meanLevel(380, kMirrorLeft)) << barrel;

    // Heard: the crate's and the barrels' wood, the fused barrel's blast and
    // the glass of the small pane and then of the pane beyond the platform
    // while the hero shoots, none of them in the mission left alone; the
    // mirror's glass later, in both runs, since the script breaks it whatever
    // the hero does.
    const std::vector<s16> shot = menuprefix::missionSound(dir + "/a.wav"), alone = menuprefix::missionSound(dir + "/plain.wav");
    ASSERT_FALSE(shot.empty());
    ASSERT_FALSE(alone.empty());
    const std::vector<s16> shotEarly = before(shot, kMirrorFrom), aloneEarly = before(alone, kMirrorFrom);
    const std::vector<s16> shotLate = after(shot, kMirrorFrom), aloneLate = after(alone, kMirrorFrom);
    ASSERT_FALSE(aloneEarly.empty());
    ASSERT_FALSE(aloneLate.empty());
    struct SHeard {
        const char* what;
        const std::vector<double>& hz;
        const std::vector<s16>& in;
        const std::vector<s16>& against;
    } heard[] = {
        {"the wood's shatter", kWoodHz, shotEarly, aloneEarly},
        {"the fused barrel's blast", kBlastHz, shotEarly, aloneEarly},
        {"the mirror's shatter", kGlassHz, aloneLate, aloneEarly},
        {"the mirror's shatter after the shots", kGlassHz, shotLate, aloneEarly},
    };
    for (const SHeard& h : heard) {
        const double loud = loudestTone(h.in, h.hz), quiet = loudestTone(h.against, h.hz);
        EXPECT_GT(loud, 4.0 * quiet + 50.0) << h.what << " is not heard: " << loud << " against " << quiet;
    }
    // Each pane's glass sounds on, steady, through its own span, louder than
    // any glass in the mission left alone.
    const double aloneGlass = loudestTone(aloneEarly, kGlassHz);
    for (const SGlassSpan& span : kGlassSpans) {
        const SToneSpan held = toneOver(shot, kGlassHz, span.from, span.to);
        EXPECT_GT(held.least, 4.0 * aloneGlass + 50.0)
            << span.what << " is not heard from " << span.from << " to " << span.to << ": " << held.least << " against "
            << aloneGlass;
        EXPECT_LT(held.most, 1.25 * held.least)
            << span.what << " does not sound on from " << span.from << " to " << span.to << ": " << held.least << " to "
            << held.most;
    }

    expectSameRuns(kFrames);
}

}  // namespace
