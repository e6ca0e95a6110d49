// Byte streams: every file the program reads goes through an input stream,
// every text it formats goes through an output stream.
//
// Results shared by every stream: a character is 0..255; -1 is the end of the
// data; -2 means nothing is open (or a read failed). Seek origins: 0 from the
// start, 1 from the current position, 2 from the end.
#pragma once
#include <cstdarg>

#include "platform/dvd/dvd.h"
#include "platform/os/types.h"

struct SFileInfo;

enum EFileMode {
    FILE_MODE_TEXT = 0,    // a carriage return reads as a line feed
    FILE_MODE_BINARY = 1,  // bytes as stored
};

enum { STREAM_END = -1, STREAM_ERROR = -2 };
enum { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

class CInStream {
public:
    virtual ~CInStream() {}
    virtual int getChar() = 0;
    virtual int ungetChar(int ch) { (void)ch; return 0; }
    virtual int peek() = 0;
    virtual int read(void* dst, int n) = 0;
    virtual int seek(int offset, int origin) { (void)offset; (void)origin; return 0; }
    virtual int tell() { return -1; }
    virtual int ok() = 0;
    virtual int eof() = 0;

    // The stream's own formatted reading (see textformat.cpp): a line feed in
    // the format skips the rest of the input line, a literal mismatch stops.
    int scanf(const char* format, ...) __attribute__((format(scanf, 2, 3)));
    int vscanf(const char* format, va_list args);

    // One line without its carriage returns and line feed; characters beyond
    // size - 1 are dropped. Returns the count stored, -1 at the end of the
    // data with nothing read, -2 on an error.
    int getLine(char* buffer, int size);
    // Reads up to and including count line feeds.
    int skipLine(int count = 1);
};

class CInStreamFile : public CInStream {
public:
    static constexpr int kBufferSize = 131072;
    static constexpr int kMaxOpenFiles = 3;

    CInStreamFile();
    ~CInStreamFile() override;
    CInStreamFile(const CInStreamFile&) = delete;
    CInStreamFile& operator=(const CInStreamFile&) = delete;

    int close();
    int open(const char* name, EFileMode mode);
    int open(const char* folder, const char* name, EFileMode mode);
    int open(const SFileInfo& info, EFileMode mode);

    int getChar() override;
    int ungetChar(int ch) override;
    int peek() override;
    int read(void* dst, int n) override;
    int seek(int offset, int origin) override;
    int tell() override;
    int ok() override;
    int eof() override;

    const char* getName() const { return name; }
    int getLength() const { return length; }

private:
    bool refill();
    int rawByte();  // next stored byte, no text conversion; advances
    int byteAt(int pos);

    DVDFileInfo* slot;
    char name[256];
    int length;
    int base;
    int position;
    void* bufferBlock;
    u8* buffer;
    int bufferStart;
    int bufferSize;
    int bufferFill;
    EFileMode mode;
};

class CInStreamMemory : public CInStream {
public:
    CInStreamMemory();
    CInStreamMemory(const void* data, int size);
    ~CInStreamMemory() override;
    CInStreamMemory(const CInStreamMemory&) = delete;
    CInStreamMemory& operator=(const CInStreamMemory&) = delete;

    int close();
    int open(const void* data, int size);  // the caller's buffer
    int attach(void* data, int size);      // a game-heap buffer the stream now owns

    int getChar() override;
    int ungetChar(int ch) override;
    int peek() override;
    int read(void* dst, int n) override;
    int seek(int offset, int origin) override;
    int tell() override;
    int ok() override;
    int eof() override;

private:
    const u8* data;
    int size;
    int position;
    int owns;
};

class COutStream {
public:
    virtual ~COutStream() {}
    virtual int putChar(int ch) = 0;
    virtual int write(const void* data, int n) = 0;
    virtual int seek(int offset, int origin) { (void)offset; (void)origin; return 0; }
    virtual int tell() { return -1; }

    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* format, va_list args);
};

// The console has no writable files: open always fails.
class COutStreamFile : public COutStream {
public:
    COutStreamFile() {}
    ~COutStreamFile() override { close(); }
    int isOpen() const { return opened; }
    int ok() const { return opened; }
    int close();
    int open(const char* name, const char* mode);
    int open(const char* folder, const char* name, const char* mode);

    int putChar(int ch) override;
    int write(const void* data, int n) override;
    int seek(int offset, int origin) override;
    int tell() override;

private:
    int opened = 0;
};

class COutStreamMemory : public COutStream {
public:
    COutStreamMemory();  // empty and growable
    COutStreamMemory(void* buffer, int size);
    ~COutStreamMemory() override;
    COutStreamMemory(const COutStreamMemory&) = delete;
    COutStreamMemory& operator=(const COutStreamMemory&) = delete;

    int close();
    int open(void* buffer, int size);

    int putChar(int ch) override;
    int write(const void* data, int n) override;
    int seek(int offset, int origin) override;
    int tell() override { return position; }

    u8* getBuffer() const { return buffer; }
    int getCapacity() const { return capacity; }
    int getHighWater() const { return highWater; }

private:
    bool grow(int newCapacity);

    u8* buffer;
    int capacity;
    int position;
    int highWater;
    int growable;
};

// Collects lines and hands each to debugPrint.
class COutStreamDebug : public COutStream {
public:
    static constexpr int kLineSize = 256;
    int putChar(int ch) override;
    int write(const void* data, int n) override;
    int seek(int, int) override { return 0; }
    int tell() override { return -1; }
};

extern COutStreamDebug gOutStreamDebug;

// Set by the game loop while its frames run, when no synchronous disc access
// is expected: opening a file or looking one up on the disc then warns in
// the debug output (it still works).
extern u8 gShouldNotHitTheDisk;

void initStreams();
void killStreams();
