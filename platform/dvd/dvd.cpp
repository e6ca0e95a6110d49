// DVD library stand-in: a host folder is the disc.
//
// DVDInit indexes the folder recursively; entry numbers are positions in the
// index sorted by lower-cased path, so they stay the same from run to run.
// Names compare without case, '\' and '/' are one separator, leading and
// repeated separators are ignored.
#include "platform/dvd/dvd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/drive_script.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"

namespace {

// An entry's position in the sorted discEntries is its entry number. The key serves ordering and
// lookup, while the path keeps the host's own spelling because the host file is opened by it.
struct Entry {
    std::string path;  // as on the host, '/' separators, relative to the root
    std::string key;   // lower-cased path
    // Size seen by the scan. It is not refreshed before the next DVDInit.
    u32 length;
};

// Built inside host scopes and never destroyed.
std::vector<Entry>* discEntries = nullptr;
std::string* rootPath = nullptr;
bool rootExists = false;

// How far a read may run past the end of a file: the tail reads as zeros.
constexpr s64 kReadSlack = 31;

// Holds the caller's own pointers, so the file info and the buffer must stay alive until the read
// completes, is cancelled or the file is closed.
struct PendingRead {
    DVDFileInfo* file;
    char* addr;
    s32 length;
    s32 offset;
};
constexpr int kMaxPending = 64;
// The first pendingCount slots are in use, oldest request first.
PendingRead pendingReads[kMaxPending];
int pendingCount = 0;
u32 nextRequestId = 1;
// The status call that saw a drive state holds completions back for its poll.
bool holdCompletions = false;

void debugf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debugf(const char* fmt, ...) {
    if (!hostDebugOutputEnabled()) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    hostDebugWrite(text);
}

// Bytes outside A to Z pass unchanged, so accented letters still compare by exact bytes.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes the lookup key of a disc path; false when it does not fit.
bool makeKey(const char* path, char* out, size_t size) {
    // For example "\Data//Map.BIN" becomes "data/map.bin". One trailing separator is kept, so
    // "data/map.bin/" matches no file.
    size_t n = 0;
    bool lastWasSeparator = true;  // drops leading separators
    for (const char* p = path; *p; ++p) {
        char c = *p == '\\' ? '/' : *p;
        if (c == '/') {
            if (lastWasSeparator) continue;
            lastWasSeparator = true;
        } else {
            lastWasSeparator = false;
        }
        // Keeps one byte free for the terminator.
        if (n + 1 >= size) return false;
        out[n++] = lowerAscii(c);
    }
    out[n] = '\0';
    return true;
}

// Walks depth first and appends regular files only; folders get no entry. A folder that cannot be
// opened adds nothing. readdir gives no fixed order, so DVDInit has to sort the result.
void scanFolder(const std::string& root, const std::string& relative, std::vector<Entry>& out,
                int depth) {
    // stat follows symbolic links, so a link back to a parent folder would recurse without end but
    // for this limit.
    if (depth > 64) return;
    std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
        std::string rel = relative.empty() ? d->d_name : relative + "/" + d->d_name;
        std::string full = root + "/" + rel;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            scanFolder(root, rel, out, depth + 1);
        } else if (S_ISREG(st.st_mode)) {
            // Entry counts, offsets and lengths are s32 in the read calls, so a file must stay
            // within 2^31 - 1 bytes.
            if (st.st_size > 0x7FFFFFFF) {
                fprintf(stderr, "DVD: %s is larger than a disc file can be; left out\n", full.c_str());
                continue;
            }
            Entry e;
            e.path = rel;
            e.key.resize(rel.size());
            std::transform(rel.begin(), rel.end(), e.key.begin(), lowerAscii);
            e.length = static_cast<u32>(st.st_size);
            out.push_back(std::move(e));
        }
    }
    closedir(dir);
}

// Returns nullptr before the first DVDInit, for the -1 of a closed file and for any number past
// the table. The pointer holds until DVDInit rebuilds the table.
const Entry* entryAt(s32 entrynum) {
    if (!discEntries || entrynum < 0 || entrynum >= static_cast<s32>(discEntries->size())) return nullptr;
    return &(*discEntries)[static_cast<size_t>(entrynum)];
}

// Requests are told apart by the address of the file info, so two infos opened on the same entry
// can each have a read waiting.
int findPending(const DVDFileInfo* file) {
    for (int i = 0; i < pendingCount; ++i)
        if (pendingReads[i].file == file) return i;
    return -1;
}

// Shifts the later requests down instead of swapping in the last one, which keeps completions in
// request order. The index must be a used slot.
void removePending(int index) {
    for (int i = index + 1; i < pendingCount; ++i) pendingReads[i - 1] = pendingReads[i];
    --pendingCount;
}

// Reads the bytes of a request; the part past the end of the file is zeros.
// Returns the byte count, or -1 when the host file cannot be read.
s32 readNow(const DVDFileInfo* file, char* addr, s32 length, s32 offset) {
    const Entry* e = entryAt(file->entry);
    if (!e) return -1;
    char full[PATH_MAX];
    // snprintf returns the length it needed, so a path that would be cut short is refused instead
    // of opening some other file.
    if (snprintf(full, sizeof full, "%s/%s", rootPath->c_str(), e->path.c_str()) >= static_cast<int>(sizeof full))
        return -1;
    int fd = open(full, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "DVD: cannot open %s: %s\n", full, strerror(errno));
        return -1;
    }
    s64 fileBytes = e->length;
    // For a 100-byte file, 64 bytes at offset 64 give 36 bytes from the host and 28 zeros from the
    // memset below.
    s64 inFile = std::min<s64>(length, std::max<s64>(0, fileBytes - offset));
    s64 done = 0;
    while (done < inFile) {
        ssize_t n = pread(fd, addr + done, static_cast<size_t>(inFile - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        // End of file here means the host file has shrunk since the scan; the check after the loop
        // turns that into an error.
        if (n <= 0) break;
        done += n;
    }
    close(fd);
    if (done < inFile) {
        fprintf(stderr, "DVD: cannot read %s\n", full);
        return -1;
    }
    memset(addr + inFile, 0, static_cast<size_t>(length - inFile));
    // The zero tail counts as read, so the result can exceed the bytes the file had left.
    return length;
}

// Checks a request against the console's transfer rules and the file.
bool requestValid(const DVDFileInfo* file, const void* addr, s32 length, s32 offset) {
    if (!file || !entryAt(file->entry)) {
        debugf("DVD: read on a file that is not open\n");
        return false;
    }
    // A null address passes the alignment test, so it is refused separately, and only when there
    // are bytes to store.
    if (reinterpret_cast<uintptr_t>(addr) % 32 != 0 || length < 0 || length % 32 != 0 ||
        offset < 0 || offset % 4 != 0 || (length > 0 && !addr)) {
        debugf("DVD: refused read of %d bytes at offset %d to %p: the buffer must be 32-byte "
               "aligned, the length a multiple of 32 and the offset a multiple of 4\n",
               length, offset, addr);
        return false;
    }
    // An empty read is accepted even past the end of the file; it is queued and completes with 0
    // bytes.
    if (length == 0) return true;
    s64 fileBytes = file->length;
    // The slack lets a caller round the length up to 32: a 100-byte file may be read as 128 bytes
    // from offset 0 (limit 131), but not as 160. The sum is taken in 64 bits so that it cannot
    // overflow.
    if (offset >= fileBytes || static_cast<s64>(offset) + length > fileBytes + kReadSlack) {
        debugf("DVD: refused read of %d bytes at offset %d of %s (%lld bytes): past the end\n",
               length, offset, DVDHostEntryPath(file->entry), static_cast<long long>(fileBytes));
        return false;
    }
    return true;
}

// The callers take the request off the queue first, and the state is set before the callback runs,
// so a callback can start the next read on the same file info.
void finish(DVDFileInfo* file, s32 result, s32 state) {
    file->cb.state = state;
    file->cb.transferred = result > 0 ? result : 0;
    if (file->callback) {
        BOOL level = OSDisableInterrupts();
        file->callback(result, file);
        OSRestoreInterrupts(level);
    }
}

void showStateOnPending(s32 state) {
    for (int i = 0; i < pendingCount; ++i) pendingReads[i].file->cb.state = state;
}

// One status poll of the drive: a scripted drive state shows on the pending
// requests and holds their completions back; otherwise they are busy and
// may complete. Returns the scripted state, DVD_STATE_END when none.
s32 pollDrive() {
    s32 seen = driveScriptOnStatusPoll();
    if (seen != DVD_STATE_END) {
        // The flag is up only across hostPoll. It matters when the scripted state ends with this
        // very poll: dvdPollCompletions would then see a ready drive, yet the caller is still to
        // be told of the state.
        showStateOnPending(seen);
        holdCompletions = true;
        hostPoll();
        holdCompletions = false;
    } else {
        // Set before hostPoll, so that the final state of a read completing in that poll is not
        // overwritten.
        showStateOnPending(DVD_STATE_BUSY);
        hostPoll();
    }
    return seen;
}

}  // namespace

// May be called again: waiting reads are cancelled without their callbacks and the table is
// rebuilt, so entry numbers kept from before can name other files if the folder has changed.
void DVDInit() {
    HostScope scope;
    for (int i = 0; i < pendingCount; ++i) pendingReads[i].file->cb.state = DVD_STATE_CANCELED;
    pendingCount = 0;
    if (!rootPath) rootPath = new std::string;
    if (!discEntries) discEntries = new std::vector<Entry>;
    *rootPath = hostOptions().discDir;
    discEntries->clear();
    struct stat st;
    rootExists = stat(rootPath->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!rootExists) {
        fprintf(stderr, "DVD: no disc folder at %s\n", rootPath->c_str());
        return;
    }
    scanFolder(*rootPath, "", *discEntries, 0);
    // Equal keys fall back to the host path, so "A.bin" sorts before "a.bin" and the survivor
    // among such names does not depend on the scan order. Sorting also puts equal keys side by
    // side, as std::unique needs.
    std::sort(discEntries->begin(), discEntries->end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.path < b.path;
    });
    // Names that differ only in case are one name on the disc: keep the first.
    auto last = std::unique(discEntries->begin(), discEntries->end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key) return false;
        fprintf(stderr, "DVD: %s and %s are one name on the disc; %s is left out\n",
                a.path.c_str(), b.path.c_str(), b.path.c_str());
        return true;
    });
    discEntries->erase(last, discEntries->end());
}

const char* DVDHostRoot() { return rootPath ? rootPath->c_str() : ""; }

s32 DVDHostEntryCount() { return discEntries ? static_cast<s32>(discEntries->size()) : 0; }

// The text belongs to the table and is good until the next DVDInit.
const char* DVDHostEntryPath(s32 entrynum) {
    const Entry* e = entryAt(entrynum);
    return e ? e->path.c_str() : nullptr;
}

s32 DVDConvertPathToEntrynum(const char* path) {
    if (!path || !discEntries) return -1;
    char key[PATH_MAX];
    // A path of nothing but separators gives an empty key, which names no file.
    if (!makeKey(path, key, sizeof key) || !key[0]) return -1;
    // The binary search relies on strcmp and the std::string order used in the sort agreeing; both
    // compare unsigned bytes.
    auto it = std::lower_bound(discEntries->begin(), discEntries->end(), key,
                               [](const Entry& e, const char* k) { return strcmp(e.key.c_str(), k) < 0; });
    if (it == discEntries->end() || strcmp(it->key.c_str(), key) != 0) return -1;
    return static_cast<s32>(it - discEntries->begin());
}

// Opens nothing on the host: it records the number and length, and readNow opens the host file for
// each read. userData is left as the caller set it.
BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo) {
    const Entry* e = entryAt(entrynum);
    if (!fileInfo) return FALSE;
    if (!e) {
        // Marks the info closed, so a later read or close on it fails.
        fileInfo->entry = -1;
        return FALSE;
    }
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->cb.transferred = 0;
    fileInfo->cb.requestId = 0;
    fileInfo->entry = entrynum;
    fileInfo->length = e->length;
    fileInfo->callback = nullptr;
    return TRUE;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo) {
    return DVDFastOpen(DVDConvertPathToEntrynum(path), fileInfo);
}

// A waiting read is dropped without its callback and its buffer is not written. Closing the same
// info twice returns FALSE the second time.
BOOL DVDClose(DVDFileInfo* fileInfo) {
    if (!fileInfo) return FALSE;
    int i = findPending(fileInfo);
    if (i >= 0) {
        removePending(i);
        fileInfo->cb.state = DVD_STATE_CANCELED;
    }
    bool wasOpen = entryAt(fileInfo->entry) != nullptr;
    fileInfo->entry = -1;
    return wasOpen ? TRUE : FALSE;
}

// Only queues the request; the bytes arrive and the callback runs from dvdPollCompletions. The
// priority has no effect, as reads complete in request order.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset,
                      DVDCallback callback, s32 prio) {
    (void)prio;
    if (!requestValid(fileInfo, addr, length, offset)) return FALSE;
    // State, byte count and callback live in the file info itself, so it can carry one read at a
    // time.
    if (findPending(fileInfo) >= 0) {
        debugf("DVD: refused read: the file's command block is still busy\n");
        return FALSE;
    }
    if (pendingCount == kMaxPending) {
        debugf("DVD: refused read: more than %d reads waiting\n", kMaxPending);
        return FALSE;
    }
    fileInfo->callback = callback;
    fileInfo->cb.state = DVD_STATE_BUSY;
    fileInfo->cb.transferred = 0;
    fileInfo->cb.requestId = nextRequestId++;
    pendingReads[pendingCount++] = PendingRead{fileInfo, static_cast<char*>(addr), length, offset};
    driveScriptOnRead();
    return TRUE;
}

// Queues a read without a callback, then polls until it ends. Every failure returns -1, and
// success returns the requested length, zero tail included.
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio) {
    if (!DVDReadAsyncPrio(fileInfo, addr, length, offset, nullptr, prio)) return -1;
    for (;;) {
        s32 state = DVDGetCommandBlockStatus(&fileInfo->cb);
        if (state == DVD_STATE_END) return fileInfo->cb.transferred;
        if (state == DVD_STATE_FATAL_ERROR || state == DVD_STATE_CANCELED) return -1;
        // Completions cannot run while interrupts are masked, and a drive
        // state that never ends (scripted "always") cannot be waited out.
        if (!hostInterruptsEnabled() || driveScriptStateEndless()) {
            // Takes the request off the queue, so no later poll writes into a buffer the caller
            // may have given up.
            DVDCancel(&fileInfo->cb);
            debugf("DVD: synchronous read given up (%s)\n",
                   hostInterruptsEnabled() ? "the drive state never ends" : "interrupts disabled");
            return -1;
        }
    }
}

// Asking for the status is what moves reads forward: the poll can complete other files' reads and
// run their callbacks too. A null block still polls.
s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
    pollDrive();
    return block ? block->state : DVD_STATE_END;
}

s32 DVDGetDriveStatus() {
    s32 seen = pollDrive();
    if (seen != DVD_STATE_END) return seen;
    // Counted after the poll, so reads it completed no longer make the drive busy.
    return pendingCount > 0 ? DVD_STATE_BUSY : DVD_STATE_END;
}

// Looks at the scripted state without polling, so it completes no reads. States such as a stopped
// motor or a closed cover still count as a readable disc.
BOOL DVDCheckDisk() {
    if (!rootExists) return FALSE;
    switch (driveScriptCurrentState()) {
        case DVD_STATE_NO_DISK:
        case DVD_STATE_COVER_OPEN:
        case DVD_STATE_WRONG_DISK:
        case DVD_STATE_FATAL_ERROR:
            return FALSE;
        default:
            return TRUE;
    }
}

// The block is matched by its address inside a waiting file info. FALSE means nothing was waiting,
// for instance because the read had already completed. The callback is not run.
BOOL DVDCancel(DVDCommandBlock* block) {
    if (!block) return FALSE;
    for (int i = 0; i < pendingCount; ++i) {
        if (&pendingReads[i].file->cb != block) continue;
        removePending(i);
        block->state = DVD_STATE_CANCELED;
        return TRUE;
    }
    return FALSE;
}

void dvdPollCompletions() {
    s32 drive = driveScriptCurrentState();
    if (drive == DVD_STATE_FATAL_ERROR) {
        // A fatal drive error ends every read with the fatal result.
        while (pendingCount > 0) {
            DVDFileInfo* file = pendingReads[0].file;
            // Removed before finish, because the callback may itself queue or cancel reads and so
            // change the queue.
            removePending(0);
            finish(file, -1, DVD_STATE_FATAL_ERROR);
        }
        return;
    }
    if (drive != DVD_STATE_END) {
        showStateOnPending(drive);
        return;
    }
    if (holdCompletions) return;
    while (pendingCount > 0) {
        // Copied, because removePending overwrites the slot. The loop takes slot 0 afresh each
        // time, so a read queued by a callback also completes in this call.
        PendingRead r = pendingReads[0];
        removePending(0);
        s32 result = readNow(r.file, r.addr, r.length, r.offset);
        if (result < 0)
            finish(r.file, -1, DVD_STATE_FATAL_ERROR);
        else
            finish(r.file, result, DVD_STATE_END);
    }
}
