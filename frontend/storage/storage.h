// The storage layer between the menus and the memory-card library: the list
// of present cards, free space and display names, the listing of the
// program's save files, and the slow operations (create and write, overwrite,
// read, delete, format) in a begin-then-poll style: a begin… call starts the
// card library's transfer and returns at once; the caller polls
// storageDeviceFileProcess every frame while it draws a busy screen, and a
// completion callback of the card library ends the operation. Every failure
// becomes one of the storage result codes below, and each code has its text
// for the card warning page. The file's layout is frontend/storage/savefile.h.
//
// Only slot A is driven. A device id holds the port in its low 16 bits and
// the device list's change counter (raised when a card goes or comes) in its
// high 16 bits.
//
// Calling order for a slow operation: begin… once; when it returned 0, call
// storageDeviceFileProcess once per frame until it returns non-zero: 1 for
// success or a negative code. The next operation may begin only after that.
#pragma once
#include "frontend/storage/savefile.h"
#include "platform/card/card.h"
#include "platform/os/types.h"

// Storage result codes: 0 or more is success (some calls return a count or a
// byte total instead of 0).
enum {
    kStorageOk = 0,
    kStorageCardRemoved = -1,   // also: a format was asked of a card that needs none
    kStorageNoCard = -2,
    kStorageNoSpace = -3,
    kStorageWrongDevice = -4,
    kStorageUnreadable = -5,    // needs formatting
    kStorageBusy = -6,
    kStorageCorruptFile = -7,   // the program's file is corrupt or missing
    kStorageDamaged = -8,
    kStorageIncompatible = -9,
    kStorageBroken = -10,       // needs formatting
    kStorageUnknown = -11,      // a library answer with no meaning here
};

constexpr int kStorageDeviceListSize = 16;
struct SStorageDevice {
    int id;       // -1 for an empty entry
    int present;  // 1 for a present card
};
extern SStorageDevice gStorageDeviceList[kStorageDeviceListSize];
extern int gStorageDeviceCount;      // 0 or 1
extern int gStorageDeviceListState;  // change counter, 0 to 32767

// One save file as the layer lists it, and as the save screen describes a
// new one.
struct SConsoleFileInfo {
    char name[kSaveNameSize];           // the file's name on the card
    char description[kHeaderDescriptionSize];
    char title[kHeaderFieldText];
    char comment[kHeaderFieldText];
    int size;                           // listing: the file's length; new file: payload bytes
    int time;                           // header time stamp (savefile.h)
};

enum EStorageDeviceMessage { SDM_LOADING = 0, SDM_SAVING = 1, SDM_FORMATTING = 2, SDM_DELETING = 3 };

// The card record of a driven slot.
class CGCMemoryCard {
public:
    CGCMemoryCard();

    bool mounted = false;
    int memSize = 0;
    int sectorSize = 0;
    int freeSpace = 0;
    int changed = 0;     // set when the card went or came; read by pollStorageDevices
    int channel;
    int lastResult = 0;
    u8* xferBuffer = nullptr;  // transfer buffer of the running read or write
    int xferSize = 0;
    int xferOffset = 0;
    void* readDest = nullptr;
    int mountResult = 0;       // the answer of the mount in force
    int wasPresent = -1;       // the last poll's finding; -1 before the first

    static int nextPort;

    // Probe and mount: true when mounted (the mount answered ready, broken
    // or encoding). unmount() clears the mark when the library agrees.
    bool mount();
    void unmount();
    // A failed mount's answer: probe again, mount and check when the probe
    // answers ready, unmount; the mapped code of the last result.
    int failedMount();
    // Free bytes, or a negative code.
    int getFreeBytes();
    // The program's files: a count, or a negative code (see
    // findStorageDeviceFiles). A pattern with '*' matches names containing
    // its part before the last '*'; the caller's text is not changed.
    int listFiles(const char* pattern, SConsoleFileInfo* out, int max);
    // Creates a new file with its header (name made by the caller): 0, a
    // negative code, or kCreateNameTaken when a file of that name exists.
    int createFile(SConsoleFileInfo& record, const struct SConsoleFileIcon& icon);
    // Starts writing size payload bytes at offset into the program's file of
    // that exact name: 0 when started, else a code (-7 when no such file or
    // its header is corrupt or too short).
    int writeFileAsync(const char* name, const void* src, int offset, int size);
    // Starts writing a whole new header and payload over the program's
    // existing file of the record's name, as one write.
    int overwriteFileAsync(SConsoleFileInfo& record, const SConsoleFileIcon& icon, const void* data);
    // Starts reading size payload bytes from offset: 0 or a code.
    int readFileAsync(const char* name, void* dest, int offset, int size);
    // Starts deleting the program's file of that exact name: 0 (also when no
    // file has it) or a code.
    int deleteFileAsync(const char* name);

    // createFile's answer for a name that is taken.
    static constexpr int kCreateNameTaken = -1000;

    // Checks the card, mounts it and opens the program's file of that exact
    // name into the shared handle, its header read: 0, or the code to stop
    // with (-7 for no such file, or a header that is corrupt or holds fewer
    // than size payload bytes).
    int openForTransfer(const char* name, int size);
    // The entry of the program's file of that exact name (unreadable entries
    // skipped), or -1.
    int findFile(const char* name);
};

extern CGCMemoryCard cardList[1];

// Rebuilds the device list; the flag is not used.
void pollStorageDevices(bool);
// Probes, mounts and checks slot A's file system: a code (port must be 0,
// else fatal "Invalid port").
int checkGCMemCards(int port);
// Free bytes of a card, or a negative code.
int getStorageDeviceFreeBytes(int id);
// "%d blocks" for a byte count into out (32 bytes or more); a remainder of a
// block rounds down with rounding below 0, up above 0.
void getStorageDeviceSizeString(int id, int bytes, char* out, int rounding);
// "Memory Card Slot A" or "Memory Card Slot B", translated, into out (64
// bytes or more); any other port is fatal "Invalid device id".
constexpr int kStorageDisplayNameSize = 64;
void getStorageDeviceDisplayName(int id, char* out);
// The program's files on the card into out (at most max records; null out
// counts up to 127): the count, or a negative code.
int findStorageDeviceFiles(int id, SConsoleFileInfo* out, int max);
// A new file (record.name empty: a free random name is made and written
// back into the record) or an overwrite of the file of record.name; starts
// writing record.size bytes of data. 0 when started, else a code.
int createStorageDeviceFileBegin(int id, SConsoleFileInfo& record, const SConsoleFileIcon& icon, const void* data);
int loadStorageDeviceFileBegin(int id, const char* name, void* dest, int offset, int size);
int beginDeleteFileAsync(int id, const char* name);
// 0 when formatting started; -1 when the card needs no formatting; else a
// code.
int beginFormatStorageDevice(int id);
// 0 while busy; when done, the operation's error code, else 1. transferred
// (when given) gets the bytes moved so far.
int storageDeviceFileProcess(int* transferred);
// The warning text of a code (shared buffer, valid until the next call).
const char* getStorageDeviceErrorMessageString(int code, int id);
// The busy text of an operation; any other value is fatal.
const char* getStorageDeviceMessageString(EStorageDeviceMessage msg, int id);
// A name from pattern ('?' becomes a random character of
// "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") that no directory entry of any
// game holds, compared without case (at most 100 draws), into out (32
// bytes). 0, or the code of a failed listing (out then empty).
int generateRandomName(int port, const char* pattern, char* out);

// The card library's result as a storage code. fileAccess: the result of a
// read, a write or an open, where an answer without a meaning here is -7;
// elsewhere it is -11.
int mapCardResult(int result, bool fileAccess);

// Completion callbacks (run by the card library).
void cardCallback(s32 chan, s32 result);
void cardPulledCallback(s32 chan, s32 result);
void cardFormatCallback(s32 chan, s32 result);

// The storage layer's state back to idle (no transfer, nothing mounted),
// as at start-up: for a fresh boot of the card library.
void resetStorageDevices();
