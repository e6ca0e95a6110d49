// End to end: build/quillor, headless, from a fresh boot through the front
// end with recorded input (tests/frontend/boot/*_run.txt), each run with a
// card folder of its own. The scratch disc's first area is the short second
// area (world/01_airlock_port.msn is 02_science_port.msn), which ends at its
// exit a moment's run east: so a run reaches the tally, the save and the menus
// again within seconds.
//
// - The area run: the legal notice, the opening movies, the title with the
//   menu music, START, New Game, Yes, Next Mission, Start Mission (each
//   confirm heard), the area, pause and resume, the exit, the tally, the
//   save, "Exit to Menu" (the level freed), Level Select, where the area is
//   open and starts again. Two runs are the same byte for byte.
// - A second boot on that card loads the save and starts the next area.
// - Without a card, and with an unformatted one, the warning comes first and
//   the movies only once it is passed ("Continue without saving", "Format").
// - A reset while "Saving." is up exits with 10 after the save is written.
// - The first area's exit at the walkway's end chains, through the tally, to
//   the second area, whose exit chains through its own to the arena.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAreaFrames = 1100;
// Frames of the area run: a frame of the first opening movie, the presses of
// New Game, Yes, Next Mission and Start Mission, the area in play after the
// pause (the loading screen's 56 frames after the last press), the title's
// first frame (the menu music starts there).
constexpr int kMovieFrame = 100, kTitleFrame = 227, kAreaFrame = 481;
constexpr int kConfirmFrames[] = {270, 300, 330, 360};
constexpr double kConfirmHz = 1047.0, kMusicFirstNoteHz = 294.0;

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class BootEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-boot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        makeDisc("02_science_port.msn");
    }
    // The built disc through links, with FIRST (a mission file of the built
    // disc) as the first area; "" keeps the disc's own first area, which is
    // the demo mission while the disc names it demo.msn.
    void makeDisc(const std::string& first) const {
        const fs::path built = fs::path(QUILLOR_BINARY_DIR) / "disc", disc = dir + "/disc";
        fs::remove_all(disc);
        fs::create_directories(disc / "world");
        for (const fs::directory_entry& e : fs::directory_iterator(built))
            if (e.path().filename() != "world") fs::create_symlink(e.path(), disc / e.path().filename());
        for (const fs::directory_entry& e : fs::directory_iterator(built / "world"))
            if (e.path().filename() != "01_airlock_port.msn")
                fs::create_symlink(e.path(), disc / "world" / e.path().filename());
        std::string area = first;
        if (area.empty()) area = fs::exists(built / "world" / "01_airlock_port.msn") ? "01_airlock_port.msn" : "demo.msn";
        fs::create_symlink(built / "world" / area, disc / "world" / "01_airlock_port.msn");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    // The game on the scratch disc for FRAMES frames with the input file
    // of tests/frontend/boot/ and the card folder; more options in EXTRA.
    GameRun run(const std::string& input, int frames, const std::string& card, const std::string& extra,
                const std::string& tag) const {
        return runHeadlessGame("--disc " + dir + "/disc --frames " + std::to_string(frames) + " --card-a " + card +
                                   " --input " + std::string(QUILLOR_SOURCE_DIR) + "/tests/frontend/boot/" + input +
                                   " " + extra,
                               dir + "/" + tag + "-err.txt");
    }
    // cardtool's listing of a card folder (its first line names the card's
    // state, then one line per file).
    std::string cardListing(const std::string& card) const {
        const std::string out = dir + "/listing.txt";
        const std::string command = std::string(QUILLOR_BINARY_DIR) + "/tools/cardtool " + card + " list >" + out;
        EXPECT_EQ(std::system(command.c_str()), 0);
        return readWholeFile(out);
    }
    std::string frame(const std::string& run, int f) const { return readWholeFile(dumpedFrameName(dir + "/" + run, f)); }
    // The first dumped frame of a run that is the same picture as want, or 0.
    int firstFrameLike(const std::string& run, const std::string& want, int frames) const {
        for (int f = 1; f <= frames; ++f)
            if (frame(run, f) == want) return f;
        return 0;
    }
};

TEST_F(BootEndToEnd, FromTheTitleThroughAnAreaItsSaveAndBackToTheMenusThenTheSaveLoads) {
    for (const char* d : {"/a", "/b"}) fs::create_directories(dir + d);
    // The second run in a 24 MiB arena: the same frames and sound, byte for
    // byte, as the first in the default one.
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return run("area_run.txt", kAreaFrames, dir + "/card-b",
                   "--arena-mb 24 --audio-out " + dir + "/b.wav --dump-frames " + dir + "/b", "b");
    });
    const GameRun a = run("area_run.txt", kAreaFrames, dir + "/card-a",
                          "--debug-output --audio-out " + dir + "/a.wav --dump-frames " + dir + "/a", "a");
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;

    // The area started from the menus, was left to them (its level freed)
    // and started again from the level select, where it is open.
    EXPECT_EQ(countOf(a.err, "GAME: starting mission '02_science_port'"), 2) << a.err;
    const size_t freed = a.err.find("MENU: Freeing EVERYTHING...");
    ASSERT_NE(freed, std::string::npos);
    EXPECT_LT(a.err.find("GAME: starting mission"), freed);
    EXPECT_GT(a.err.rfind("GAME: starting mission"), freed);
    // The save is on the card.
    const std::string listing = cardListing(dir + "/card-a");
    EXPECT_NE(listing.find("1 used"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\"AREA 2 - "), std::string::npos) << listing;

    // What is seen at each step: a frame of the first movie, the title, the
    // new game's question, the first area's page, the pause over the veiled
    // area, the area in play after it, the tally, "Saving.", the saved page,
    // and the level select with the area just played open.
    const struct {
        int frame;
        const char* reference;
    } steps[] = {{kMovieFrame, "boot_movie.png"},   {235, "boot_title.png"},  {295, "boot_new_game.png"},
                 {355, "boot_next_mission.png"},   {445, "boot_pause.png"},  {kAreaFrame, "boot_area.png"},
                 {560, "boot_tally.png"},          {700, "boot_saving.png"}, {750, "boot_saved.png"},
                 {955, "boot_level_select.png"}};
    for (const auto& step : steps) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(dumpedFrameName(dir + "/a", step.frame)), step.reference, &why))
            << step.frame << ": " << why;
    }
    // What is heard: the menu music from the title on, not before; the
    // confirm sound at each press.
    const std::vector<s16> left = readWavLeft(dir + "/a.wav");
    ASSERT_FALSE(left.empty());
    auto tone = [&](int f, double hz, double seconds) { return toneAtFrame(left, kAreaFrames, f, hz, seconds); };
    const double music = tone(kTitleFrame + 3, kMusicFirstNoteHz, 1.0);
    EXPECT_GT(music, 300.0);
    EXPECT_LT(tone(40, kMusicFirstNoteHz, 1.0), music * 0.05) << "no music under the legal notice";
    for (int f : kConfirmFrames) {
        SCOPED_TRACE(f);
        const double confirm = tone(f + 1, kConfirmHz, 0.1);
        EXPECT_GT(confirm, 300.0);
        EXPECT_GT(confirm, 5.0 * tone(f - 10, kConfirmHz, 0.1));
    }
    // (Compared over the run's own frames: the helper counts mission time.)
    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kAreaFrames - menuprefix::kFrames, dir + "/a.wav", dir + "/b.wav"),
              "");

    // The next boot on that card: Load Game lands on the main menu, where
    // Next Mission names the area after the one saved, which starts.
    const GameRun load = run("load_run.txt", 600, dir + "/card-a", "--debug-output", "load");
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(countOf(load.err, "GAME: starting mission '02_science_port'"), 1) << load.err;
}

TEST_F(BootEndToEnd, WithoutACardOrWithAnUnformattedOneTheWarningComesBeforeTheMovies) {
    // The first movie's frame of a plain boot, to find again in the others.
    fs::create_directories(dir + "/plain");
    const GameRun plain = runHeadlessGame("--disc " + dir + "/disc --frames " + std::to_string(kMovieFrame) +
                                              " --card-a " + dir + "/card-plain --dump-frames " + dir + "/plain",
                                          dir + "/plain-err.txt");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string movie = frame("plain", kMovieFrame);
    ASSERT_FALSE(movie.empty());

    struct Case {
        const char* name;
        const char* input;
        int movieAt;  // where the plain boot's movie frame comes
    };
    // Passed at frame 180 (the title then) and 210 (the title once the card
    // is formatted, at 255): the movies follow the title as in the plain
    // boot, where the title is set up at frame 90 (91 and 166 frames later).
    const Case cases[] = {{"none", "nocard_run.txt", kMovieFrame + 91},
                          {"unformatted", "unformatted_run.txt", kMovieFrame + 166}};
    ASSERT_EQ(std::system((std::string(QUILLOR_BINARY_DIR) + "/tools/cardtool " + dir + "/card-unformatted unformatted")
                              .c_str()),
              0);
    std::vector<std::future<GameRun>> runs;
    for (const Case& c : cases) {
        fs::create_directories(dir + "/" + c.name);
        const std::string card = std::string(c.name) == "none" ? "none" : dir + "/card-unformatted";
        runs.push_back(std::async(std::launch::async, [&, card] {
            return run(c.input, 400, card, "--dump-frames " + dir + "/" + c.name, c.name);
        }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const GameRun r = runs[i].get();
        ASSERT_EQ(r.status, 0) << r.err;
        // The movie only once the warning is passed.
        EXPECT_EQ(firstFrameLike(c.name, movie, 400), c.movieAt);
    }
    EXPECT_NE(cardListing(dir + "/card-unformatted").find("card: formatted"), std::string::npos);
}

TEST_F(BootEndToEnd, AResetWhileSavingExitsWithTenAfterTheSaveWhichTheNextBootLoads) {
    const GameRun r = run("reset_run.txt", kAreaFrames, dir + "/card", "", "reset");
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_NE(r.err.find("RESET kind=0"), std::string::npos) << r.err;
    EXPECT_NE(cardListing(dir + "/card").find("\"AREA 2 - "), std::string::npos);
    const GameRun load = run("load_run.txt", 600, dir + "/card", "--debug-output", "load");
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(countOf(load.err, "GAME: starting mission '02_science_port'"), 1) << load.err;
}

TEST_F(BootEndToEnd, EachAreasExitLeadsThroughItsTallyToTheNextTheSecondAreasToTheArena) {
    makeDisc("");
    const GameRun r = run("area1_run.txt", 2420, dir + "/card", "--debug-output", "area1");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t first = r.err.find("GAME: starting mission '");
    ASSERT_NE(first, std::string::npos) << r.err;
    // The first area, then (chained from its exit) the second, then (chained
    // from the second's) the arena.
    const size_t second = r.err.find("GAME: starting mission '02_science_port'");
    ASSERT_NE(second, std::string::npos) << r.err;
    EXPECT_LT(first, second);
    const size_t arena = r.err.find("GAME: starting mission '8_arena'");
    ASSERT_NE(arena, std::string::npos) << r.err;
    EXPECT_LT(second, arena);
    EXPECT_EQ(countOf(r.err, "GAME: starting mission '"), 3) << r.err;
}

}  // namespace
