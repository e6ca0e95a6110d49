// cardtool from its command line: a blank card, saves written as the game
// writes them (numbered descriptions, an overwrite in place), another
// game's file planted, a byte flipped and seen in the listing, a file
// dumped; and the commands it refuses, with their exit status and message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/storage/savefile.h"
#include "platform/os/byteorder.h"

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

class CardTool : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("cardtool-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string text(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs cardtool on the card folder "card" with the arguments.
    ToolRun tool(const std::string& args) {
        const std::string command = std::string(QUILLOR_BINARY_DIR) + "/tools/cardtool " + (dir / "card").string() +
                                    " " + args + " >" + (dir / "out.txt").string() + " 2>" +
                                    (dir / "err.txt").string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(dir / "out.txt"), text(dir / "err.txt")};
    }
    std::string save(const std::string& args) {
        const ToolRun r = tool("save --disc " + std::string(QUILLOR_BINARY_DIR) + "/disc " + args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.substr(0, r.out.find('\n'));
    }

    std::filesystem::path dir;
};

TEST_F(CardTool, MakesSavesPlantsDamagesListsAndDumps) {
    ASSERT_EQ(tool("blank --blocks 3").status, 0);
    const std::string first = save("--time 3725");
    const std::string second = save("--time 3725 --scores 5,1 --flags HasRedKey,BlastDoor1Open --cheats 6");
    ASSERT_EQ(first.size(), 7u);
    ASSERT_EQ(second.size(), 7u);
    ASSERT_EQ(tool("plant THEIRS --game ABCD --time 86400").status, 0);
    ToolRun r = tool("list");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("card: formatted, 3 blocks, 3 used\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(first + " "), std::string::npos);
    EXPECT_NE(r.out.find("\"AREA 1 - 1:02:05\" saved"), std::string::npos) << r.out;
    // The second save's scores put it in the third area; its own moment.
    EXPECT_NE(r.out.find("\"AREA 3 - 1:02:05\" saved"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("THEIRS                          ABCDQL  8192 bytes 2000-01-02 00:00:00\n"),
              std::string::npos)
        << r.out;

    // A full card: a new save fails with the game's own -3, an overwrite
    // goes into the file in place.
    r = tool("save --disc " + std::string(QUILLOR_BINARY_DIR) + "/disc --time 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("cardtool: the save failed with -3: There is insufficient space", 0), 0u) << r.err;
    EXPECT_EQ(save("--name " + first + " --time 7200"), first);

    r = tool("dump " + second);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"title \"Quillor\"\n", "comment \"Game time: 1:02:05\"\n", "payload size 5120\n",
                             "(good)\ndata CRC", "// game flag count, list\n2\nHasRedKey\nBlastDoor1Open\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "6\n");  // the cheat mask closes the text

    // A byte of the overwritten file's title flipped: its header no longer
    // verifies; the bytes dumped to a file show it.
    ASSERT_EQ(tool("flip " + first + " 0 01").status, 0);
    r = tool("list");
    EXPECT_NE(r.out.find("\"AREA 1 - 2:00:00\" saved 2001-11-18 12:00:00 (header CRC fails)\n"), std::string::npos)
        << r.out;
    ASSERT_EQ(tool("dump " + first + " " + (dir / "file.bin").string()).status, 0);
    const std::string bytes = text(dir / "file.bin");
    ASSERT_EQ(bytes.size(), size_t(8192));
    EXPECT_EQ(bytes.substr(0, 8), std::string("Puillor\0", 8));
    EXPECT_EQ(byteorder::readBE32(reinterpret_cast<const u8*>(bytes.data()) + kHeaderPayloadSize), 5120u);
}

TEST_F(CardTool, RefusesWhatItCannotDoWithItsReason) {
    const struct {
        const char* setup;  // a blank card of this kind first, or nothing
        const char* args;
        int status;
        const char* error;  // the start of standard error
    } cases[] = {
        {nullptr, "frob", 2, "usage: cardtool"},
        {nullptr, "blank --blocks many", 2, "usage: cardtool"},
        {nullptr, "flip NAME x", 2, "usage: cardtool"},
        {"blank", "dump NOSUCH", 1, "cardtool: no file NOSUCH"},
        {"blank", "flip NOSUCH 0", 1, "cardtool: no file NOSUCH"},
        {"blank", "plant WAYTOOLONGNAMEFORACARDFILE0123456789", 1, "cardtool: file names have 1 to 31 characters"},
        {"blank", "plant BIG --blocks 60", 1, "cardtool: not enough free blocks"},
        {"blank", "plant ODD --game AB", 1, "cardtool: a game code has 4 characters"},
        {"unformatted", "plant FILE", 1, "cardtool: the card is not formatted"},
        {"unformatted", "save --time 5", 1, "cardtool: the save failed with -5: The Memory Card in Slot A is corrupted"},
        {"broken", "save --time 5", 1, "cardtool: the save failed with -10: The Memory Card in Slot A is corrupted"},
        {"wrong-device", "save --time 5", 1, "cardtool: the save failed with -4: Wrong device in Slot A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::filesystem::remove_all(dir / "card");
        if (c.setup) {
            ASSERT_EQ(tool(c.setup).status, 0);
        }
        std::string args = c.args;
        if (args.rfind("save", 0) == 0) args += " --disc " + std::string(QUILLOR_BINARY_DIR) + "/disc";
        const ToolRun r = tool(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    }
}

}  // namespace
