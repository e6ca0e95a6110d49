// The CARD library stand-in (see card.h and platform/README.md, "Memory
// cards"): each slot's card lives in memory as a card image, loaded from
// its folder at CARDInit and written back as a whole new image for every
// change. Asynchronous operations complete at the poll points, where their
// callbacks run with interrupts masked.
#include "platform/card/card.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/card/card_image.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"

namespace {

using cardimage::Image;

constexpr int kMaxScripted = 16;
constexpr int kSystemBlocks = 5;  // directory and allocation blocks of a card

// One scripted answer. Those of a slot wait in a small unordered array and are removed once given.
struct Scripted {
    int call;
    int left;  // calls of that kind still to come before it answers
    s32 result;
};

enum PendingKind { kNone, kRead, kWrite, kDelete, kFormat };

// The one asynchronous operation a slot can have running. Resetting it to Pending{} cancels the
// operation without calling its callback.
struct Pending {
    PendingKind kind = kNone;
    s32 fileNo = -1;
    s32 offset = 0;
    s32 length = 0;
    // The caller's own buffer, filled at completion, so it must stay valid until then.
    void* readBuffer = nullptr;
    std::vector<u8> writeData;
    CARDCallback callback = nullptr;
    int polls = 0;
};

// Everything known about one slot. Mounting and insertion are separate: a card can be inserted but
// not mounted, and pulling it ends both.
struct Slot {
    std::string dir;       // empty for an empty slot ("none")
    bool inserted = false;
    Image* image = nullptr;
    bool imageBroken = false;  // the folder's image did not read
    bool mounted = false;
    CARDCallback detach = nullptr;
    // A detach callback is owed; it runs at a poll point, not inside the call that pulled the
    // card.
    bool detachDue = false;
    Pending pending;
    s32 transferred = 0;
    int busyProbes = 0;
    // Free space to report in place of the real figure; -1 reports the real one.
    s32 freeBytes = -1;
    // Per directory entry, the answer a status query gets instead of the status; 0 for none.
    s32 unreadable[CARD_MAX_FILE] = {};
    Scripted scripted[kMaxScripted] = {};
    int scriptedCount = 0;
    // Poll of a running operation at which the card is pulled; 0 for none.
    int pullAtPoll = 0;
};

Slot* slots = nullptr;  // CARD_NUM_SLOTS, never freed
u8 diskGame[4] = {};
u8 diskCompany[2] = {};
// Steps of changes counted since CARDInit, over both the in-memory commit and the file writing.
long steps = 0;
long cutStep = 0;  // absolute step after which the power fails; 0 none
bool powerOff = false;

// Runs on first use, so a call made before CARDInit finds slots that exist but hold no card. The
// Image objects are made once and kept across CARDInit.
void makeSlots() {
    if (slots) return;
    HostScope scope;
    slots = new Slot[CARD_NUM_SLOTS];
    for (int i = 0; i < CARD_NUM_SLOTS; ++i) slots[i].image = new Image;
}

Slot* slotOf(s32 chan) {
    if (chan < 0 || chan >= CARD_NUM_SLOTS) return nullptr;
    makeSlots();
    return &slots[chan];
}

u32 nowSeconds() {
    const s64 t = hostClockNow() / OS_TIMER_CLOCK;
    return t < 0 ? 0 : u32(t);
}

// A scripted answer for this call, consumed; false when none is due.
bool scriptedAnswer(Slot& s, CARDHostCall call, s32* result) {
    // Every script of this call kind counts down, not just the first. If two come due together,
    // one answers now and the other, already at 0, answers the next call of that kind.
    bool found = false;
    for (int i = 0; i < s.scriptedCount;) {
        Scripted& e = s.scripted[i];
        if (e.call == call && --e.left <= 0 && !found) {
            *result = e.result;
            found = true;
            // The last script moves into the gap, so i stays put: the moved one has not been
            // counted yet.
            s.scripted[i] = s.scripted[--s.scriptedCount];
            continue;
        }
        ++i;
    }
    return found;
}

// The slot's card from an image's bytes; bytes that do not read are a card
// whose file system is broken.
void loadBytes(Slot& s, const u8* bytes, size_t size, const char* what) {
    HostScope scope;
    const char* why = nullptr;
    if (cardimage::parse(bytes, size, s.image, &why)) {
        s.imageBroken = false;
        return;
    }
    // The card still counts as present and can be mounted, but imageBroken makes fileSystem answer
    // BROKEN until a commit, such as a format, replaces the image.
    s.image->kind = CARD_HOST_FORMATTED;
    s.image->userBlocks = CARD_BLANK_USER_BLOCKS;
    s.image->clearFiles();
    s.imageBroken = true;
    OSReport("CARD: %s does not read (%s); the card is broken\n", what, why ? why : "host error");
}

void loadSlot(Slot& s) {
    HostScope scope;
    // The defaults stand when the folder has no image yet: the slot then holds an empty formatted
    // card, and its file appears with the first commit.
    s.image->kind = CARD_HOST_FORMATTED;
    s.image->userBlocks = CARD_BLANK_USER_BLOCKS;
    s.image->clearFiles();
    s.imageBroken = false;
    if (s.dir.empty()) return;
    const std::string path = s.dir + "/" + CARDHostImageName();
    std::error_code ec;
    std::filesystem::remove(path + ".tmp", ec);  // a change that never finished
    if (!std::filesystem::exists(path, ec)) return;
    std::vector<u8> bytes;
    // A file that cannot be read goes on as zero bytes and not as a missing file, so it is not
    // mistaken for a blank card.
    if (!cardimage::readFile(path, &bytes)) bytes.clear();
    loadBytes(s, bytes.data(), bytes.size(), path.c_str());
}

// Takes the card out. The running operation is dropped with no callback; its owner learns of the
// loss through the detach callback, owed only if the card was mounted.
void pull(Slot& s) {
    s.inserted = false;
    s.pending = Pending{};
    if (s.mounted) {
        s.mounted = false;
        s.detachDue = s.detach != nullptr;
    }
}

// Power is shared by the slots, so each loses its card. present then answers NOCARD until
// CARDInit.
void cutPower() {
    powerOff = true;
    for (int i = 0; i < CARD_NUM_SLOTS; ++i) pull(slots[i]);
}

// One step of a change; true when the power fails right after it.
bool stepCuts() {
    // The test is for equality, so a cut fires at one step, not at those after it.
    ++steps;
    return cutStep != 0 && steps == cutStep;
}
// Adapter for cardimage::writeImage. The kind of step is ignored: each one reported counts as one.
bool hostStepCuts(cardimage::Step) { return stepCuts(); }

// Makes next the slot's card: the change counted, the image written. READY,
// NOCARD when the power failed on the way, IOERROR on a host error (the card
// keeps its old state).
s32 commit(Slot& s, const Image& next) {
    // The change itself is the first step, taken before any file is touched, so a cut here leaves
    // the stored image as it was.
    if (stepCuts()) {
        cutPower();
        return CARD_RESULT_NOCARD;
    }
    HostScope scope;
    // A slot without a folder can still hold a card given by CARDHostLoadImage; its changes stay
    // in memory.
    if (!s.dir.empty()) {
        std::string error;
        const bool written = cardimage::writeImage(s.dir, cardimage::serialize(next), hostStepCuts, &error);
        // writeImage reports a cut and a host error alike as false; the step count tells them
        // apart.
        if (!written && cutStep != 0 && steps == cutStep) {
            cutPower();
            return CARD_RESULT_NOCARD;
        }
        if (!written) {
            OSReport("CARD: %s\n", error.c_str());
            return CARD_RESULT_IOERROR;
        }
    }
    *s.image = next;
    // A whole new image has replaced the unreadable one, so the card is sound again.
    s.imageBroken = false;
    return CARD_RESULT_READY;
}

// The slot holds a card (any device): READY, NOCARD or WRONGDEVICE.
s32 present(const Slot* s) {
    // Says nothing about mounting, so probing, mounting and formatting can use it on a card that
    // is not mounted or not readable.
    if (!s || powerOff || !s->inserted) return CARD_RESULT_NOCARD;
    if (s->image->kind == CARD_HOST_WRONGDEVICE) return CARD_RESULT_WRONGDEVICE;
    return CARD_RESULT_READY;
}

// The state of a mounted card's file system.
s32 fileSystem(const Slot& s) {
    // Two ways to be broken: bytes that did not parse, and an image whose own kind says so.
    if (s.imageBroken || s.image->kind == CARD_HOST_BROKEN) return CARD_RESULT_BROKEN;
    if (s.image->kind == CARD_HOST_UNFORMATTED) return CARD_RESULT_ENCODING;
    return CARD_RESULT_READY;
}

// A mounted card with a sound file system: READY or why not.
s32 usable(const Slot* s) {
    // Order matters: a missing card or a wrong device is reported before a missing mount, and the
    // file system is looked at last.
    s32 r = present(s);
    if (r != CARD_RESULT_READY) return r;
    if (!s->mounted) return CARD_RESULT_NOCARD;
    return fileSystem(*s);
}

// The slot of a call and what it answers before doing anything: its
// scripted answer, or why the slot cannot serve (check); READY to go on.
s32 enter(s32 chan, CARDHostCall call, s32 (*check)(const Slot*), Slot** out) {
    Slot* s = slotOf(chan);
    *out = s;
    s32 r;
    // The script comes before the check, so a scripted result is given even for an empty slot. It
    // is used up by the call whatever its arguments.
    if (s && scriptedAnswer(*s, call, &r)) return r;
    return check(s);
}

// A call on a directory entry by number: enter's answer, LIMIT for a number
// outside the directory, the scripted answer of an entry whose status does
// not read (status queries), NOFILE for an empty entry; READY with the slot
// and the entry.
s32 enterEntry(s32 chan, CARDHostCall call, s32 fileNo, Slot** slot, cardimage::Entry** entry) {
    Slot* s = nullptr;
    const s32 r = enter(chan, call, usable, &s);
    if (r != CARD_RESULT_READY) return r;
    if (fileNo < 0 || fileNo >= CARD_MAX_FILE) return CARD_RESULT_LIMIT;
    // Affects status queries alone: the same entry can still be opened or deleted.
    if (call == CARD_CALL_GETSTATUS && s->unreadable[fileNo]) return s->unreadable[fileNo];
    if (!s->image->entries[fileNo].used) return CARD_RESULT_NOFILE;
    *slot = s;
    *entry = &s->image->entries[fileNo];
    return CARD_RESULT_READY;
}

u32 blocksOf(u32 length) { return (length + CARD_SECTOR_SIZE - 1) / CARD_SECTOR_SIZE; }

// A file is identified by its name together with the disk's game and company codes, so two games
// can each have a file of the same name.
bool sameFile(const cardimage::Entry& e, const char* name) {
    return e.used && strncmp(e.stat.fileName, name, CARD_FILENAME_MAX) == 0 &&
           memcmp(e.stat.gameName, diskGame, 4) == 0 && memcmp(e.stat.company, diskCompany, 2) == 0;
}

// An open file's slot and entry, checked after the call's scripted answer:
// READY or why not.
s32 openFile(const CARDFileInfo* info, CARDHostCall call, Slot** slot, cardimage::Entry** entry) {
    Slot* s = nullptr;
    // A null info is treated as channel -1, the value CARDClose leaves, so both end as NOCARD.
    s32 r = enter(info ? info->chan : -1, call, usable, &s);
    if (r != CARD_RESULT_READY) return r;
    // The file may have been deleted since it was opened; its number alone does not prove that the
    // entry is still used.
    if (info->fileNo < 0 || info->fileNo >= CARD_MAX_FILE || !s->image->entries[info->fileNo].used)
        return CARD_RESULT_NOFILE;
    *slot = s;
    *entry = &s->image->entries[info->fileNo];
    return CARD_RESULT_READY;
}

// The sum is made in 64 bits so that a large offset plus length cannot wrap past the test. In a
// file of two sectors, a write of two sectors at the second one ends at three and is refused.
bool inside(s32 offset, s32 length, u32 fileLength, s32 align) {
    return offset >= 0 && length > 0 && offset % align == 0 && length % align == 0 &&
           u64(offset) + u64(length) <= fileLength;
}

s32 applyWrite(Slot& s, s32 fileNo, s32 offset, const u8* data, s32 length) {
    // The change is made on a copy, so when commit fails the slot's image still holds the old
    // contents.
    Image next = *s.image;
    cardimage::Entry& e = next.entries[fileNo];
    // Checked again because an asynchronous write arrives here polls after its start, when the
    // file may be gone or have another length.
    if (!e.used || !inside(offset, length, e.stat.length, CARD_SECTOR_SIZE)) return CARD_RESULT_NOFILE;
    memcpy(e.data.data() + offset, data, size_t(length));
    e.stat.time = nowSeconds();
    return commit(s, next);
}

// Like applyWrite, checks the entry again, since the file may have gone while the operation ran.
s32 applyDelete(Slot& s, s32 fileNo) {
    Image next = *s.image;
    if (!next.entries[fileNo].used) return CARD_RESULT_NOFILE;
    next.entries[fileNo] = cardimage::Entry{};
    return commit(s, next);
}

s32 applyFormat(Slot& s) {
    // Copying the old image keeps the card's size; the kind and the files are what change.
    Image next = *s.image;
    next.kind = CARD_HOST_FORMATTED;
    next.clearFiles();
    return commit(s, next);
}

// The end of a slot's running operation: applied, its callback run.
void complete(Slot& s, s32 chan) {
    HostScope scope;
    // Moved out and cleared before the callback runs, so that the callback can start the slot's
    // next operation without getting BUSY. The local p keeps the write data alive meanwhile.
    Pending p = std::move(s.pending);
    s.pending = Pending{};
    // A format needs a mounted card of any state, the others a sound one.
    s32 result = p.kind == kFormat ? present(&s) : usable(&s);
    // present does not look at mounting, so a format whose card was unmounted is stopped here.
    if (result == CARD_RESULT_READY && !s.mounted) result = CARD_RESULT_NOCARD;
    // A scripted completion replaces the work: nothing is read, written, deleted or formatted,
    // whatever its result.
    if (result == CARD_RESULT_READY && !scriptedAnswer(s, CARD_CALL_COMPLETE, &result)) {
        switch (p.kind) {
            case kRead: {
                // The bytes are copied now and not at the start, so a read returns the file as it
                // is at completion.
                const cardimage::Entry& e = s.image->entries[p.fileNo];
                if (e.used && inside(p.offset, p.length, e.stat.length, CARD_READ_ALIGN))
                    memcpy(p.readBuffer, e.data.data() + p.offset, size_t(p.length));
                else
                    result = CARD_RESULT_NOFILE;
                break;
            }
            case kWrite: result = applyWrite(s, p.fileNo, p.offset, p.writeData.data(), p.length); break;
            case kDelete: result = applyDelete(s, p.fileNo); break;
            case kFormat: result = applyFormat(s); break;
            case kNone: break;
        }
    }
    if (powerOff) return;  // the card went with the power: only the detach callback
    s.transferred = result == CARD_RESULT_READY ? p.length : s.transferred;
    if (p.callback) {
        BOOL level = OSDisableInterrupts();
        p.callback(chan, result);
        OSRestoreInterrupts(level);
    }
}

void runDetach(Slot& s, s32 chan) {
    if (!s.detachDue) return;
    // Cleared before the call, so one removal gives one callback even if the callback uses the
    // card library itself.
    s.detachDue = false;
    if (s.detach) {
        BOOL level = OSDisableInterrupts();
        s.detach(chan, CARD_RESULT_NOCARD);
        OSRestoreInterrupts(level);
    }
}

// Poll point: detach callbacks due, then each running operation steps on.
void cardPoll() {
    if (!slots) return;
    for (s32 chan = 0; chan < CARD_NUM_SLOTS; ++chan) {
        Slot& s = slots[chan];
        runDetach(s, chan);
        if (s.pending.kind == kNone) continue;
        ++s.pending.polls;
        // Progress in proportion to the polls: halfway through the polls it shows half the length.
        // The product is made in 64 bits, as length times polls may not fit in 32.
        s.transferred = s32(s64(s.pending.length) * s.pending.polls / CARD_HOST_TRANSFER_POLLS);
        // Tested before completion, so the pull wins and the operation ends without its callback.
        // The detach callback follows in this same poll.
        if (s.pullAtPoll && s.pending.polls >= s.pullAtPoll) {
            s.pullAtPoll = 0;
            pull(s);
            runDetach(s, chan);
            continue;
        }
        if (s.pending.polls >= CARD_HOST_TRANSFER_POLLS) complete(s, chan);
    }
}

// Starts an asynchronous operation on a slot that has none running.
s32 start(Slot& s, Pending&& p) {
    // One operation per slot: a refused one leaves the running one and its progress untouched.
    if (s.pending.kind != kNone) return CARD_RESULT_BUSY;
    s.pending = std::move(p);
    s.pending.polls = 0;
    s.transferred = 0;
    return CARD_RESULT_READY;
}

}  // namespace

// --- the library ----------------------------------------------------------------

void CARDInit() {
    makeSlots();
    hostAddPollHook(cardPoll);
    powerOff = false;
    steps = 0;
    cutStep = 0;
    const HostOptions& o = hostOptions();
    for (int i = 0; i < CARD_NUM_SLOTS; ++i) {
        Slot& s = slots[i];
        HostScope scope;
        const std::string& dir = i == 0 ? o.cardA : o.cardB;
        Image* image = s.image;
        // Resetting the slot forgets its mount, running operation, scripts and test settings. The
        // Image pointer is saved around it, or the object would be lost.
        s = Slot{};
        s.image = image;
        // The folder name "none" becomes an empty string, which the rest of the code takes as a
        // slot that has no card to insert.
        s.dir = dir == "none" ? std::string() : dir;
        s.inserted = !s.dir.empty();
        loadSlot(s);
    }
}

s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize) {
    Slot* s = slotOf(chan);
    s32 r;
    if (s && scriptedAnswer(*s, CARD_CALL_PROBE, &r)) return r;
    r = present(s);
    if (r == CARD_RESULT_NOCARD) return r;
    // Busy answers are used up one per probe, and only while a card is present. A wrong device
    // shows up after they run out.
    if (s->busyProbes > 0) {
        --s->busyProbes;
        return CARD_RESULT_BUSY;
    }
    if (r != CARD_RESULT_READY) return r;
    const u64 bytes = u64(s->image->userBlocks + kSystemBlocks) * CARD_SECTOR_SIZE;
    // The size in megabits, rounded up: 524288 bytes give 4, one byte more gives 5. The blocks
    // that files cannot use are counted too.
    if (memSize) *memSize = s32((bytes * 8 + (1u << 20) - 1) >> 20);
    if (sectorSize) *sectorSize = CARD_SECTOR_SIZE;
    return CARD_RESULT_READY;
}

s32 CARDMount(s32 chan, void* workArea, CARDCallback detach) {
    (void)workArea;
    Slot* s = nullptr;
    s32 r = enter(chan, CARD_CALL_MOUNT, present, &s);
    if (r != CARD_RESULT_READY) return r;
    // Set before the file system is judged: a BROKEN or ENCODING answer still leaves the card
    // mounted, which CARDFormatAsync requires.
    s->mounted = true;
    s->detach = detach;
    return fileSystem(*s);
}

// Cancels a running operation without its callback. As the slot is no longer mounted, a later pull
// owes no detach callback. A wrong device unmounts as READY.
s32 CARDUnmount(s32 chan) {
    Slot* s = slotOf(chan);
    if (!s) return CARD_RESULT_NOCARD;
    s->mounted = false;
    s->pending = Pending{};
    return present(s) == CARD_RESULT_NOCARD ? CARD_RESULT_NOCARD : CARD_RESULT_READY;
}

s32 CARDCheck(s32 chan) {
    Slot* s = nullptr;
    s32 r = enter(chan, CARD_CALL_CHECK, present, &s);
    if (r != CARD_RESULT_READY) return r;
    if (!s->mounted) return CARD_RESULT_NOCARD;
    return fileSystem(*s);
}

s32 CARDFreeBlocks(s32 chan, s32* bytesNotUsed, s32* filesNotUsed) {
    Slot* s = nullptr;
    s32 r = enter(chan, CARD_CALL_FREEBLOCKS, usable, &s);
    if (r != CARD_RESULT_READY) return r;
    int files = 0;
    for (const cardimage::Entry& e : s->image->entries)
        if (!e.used) ++files;
    const u32 used = s->image->usedBlocks();
    // Guards the unsigned subtraction: with more blocks used than the card has, it would wrap to a
    // huge number.
    const u32 freeBlocks = used < s->image->userBlocks ? s->image->userBlocks - used : 0;
    // The override changes the figure reported here; CARDCreate still checks the real space.
    if (bytesNotUsed) *bytesNotUsed = s->freeBytes >= 0 ? s->freeBytes : s32(freeBlocks * CARD_SECTOR_SIZE);
    if (filesNotUsed) *filesNotUsed = files;
    return CARD_RESULT_READY;
}

s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    const s32 r = enterEntry(chan, CARD_CALL_GETSTATUS, fileNo, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (stat) *stat = e->stat;
    return CARD_RESULT_READY;
}

s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    const s32 r = enterEntry(chan, CARD_CALL_SETSTATUS, fileNo, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (!stat) return CARD_RESULT_LIMIT;
    HostScope scope;
    Image next = *s->image;
    // Only the banner, icon and comment fields come from the caller. Name, length and owner stay
    // as stored, so a caller cannot resize or rename a file through its status.
    CARDStat& t = next.entries[fileNo].stat;
    t.bannerFormat = stat->bannerFormat;
    t.iconAddr = stat->iconAddr;
    t.iconFormat = stat->iconFormat;
    t.iconSpeed = stat->iconSpeed;
    t.commentAddr = stat->commentAddr;
    t.time = nowSeconds();
    return commit(*s, next);
}

s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo) {
    Slot* s = nullptr;
    s32 r = enter(chan, CARD_CALL_CREATE, usable, &s);
    if (r != CARD_RESULT_READY) return r;
    if (!fileName || !fileName[0] || size == 0) return CARD_RESULT_LIMIT;
    // The name must leave room for its terminator, so it has at most CARD_FILENAME_MAX - 1
    // characters.
    if (strnlen(fileName, CARD_FILENAME_MAX) >= size_t(CARD_FILENAME_MAX)) return CARD_RESULT_NAMETOOLONG;
    int freeEntry = -1;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        const cardimage::Entry& e = s->image->entries[i];
        // The scan goes on after a free entry is found, because the same file may sit further
        // down. EXIST therefore comes before NOENT and INSSPACE.
        if (sameFile(e, fileName)) return CARD_RESULT_EXIST;
        if (!e.used && freeEntry < 0) freeEntry = i;
    }
    if (freeEntry < 0) return CARD_RESULT_NOENT;
    const u32 blocks = blocksOf(size);
    if (u64(s->image->usedBlocks()) + blocks > s->image->userBlocks) return CARD_RESULT_INSSPACE;
    HostScope scope;
    Image next = *s->image;
    cardimage::Entry& e = next.entries[freeEntry];
    e.used = true;
    e.stat = CARDStat{};
    strncpy(e.stat.fileName, fileName, CARD_FILENAME_MAX - 1);
    // The file gets whole sectors, so its length can be larger than the size asked for; fileInfo
    // reports the rounded length.
    e.stat.length = blocks * CARD_SECTOR_SIZE;
    e.stat.time = nowSeconds();
    memcpy(e.stat.gameName, diskGame, 4);
    memcpy(e.stat.company, diskCompany, 2);
    e.stat.iconAddr = CARD_ADDR_NONE;
    e.stat.commentAddr = CARD_ADDR_NONE;
    e.data.assign(e.stat.length, 0);
    r = commit(*s, next);
    if (r == CARD_RESULT_READY && fileInfo) *fileInfo = CARDFileInfo{chan, freeEntry, s32(e.stat.length)};
    return r;
}

// Opens by directory number whoever owns the file, where CARDOpen also matches the disk's codes.
// Both count as CARD_CALL_OPEN for scripts.
s32 CARDFastOpen(s32 chan, s32 fileNo, CARDFileInfo* fileInfo) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    const s32 r = enterEntry(chan, CARD_CALL_OPEN, fileNo, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (fileInfo) *fileInfo = CARDFileInfo{chan, fileNo, s32(e->stat.length)};
    return CARD_RESULT_READY;
}

s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo) {
    Slot* s = nullptr;
    s32 r = enter(chan, CARD_CALL_OPEN, usable, &s);
    if (r != CARD_RESULT_READY) return r;
    if (!fileName) return CARD_RESULT_NOFILE;
    for (int i = 0; i < CARD_MAX_FILE; ++i)
        if (sameFile(s->image->entries[i], fileName)) {
            if (fileInfo) *fileInfo = CARDFileInfo{chan, i, s32(s->image->entries[i].stat.length)};
            return CARD_RESULT_READY;
        }
    return CARD_RESULT_NOFILE;
}

s32 CARDClose(CARDFileInfo* fileInfo) {
    if (!fileInfo) return CARD_RESULT_NOFILE;
    // Later calls with this info answer NOCARD. There is nothing to flush, and an operation
    // already started goes on, since it keeps its own file number.
    fileInfo->chan = -1;
    return CARD_RESULT_READY;
}

// Copies straight from the image in memory and does not wait for a running operation, whose change
// is not visible until it completes.
s32 CARDRead(CARDFileInfo* fileInfo, void* buffer, s32 length, s32 offset) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    s32 r = openFile(fileInfo, CARD_CALL_READ, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (!buffer || !inside(offset, length, e->stat.length, CARD_READ_ALIGN)) return CARD_RESULT_LIMIT;
    memcpy(buffer, e->data.data() + offset, size_t(length));
    return CARD_RESULT_READY;
}

// The result here is that of the start. A CARD_CALL_READ script makes the start answer, a
// CARD_CALL_COMPLETE script the end.
s32 CARDReadAsync(CARDFileInfo* fileInfo, void* buffer, s32 length, s32 offset, CARDCallback callback) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    s32 r = openFile(fileInfo, CARD_CALL_READ, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (!buffer || !inside(offset, length, e->stat.length, CARD_READ_ALIGN)) return CARD_RESULT_LIMIT;
    Pending p;
    p.kind = kRead;
    p.fileNo = fileInfo->fileNo;
    p.offset = offset;
    p.length = length;
    p.readBuffer = buffer;
    p.callback = callback;
    return start(*s, std::move(p));
}

s32 CARDWrite(CARDFileInfo* fileInfo, const void* buffer, s32 length, s32 offset) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    s32 r = openFile(fileInfo, CARD_CALL_WRITE, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (!buffer || !inside(offset, length, e->stat.length, CARD_SECTOR_SIZE)) return CARD_RESULT_LIMIT;
    // The asynchronous calls get this test from start; a synchronous change does not go through it
    // and has to ask itself.
    if (s->pending.kind != kNone) return CARD_RESULT_BUSY;
    HostScope scope;
    return applyWrite(*s, fileInfo->fileNo, offset, static_cast<const u8*>(buffer), length);
}

s32 CARDWriteAsync(CARDFileInfo* fileInfo, const void* buffer, s32 length, s32 offset, CARDCallback callback) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    s32 r = openFile(fileInfo, CARD_CALL_WRITE, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (!buffer || !inside(offset, length, e->stat.length, CARD_SECTOR_SIZE)) return CARD_RESULT_LIMIT;
    HostScope scope;
    Pending p;
    p.kind = kWrite;
    p.fileNo = fileInfo->fileNo;
    p.offset = offset;
    p.length = length;
    const u8* b = static_cast<const u8*>(buffer);
    // The data is copied, so the caller may reuse its buffer as soon as this returns.
    p.writeData.assign(b, b + length);
    p.callback = callback;
    return start(*s, std::move(p));
}

s32 CARDFastDelete(s32 chan, s32 fileNo) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    const s32 r = enterEntry(chan, CARD_CALL_DELETE, fileNo, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    if (s->pending.kind != kNone) return CARD_RESULT_BUSY;
    HostScope scope;
    return applyDelete(*s, fileNo);
}

s32 CARDFastDeleteAsync(s32 chan, s32 fileNo, CARDCallback callback) {
    Slot* s = nullptr;
    cardimage::Entry* e = nullptr;
    const s32 r = enterEntry(chan, CARD_CALL_DELETE, fileNo, &s, &e);
    if (r != CARD_RESULT_READY) return r;
    // The length stays 0, so a delete or a format shows no transferred bytes.
    Pending p;
    p.kind = kDelete;
    p.fileNo = fileNo;
    p.callback = callback;
    return start(*s, std::move(p));
}

s32 CARDFormatAsync(s32 chan, CARDCallback callback) {
    Slot* s = nullptr;
    // Asks for present and not usable: a broken or unformatted card is just what a format has to
    // accept.
    s32 r = enter(chan, CARD_CALL_FORMAT, present, &s);
    if (r != CARD_RESULT_READY) return r;
    if (!s->mounted) return CARD_RESULT_NOCARD;
    Pending p;
    p.kind = kFormat;
    p.callback = callback;
    return start(*s, std::move(p));
}

s32 CARDGetXferredBytes(s32 chan) {
    // Polling here lets a loop that waits on this count move the transfer on. Callbacks can
    // therefore run inside this call.
    hostPoll();
    Slot* s = slotOf(chan);
    if (!s) return CARD_RESULT_NOCARD;
    return s->transferred;
}

// --- stand-in extras ------------------------------------------------------------

void CARDHostSetDiskID(const char gameName[4], const char company[2]) {
    // Plain codes of 4 and 2 bytes with no terminator. Files already on a card keep the codes they
    // were created with.
    memcpy(diskGame, gameName, 4);
    memcpy(diskCompany, company, 2);
}

void CARDHostFailCall(s32 chan, CARDHostCall call, int nth, s32 result) {
    Slot* s = slotOf(chan);
    // An nth of 1 means the next call; with 3, two calls pass and the third gets the result. A
    // full script list ignores the request.
    if (!s || nth < 1 || call < 0 || call >= CARD_CALL_KINDS || s->scriptedCount == kMaxScripted) return;
    s->scripted[s->scriptedCount++] = Scripted{call, nth, result};
}

void CARDHostBusyProbes(s32 chan, int count) {
    Slot* s = slotOf(chan);
    if (!s) return;
    s->busyProbes = count < 0 ? 0 : count > CARD_HOST_MAX_BUSY ? CARD_HOST_MAX_BUSY : count;
}

// A result of 0 removes the setting.
void CARDHostUnreadableEntry(s32 chan, s32 fileNo, s32 result) {
    Slot* s = slotOf(chan);
    if (s && fileNo >= 0 && fileNo < CARD_MAX_FILE) s->unreadable[fileNo] = result;
}

void CARDHostFreeBytes(s32 chan, s32 bytes) {
    Slot* s = slotOf(chan);
    if (s) s->freeBytes = bytes < 0 ? -1 : bytes;
}

void CARDHostSetPresent(s32 chan, bool on) {
    Slot* s = slotOf(chan);
    // After a power cut a card cannot be put back before the next CARDInit.
    if (!s || s->dir.empty() || powerOff) return;
    if (!on) {
        pull(*s);
        return;
    }
    if (s->inserted) return;
    // The image is read from the folder again, so a file replaced while the card was out is picked
    // up. The card comes back unmounted.
    loadSlot(*s);
    s->inserted = true;
}

void CARDHostLoadImage(s32 chan, const u8* bytes, u32 size) {
    Slot* s = slotOf(chan);
    if (!s || !bytes) return;
    pull(*s);
    // The card is swapped without telling its user: the detach callback that pull made due is
    // withdrawn. The slot's folder, if any, keeps its old file until the next commit.
    s->detachDue = false;
    s->inserted = true;
    loadBytes(*s, bytes, size, "the image given");
}

bool CARDHostPresent(s32 chan) { return present(slotOf(chan)) != CARD_RESULT_NOCARD; }

void CARDHostPullDuringTransfer(s32 chan, int polls) {
    Slot* s = slotOf(chan);
    // Stays armed until an operation on the slot reaches that poll, so it can be set before the
    // transfer starts.
    if (s && polls >= 1 && polls < CARD_HOST_TRANSFER_POLLS) s->pullAtPoll = polls;
}

// Turns a count from now into an absolute step: after 5 steps, n = 2 cuts at step 7. Zero or less
// disarms it.
void CARDHostCutAtStep(long n) { cutStep = n > 0 ? steps + n : 0; }
bool CARDHostCutHappened() { return powerOff; }
long CARDHostStepCount() { return steps; }

const char* CARDHostImageName() { return "card.img"; }

bool CARDHostWriteBlankImage(const char* dir, int kind, int userBlocks, char* error, int errorSize) {
    HostScope scope;
    // Returns false so that each failure can report and leave in one statement; the message is cut
    // to the caller's buffer.
    auto say = [&](const std::string& text) {
        if (error && errorSize > 0) snprintf(error, size_t(errorSize), "%s", text.c_str());
        return false;
    };
    if (!dir || !dir[0]) return say("no folder");
    if (kind < CARD_HOST_FORMATTED || kind > CARD_HOST_WRONGDEVICE) return say("unknown kind");
    if (userBlocks < 1 || userBlocks > cardimage::kMaxUserBlocks) return say("user blocks from 1 to 2043");
    Image* image = new Image;
    image->kind = kind;
    image->userBlocks = u32(userBlocks);
    std::string message;
    // No cut function is passed, so this does not count as card steps. A slot using the folder
    // sees the new image when it next loads.
    const bool ok = cardimage::writeImage(dir, cardimage::serialize(*image), nullptr, &message);
    delete image;
    return ok ? true : say(message);
}

// Gives -2 for no image file, -1 for one that does not read or parse, else the card's kind. It
// works on the file and leaves the slots alone.
int CARDHostCheckImage(const char* dir) {
    HostScope scope;
    const std::string path = std::string(dir ? dir : "") + "/" + CARDHostImageName();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return -2;
    std::vector<u8> bytes;
    Image* image = new Image;
    int kind = -1;
    if (cardimage::readFile(path, &bytes) && cardimage::parse(bytes.data(), bytes.size(), image, nullptr))
        kind = image->kind;
    delete image;
    return kind;
}
