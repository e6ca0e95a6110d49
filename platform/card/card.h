// Memory cards (CARD library stand-in): two slots, each a card image in a
// host folder (--card-a, --card-b; "none" for an empty slot). Our own
// declarations and values; the image format, the timing and the scripted
// faults are documented in platform/README.md ("Memory cards").
//
// A card has 8 KiB sectors (blocks), 127 directory entries and a number of
// user blocks fixed when its image is made (59 for a blank card). Every call
// that changes the card writes a whole new image next to the old one,
// flushes it and renames it over the old one, so the folder always holds
// either the card before the change or the card after it.
//
// Results: 0 ready, negative values below. Only the results listed are ever
// answered by the stand-in; CARD_RESULT_NOPERM, CARD_RESULT_CANCELED and
// CARD_RESULT_INCOMPATIBLE exist for the callers' mapping tables and are
// answered only when a test scripts them.
#pragma once
#include "platform/os/types.h"

enum {
    CARD_RESULT_READY = 0,
    CARD_RESULT_BUSY = -1,         // the slot answers busy (scripted probes)
    CARD_RESULT_WRONGDEVICE = -2,  // something other than a memory card is in the slot
    CARD_RESULT_NOCARD = -3,       // empty slot, card pulled, or not mounted
    CARD_RESULT_NOFILE = -4,       // no such directory entry
    CARD_RESULT_IOERROR = -5,      // scripted transfer error
    CARD_RESULT_BROKEN = -6,       // the card's file system is damaged (or its image is)
    CARD_RESULT_EXIST = -7,        // a file of that name and game code exists
    CARD_RESULT_NOENT = -8,        // no free directory entry
    CARD_RESULT_INSSPACE = -9,     // not enough free blocks
    CARD_RESULT_NOPERM = -10,      // scripted only
    CARD_RESULT_LIMIT = -11,       // offset or length outside the file, or not aligned
    CARD_RESULT_NAMETOOLONG = -12, // a file name of 32 characters or more
    CARD_RESULT_ENCODING = -13,    // the card is not formatted for this console
    CARD_RESULT_CANCELED = -14,    // scripted only
    CARD_RESULT_INCOMPATIBLE = -15 // scripted only
};

enum {
    CARD_SLOT_A = 0,
    CARD_SLOT_B = 1,
    CARD_NUM_SLOTS = 2,
};

constexpr int CARD_FILENAME_MAX = 32;    // with the terminator
constexpr int CARD_MAX_FILE = 127;       // directory entries
constexpr int CARD_SECTOR_SIZE = 8192;   // one block
constexpr int CARD_READ_ALIGN = 512;     // reads: offset and length multiples of this
constexpr int CARD_WORKAREA_SIZE = 40960;
constexpr int CARD_BLANK_USER_BLOCKS = 59;  // a blank card of 4 Mbit
constexpr int CARD_BLANK_MEM_SIZE = 4;      // CARDProbeEx's memSize of such a card (Mbit)

// File status: banner, icon and comment as the console's card screen shows
// them.
enum {
    CARD_STAT_BANNER_NONE = 0,
    CARD_STAT_BANNER_C8 = 1,
    CARD_STAT_BANNER_RGB5A3 = 2,
    CARD_STAT_BANNER_MASK = 3,
    CARD_STAT_ANIM_LOOP = 0x00,
    CARD_STAT_ANIM_BOUNCE = 0x04,
    CARD_STAT_ANIM_MASK = 0x04,
};
enum {
    CARD_STAT_ICON_NONE = 0,
    CARD_STAT_ICON_C8 = 1,
    CARD_STAT_ICON_RGB5A3 = 2,
};
enum {
    CARD_STAT_SPEED_END = 0,
    CARD_STAT_SPEED_FAST = 1,
    CARD_STAT_SPEED_MIDDLE = 2,
    CARD_STAT_SPEED_SLOW = 3,
};
constexpr int CARD_ICON_MAX = 8;           // icon frames
constexpr u32 CARD_ADDR_NONE = 0xFFFFFFFFu;  // no icon or comment

struct CARDStat {
    char fileName[CARD_FILENAME_MAX];
    u32 length;         // bytes, a multiple of the sector size
    u32 time;           // seconds since 2000-01-01 00:00:00 of the last change
    u8 gameName[4];
    u8 company[2];
    u8 bannerFormat;    // banner format and icon animation bits
    u32 iconAddr;       // file offset of the icon data, CARD_ADDR_NONE for none
    u16 iconFormat;     // 2 bits per frame, frame 0 lowest
    u16 iconSpeed;      // 2 bits per frame, frame 0 lowest
    u32 commentAddr;    // file offset of the two 32-byte comment strings
};

inline void CARDSetBannerFormat(CARDStat* s, int f) {
    s->bannerFormat = u8((s->bannerFormat & ~CARD_STAT_BANNER_MASK) | (f & CARD_STAT_BANNER_MASK));
}
inline void CARDSetIconAnim(CARDStat* s, int a) {
    s->bannerFormat = u8((s->bannerFormat & ~CARD_STAT_ANIM_MASK) | (a & CARD_STAT_ANIM_MASK));
}
inline void CARDSetIconFormat(CARDStat* s, int n, int f) {
    s->iconFormat = u16((s->iconFormat & ~(3u << (2 * n))) | ((unsigned(f) & 3u) << (2 * n)));
}
inline void CARDSetIconSpeed(CARDStat* s, int n, int f) {
    s->iconSpeed = u16((s->iconSpeed & ~(3u << (2 * n))) | ((unsigned(f) & 3u) << (2 * n)));
}
inline void CARDSetIconAddress(CARDStat* s, u32 a) { s->iconAddr = a; }
inline void CARDSetCommentAddress(CARDStat* s, u32 a) { s->commentAddr = a; }

// An open file: the slot and the directory entry. chan is -1 when closed.
struct CARDFileInfo {
    s32 chan;
    s32 fileNo;
    s32 length;
};

// Completion and detach callbacks: the slot and the result. They run at the
// stand-in's poll points with interrupts masked, as the console runs them in
// interrupt context.
typedef void (*CARDCallback)(s32 chan, s32 result);

// Loads both slots from their folders (--card-a, --card-b); nothing is
// mounted, no transfer runs, every scripted fault is gone. A folder without
// an image is a formatted empty card; an image that cannot be read is a card
// whose file system is broken. Safe to call again: that is a fresh boot.
void CARDInit();

// READY with the size (Mbit) and sector size, or NOCARD, WRONGDEVICE, BUSY.
s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize);
// READY, or BROKEN or ENCODING with the card mounted all the same; NOCARD,
// WRONGDEVICE, BUSY without. detach runs (NOCARD) when the card is pulled
// while mounted.
s32 CARDMount(s32 chan, void* workArea, CARDCallback detach);
s32 CARDUnmount(s32 chan);
// The file system's state: READY, BROKEN, ENCODING; NOCARD when not mounted.
s32 CARDCheck(s32 chan);
// Free bytes (whole blocks) and free directory entries of a mounted,
// formatted card.
s32 CARDFreeBlocks(s32 chan, s32* bytesNotUsed, s32* filesNotUsed);
// The status of a directory entry (0 to 126): READY, NOFILE for an empty
// entry, NOCARD, BROKEN, ENCODING.
s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat);
// Sets an entry's banner, icon and comment fields and its time; the name,
// length and codes stay.
s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat);
// Creates a zero-filled file of size bytes (rounded up to whole sectors)
// under the program's game and maker codes and opens it: EXIST, NOENT,
// INSSPACE, NAMETOOLONG, LIMIT (size 0) besides the mount results.
s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo);
s32 CARDFastOpen(s32 chan, s32 fileNo, CARDFileInfo* fileInfo);
// Opens the program's file of that name (game and maker codes compared).
s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo);
s32 CARDClose(CARDFileInfo* fileInfo);
// Reads: offset and length multiples of 512 inside the file (LIMIT
// otherwise). The asynchronous form completes at a later poll point.
s32 CARDRead(CARDFileInfo* fileInfo, void* buffer, s32 length, s32 offset);
s32 CARDReadAsync(CARDFileInfo* fileInfo, void* buffer, s32 length, s32 offset, CARDCallback callback);
// Writes: offset and length whole sectors inside the file (LIMIT
// otherwise). A write is applied as one change of the image: the file holds
// all of it or none of it.
s32 CARDWrite(CARDFileInfo* fileInfo, const void* buffer, s32 length, s32 offset);
s32 CARDWriteAsync(CARDFileInfo* fileInfo, const void* buffer, s32 length, s32 offset, CARDCallback callback);
s32 CARDFastDelete(s32 chan, s32 fileNo);
s32 CARDFastDeleteAsync(s32 chan, s32 fileNo, CARDCallback callback);
// Formats the mounted card: every file gone, the file system sound.
s32 CARDFormatAsync(s32 chan, CARDCallback callback);
// Bytes moved so far by the running transfer, or a negative result. A poll
// point: pending completions run here.
s32 CARDGetXferredBytes(s32 chan);

// --- Stand-in extras (not SDK) ------------------------------------------------

// The game and maker codes of the program, which the console takes from the
// disc header: files are created under them and CARDOpen looks for them.
void CARDHostSetDiskID(const char gameName[4], const char company[2]);

// Every asynchronous operation completes at this poll point after its start.
constexpr int CARD_HOST_TRANSFER_POLLS = 3;
// At most this many busy answers may be scripted at once.
constexpr int CARD_HOST_MAX_BUSY = 1000;

// What a slot holds.
enum {
    CARD_HOST_FORMATTED = 0,   // a sound card
    CARD_HOST_UNFORMATTED = 1, // never formatted (mount and check: ENCODING)
    CARD_HOST_BROKEN = 2,      // damaged file system (mount and check: BROKEN)
    CARD_HOST_WRONGDEVICE = 3, // not a memory card (probe: WRONGDEVICE)
};

// Calls whose answer a test can script.
enum CARDHostCall {
    CARD_CALL_PROBE,
    CARD_CALL_MOUNT,
    CARD_CALL_CHECK,
    CARD_CALL_FREEBLOCKS,
    CARD_CALL_GETSTATUS,
    CARD_CALL_SETSTATUS,
    CARD_CALL_CREATE,
    CARD_CALL_OPEN,     // CARDFastOpen and CARDOpen
    CARD_CALL_READ,     // CARDRead and CARDReadAsync (at its start)
    CARD_CALL_WRITE,    // CARDWrite and CARDWriteAsync (at its start)
    CARD_CALL_DELETE,   // CARDFastDelete and CARDFastDeleteAsync
    CARD_CALL_FORMAT,
    CARD_CALL_COMPLETE, // the completion of an asynchronous operation
    CARD_CALL_KINDS
};

// The nth call of that kind from now (1 the next one) answers result and
// does nothing else. Each scripted answer is used once.
void CARDHostFailCall(s32 chan, CARDHostCall call, int nth, s32 result);
// The next count probes answer BUSY (at most CARD_HOST_MAX_BUSY).
void CARDHostBusyProbes(s32 chan, int count);
// A directory entry whose status cannot be read: CARDGetStatus answers
// result for it until the next CARDInit.
void CARDHostUnreadableEntry(s32 chan, s32 fileNo, s32 result);
// CARDFreeBlocks answers this many free bytes (-1: the card's own count).
void CARDHostFreeBytes(s32 chan, s32 bytes);
// Puts a card image's bytes in a slot, as if read from its folder at a
// boot (bytes that do not read make a broken card): for harnesses that read
// cards without writing them. The slot's folder stays the one of the options.
void CARDHostLoadImage(s32 chan, const u8* bytes, u32 size);
// Pulls the card out (a mounted card's detach callback runs at the next poll
// point with NOCARD, a running transfer ends without its callback) or puts
// it back in (read again from its folder).
void CARDHostSetPresent(s32 chan, bool present);
bool CARDHostPresent(s32 chan);
// The card is pulled at the pollsth poll point of the next asynchronous
// operation, before it completes (polls from 1 to CARD_HOST_TRANSFER_POLLS-1).
void CARDHostPullDuringTransfer(s32 chan, int polls);

// Power cuts. Every change of a card counts four steps, after each of which
// the power can fail: the change accepted, then the image's host steps: the
// new image written to the temporary file, flushed to the disk, renamed over
// the old one. CARDHostCutAtStep(n) cuts the power right after the nth step
// from now (1 the next). A cut after the change or after any step but the
// rename leaves the old image in place (after "written" the temporary file
// is torn: unflushed data is lost); after the rename the new image is in
// place. From the cut on every slot is empty, as after a pulled card (a
// mounted card's detach callback runs), until CARDInit (a fresh boot), which
// also removes a temporary file left behind. 0 cancels.
void CARDHostCutAtStep(long n);
// True once the scripted cut has happened (until CARDInit).
bool CARDHostCutHappened();
// Steps counted since CARDInit.
long CARDHostStepCount();

// Image files (also used by tools and tests). The image of a folder is
// DIR/card.img; DIR/card.img.tmp is the temporary file of a change.
const char* CARDHostImageName();
// Writes an empty image of the given kind with userBlocks blocks (1 to 2043)
// into a folder (made when missing), replacing what was there. False with a
// message on a host error.
bool CARDHostWriteBlankImage(const char* dir, int kind, int userBlocks, char* error, int errorSize);
// Checks a folder's image as CARDInit reads it: CARD_HOST_* kind, or -1 for
// an image that cannot be read (it loads as a broken card), -2 for a folder
// without an image (a formatted empty card).
int CARDHostCheckImage(const char* dir);
