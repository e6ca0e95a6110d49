// End to end: build/quillor, headless, from a fresh boot through the menus to
// the first area (the short second area on a scratch disc), with recorded
// input (tests/frontend/menu/cheats_run.txt) and a card folder of its own.
// The pause page's "Cheats" opens the cheats page, which lists only "Enter
// cheat code" while nothing is unlocked; the code entry, worked with the pad
// alone, answers "Cheat Invalid" to a wrong code ("Try again" keeps it) and
// "Cheat unlocked!" to "WARM EMBER", after which the cheats page lists
// "Restore health", whose row plays "cheat.wav". The area's exit then leads
// through the tally to the save, which carries the unlocked bit. Two runs
// present the same frames and sound, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/menu/cheats.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

// Mission time: the run ends once the save is written and its page is up.
constexpr int kFrames = 730;
// The presses that matter for the sound: the row "Restore health" (A) and
// the check of the wrong code (START), both well after the last menu change.
constexpr int kRestoreFrame = 420, kWrongCheckFrame = 215;
constexpr double kCheatHz = 1320.0, kConfirmHz = 1047.0;

// The code the input enters, as the cheats' word list numbers its words: the
// recorded presses (nine UP from the first word, RIGHT, then 38 DOWN) reach
// these numbers, so a change to the list shows here first.
constexpr const char* kFirstWord = "WARM";
constexpr const char* kSecondWord = "EMBER";
constexpr int kFirstWordNumber = 119, kSecondWordNumber = 30;

class CheatsEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("cheats", "02_science_port"); }
    // cardtool's WHAT on a card folder, its output in *out: false when it fails.
    bool cardtool(const std::string& card, const std::string& what, std::string* out) const {
        const std::string file = dir + "/cardtool.txt";
        const std::string command = std::string(QUILLOR_BINARY_DIR) + "/tools/cardtool " + card + " " + what + " >" + file;
        if (std::system(command.c_str()) != 0) return false;
        *out = readWholeFile(file);
        return true;
    }
    // The cheat mask the card's one saved game carries (the line after the
    // controls' preferences), or -1 when there is no such save.
    int savedCheatMask(const std::string& card) const {
        std::string listed, ignored;
        if (!cardtool(card, "list", &listed)) return -1;
        std::istringstream listing(listed);
        std::string line, number, name;
        std::getline(listing, line);  // the card's state
        if (!std::getline(listing, line)) return -1;
        std::istringstream(line) >> number >> name;
        const std::string saved = dir + "/save.bin";
        if (!cardtool(card, "dump " + name + " " + saved, &ignored)) return -1;
        const std::string text = readWholeFile(saved);
        const std::string mark = "// vibration,aimSpeed,controllerScheme\n";
        size_t at = text.find(mark);
        if (at == std::string::npos) return -1;
        at = text.find('\n', at + mark.size());
        if (at == std::string::npos) return -1;
        return std::atoi(text.c_str() + at + 1);
    }
};

TEST_F(CheatsEndToEnd, ACodeEnteredWithThePadUnlocksItsRowWhichRunsAndTheSaveCarriesIt) {
    ASSERT_STREQ(cheatWordList[kFirstWordNumber], kFirstWord);
    ASSERT_STREQ(cheatWordList[kSecondWordNumber], kSecondWord);

    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/frontend/menu/cheats_run.txt";
    const std::string args = "--disc " + dir + "/disc " + menuprefix::runOptions(kFrames, input, dir);
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runHeadlessGame(args + " --card-a " + dir + "/card-b --audio-out " + dir + "/b.wav --dump-frames " + dir +
                                   "/b",
                               dir + "/b-err.txt");
    });
    const GameRun a = runHeadlessGame(args + " --card-a " + dir + "/card-a --audio-out " + dir + "/a.wav --dump-frames " +
                                          dir + "/a",
                                      dir + "/a-err.txt");
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;

    // What is seen at each step (mission time): the pause page; the cheats
    // page with its one row; the entry at its first word; the wrong code's
    // answer; the entry again with the wrong code kept; the two words
    // composed; the right code's answer; the cheats page with the unlocked
    // row above "Enter cheat code".
    const struct {
        int frame;
        const char* reference;
    } steps[] = {{120, "cheats_pause.png"},    {160, "cheats_page.png"},     {185, "cheats_entry.png"},
                 {235, "cheats_invalid.png"},  {260, "cheats_kept.png"},     {365, "cheats_composed.png"},
                 {390, "cheats_unlocked.png"}, {415, "cheats_listed.png"}};
    for (const auto& step : steps) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", step.frame)), step.reference, &why))
            << step.frame << ": " << why;
    }

    // What is heard: "cheat.wav" when the row runs, and not before (not for
    // the unlock itself); the menus' confirm when the wrong code is checked.
    const std::vector<s16> left = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(left.empty());
    auto tone = [&](int f, double hz, double seconds) { return toneAtFrame(left, kFrames, f, hz, seconds); };
    const double cheat = tone(kRestoreFrame + 1, kCheatHz, 0.3);
    EXPECT_GT(cheat, 300.0);
    EXPECT_GT(cheat, 5.0 * tone(kRestoreFrame - 40, kCheatHz, 0.3));
    const double confirm = tone(kWrongCheckFrame + 1, kConfirmHz, 0.1);
    EXPECT_GT(confirm, 300.0);
    EXPECT_GT(confirm, 5.0 * tone(kWrongCheckFrame - 8, kConfirmHz, 0.1));

    // The tally's save holds the unlocked bit, and only it.
    EXPECT_EQ(savedCheatMask(dir + "/card-a"), kCheatRestoreHealth);

    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

}  // namespace
