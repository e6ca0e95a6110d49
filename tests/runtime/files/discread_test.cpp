// Disc reads: the asynchronous slots, their alignment rules, the disc-status
// texts, and the ROM font they are drawn with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/drive_script.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/os/romfont.h"
#include "runtime/files/discread.h"
#include "runtime/base/console.h"
#include "runtime/files/DOSIO.h"
#include "runtime/imports/runtimeimports.h"
#include "tests/support/files_fixture.h"
#include "tests/support/imports_fixture.h"

namespace {

// The factor 7 is odd, so 256 consecutive bytes are all different, and i / 256 moves each later
// block on by one: byte 0 is 0 while byte 256 is 1793 & 255 = 1. A read from the wrong offset
// therefore shows up even when it is off by a multiple of 256.
std::vector<unsigned char> pattern(int n) {
    std::vector<unsigned char> v(n);
    for (int i = 0; i < n; ++i) v[i] = (unsigned char)(i * 7 + i / 256);
    return v;
}

// A failed lookup is recorded but the info is still returned, because gtest's ASSERT macros cannot
// be used in a function that returns a value.
SFileInfo lookUp(const char* name) {
    SFileInfo info;
    info.setName(nullptr, name);
    EXPECT_TRUE(getLocalFileInfo(&info)) << name;
    return info;
}

// The status is fetched before the poll count is tested, so it is set on every path. A request
// still pending after 1000 polls comes back as ASYNC_IN_PROGRESS, which makes the caller's
// comparison fail instead of hanging the run.
int waitFor(int slot) {
    int status;
    for (int polls = 0; (status = asyncLoadGetStatus(slot)) == ASYNC_IN_PROGRESS && polls < 1000; ++polls) {
    }
    return status;
}

// Each test starts with freshly initialised slots and one 4096-byte file, stream.bin, whose
// contents are also kept in bytes for comparison.
class FilesAsync : public testing::Test {
protected:
    void SetUp() override {
        initAsyncIO();
        disc.put("stream.bin", bytes);
    }
    ScratchDisc disc;
    std::vector<unsigned char> bytes = pattern(4096);
};

}  // namespace

// Aligned and unaligned requests, including a pod entry whose own offset in
// the pod file is not a multiple of 32 while the request within it is.
TEST_F(FilesAsync, RequestedBytesLandExactly) {
    SFileInfo whole = lookUp("stream.bin");
    SFileInfo entry = whole;
    entry.offset = 100;  // an entry of a pod, 100 bytes into its holder
    entry.length = 2000;
    struct Case {
        const char* what;
        const SFileInfo* info;
        int offset, length, destShift;
    };
    // Alignment depends on the position in the holder, not in the entry: offset 0 of the entry is
    // byte 100 (3 * 32 + 4), while offset 28 is byte 128 (4 * 32). The last row ends exactly at
    // the file's end, 4000 + 96 = 4096.
    const Case cases[] = {
        {"aligned", &whole, 64, 256, 0},
        {"odd offset", &whole, 13, 200, 0},
        {"odd length", &whole, 32, 33, 0},
        {"unaligned destination", &whole, 32, 64, 3},
        {"entry offset not aligned", &entry, 0, 64, 0},
        {"entry, aligned inside", &entry, 28, 96, 0},
        {"to the end", &whole, 4000, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer itself is aligned, so destShift alone decides the alignment of the
        // destination. The spare 32 bytes leave room for the shift and for the guard byte after
        // the data.
        alignas(32) unsigned char dest[512 + 32];
        memset(dest, 0xEE, sizeof(dest));
        unsigned char* to = dest + c.destShift;
        int slot = asyncLoadBegin(*c.info, c.offset, c.length, to);
        // Slot numbers run from 1 to 15, which leaves 0 free to mean that the request was refused.
        ASSERT_GE(slot, 1);
        ASSERT_LE(slot, 15);
        EXPECT_EQ(waitFor(slot), ASYNC_DONE);
        // Offsets passed to asyncLoadBegin count from the start of the entry, so the entry's own
        // offset is added to find the expected bytes: 100 + 28 = 128.
        EXPECT_EQ(memcmp(to, bytes.data() + c.info->offset + c.offset, c.length), 0);
        EXPECT_EQ(to[c.length], 0xEE);  // nothing written past the request
        // With no shift the byte before the destination lies outside dest, so it is only checked
        // for shifted cases.
        if (c.destShift) {
            EXPECT_EQ(dest[c.destShift - 1], 0xEE);
        }
        asyncLoadClose(slot);
        EXPECT_EQ(asyncLoadGetStatus(slot), ASYNC_FREE);
    }
}

// A finished request keeps its slot until asyncLoadClose, so fifteen open ones make the sixteenth
// return 0. They are all closed before the bad requests are tried, so a 0 there comes from the
// request itself and not from a full table.
TEST_F(FilesAsync, FifteenSlotsAndBadRequests) {
    SFileInfo whole = lookUp("stream.bin");
    // Each request gets its own row since several reads can be in flight together, and a row of 64
    // bytes keeps every row 32-byte aligned.
    alignas(32) static unsigned char dest[16][64];
    std::vector<int> slots;
    for (int i = 0; i < 15; ++i) {
        int slot = asyncLoadBegin(whole, 0, 64, dest[i]);
        ASSERT_NE(slot, 0) << i;
        slots.push_back(slot);
    }
    EXPECT_EQ(asyncLoadBegin(whole, 0, 64, dest[15]), 0);
    for (int slot : slots) {
        EXPECT_EQ(waitFor(slot), ASYNC_DONE);
        asyncLoadClose(slot);
    }
    SFileInfo noHolder = whole;
    noHolder.holderEntry = -1;
    EXPECT_EQ(asyncLoadBegin(noHolder, 0, 64, dest[0]), 0);
    // 4090 + 64 = 4154, and the file has 4096 bytes.
    EXPECT_EQ(asyncLoadBegin(whole, 4090, 64, dest[0]), 0);  // past the file's end
    EXPECT_EQ(asyncLoadBegin(whole, -32, 64, dest[0]), 0);
    // Numbers that belong to no slot read as free, and closing one simply has to return.
    EXPECT_EQ(asyncLoadGetStatus(0), ASYNC_FREE);
    EXPECT_EQ(asyncLoadGetStatus(99), ASYNC_FREE);
    asyncLoadClose(99);
}

// A request the drive refuses or fails must never keep its slot: after many
// of them all fifteen slots are still there.
TEST_F(FilesAsync, FailedRequestsGiveTheirSlotBack) {
    SFileInfo whole = lookUp("stream.bin");
    SFileInfo lying = whole;
    lying.offset = 1 << 20;  // says the bytes are far past the holder's end
    alignas(32) static unsigned char dest[64];
    // Forty rounds are well over twice the fifteen slots, so a slot lost on each failure would use
    // up the table long before the loop ends.
    for (int i = 0; i < 40; ++i) {
        int slot = asyncLoadBegin(lying, 0, 64, dest);
        // Both outcomes are accepted: a refusal at once with 0, or a slot that later reports
        // ASYNC_FAILED and must still be closed.
        if (slot) {
            EXPECT_EQ(waitFor(slot), ASYNC_FAILED);
            asyncLoadClose(slot);
        }
    }
    // The loop above skips a 0, so lost slots only become visible here, as fewer than fifteen
    // successful requests. Sharing one destination is fine because the contents are not compared.
    int got = 0;
    std::vector<int> slots;
    for (int i = 0; i < 15; ++i) {
        int slot = asyncLoadBegin(whole, 0, 64, dest);
        if (slot) {
            ++got;
            slots.push_back(slot);
        }
    }
    EXPECT_EQ(got, 15);
    for (int slot : slots) {
        waitFor(slot);
        asyncLoadClose(slot);
    }
}

TEST(FilesDiscStatus, TextsOfEveryStateAndLanguage) {
    char text[512];
    struct Case {
        int state, language;
        const char* expect;
    };
    // Languages 1 to 4 are English, French, Italian and Spanish, and 5 shows that an unknown
    // number falls back to English. Accented letters are single bytes. One French literal is split
    // after \xE9 because the f that follows would otherwise be read as another hex digit.
    const Case cases[] = {
        {DVD_STATE_COVER_OPEN, 1, "The Disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover."},
        {DVD_STATE_COVER_OPEN, 4, "La tapa est\xE1 abierta.\nSi quieres seguir jugando,\ndebes cerrar la tapa."},
        {DVD_STATE_COVER_OPEN, 3, "Il coperchio del disco \xE8 aperto.\nSe desideri continuare la partita,\nrichiudi il coperchio."},
        {DVD_STATE_COVER_OPEN, 5, "The Disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover."},
        {DVD_STATE_NO_DISK, 2, "Ins\xE9rez le disque\nQuillor."},
        {DVD_STATE_WRONG_DISK, 1, "This is not the\nQuillor Game Disc.\nPlease insert the\nQuillor Game Disc."},
        {DVD_STATE_WRONG_DISK, 4, "\xC9ste no es el disco\nde Quillor.\nColoca el disco\nde Quillor."},
        {DVD_STATE_RETRY, 2, "Le disque ne peut pas \xEAtre lu.\nR\xE9" "f\xE9rez-vous au manuel d'instructions\nde la console\npour plus de renseignements."},
        {DVD_STATE_FATAL_ERROR, 3, "Si \xE8 verificato un errore.\nSpegni la console e consulta il\nmanuale d'istruzioni della console\nper ulteriori informazioni."},
        {DVD_STATE_FATAL_ERROR, 1, "An error has occurred.\nTurn the power off and refer to the\nconsole's Instruction Booklet\nfor further instructions."},
        {DVD_STATE_BUSY, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.language));
        formatDiscStatusText(c.state, c.language, text, sizeof(text));
        EXPECT_STREQ(text, c.expect);
    }
    // Every state has a text in all four languages.
    for (int state : {4, 5, 6, 11, -1})
        for (int language = 1; language <= 4; ++language) {
            formatDiscStatusText(state, language, text, sizeof(text));
            // The length rules out an empty or stub text, and a remaining '%' would mean a format
            // placeholder was never filled in.
            EXPECT_GT(strlen(text), 10u);
            EXPECT_EQ(strchr(text, '%'), nullptr);
        }
    // These states are no problem for the player, so the check returns 0 and must leave the error
    // flag alone.
    for (int state : {DVD_STATE_END, DVD_STATE_BUSY, DVD_STATE_WAITING, DVD_STATE_CANCELED}) {
        dvdErrorOccured = 0;
        EXPECT_EQ(checkDVDStatusCode(state), 0);
        EXPECT_EQ(dvdErrorOccured, 0);
    }
}

// While the drive reports a problem every status poll shows the problem's
// text in the console's language; the screen goes to a recording fake.
namespace {

// It sits at namespace scope so the captureless lambda that stands in for the screen can reach it.
// It outlives each test, which is why SetUp clears it.
std::vector<std::string> screens;

class FilesDiscStatusScreen : public FilesAsync {
protected:
    void SetUp() override {
        FilesAsync::SetUp();
        savedOptions_ = hostOptions();
        // The current table is copied and one entry replaced, so the other imports keep working.
        SRuntimeImports fake = runtimeImports();
        fake.showDiscStatusScreen = [](const char* text) { screens.push_back(text); };
        setRuntimeImports(fake);
        screens.clear();
        dvdErrorOccured = 0;
    }
    void TearDown() override {
        hostOptions() = savedOptions_;
        driveScriptClear();
        dvdErrorOccured = 0;
    }
    // A failed ASSERT here leaves only this helper, and the calling test carries on.
    static void script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(driveScriptParse(text, &error)) << error;
    }
    static std::string textOf(int state, int language) {
        char text[512];
        formatDiscStatusText(state, language, text, sizeof text);
        return text;
    }

private:
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> imports_;
    HostOptions savedOptions_;
};

// The console setting and the text function number their languages separately, so each row gives
// both for the same language.
struct ScreenCase {
    const char* word;
    int state;
    int consoleLanguage;
    int gameLanguage;
};

}  // namespace

TEST_F(FilesDiscStatusScreen, ASynchronousReadShowsOneScreenPerPollThenCompletes) {
    const ScreenCase cases[] = {
        {"cover-open", DVD_STATE_COVER_OPEN, OS_LANG_ENGLISH, 1},
        {"no-disc", DVD_STATE_NO_DISK, OS_LANG_FRENCH, 2},
        {"wrong-disc", DVD_STATE_WRONG_DISK, OS_LANG_SPANISH, 4},
        {"retry", DVD_STATE_RETRY, OS_LANG_ITALIAN, 3},
    };
    const SFileInfo info = lookUp("stream.bin");
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.word);
        screens.clear();
        hostOptions().language = c.consoleLanguage;
        // The first read after the script is parsed reports the problem for three polls. Every
        // case says "read 1" again, so the count of reads has to start anew with each parse.
        script(std::string("read 1 ") + c.word + " 3\n");
        DVDFileInfo file;
        ASSERT_TRUE(DVDFastOpen(info.holderEntry, &file));
        alignas(32) static unsigned char dest[64];
        EXPECT_EQ(errorCheckDVDRead(&file, dest, 64, 0), 64);
        DVDClose(&file);
        EXPECT_EQ(memcmp(dest, bytes.data(), 64), 0);
        // Comparing the whole vector checks the number of screens as well as their text: exactly
        // one per poll, three in all.
        EXPECT_EQ(screens, std::vector<std::string>(3, textOf(c.state, c.gameLanguage)));
        EXPECT_EQ(dvdErrorOccured, 0);
    }
}

// The problem must look like a read still in progress to whoever polls the slot, never like
// ASYNC_FAILED, and the data must arrive once the cover is shut.
TEST_F(FilesDiscStatusScreen, AnAsynchronousReadWaitsOutTheProblemOnItsScreen) {
    const SFileInfo info = lookUp("stream.bin");
    script("read 1 cover-open 4\n");
    alignas(32) static unsigned char dest[64];
    const int slot = asyncLoadBegin(info, 0, 64, dest);
    ASSERT_NE(slot, 0);
    EXPECT_EQ(waitFor(slot), ASYNC_DONE);
    asyncLoadClose(slot);
    EXPECT_EQ(memcmp(dest, bytes.data(), 64), 0);
    // Without this the loop below would pass on an empty list. The exact number of screens is left
    // open here, unlike in the synchronous test.
    ASSERT_FALSE(screens.empty());
    for (const std::string& text : screens) EXPECT_EQ(text, textOf(DVD_STATE_COVER_OPEN, 1));
    EXPECT_EQ(dvdErrorOccured, 0);
}

// The recording fake is swapped for the entry of a default-constructed import table. The read must
// still last through the three polls and deliver its 64 bytes, and screens stays empty because the
// fake is no longer called.
TEST_F(FilesDiscStatusScreen, WithoutAScreenTheReadStillWaitsAndCompletes) {
    SRuntimeImports imports = runtimeImports();
    imports.showDiscStatusScreen = SRuntimeImports().showDiscStatusScreen;
    setRuntimeImports(imports);
    const SFileInfo info = lookUp("stream.bin");
    script("read 1 cover-open 3\n");
    DVDFileInfo file;
    ASSERT_TRUE(DVDFastOpen(info.holderEntry, &file));
    alignas(32) static unsigned char dest[64];
    EXPECT_EQ(errorCheckDVDRead(&file, dest, 64, 0), 64);
    DVDClose(&file);
    EXPECT_EQ(memcmp(dest, bytes.data(), 64), 0);
    EXPECT_TRUE(screens.empty());
}

TEST(FilesROMFont, DejaVuGlyphsInTheConsoleLayout) {
    std::vector<unsigned char> block(OS_FONT_SIZE_ANSI + 64);
    // Rounds up to the next multiple of 32, for example an address ending in 0x05 to 0x20. This
    // skips at most 31 bytes, so the 64 spare ones still leave room for the full font size.
    OSFontHeader* font = (OSFontHeader*)(((uintptr_t)block.data() + 31) & ~(uintptr_t)31);
    ASSERT_TRUE(OSInitFont(font));
    EXPECT_EQ(font->sheetFormat, OS_FONT_SHEET_FORMAT_I4);
    EXPECT_EQ(font->firstChar, 0x20);
    EXPECT_EQ(font->lastChar, 0xFF);
    EXPECT_LE(font->fontSize, OS_FONT_SIZE_ANSI);
    // An 8 x 8 tile of 4-bit texels takes 32 bytes, so the sheet starts on a tile-sized boundary
    // and both its sides hold whole tiles.
    EXPECT_EQ(font->sheetImage % 32, 0u);
    EXPECT_EQ(font->sheetWidth % 8, 0);
    EXPECT_EQ(font->sheetHeight % 8, 0);

    auto width = [](unsigned char c) {
        char s[2] = {(char)c, 0};
        s32 w = 0;
        OSGetFontWidth(s, &w);
        return w;
    };
    EXPECT_GT(width('W'), width('i'));
    EXPECT_GT(width(' '), 0);
    // Ink inside the glyph's cell: sum of its texels (I4, 8 x 8 tiles).
    auto ink = [&](unsigned char c) {
        char s[2] = {(char)c, 0};
        void* image = nullptr;
        s32 x = 0, y = 0, w = 0;
        // The returned pointer is the next character to draw; s + 1 shows that bytes such as 0xE9
        // count as one character each.
        const char* next = OSGetFontTexture(s, &image, &x, &y, &w);
        EXPECT_EQ(next, s + 1);
        const unsigned char* sheet = (const unsigned char*)image;
        int total = 0;
        for (int ty = y; ty < y + font->cellHeight; ++ty)
            for (int tx = x; tx < x + font->cellWidth; ++tx) {
                // In a sheet 64 texels wide, texel (10, 9) is in tile 1 * 8 + 1 = 9 at index 1 * 8
                // + 2 = 10, so its byte is 9 * 32 + 5 = 293.
                int tile = (ty / 8) * (font->sheetWidth / 8) + tx / 8;
                int in = (ty % 8) * 8 + tx % 8;
                unsigned char b = sheet[tile * 32 + in / 2];
                // Two texels share a byte, the even one in the high four bits and the odd one in
                // the low four.
                total += in & 1 ? b & 15 : b >> 4;
            }
        return total;
    };
    EXPECT_EQ(ink(' '), 0);
    // A texel counts at most 15, so a sum over 100 needs at least seven inked texels.
    for (unsigned char c : {'A', 'g', '\xE9', '\xE8', '\xE0', '\xF2', '\xEC', '\xF1', '\xC9', '\x99'})
        EXPECT_GT(ink(c), 100) << (int)c;
    EXPECT_GT(ink('\xE9'), ink('e'));  // the accent adds ink
    EXPECT_NE(ink('\x99'), ink('?'));  // the trademark sign has its own glyph
}
