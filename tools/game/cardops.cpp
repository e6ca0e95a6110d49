// cardtool's operations on card image folders (cardops.h).
#include "tools/game/cardops.h"

#include <cstdio>
#include <cstring>

#include "frontend/menu/menu.h"
#include "frontend/save/savegame.h"
#include "frontend/save/savescreen.h"
#include "frontend/score/score.h"
#include "frontend/storage/savefile.h"
#include "frontend/storage/storage.h"
#include "game/loop/game.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"
#include "system/hooks.h"

namespace cardops {

namespace {

// Always returns false, so a failing operation can report and leave in one statement. A null error
// drops the text.
bool say(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Returns the directory index of the first used entry with this name, or -1. Unused slots are
// skipped before their names are looked at.
int findEntry(const cardimage::Image& image, const std::string& name) {
    for (int i = 0; i < CARD_MAX_FILE; ++i)
        if (image.entries[i].used && name == image.entries[i].stat.fileName) return i;
    return -1;
}

// Game and maker codes have a fixed length and no terminator, so the caller gives the count. Bytes
// outside printable ASCII become dots, which keeps the listing on one line.
std::string code(const u8* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '.';
    return s;
}

// A tm counts years from 1900 and months from 0, hence the additions: tm_year 100 and tm_mon 0
// print as 2000-01.
std::string dateText(u32 seconds) {
    tm t{};
    dateFromSaveTime(int(seconds), &t);
    char text[96];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
             t.tm_min, t.tm_sec);
    return text;
}

// Reads text that ends at its first zero byte or, when it fills the whole field, after n bytes.
std::string field(const u8* p, int n) { return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size_t(n))); }

}  // namespace

// The platform starts once per process; later calls only switch the card folder, and their discDir
// has no effect. The flag is set last, so a failed command line can be tried again.
bool boot(const std::string& cardDir, const std::string& discDir, std::string* error) {
    static bool up = false;
    if (!up) {
        const char* args[] = {"cardtool", "--headless", "--disc", discDir.c_str(), "--card-a", cardDir.c_str(),
                              "--card-b", "none", "--arena-mb", "32"};
        std::string hostError;
        // The count must match the entries in args.
        if (!hostParseCommandLine(10, const_cast<char**>(args), &hostError))
            return say(error, "host set-up failed: " + hostError);
        installSystemHooks();
        OSInit();
        DVDInit();
        up = true;
    }
    // From here on the steps run on every call: the card folder is changed first, then the card
    // library and the storage devices are started over, so that they look at the new folder.
    hostOptions().cardA = cardDir;
    CARDInit();
    CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
    resetStorageDevices();
    pollStorageDevices(true);
    // With no device found the first id is negative; slot 0 is selected then and boot still
    // succeeds.
    selectedStorageDeviceId = gStorageDeviceList[0].id >= 0 ? gStorageDeviceList[0].id : 0;
    return true;
}

bool blank(const std::string& dir, int kind, int userBlocks, std::string* error) {
    char message[256] = {};
    if (CARDHostWriteBlankImage(dir.c_str(), kind, userBlocks, message, sizeof message)) return true;
    return say(error, message);
}

// A missing image is not an error: the caller gets a default Image and true, and must look at the
// image's kind before using its entries, as plant() does.
bool load(const std::string& dir, cardimage::Image* image, std::string* error) {
    const std::string path = dir + "/" + CARDHostImageName();
    std::vector<u8> bytes;
    // Opened only to see whether the image is there; readFile() below does the reading.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *image = cardimage::Image{};
        return true;
    }
    fclose(f);
    if (!cardimage::readFile(path, &bytes)) return say(error, "cannot read " + path);
    const char* why = nullptr;
    if (!cardimage::parse(bytes.data(), bytes.size(), image, &why)) return say(error, path + ": " + why);
    return true;
}

// Writes the whole image anew. Changes made to an Image reach the folder only through here.
bool store(const std::string& dir, const cardimage::Image& image, std::string* error) {
    return cardimage::writeImage(dir, cardimage::serialize(image), nullptr, error);
}

// Adds a file with any contents straight to the directory, without going through the game's save
// code. Every check comes before the image is written, so a refused file leaves the card as it
// was.
bool plant(const std::string& dir, const std::string& name, const std::string& game, const std::string& maker,
           const std::vector<u8>& bytes, u32 time, std::string* error) {
    cardimage::Image image;
    if (!load(dir, &image, error)) return false;
    if (image.kind != CARD_HOST_FORMATTED) return say(error, "the card is not formatted");
    if (name.empty() || name.size() >= size_t(CARD_FILENAME_MAX)) return say(error, "file names have 1 to 31 characters");
    if (game.size() != 4 || maker.size() != 2) return say(error, "a game code has 4 characters, a maker code 2");
    int slot = -1;
    for (int i = 0; i < CARD_MAX_FILE && slot < 0; ++i)
        if (!image.entries[i].used) slot = i;
    if (slot < 0) return say(error, "the directory is full");
    // Rounds up to whole sectors: one byte more than a sector takes two.
    const u32 length = u32((bytes.size() + CARD_SECTOR_SIZE - 1) / CARD_SECTOR_SIZE * CARD_SECTOR_SIZE);
    // An empty file still takes one block.
    const u32 blocks = (length ? length : CARD_SECTOR_SIZE) / CARD_SECTOR_SIZE;
    if (image.usedBlocks() + blocks > image.userBlocks) return say(error, "not enough free blocks");
    cardimage::Entry& e = image.entries[slot];
    e.used = true;
    // Clears the whole record first, so that nothing from the slot's earlier use remains in the
    // fields not set below.
    e.stat = CARDStat{};
    snprintf(e.stat.fileName, sizeof e.stat.fileName, "%s", name.c_str());
    // The codes are stored without a terminator; the size check above makes these fixed copies
    // stay within the strings.
    memcpy(e.stat.gameName, game.data(), 4);
    memcpy(e.stat.company, maker.data(), 2);
    e.stat.length = blocks * CARD_SECTOR_SIZE;
    e.stat.time = time;
    e.stat.iconAddr = CARD_ADDR_NONE;
    e.stat.commentAddr = CARD_ADDR_NONE;
    // Zeroes the full length in blocks first, so the space after the contents is zero.
    e.data.assign(e.stat.length, 0);
    if (!bytes.empty()) memcpy(e.data.data(), bytes.data(), bytes.size());
    return store(dir, image, error);
}

// Damages a stored file on purpose. The mask's bits are inverted, 0x41 with mask 0x01 becoming
// 0x40, so the same call again restores the byte. The checksums inside the save are not
// recomputed, which lets list() and dump() show the damage.
bool flip(const std::string& dir, const std::string& name, u32 offset, u8 mask, std::string* error) {
    cardimage::Image image;
    if (!load(dir, &image, error)) return false;
    const int i = findEntry(image, name);
    if (i < 0) return say(error, "no file " + name);
    if (offset >= image.entries[i].stat.length) return say(error, "offset past the file's end");
    image.entries[i].data[offset] ^= mask;
    return store(dir, image, error);
}

// Puts the state into the game's globals, from which saveGame() builds the file. Call boot()
// first, as it selects the storage device.
bool save(const SaveState& state, const std::string& name, std::string* made, std::string* error) {
    gGame->playTime = state.playTime;
    gGame->difficulty = state.difficulty;
    gScore->resetSavedScores();
    // The scores as the level-score page leaves them before a save: in the
    // score manager and in the state the description's area comes from.
    for (int i = 0; i < 10; ++i) gScore->setSavedScore(state.scores[i], i);
    gAutoSaveState.fillInScoreInfo();
    // The list is rebuilt from empty on each save. Flags past kSavedGameFlags are dropped, and
    // names too long for their slot are cut.
    gAutoSaveState.gameFlagCount = 0;
    for (const std::string& flag : state.flags)
        if (gAutoSaveState.gameFlagCount < kSavedGameFlags)
            snprintf(gAutoSaveState.gameFlags[gAutoSaveState.gameFlagCount++], kSavedGameFlagNameSize, "%s",
                     flag.c_str());
    gCheatUnlockMask = state.cheatMask;
    // Failure is read from this global, so an error left by an earlier call must be cleared first.
    memoryCardErrorCode = 0;
    saveGame(name.c_str(), false, -1);
    if (memoryCardErrorCode != 0) {
        // Copied before the global is cleared, because the message still needs it.
        const int code = memoryCardErrorCode;
        memoryCardErrorCode = 0;
        return say(error, "the save failed with " + std::to_string(code) + ": " +
                              getStorageDeviceErrorMessageString(code, selectedStorageDeviceId));
    }
    // The file name comes from the save code, not from the name passed in. After a failure made is
    // left untouched.
    if (made) *made = quickLoadFilename;
    return true;
}

std::string list(const cardimage::Image& image) {
    // Indexed by the image's kind, so the order must follow those values; the mask keeps the index
    // within the four texts.
    static const char* const kKinds[] = {"formatted", "unformatted", "broken", "wrong device"};
    std::string out;
    char line[512];
    snprintf(line, sizeof line, "card: %s, %u blocks, %u used\n", kKinds[image.kind & 3], image.userBlocks,
             image.usedBlocks());
    out += line;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        const cardimage::Entry& e = image.entries[i];
        if (!e.used) continue;
        snprintf(line, sizeof line, "%3d %-31s %s%s %5u bytes %s", i, e.stat.fileName, code(e.stat.gameName, 4).c_str(),
                 code(e.stat.company, 2).c_str(), e.stat.length, dateText(e.stat.time).c_str());
        out += line;
        // Only files with this game's code and room for a full header are read further. Others are
        // listed from their directory entry alone.
        if (memcmp(e.stat.gameName, kSaveGameCode, 4) == 0 && e.data.size() >= size_t(kSaveHeaderSize)) {
            const u8* h = e.data.data();
            const bool crc = verifyFileHeaderCRC(h);
            snprintf(line, sizeof line, "  \"%s\" saved %s%s", field(h + kHeaderDescription, kHeaderDescriptionSize).c_str(),
                     dateText(byteorder::readBE32(h + kHeaderTime)).c_str(), crc ? "" : " (header CRC fails)");
            out += line;
        }
        out += "\n";
    }
    return out;
}

// Either output may be null. The raw bytes are handed over before any decoding, so they are
// available even for a file too short to be a save.
bool dump(const cardimage::Image& image, const std::string& name, std::vector<u8>* bytes, std::string* text,
          std::string* error) {
    const int i = findEntry(image, name);
    if (i < 0) return say(error, "no file " + name);
    const cardimage::Entry& e = image.entries[i];
    if (bytes) *bytes = e.data;
    if (!text) return true;
    char line[512];
    *text = list(image);
    // A file without room for header and payload gets the card listing only, and that still counts
    // as success.
    if (e.data.size() < size_t(kSaveHeaderSize + kSavePayloadSize)) return true;
    const u8* h = e.data.data();
    const u8* p = h + kSaveHeaderSize;
    // Multi-byte values in the save are big-endian, whatever the host's order.
    const u32 length = byteorder::readBE32(p + kPayloadLength);
    snprintf(line, sizeof line,
             "title \"%s\"\ncomment \"%s\"\npayload size %u\ntime %s\ndescription \"%s\"\nheader CRC %08X (%s)\n"
             "data CRC %08X (%s), length %u\n",
             field(h + kHeaderTitle, kHeaderFieldText).c_str(), field(h + kHeaderComment, kHeaderFieldText).c_str(),
             byteorder::readBE32(h + kHeaderPayloadSize), dateText(byteorder::readBE32(h + kHeaderTime)).c_str(),
             field(h + kHeaderDescription, kHeaderDescriptionSize).c_str(), byteorder::readBE32(h + kHeaderCrc),
             verifyFileHeaderCRC(h) ? "good" : "bad", byteorder::readBE32(p + kPayloadCrc),
             payloadVerifies(p, nullptr) ? "good" : "bad",
             length);
    *text += line;
    // The length comes from the file and may be damaged, so the text is added only when it fits
    // the payload's text area; the number itself is printed above in either case.
    if (length <= u32(kSaveTextSize)) *text += std::string(reinterpret_cast<const char*>(p + kPayloadText), length);
    return true;
}

}  // namespace cardops
