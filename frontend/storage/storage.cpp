// The memory-card storage layer (storage.h).
//
// Where this differs from a plain reading of the card calls:
// - Name walks (find, read, write, delete) skip directory entries whose
//   status cannot be read and take the entry of exactly that name and of the
//   program's game code; a name no entry holds is -7 at a read or a write
//   and starts nothing.
// - Saving deletes nothing: a new save gets a random name that no entry of
//   any game holds (a name the create still finds taken draws another); an
//   overwrite writes the new header and payload into the existing file as
//   one write, which the card applies whole, so it needs no free block.
// - Every begin… clears the previous operation's error first.
// - A header whose payload size is below the save file's lists as "Corrupt
//   File", as one with a bad CRC does.
#include "frontend/storage/storage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/message.h"
#include "runtime/memory/heap.h"

// Runs the memory card operations on one card record, cardList[0]. Listing, free space and file
// creation mount the card, do their work and unmount before returning. Reads, payload writes,
// deletes and formats instead start a card library call and return; its callback lowers
// cardReadWriteInProgress, releases the card and leaves the outcome in callBackError. The caller
// polls storageDeviceFileProcess until it returns something other than 0. The open file, the
// header buffer and the transfer buffer are shared, so one operation must end before the next
// begins.
SStorageDevice gStorageDeviceList[kStorageDeviceListSize] = {
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
int gStorageDeviceCount = 0;
int gStorageDeviceListState = 0;

// Each card record constructed takes the next channel, so cardList[0] gets channel 0.
int CGCMemoryCard::nextPort = 0;
CGCMemoryCard cardList[1];

namespace {

// The card library works in this buffer for as long as the card is mounted, so it must outlive the
// call that mounts. Its 32-byte alignment is a requirement of the library.
alignas(32) u8 workArea[CARD_WORKAREA_SIZE];
CARDFileInfo info = {-1, -1, 0};
// Used both for headers read from the card and for headers being built, so a read destroys a
// header built earlier.
alignas(32) u8 fileHeader[kSaveHeaderSize];
int currentPort = 0;
int callBackError = 0;
char errorText[384];

constexpr int kErrorTextSize = sizeof errorText;
const char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
constexpr int kNameAttempts = 100;

int portOf(int id) {
    // The low half of an id is the port and the high half the list state: 0x00030000 is port 0 in
    // state 3. The id -1 of an empty list entry gives 65535 and stops the program.
    const int port = id & 0xFFFF;
    if (port > 1) GTFO("Invalid port %d.\n", port);
    return port;
}

CGCMemoryCard& card() { return cardList[0]; }

bool ownFile(const CARDStat& stat) { return memcmp(stat.gameName, kSaveGameCode, 4) == 0; }

// 7680 bytes with a unit of 8192 become 8192. A unit of 0 returns n as it is, which avoids a
// division by zero.
int roundUp(int n, int unit) { return unit > 0 ? (n + unit - 1) / unit * unit : n; }

// The size is 0 until a probe has filled it in, for instance after resetStorageDevices.
int sectorOf(const CGCMemoryCard& c) { return c.sectorSize > 0 ? c.sectorSize : CARD_SECTOR_SIZE; }

// The header of a new or rewritten file in fileHeader, with its CRC.
void buildFileHeader(const SConsoleFileInfo& record, const SConsoleFileIcon& icon) {
    // Wipes whatever header was here before, so the unused ends of the texts reach the card as
    // zeros.
    memset(fileHeader, 0, sizeof fileHeader);
    snprintf(reinterpret_cast<char*>(fileHeader + kHeaderTitle), kHeaderFieldText, "%s", record.title);
    snprintf(reinterpret_cast<char*>(fileHeader + kHeaderComment), kHeaderFieldText, "%s", record.comment);
    memcpy(fileHeader + kHeaderIcon, icon.texels, kIconBytes);
    byteorder::writeBE32(fileHeader + kHeaderPayloadSize, u32(record.size));
    byteorder::writeBE32(fileHeader + kHeaderTime, u32(currentSaveTime()));
    snprintf(reinterpret_cast<char*>(fileHeader + kHeaderDescription), kHeaderDescriptionSize, "%s",
             record.description);
    // Comes last because the CRC covers the fields written above.
    setFileHeaderCRC();
}

// Reads the open file's header into fileHeader; the library's result.
int readHeader() {
    // Clearing first keeps a failed read from showing the previous file's header; listFiles relies
    // on this, as it ignores the result.
    memset(fileHeader, 0, sizeof fileHeader);
    return CARDRead(&info, fileHeader, kSaveHeaderSize, 0);
}

// A header that the payload of size bytes may not be read from or written
// to: its CRC fails or it holds fewer payload bytes.
bool headerRefuses(int size) {
    // Both tests are needed. A CRC that starts at 0 stays 0 over zero bytes, so an all-zero header
    // passes the first test and is refused by its payload size of 0.
    return !verifyFileHeaderCRC() || byteorder::readBE32(fileHeader + kHeaderPayloadSize) < u32(size);
}

// The status of a file as the program creates it: comment at 0, icon at 64,
// no banner, looping animation, one RGB5A3 frame at speed 3, then the end.
void setFileStatus(CGCMemoryCard& c, int fileNo) {
    CARDStat stat{};
    // The current status is fetched and then changed, so fields not set here keep their values.
    // The outcome stays in lastResult, which createFile examines.
    c.lastResult = CARDGetStatus(c.channel, fileNo, &stat);
    if (c.lastResult != CARD_RESULT_READY) return;
    CARDSetCommentAddress(&stat, 0);
    CARDSetIconAddress(&stat, kHeaderIcon);
    CARDSetBannerFormat(&stat, CARD_STAT_BANNER_NONE);
    CARDSetIconAnim(&stat, CARD_STAT_ANIM_LOOP);
    stat.iconFormat = 0;
    stat.iconSpeed = 0;
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    CARDSetIconSpeed(&stat, 1, CARD_STAT_SPEED_END);
    c.lastResult = CARDSetStatus(c.channel, fileNo, &stat);
}

void requireName(const char* name) {
    const size_t n = strlen(name);
    // 31 characters and the terminator fill kSaveNameSize, so a length of 32 is already too long.
    if (n >= size_t(kSaveNameSize))
        GTFO("Filename too long %d characters.\nMust be < %d characters.", int(n), kSaveNameSize);
}

// Allocates a transfer buffer or stops the program.
u8* transferBuffer(int bytes) {
    // Once a transfer has started, the buffer belongs to the callbacks, which free it. If the
    // start fails, the function that asked for it must free it.
    u8* p = static_cast<u8*>(ourMalloc(bytes));
    if (!p) GTFO("No memory to allocate read write buffer");
    return p;
}

void translated(char* out, int size, const char* key) { snprintf(out, size_t(size), "%s", messageLookup(key)); }

}  // namespace

// --- results ------------------------------------------------------------------------

int mapCardResult(int result, bool fileAccess) {
    switch (result) {
        case 0:
        case 1: return kStorageOk;
        case CARD_RESULT_BUSY: return kStorageBusy;
        case CARD_RESULT_WRONGDEVICE: return kStorageWrongDevice;
        case CARD_RESULT_NOCARD: return kStorageNoCard;
        case CARD_RESULT_IOERROR: return kStorageDamaged;
        case CARD_RESULT_BROKEN: return kStorageBroken;
        case CARD_RESULT_NOENT:
        case CARD_RESULT_INSSPACE:
        case CARD_RESULT_NOPERM:
        case CARD_RESULT_LIMIT: return kStorageNoSpace;
        case CARD_RESULT_ENCODING: return kStorageUnreadable;
        case CARD_RESULT_INCOMPATIBLE: return kStorageIncompatible;
        // The same unlisted result reads differently by context: CARD_RESULT_NOFILE becomes
        // kStorageCorruptFile in a file operation and kStorageUnknown in a card operation.
        default: return fileAccess ? kStorageCorruptFile : kStorageUnknown;
    }
}

// --- the card record ------------------------------------------------------------------

CGCMemoryCard::CGCMemoryCard() : channel(nextPort++) {}

bool CGCMemoryCard::mount() {
    // A card already mounted is left alone, and lastResult and mountResult keep their earlier
    // values.
    if (mounted) return true;
    // The probe must come first: it fills in the sector size that the file sizes are rounded to.
    lastResult = CARDProbeEx(channel, &memSize, &sectorSize);
    if (lastResult != CARD_RESULT_READY) return false;
    lastResult = CARDMount(channel, workArea, cardPulledCallback);
    mountResult = lastResult;
    // Broken and wrongly encoded cards count as mounted too, so that they can be checked and
    // formatted. A true result therefore does not mean that files can be used; mountResult tells
    // the difference.
    mounted = lastResult == CARD_RESULT_READY || lastResult == CARD_RESULT_BROKEN ||
              lastResult == CARD_RESULT_ENCODING;
    return mounted;
}

void CGCMemoryCard::unmount() {
    // The unmount's own answer is not the operation's result.
    if (CARDUnmount(channel) == CARD_RESULT_READY) mounted = false;
}

int CGCMemoryCard::failedMount() {
    // Starts again from the probe to learn the reason for the failure. lastResult ends up as the
    // result of the last step reached: probe, mount or check.
    lastResult = CARDProbeEx(channel, &memSize, &sectorSize);
    if (lastResult == CARD_RESULT_READY && mount()) lastResult = CARDCheck(channel);
    unmount();
    return mapCardResult(lastResult, false);
}

int CGCMemoryCard::findFile(const char* name) {
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        CARDStat stat{};
        if (CARDGetStatus(channel, i, &stat) != CARD_RESULT_READY) continue;
        // The comparison is bounded because a directory name that fills its whole field has no
        // terminator. The index returned is the file number that the CARDFast calls take.
        if (ownFile(stat) && strncmp(stat.fileName, name, CARD_FILENAME_MAX) == 0) return i;
    }
    return -1;
}

int CGCMemoryCard::getFreeBytes() {
    freeSpace = 0;
    const bool ok = mount();
    // mount also returns true for a broken or wrongly encoded card, so its stored result decides
    // whether the free space can be asked for.
    const int m = mountResult;
    if (ok && m != CARD_RESULT_ENCODING && m != CARD_RESULT_BROKEN && m != CARD_RESULT_IOERROR) {
        s32 bytes = 0, files = 0;
        lastResult = CARDFreeBlocks(channel, &bytes, &files);
        // Free bytes are of no use without a free directory entry, so a full directory counts as 0
        // bytes.
        if (lastResult == CARD_RESULT_READY) freeSpace = files > 0 ? bytes : 0;
    } else {
        lastResult = CARDProbeEx(channel, &memSize, &sectorSize);
        if (lastResult == CARD_RESULT_READY && mount()) lastResult = CARDCheck(channel);
    }
    unmount();
    // The caller gets either a byte count or a storage code in the same int, so it must test for a
    // code first.
    return lastResult == CARD_RESULT_READY ? freeSpace : mapCardResult(lastResult, false);
}

int CGCMemoryCard::listFiles(const char* pattern, SConsoleFileInfo* out, int max) {
    char part[kSaveNameSize * 2] = {};
    if (pattern) {
        snprintf(part, sizeof part, "%s", pattern);
        // Cuts the pattern at its last star: "save*" becomes "save", which is then accepted
        // anywhere in a file name, not just at its start.
        char* star = strrchr(part, '*');
        if (star) *star = 0;
    }
    // Without an output array the call just counts, and the caller's max no longer limits it.
    if (!out) max = CARD_MAX_FILE;
    if (!mount()) return mapCardResult(lastResult, false);
    int count = 0;
    for (int i = 0; i < CARD_MAX_FILE && count < max; ++i) {
        CARDStat stat{};
        if (CARDGetStatus(channel, i, &stat) != CARD_RESULT_READY) continue;
        if (!ownFile(stat)) continue;
        if (pattern && !strstr(stat.fileName, part)) continue;
        if (out) {
            SConsoleFileInfo& r = out[count];
            r = SConsoleFileInfo{};
            // The precision limits how far the directory name is read, since it may have no
            // terminator, and leaves room for one in the record.
            snprintf(r.name, sizeof r.name, "%.31s", stat.fileName);
            r.size = int(stat.length);
            // A file that cannot be opened still takes a place in the list, with just its name and
            // size filled in.
            if (CARDFastOpen(channel, i, &info) == CARD_RESULT_READY) {
                readHeader();
                snprintf(r.title, sizeof r.title, "%.31s", reinterpret_cast<const char*>(fileHeader + kHeaderTitle));
                snprintf(r.description, sizeof r.description, "%.127s",
                         reinterpret_cast<const char*>(fileHeader + kHeaderDescription));
                r.time = int(byteorder::readBE32(fileHeader + kHeaderTime));
                // Runs after the description is copied, so that the warning replaces it. A header
                // that could not be read ends here as well, because readHeader left it zeroed.
                if (headerRefuses(kSavePayloadSize)) snprintf(r.description, sizeof r.description, "Corrupt File");
                CARDClose(&info);
            }
        }
        ++count;
    }
    unmount();
    return count;
}

int CGCMemoryCard::createFile(SConsoleFileInfo& record, const SConsoleFileIcon& icon) {
    if (!mount()) return mapCardResult(lastResult, true);
    // A record of 5120 bytes plus the 2560-byte header is 7680, which takes one whole sector of
    // 8192.
    const int fileSize = roundUp(record.size + kSaveHeaderSize, sectorOf(*this));
    // Room: a free entry and the file's bytes.
    bool room = false;
    // Tells a card that answered but is too full, which is kStorageNoSpace, from one that could
    // not be asked, whose reason failedMount then looks for.
    bool asked = false;
    const int m = mountResult;
    if (m != CARD_RESULT_ENCODING && m != CARD_RESULT_BROKEN && m != CARD_RESULT_IOERROR) {
        s32 bytes = 0, files = 0;
        lastResult = CARDFreeBlocks(channel, &bytes, &files);
        asked = lastResult == CARD_RESULT_READY;
        room = asked && files >= 1 && bytes >= fileSize;
    }
    if (!room) {
        if (asked) {
            unmount();
            return kStorageNoSpace;
        }
        unmount();
        return failedMount();
    }
    CARDFileInfo created{};
    lastResult = CARDCreate(channel, record.name, u32(fileSize), &created);
    // Kept apart from the other failures so that createStorageDeviceFileBegin can try again with
    // another name.
    if (lastResult == CARD_RESULT_EXIST) {
        unmount();
        return kCreateNameTaken;
    }
    if (lastResult != CARD_RESULT_READY) {
        unmount();
        return mapCardResult(lastResult, true);
    }
    CARDClose(&created);
    setFileStatus(*this, created.fileNo);
    if (lastResult == CARD_RESULT_READY) {
        // A valid header has to be on the card before the payload follows, because writeFileAsync
        // goes through openForTransfer, which refuses a file whose header fails its CRC or states
        // too small a payload.
        buildFileHeader(record, icon);
        const int sector = sectorOf(*this);
        u8* block = static_cast<u8*>(ourMalloc(sector));
        if (!block) GTFO("Out of memory");
        // The card is written in whole sectors, so the header goes out with zeros behind it up to
        // the sector's end.
        memset(block, 0, size_t(sector));
        memcpy(block, fileHeader, kSaveHeaderSize);
        // mount returns at once while the card is still mounted. The file is looked up again by
        // name, and a card lost in the meantime gives CARD_RESULT_NOFILE.
        const int fileNo = mount() ? findFile(record.name) : -1;
        lastResult = fileNo < 0 ? CARD_RESULT_NOFILE : CARDFastOpen(channel, fileNo, &info);
        if (lastResult == CARD_RESULT_READY) lastResult = CARDWrite(&info, block, sector, 0);
        ourFree(block);
        if (lastResult == CARD_RESULT_READY) setFileStatus(*this, fileNo);
        CARDClose(&info);
    }
    const int result = lastResult;
    unmount();
    return mapCardResult(result, true);
}

int CGCMemoryCard::openForTransfer(const char* name, int size) {
    // The check has its own mount, which is given up before the transfer mounts afresh. On success
    // the card stays mounted and the file open in info, for the callback to close; on failure the
    // caller's stop unmounts.
    lastResult = CARDProbeEx(channel, &memSize, &sectorSize);
    if (lastResult == CARD_RESULT_READY && mount()) {
        lastResult = CARDCheck(channel);
        unmount();
    }
    if (lastResult != CARD_RESULT_READY || !mount()) return mapCardResult(lastResult, true);
    const int fileNo = findFile(name);
    if (fileNo < 0) return kStorageCorruptFile;
    lastResult = CARDFastOpen(channel, fileNo, &info);
    if (lastResult != CARD_RESULT_READY) return mapCardResult(lastResult, true);
    // Checked before any payload byte moves. This reads into the shared fileHeader, so a new
    // header must be built after this call.
    if (readHeader() == CARD_RESULT_READY && headerRefuses(size)) return kStorageCorruptFile;
    return 0;
}

int CGCMemoryCard::writeFileAsync(const char* name, const void* src, int offset, int size) {
    requireName(name);
    // Raised before the transfer starts, since cardCallback lowers it; raised afterwards, it could
    // outlast a transfer that had already finished.
    cardReadWriteInProgress = 1;
    // A start that fails brings no callback, so each failing exit has to lower the flag and
    // unmount here.
    auto stop = [&](int code) {
        cardReadWriteInProgress = 0;
        unmount();
        return code;
    };
    // The card checked, then mounted for the transfer.
    if (const int code = openForTransfer(name, size)) return stop(code);
    // Every sector the span touches; partial sectors keep their other bytes.
    const int sector = sectorOf(*this);
    // Payload offsets count from behind the header. With 8192-byte sectors, offset 0 and size 5120
    // run from 2560 to 7680, so first and last are both 0 and length is 8192.
    const int begin = offset + kSaveHeaderSize, end = begin + size;
    const int first = begin / sector, last = (end - 1) / sector;
    const int length = (last - first + 1) * sector;
    if (offset < 0 || size <= 0 || first * sector + length > info.length) return stop(kStorageCorruptFile);
    u8* buffer = transferBuffer(length);
    lastResult = CARD_RESULT_READY;
    // The sector that holds the start also holds other bytes, such as the header, and these must
    // be written back unchanged.
    if (begin % sector) lastResult = CARDRead(&info, buffer, sector, first * sector);
    if (lastResult == CARD_RESULT_READY && end % sector)
        lastResult = CARDRead(&info, buffer + length - sector, sector, last * sector);
    if (lastResult == CARD_RESULT_READY) {
        // Must follow the reads above, which would otherwise overwrite the new data in the buffer.
        memcpy(buffer + (begin - first * sector), src, size_t(size));
        // Stored before the start, so that the callback finds the buffer to free however soon it
        // comes.
        xferBuffer = buffer;
        lastResult = CARDWriteAsync(&info, buffer, length, first * sector, cardCallback);
    }
    if (lastResult != CARD_RESULT_READY) {
        // No callback will come for a transfer that did not start, so the buffer is freed here and
        // the pointer cleared against a second free.
        xferBuffer = nullptr;
        ourFree(buffer);
        return stop(mapCardResult(lastResult, true));
    }
    return 0;
}

int CGCMemoryCard::overwriteFileAsync(SConsoleFileInfo& record, const SConsoleFileIcon& icon, const void* data) {
    requireName(record.name);
    cardReadWriteInProgress = 1;
    auto stop = [&](int code) {
        cardReadWriteInProgress = 0;
        unmount();
        return code;
    };
    if (const int code = openForTransfer(record.name, record.size)) return stop(code);
    // The write covers the file from its first byte in whole sectors, so unlike writeFileAsync
    // nothing has to be read back first.
    const int length = roundUp(record.size + kSaveHeaderSize, sectorOf(*this));
    if (record.size < 0 || length > info.length) return stop(kStorageCorruptFile);
    u8* buffer = transferBuffer(length);
    // The bytes behind the payload become zeros, as does the whole payload when data is null.
    memset(buffer, 0, size_t(length));
    // Comes after openForTransfer, which has just read the old header into the same buffer.
    buildFileHeader(record, icon);
    memcpy(buffer, fileHeader, kSaveHeaderSize);
    if (data) memcpy(buffer + kSaveHeaderSize, data, size_t(record.size));
    xferBuffer = buffer;
    lastResult = CARDWriteAsync(&info, buffer, length, 0, cardCallback);
    if (lastResult != CARD_RESULT_READY) {
        xferBuffer = nullptr;
        ourFree(buffer);
        return stop(mapCardResult(lastResult, true));
    }
    return 0;
}

int CGCMemoryCard::readFileAsync(const char* name, void* dest, int offset, int size) {
    requireName(name);
    auto stop = [&](int code) {
        cardReadWriteInProgress = 0;
        unmount();
        return code;
    };
    if (const int code = openForTransfer(name, size)) return stop(code);
    const int start = offset + kSaveHeaderSize;
    // The card reads from aligned offsets in aligned lengths, so the read starts early and
    // xferOffset remembers by how much. With an alignment of 512, offset 100 and size 50 start at
    // 2660: the read begins at 2560, takes 512 bytes, and the wanted ones lie 100 in.
    xferOffset = start % CARD_READ_ALIGN;
    const int aligned = start - xferOffset;
    const int length = roundUp(xferOffset + size, CARD_READ_ALIGN);
    if (offset < 0 || size <= 0 || aligned + length > info.length) return stop(kStorageCorruptFile);
    cardReadWriteInProgress = 1;
    xferSize = size;
    // The callback copies into this address later, so the caller's buffer must stay valid until
    // the polling ends. Writes leave it null, and then nothing is copied.
    readDest = dest;
    xferBuffer = transferBuffer(length);
    lastResult = CARDReadAsync(&info, xferBuffer, length, aligned, cardCallback);
    if (lastResult != CARD_RESULT_READY) {
        readDest = nullptr;
        ourFree(xferBuffer);
        xferBuffer = nullptr;
        return stop(mapCardResult(lastResult, true));
    }
    return 0;
}

int CGCMemoryCard::deleteFileAsync(const char* name) {
    if (!mount()) return failedMount();
    const int fileNo = findFile(name);
    if (fileNo < 0) {
        unmount();
        return 0;  // nothing pending: the next poll reports success
    }
    // Deleting shares its callback with formatting, as neither has an open file or a transfer
    // buffer to release.
    lastResult = CARDFastDeleteAsync(channel, fileNo, cardFormatCallback);
    if (lastResult != CARD_RESULT_READY) {
        unmount();
        return mapCardResult(lastResult, false);
    }
    cardReadWriteInProgress = 1;
    return 0;
}

// --- the device list -----------------------------------------------------------------

void pollStorageDevices(bool) {
    CGCMemoryCard& c = card();
    gStorageDeviceCount = 0;
    int r = CARD_RESULT_BUSY;
    // The probe answers busy while a card is settling. The limit keeps this from looping forever,
    // and a card still busy at the end counts as absent.
    for (int probes = 0; probes < 1000000 && r == CARD_RESULT_BUSY; ++probes)
        r = CARDProbeEx(c.channel, &c.memSize, &c.sectorSize);
    // A wrong device also fills the list entry, so the player can choose the slot and be told what
    // is wrong with it.
    const bool present = r == CARD_RESULT_READY || r == CARD_RESULT_WRONGDEVICE;
    // A card that went or came: the list's ids change with the next card.
    if (c.wasPresent >= 0 && int(present) != c.wasPresent) c.changed = 1;
    c.wasPresent = present;
    if (present) {
        if (c.changed && CARDProbeEx(c.channel, &c.memSize, &c.sectorSize) == CARD_RESULT_READY) {
            // The wrap after 32767 keeps the shifted id from going negative, which would clash
            // with the -1 of empty entries. State 3 gives the id 0x30000. The changed mark stays
            // set until a probe succeeds, so the new id waits for a readable card.
            gStorageDeviceListState = gStorageDeviceListState >= 32767 ? 0 : gStorageDeviceListState + 1;
            c.changed = 0;
        }
        gStorageDeviceList[0].id = gStorageDeviceListState << 16;
        gStorageDeviceList[0].present = 1;
        gStorageDeviceCount = 1;
    }
    for (int i = gStorageDeviceCount; i < kStorageDeviceListSize; ++i) gStorageDeviceList[i] = SStorageDevice{-1, 0};
}

int checkGCMemCards(int port) {
    if (port != 0) GTFO("Invalid port");
    CGCMemoryCard& c = card();
    c.lastResult = CARDProbeEx(c.channel, &c.memSize, &c.sectorSize);
    // lastResult holds the outcome of the last step reached, so a failed probe or mount is
    // reported without a check.
    if (c.lastResult == CARD_RESULT_READY && c.mount()) c.lastResult = CARDCheck(c.channel);
    c.unmount();
    return mapCardResult(c.lastResult, false);
}

int getStorageDeviceFreeBytes(int id) {
    portOf(id);
    return card().getFreeBytes();
}

void getStorageDeviceSizeString(int id, int bytes, char* out, int rounding) {
    portOf(id);
    const int kilobytes = bytes / 1024;
    int blocks = kilobytes / 8;
    // One block is 8 KB: 20 KB gives 2 blocks, or 3 when rounding is above 0. The division to
    // kilobytes has already dropped any odd bytes.
    if (kilobytes % 8 && rounding > 0) ++blocks;
    // The limit is fixed, so out must have room for 32 characters.
    snprintf(out, 32, "%d blocks", blocks);
}

void getStorageDeviceDisplayName(int id, char* out) {
    const int port = id & 0xFFFF;
    if (port == 0) translated(out, kStorageDisplayNameSize, "Memory Card Slot A");
    else if (port == 1) translated(out, kStorageDisplayNameSize, "Memory Card Slot B");
    else GTFO("Invalid device id");
}

int findStorageDeviceFiles(int id, SConsoleFileInfo* out, int max) {
    portOf(id);
    return card().listFiles(nullptr, out, max);
}

int generateRandomName(int port, const char* pattern, char* out) {
    (void)port;
    out[0] = 0;
    // Every directory entry's name, of any game.
    CGCMemoryCard& c = card();
    if (!c.mount()) return mapCardResult(c.lastResult, false);
    // The names are copied out so that the card can be unmounted before the drawing starts.
    char (*names)[CARD_FILENAME_MAX] = static_cast<char (*)[CARD_FILENAME_MAX]>(ourMalloc(CARD_MAX_FILE * CARD_FILENAME_MAX));
    if (!names) GTFO("Out of memory");
    int count = 0;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        CARDStat stat{};
        if (CARDGetStatus(c.channel, i, &stat) != CARD_RESULT_READY) continue;
        snprintf(names[count++], CARD_FILENAME_MAX, "%.31s", stat.fileName);
    }
    c.unmount();
    char name[kSaveNameSize];
    // When each attempt hits a taken name, the last one is returned all the same; createFile then
    // finds the clash and reports it.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        int n = 0;
        // Only question marks are replaced; other characters are copied. The index runs from 0 to
        // 35, and a draw equal to kConsoleRandMax gives 36, the closing hyphen, which is still
        // inside the table.
        for (const char* p = pattern; *p && n < kSaveNameSize - 1; ++p)
            name[n++] = *p == '?' ? kNameCharacters[int(36.0 * rand() / kConsoleRandMax)] : *p;
        name[n] = 0;
        bool taken = false;
        for (int i = 0; i < count && !taken; ++i)
            if (stricmp(names[i], name) == 0) {
                debugPrintf("Randomness: %s = %s\n", names[i], name);
                taken = true;
            }
        if (!taken) break;
    }
    ourFree(names);
    snprintf(out, kSaveNameSize, "%s", name);
    return 0;
}

// --- the slow operations ---------------------------------------------------------------

int createStorageDeviceFileBegin(int id, SConsoleFileInfo& record, const SConsoleFileIcon& icon, const void* data) {
    const int port = portOf(id);
    currentPort = port;
    callBackError = 0;
    CGCMemoryCard& c = card();
    // The name in the record chooses the operation: a filled one overwrites that file, an empty
    // one makes a new file and leaves the new name in the record for the caller.
    if (record.name[0]) {
        // An overwrite: the file's header and payload in one write.
        checkTheDamnResetButton();
        return c.overwriteFileAsync(record, icon, data);
    }
    // A new file under a free name; a name the create still finds taken (an
    // entry whose status did not read) draws another.
    int r = CGCMemoryCard::kCreateNameTaken;
    for (int attempt = 0; attempt < kNameAttempts && r == CGCMemoryCard::kCreateNameTaken; ++attempt) {
        record.name[0] = 0;
        r = generateRandomName(port, "???????", record.name);
        if (r < 0) return r;
        checkTheDamnResetButton();
        r = c.createFile(record, icon);
    }
    if (r == CGCMemoryCard::kCreateNameTaken) {
        // Without this the record would keep the name of a file that was not created, and the next
        // call would take it for an overwrite.
        record.name[0] = 0;
        return kStorageUnknown;
    }
    // Without data the new file is complete already. Nothing is pending, so the next poll reports
    // success.
    if (r != 0 || !data) return r;
    checkTheDamnResetButton();
    return c.writeFileAsync(record.name, data, 0, record.size);
}

int loadStorageDeviceFileBegin(int id, const char* name, void* dest, int offset, int size) {
    currentPort = portOf(id);
    callBackError = 0;
    return card().readFileAsync(name, dest, offset, size);
}

int beginDeleteFileAsync(int id, const char* name) {
    currentPort = portOf(id);
    callBackError = 0;
    return card().deleteFileAsync(name);
}

int beginFormatStorageDevice(int id) {
    currentPort = portOf(id);
    callBackError = 0;
    CGCMemoryCard& c = card();
    if (!c.mount()) return c.failedMount();
    c.lastResult = CARDCheck(c.channel);
    // Formatting is started just for a card whose check finds it broken or wrongly encoded. One
    // that passes is left as it is, and the call ends with kStorageCardRemoved.
    if (c.lastResult == CARD_RESULT_BROKEN || c.lastResult == CARD_RESULT_ENCODING) {
        c.lastResult = CARDFormatAsync(c.channel, cardFormatCallback);
        if (c.lastResult == CARD_RESULT_READY) {
            cardReadWriteInProgress = 1;
            return 0;
        }
    }
    const int result = c.lastResult;
    c.unmount();
    return result == CARD_RESULT_READY ? kStorageCardRemoved : mapCardResult(result, false);
}

int storageDeviceFileProcess(int* transferred) {
    checkTheDamnResetButton();
    if (cardReadWriteInProgress) {
        // Also the card library's poll point: the transfer moves on here.
        const s32 bytes = CARDGetXferredBytes(currentPort);
        if (transferred) *transferred = bytes;
        // Tested a second time because the callback may have run during the call above; the result
        // is then returned in this same poll.
        if (cardReadWriteInProgress) return 0;
    }
    currentPort = 0;
    // 0 means still running, 1 means done, and other values are the storage code of the failure.
    // With no operation started and no error left over, the answer is 1 too.
    return callBackError ? callBackError : 1;
}

// --- callbacks --------------------------------------------------------------------------

void cardCallback(s32, s32 result) {
    CGCMemoryCard& c = card();
    cardReadWriteInProgress = 0;
    // The copy skips the bytes read for alignment and must happen before the buffer is freed.
    // After a failed read the caller's buffer is left untouched.
    if (c.readDest && result == CARD_RESULT_READY) memcpy(c.readDest, c.xferBuffer + c.xferOffset, size_t(c.xferSize));
    // Cleared so that the end of a later write does not copy into an old address.
    c.readDest = nullptr;
    if (c.xferBuffer) ourFree(c.xferBuffer);
    c.xferBuffer = nullptr;
    // The file has to be closed before the card is unmounted; if closing fails, the card stays
    // mounted.
    if (c.mounted && CARDClose(&info) == CARD_RESULT_READY) c.unmount();
    callBackError = mapCardResult(result, true);
}

void cardPulledCallback(s32, s32 result) {
    CGCMemoryCard& c = card();
    c.mounted = false;
    // Makes the next successful poll give the slot a new id, so an id held from the old card no
    // longer matches the list.
    c.changed = 1;
    cardReadWriteInProgress = 0;
    // A read cut short leaves the caller's buffer as it was.
    c.readDest = nullptr;
    if (c.xferBuffer) ourFree(c.xferBuffer);
    c.xferBuffer = nullptr;
    callBackError = mapCardResult(result, true);
}

void cardFormatCallback(s32 chan, s32 result) {
    CGCMemoryCard& c = card();
    cardReadWriteInProgress = 0;
    // The check needs the card still mounted. Its own answer is dropped: callBackError reports the
    // delete or format.
    CARDCheck(chan);
    c.unmount();
    callBackError = mapCardResult(result, false);
}

void resetStorageDevices() {
    CGCMemoryCard& c = card();
    // Frees the buffer at once, so no transfer may still be using it when this is called.
    if (c.xferBuffer) ourFree(c.xferBuffer);
    c.xferBuffer = nullptr;
    c.readDest = nullptr;
    c.xferSize = c.xferOffset = 0;
    c.mounted = false;
    c.memSize = c.sectorSize = c.freeSpace = 0;
    c.changed = 0;
    c.lastResult = c.mountResult = 0;
    // Marks that no poll has been made, so a card found by the next one is not taken for a newly
    // inserted one.
    c.wasPresent = -1;
    info = CARDFileInfo{-1, -1, 0};
    currentPort = 0;
    callBackError = 0;
    cardReadWriteInProgress = 0;
    gStorageDeviceCount = 0;
    gStorageDeviceListState = 0;
    for (SStorageDevice& d : gStorageDeviceList) d = SStorageDevice{-1, 0};
}

// --- texts ---------------------------------------------------------------------------------

const char* getStorageDeviceErrorMessageString(int code, int id) {
    const char slot = (id & 0xFFFF) == 0 ? 'A' : 'B';
    auto L = [](const char* key) { return messageLookup(key); };
    // The text is built in one shared buffer, so the returned pointer shows the next message after
    // another call; a caller that needs it longer must copy it.
    char* out = errorText;
    const int n = kErrorTextSize;
    switch (code) {
        case kStorageCardRemoved: snprintf(out, n, "%s", L("The Memory Card in Slot A was removed.")); break;
        case kStorageNoCard:
            snprintf(out, n, "%s %c.%s", L("No Memory Card found in Slot"), slot,
                     L(" You MUST have a Memory Card in Slot A to save your progress."));
            break;
        case kStorageNoSpace: {
            // The blocks one save file takes.
            const int bytes = roundUp(kSavePayloadSize + kSaveHeaderSize, sectorOf(card()));
            // Rounds up to 8 KB blocks: the 7680 bytes of a save fill one 8192-byte sector, and (8
            // + 7) / 8 is 1 block.
            int blocks = (bytes / 1024 + 7) / 8;
            if (bytes > 0 && blocks < 1) blocks = 1;
            snprintf(out, n, "%s %c %s %s %s %d %s %s %s %s",
                     L("There is insufficient space on the Memory Card in Slot"), slot, L("to save new files.\n\n"),
                     kSaveTitle, L("Requires: 1 file and"), blocks, blocks <= 1 ? L("block") : L("blocks"),
                     L("to save."), L("Existing files may be loaded and overwritten."),
                     L("\n\nTo manage the contents of your Memory Card, use the Memory Card Screen."));
            break;
        }
        case kStorageWrongDevice:
            snprintf(out, n, "%s %c %s", L("Wrong device in Slot"), slot, L("Please insert a Memory Card."));
            break;
        case kStorageUnreadable:
        case kStorageBusy:
        case kStorageBroken:
            snprintf(out, n, "%s %c %s", L("The Memory Card in Slot"), slot,
                     L("is corrupted and needs to be formatted."));
            break;
        case kStorageCorruptFile:
            snprintf(out, n, "%s %s %s %c %s", L("The"), kSaveTitle, L("file on the Memory Card\nin Slot"), slot,
                     L("is corrupt.\n\nThis file needs to be deleted."));
            break;
        case kStorageDamaged:
            snprintf(out, n, "%s %c %s", L("The Memory Card in Slot"), slot, L("is damaged and cannot be used."));
            break;
        case kStorageIncompatible:
            snprintf(out, n, "%s %c %s %s %s", L("The Memory Card in Slot"), slot, L("is not compatible with the"),
                     kSaveTitle, L("save file."));
            break;
        default: snprintf(out, n, "%s", L("Unknown error")); break;
    }
    return out;
}

const char* getStorageDeviceMessageString(EStorageDeviceMessage msg, int id) {
    (void)id;
    // There is no default case, so a value outside the four leaves the switch and reaches the
    // fatal error below.
    switch (msg) {
        case SDM_LOADING:
            return messageLookup("Loading.\nDO NOT TOUCH the Memory Card.\nDo not turn off the power to the console.");
        case SDM_SAVING:
            return messageLookup("Saving.\nDO NOT TOUCH the Memory Card.\nDo not turn off the power to the console.");
        case SDM_FORMATTING:
            return messageLookup(
                "Formatting.\nDO NOT TOUCH the Memory Card.\nDo not turn off the power to the console.");
        case SDM_DELETING:
            return messageLookup("Deleting.\nDO NOT TOUCH the Memory Card.\nDo not turn off the power to the console.");
    }
    GTFO("If this is a valid msg type implement it!");
}

// The forms without an argument are defined here because fileHeader is visible in this source file
// alone.
void setFileHeaderCRC() { setFileHeaderCRC(fileHeader); }
bool verifyFileHeaderCRC() { return verifyFileHeaderCRC(fileHeader); }
