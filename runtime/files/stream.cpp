// Byte streams: file, memory and debug variants.
#include "runtime/files/stream.h"

// Set while frames run, when a disc read is unexpected: opens warn.
u8 gShouldNotHitTheDisk = 0;

#include <cstdio>
#include <cstring>

#include "runtime/files/discread.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/memory/heap.h"

// The object holds no text of its own: the pending line sits in debugLine and debugLineFill below,
// which any other COutStreamDebug would share.
COutStreamDebug gOutStreamDebug;

void initStreams() {}
void killStreams() {}

// ---------------------------------------------------------------------------
// CInStream: lines.

int CInStream::getLine(char* buffer, int size) {
    int stored = 0;
    // Tells a blank line from the end of the data: a lone line feed returns 0, while meeting
    // STREAM_END at once returns -1.
    bool any = false;
    for (;;) {
        int c = getChar();
        if (c == STREAM_ERROR) {
            if (buffer && size > 0) buffer[stored] = 0;
            return STREAM_ERROR;
        }
        if (c == STREAM_END) {
            if (buffer && size > 0) buffer[stored] = 0;
            return (stored > 0 || any) ? stored : -1;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') continue;
        // Characters that do not fit are still consumed up to the line feed, so the next call
        // starts on a fresh line. With size 4, "abcdef" stores "abc" and returns 3.
        if (buffer && stored < size - 1) buffer[stored++] = (char)c;
    }
    if (buffer && size > 0) buffer[stored] = 0;
    return stored;
}

// Data that ends before the last wanted line feed gives -1, even if earlier lines were skipped. A
// count of 0 or less reads nothing and returns 0.
int CInStream::skipLine(int count) {
    int skipped = 0;
    while (skipped < count) {
        int c = getChar();
        if (c == STREAM_ERROR) return STREAM_ERROR;
        if (c == STREAM_END) return -1;
        if (c == '\n') ++skipped;
    }
    return skipped;
}

// ---------------------------------------------------------------------------
// CInStreamFile.

namespace {
// Slots shared by all CInStreamFile objects. openFileUsed[i] says whether openFiles[i] belongs to
// a stream; open and releaseFileSlot have to keep the two in step.
DVDFileInfo openFiles[CInStreamFile::kMaxOpenFiles];
bool openFileUsed[CInStreamFile::kMaxOpenFiles];

// Finds the slot by its address, since the stream keeps a pointer and no index. A pointer from
// outside the table ends in GTFO.
void releaseFileSlot(DVDFileInfo* slot) {
    for (int i = 0; i < CInStreamFile::kMaxOpenFiles; ++i) {
        if (&openFiles[i] == slot) {
            DVDClose(slot);
            openFileUsed[i] = false;
            return;
        }
    }
    GTFO("Tried to close a file we didn't open!");
}
}  // namespace

CInStreamFile::CInStreamFile()
    : slot(nullptr), length(0), base(0), position(0), bufferBlock(nullptr), buffer(nullptr),
      bufferStart(0), bufferSize(kBufferSize), bufferFill(0), mode(FILE_MODE_BINARY) {
    name[0] = 0;
}

CInStreamFile::~CInStreamFile() { close(); }

// Returns the stream to its unopened state, so it can be opened again and a second call finds
// nothing to release. The pointer to free is bufferBlock; buffer is an aligned address inside that
// block.
int CInStreamFile::close() {
    if (slot) releaseFileSlot(slot);
    slot = nullptr;
    name[0] = 0;
    length = base = position = 0;
    if (bufferBlock) ourFree(bufferBlock);
    bufferBlock = nullptr;
    buffer = nullptr;
    bufferStart = bufferFill = 0;
    bufferSize = kBufferSize;
    return 1;
}

int CInStreamFile::open(const char* fileName, EFileMode fileMode) {
    return open(nullptr, fileName, fileMode);
}

// Resolves the name through getFileInfo and leaves the real opening to the SFileInfo overload. A
// failed lookup returns 0 with the stream closed.
int CInStreamFile::open(const char* folder, const char* fileName, EFileMode fileMode) {
    close();
    SFileInfo info;
    info.setName(folder, fileName);
    if (getFileInfo(&info)) return open(info, fileMode);
    close();
    return 0;
}

// Limits the stream to info.length bytes starting at info.offset of the holder, so an entry inside
// a pod reads as if it were a file of its own. Positions count from 0, and base turns them into
// offsets in the disc file. On failure slot stays null, which the other methods take as "not
// open".
int CInStreamFile::open(const SFileInfo& info, EFileMode fileMode) {
    close();
    if (gShouldNotHitTheDisk) {
        debugPrintf("**WARNING** You are hitting the disk syncronously\n");
        debugPrintf("**WARNING** Opening %s\n", info.name);
    }
    if (info.length < 0 || info.offset < 0) return 0;
    length = info.length;
    base = info.offset;
    position = 0;

    int free = -1;
    for (int i = 0; i < kMaxOpenFiles; ++i) {
        if (!openFileUsed[i]) {
            free = i;
            break;
        }
    }
    if (free < 0) {
        GTFO("Too many files open, can't open %s\n", info.holder);
        return 0;
    }
    openFileUsed[free] = true;
    slot = &openFiles[free];
    if (!DVDFastOpen(info.holderEntry, slot)) {
        // Nothing was opened, so the slot is given back by hand; releaseFileSlot would call
        // DVDClose on it.
        openFileUsed[free] = false;
        slot = nullptr;
        length = base = 0;
        return 0;
    }
    // A pod entry whose bytes run past the end of its pod cannot be read.
    if ((u64)(u32)base + (u64)(u32)length > (u64)slot->length) {
        debugPrintf("'%s' lies past the end of '%s'\n", info.name, info.holder);
        // Here the disc file is open, so it has to be closed along with freeing the slot.
        releaseFileSlot(slot);
        slot = nullptr;
        length = base = 0;
        return 0;
    }
    // getName therefore reports the holder, which for a pod entry is the pod and not the entry.
    snprintf(name, sizeof(name), "%s", info.holder);
    if (bufferBlock) ourFree(bufferBlock);
    // The 31 spare bytes leave room to round the address up to a multiple of 32, the alignment the
    // console's disc reads need. A block at 0x1004 gives a buffer at 0x1020.
    bufferBlock = ourMalloc(kBufferSize + 31);
    if (!bufferBlock) GTFO("Out of memory for file buffer");
    buffer = (u8*)(((uintptr_t)bufferBlock + 31) & ~(uintptr_t)31);
    bufferStart = 0;
    // An empty window makes the first access call refill.
    bufferFill = 0;
    bufferSize = kBufferSize;
    mode = fileMode;
    return 1;
}

// Loads the buffer so that it holds the byte at the current position.
bool CInStreamFile::refill() {
    // Disc reads start at a multiple of 32 in the disc file, which need not be one in the stream.
    // With base 100 and position 0, discOffset is 96 and bufferStart is -4: four foreign bytes lie
    // in the buffer ahead of the stream's first.
    int discOffset = (base + position) & ~31;
    bufferStart = discOffset - base;
    // Rounded up to whole 32-byte units: length 50 with bufferStart -4 asks for 64 bytes. The
    // buffer can thus hold bytes past the stream's end, which is why getChar, peek and read
    // compare position with length first.
    int want = (length - bufferStart + 31) & ~31;
    if (want > bufferSize) want = bufferSize;
    int got = want > 0 ? errorCheckDVDRead(slot, buffer, want, discOffset) : 0;
    if (got <= 0) {
        bufferFill = 0;
        return false;
    }
    bufferFill = got < want ? got : want;
    // A short read may stop before the wanted byte, and that counts as a failure too.
    return position >= bufferStart && position < bufferStart + bufferFill;
}

inline int CInStreamFile::rawByte() {
    // The window covers bufferStart up to, but not including, bufferStart + bufferFill. If refill
    // fails, position has not moved.
    if (position < bufferStart || position >= bufferStart + bufferFill) {
        if (!refill()) return STREAM_END;
    }
    return buffer[position++ - bufferStart];
}

int CInStreamFile::getChar() {
    if (!slot) return STREAM_ERROR;
    if (position >= length) return STREAM_END;
    int c = rawByte();
    if (c == '\r' && mode == FILE_MODE_TEXT) {
        if (position < length) {
            int next = rawByte();
            // Just a line feed belongs to the pair; any other byte goes back. In text mode
            // "a\r\nb" and "a\rb" both read as a, line feed, b.
            if (next != '\n' && next >= 0) --position;
        }
        return '\n';
    }
    return c;
}

int CInStreamFile::peek() {
    if (!slot) return STREAM_ERROR;
    if (position >= length) return STREAM_END;
    int c = rawByte();
    // rawByte advances when it delivers a byte, so there is a step to undo in that case alone.
    if (c >= 0) --position;
    return c;
}

// Moves position back without storing ch, so the next read delivers the byte in the file, whatever
// was passed. ch matters for the range check and for spotting a line feed in text mode.
int CInStreamFile::ungetChar(int ch) {
    if (ch < 0 || ch > 255 || !slot || position <= 0) return 0;
    --position;
    if (ch == '\n' && mode == FILE_MODE_TEXT && position > 0) {
        // A line feed read from a carriage-return and line-feed pair steps
        // back over both bytes.
        int at = byteAt(position);
        // After a pair at 4 and 5 has been read, position 6 goes to 5 and then to 4. A lone
        // carriage return fails the first test and costs one step.
        if (at == '\n' && byteAt(position - 1) == '\r') --position;
    }
    return 1;
}

// Looks at one stored byte and restores position. The buffer window may move through refill, which
// is harmless because each access checks the window again.
int CInStreamFile::byteAt(int pos) {
    int saved = position;
    position = pos;
    int c = rawByte();
    position = saved;
    return c;
}

// Copies stored bytes without text conversion, whatever the mode. A request beyond the end is
// shortened, and the count copied is returned.
int CInStreamFile::read(void* dst, int n) {
    if (!slot) return STREAM_ERROR;
    if (position >= length) return STREAM_END;
    if (n <= 0) return 0;
    if (n > length - position) n = length - position;
    u8* out = (u8*)dst;
    int copied = 0;
    while (copied < n) {
        if (position < bufferStart || position >= bufferStart + bufferFill) {
            // Reported even if earlier passes have already copied bytes and advanced position.
            if (!refill()) return STREAM_ERROR;
        }
        int avail = bufferStart + bufferFill - position;
        // Takes what the window still holds; a request that reaches past it goes round again after
        // a refill.
        int take = n - copied < avail ? n - copied : avail;
        memcpy(out + copied, buffer + (position - bufferStart), take);
        copied += take;
        position += take;
    }
    return copied;
}

int CInStreamFile::seek(int offset, int origin) {
    if (!slot) return 0;
    long target;
    switch (origin) {
        case SEEK_FROM_START: target = offset; break;
        case SEEK_FROM_CURRENT: target = (long)position + offset; break;
        case SEEK_FROM_END: target = (long)length + offset; break;
        default: return 0;
    }
    // The end itself is a valid target, where reads give STREAM_END. A refused seek leaves
    // position alone. The buffer is kept, so a target inside the window costs no disc read.
    if (target < 0 || target > length) return 0;
    position = (int)target;
    return 1;
}

int CInStreamFile::tell() { return slot ? position : -1; }
int CInStreamFile::ok() { return slot ? 1 : 0; }
int CInStreamFile::eof() {
    if (!slot) return -1;
    return position >= length ? 1 : 0;
}

// ---------------------------------------------------------------------------
// CInStreamMemory.

CInStreamMemory::CInStreamMemory() : data(nullptr), size(0), position(0), owns(0) {}
CInStreamMemory::CInStreamMemory(const void* bytes, int n)
    : data(nullptr), size(0), position(0), owns(0) {
    open(bytes, n);
}
CInStreamMemory::~CInStreamMemory() { close(); }

int CInStreamMemory::close() {
    // Memory given to open belongs to the caller and is left alone; memory given to attach is
    // freed here.
    if (owns && data) ourFree(const_cast<u8*>(data));
    data = nullptr;
    size = position = owns = 0;
    return 1;
}

int CInStreamMemory::open(const void* bytes, int n) {
    // This frees a buffer attached earlier, so bytes must not point into it.
    close();
    data = (const u8*)bytes;
    size = n < 0 ? 0 : n;
    return 1;
}

int CInStreamMemory::attach(void* bytes, int n) {
    close();
    data = (const u8*)bytes;
    size = n < 0 ? 0 : n;
    owns = 1;
    return 1;
}

int CInStreamMemory::getChar() {
    if (!data) return STREAM_ERROR;
    if (position >= size) return STREAM_END;
    return data[position++];
}

int CInStreamMemory::peek() {
    if (!data) return STREAM_ERROR;
    if (position >= size) return STREAM_END;
    return data[position];
}

// Steps back without comparing ch with the stored byte or writing it, since the data is const.
int CInStreamMemory::ungetChar(int ch) {
    if (ch < 0 || ch > 255 || !data || position <= 0) return 0;
    --position;
    return 1;
}

int CInStreamMemory::read(void* dst, int n) {
    if (!data) return STREAM_ERROR;
    if (position >= size) return STREAM_END;
    if (n <= 0) return 0;
    if (n > size - position) n = size - position;
    memcpy(dst, data + position, n);
    position += n;
    return n;
}

int CInStreamMemory::seek(int offset, int origin) {
    if (!data) return STREAM_ERROR;
    long target;
    switch (origin) {
        case SEEK_FROM_START: target = offset; break;
        case SEEK_FROM_CURRENT: target = (long)position + offset; break;
        case SEEK_FROM_END: target = (long)size + offset; break;
        default: return 0;
    }
    if (target < 0 || target > size) return 0;
    position = (int)target;
    return 1;
}

int CInStreamMemory::tell() { return data ? position : -1; }
int CInStreamMemory::ok() { return data ? 1 : 0; }
int CInStreamMemory::eof() {
    if (!data) return -1;
    return position >= size ? 1 : 0;
}

// ---------------------------------------------------------------------------
// COutStreamFile: no writable files on the console.

int COutStreamFile::close() {
    opened = 0;
    return 1;
}

int COutStreamFile::open(const char* fileName, const char* fileMode) {
    (void)fileName;
    (void)fileMode;
    // opened stays 0, so the writing methods answer STREAM_ERROR.
    close();
    return 0;
}

int COutStreamFile::open(const char* folder, const char* fileName, const char* fileMode) {
    char full[256];
    mergeFilename(full, nullptr, folder, fileName, nullptr);
    return open(full, fileMode);
}

int COutStreamFile::putChar(int ch) {
    (void)ch;
    if (!opened) return STREAM_ERROR;
    GTFO("File write unsupported");
}

int COutStreamFile::write(const void* bytes, int n) {
    (void)bytes;
    (void)n;
    if (!opened) return STREAM_ERROR;
    GTFO("File write unsupported");
}

int COutStreamFile::seek(int offset, int origin) {
    (void)offset;
    (void)origin;
    if (!opened) return 0;
    GTFO("File write unsupported");
}

int COutStreamFile::tell() {
    if (!opened) return -1;
    GTFO("File write unsupported");
}

// ---------------------------------------------------------------------------
// COutStreamMemory.

COutStreamMemory::COutStreamMemory()
    : buffer(nullptr), capacity(0), position(0), highWater(0), growable(1) {}

COutStreamMemory::COutStreamMemory(void* bytes, int n)
    : buffer(nullptr), capacity(0), position(0), highWater(0), growable(1) {
    open(bytes, n);
}

COutStreamMemory::~COutStreamMemory() { close(); }

int COutStreamMemory::close() {
    // growable doubles as ownership: a buffer that grow allocated is freed here, one passed to
    // open stays with the caller.
    if (growable && buffer) ourFree(buffer);
    buffer = nullptr;
    capacity = position = highWater = 0;
    // A closed stream can be written to again and then starts an empty buffer of its own.
    growable = 1;
    return 1;
}

int COutStreamMemory::open(void* bytes, int n) {
    close();
    buffer = (u8*)bytes;
    capacity = n < 0 ? 0 : n;
    growable = 0;
    return 1;
}

bool COutStreamMemory::grow(int newCapacity) {
    // Kept apart from buffer until it is known to be valid, so a failure leaves the old contents
    // and capacity in use.
    u8* grown = (u8*)ourRealloc(buffer, newCapacity);
    if (!grown) return false;
    // Zeroing the new part means that a gap left by seeking past the end reads as zeros.
    if (newCapacity > capacity) memset(grown + capacity, 0, newCapacity - capacity);
    buffer = grown;
    capacity = newCapacity;
    return true;
}

int COutStreamMemory::putChar(int ch) {
    if (position >= capacity) {
        if (!growable) return -1;
        // Growth is one and a half times the capacity, held between 16384 and 1048576 and added to
        // position. Byte by byte, an empty stream gets 16384 bytes, then 16384 + 24576 = 40960.
        // Counting from position also covers a seek beyond the capacity.
        long inc = (long)capacity * 3 / 2;
        if (inc < 16384) inc = 16384;
        if (inc > 1048576) inc = 1048576;
        long want = (long)position + inc;
        if (want > 0x7FFFFFFF || !grow((int)want)) return STREAM_ERROR;
    }
    buffer[position++] = (u8)ch;
    if (position > highWater) highWater = position;
    // Success is 0, not the character; COutStream::vprintf takes any other value as a failure.
    return 0;
}

int COutStreamMemory::write(const void* bytes, int n) {
    if (n <= 0) return 0;
    // After a seek past the capacity the difference is negative, which also leads to growth.
    if (capacity - position < n) {
        if (growable) {
            // The extra 16384 bytes spare the following small writes a reallocation each.
            long want = (long)position + n + 16384;
            if (want > 0x7FFFFFFF || !grow((int)want)) return STREAM_ERROR;
        } else {
            if (position >= capacity) return -1;
            // A fixed buffer takes what fits: capacity 10, position 8 and n 5 store 2 bytes and
            // return 2.
            n = capacity - position;
        }
    }
    memcpy(buffer + position, bytes, n);
    position += n;
    if (position > highWater) highWater = position;
    return n;
}

int COutStreamMemory::seek(int offset, int origin) {
    long target;
    switch (origin) {
        case SEEK_FROM_START: target = offset; break;
        case SEEK_FROM_CURRENT: target = (long)position + offset; break;
        // The end is the capacity and not highWater, so the two differ in a buffer that is partly
        // filled.
        case SEEK_FROM_END: target = (long)capacity + offset; break;
        default: return 0;
    }
    if (target < 0 || target > 0x7FFFFFFF) return 0;
    // A growable stream may move past its capacity; the next write then enlarges the buffer.
    // highWater changes on writing, not here.
    if (!growable && target > capacity) return 0;
    position = (int)target;
    return 1;
}

// ---------------------------------------------------------------------------
// COutStreamDebug.

namespace {
// One byte more than kLineSize, for the terminator of a full line.
char debugLine[COutStreamDebug::kLineSize + 1];
int debugLineFill;
}  // namespace

int COutStreamDebug::putChar(int ch) {
    debugLine[debugLineFill++] = (char)ch;
    // Text goes out at a line feed or after 256 characters. Anything shorter waits for later
    // output to complete the line.
    if (ch == '\n' || debugLineFill >= kLineSize) {
        debugLine[debugLineFill] = 0;
        debugPrint(debugLine);
        debugLineFill = 0;
    }
    return 0;
}

int COutStreamDebug::write(const void* bytes, int n) {
    const u8* p = (const u8*)bytes;
    for (int i = 0; i < n; ++i) putChar(p[i]);
    return n < 0 ? 0 : n;
}
