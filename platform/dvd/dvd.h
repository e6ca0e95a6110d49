// DVD library stand-in: the disc is a host folder.
#pragma once
#include "platform/os/types.h"

// Drive and command-block states. The game stores some of these in its own
// disc-error word, so the values are fixed.
enum {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,
    DVD_STATE_BUSY = 1,
    DVD_STATE_WAITING = 2,
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
};

struct DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

struct DVDCommandBlock {
    volatile s32 state;  // one of DVD_STATE_*
    s32 transferred;
    u32 requestId;       // stand-in bookkeeping
};

struct DVDFileInfo {
    DVDCommandBlock cb;
    s32 entry;       // entry number, -1 when closed
    u32 length;      // file length in bytes
    DVDCallback callback;
    void* userData;  // free for the caller
};

void DVDInit();
s32 DVDConvertPathToEntrynum(const char* path);  // -1 when not found
BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo);
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
BOOL DVDClose(DVDFileInfo* fileInfo);
inline u32 DVDGetLength(const DVDFileInfo* fileInfo) { return fileInfo->length; }

// Synchronous read; returns the bytes read or a negative value on error.
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
// Asynchronous read: completes (callback run, state DVD_STATE_END) at the next
// status poll. Returns FALSE when the request is refused.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset,
                      DVDCallback callback, s32 prio);
s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block);
s32 DVDGetDriveStatus();
BOOL DVDCheckDisk();  // TRUE when a readable disc is in the drive
BOOL DVDCancel(DVDCommandBlock* block);

// Stand-in extras (not SDK): the disc's root folder and its entry table.
const char* DVDHostRoot();
s32 DVDHostEntryCount();
const char* DVDHostEntryPath(s32 entrynum);  // disc path with '/' separators
