// Scratch stack: short-lived buffers in strict last-in first-out order. Each
// block ends with four guard words that its pop checks.
#include <cstdint>
#include <cstring>

#include "platform/os/types.h"
#include "runtime/memory/aram.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"

namespace {
constexpr int kScratchAllocSize = kScratchMemorySize + 16;
constexpr u32 kGuardWord = 0xDEADBEEFu;
constexpr int kGuardBytes = 16;

// Bytes a push of `size` moves the top by: the size rounded up to 16, plus
// the guard words.
s64 stepFor(int size) { return ((s64(size) + 15) & ~s64(15)) + kGuardBytes; }

s64 depth() { return gScratchMemoryStackPtr - gScratchMemory; }
}  // namespace

unsigned char* gScratchMemoryAlloc = nullptr;
unsigned char* gScratchMemory = nullptr;
unsigned char* gScratchMemoryStackPtr = nullptr;

void initScratchMemory() {
    gScratchMemoryAlloc = static_cast<unsigned char*>(ourMalloc(kScratchAllocSize));
    if (!gScratchMemoryAlloc) GTFO("out of memory");
    uintptr_t start = (reinterpret_cast<uintptr_t>(gScratchMemoryAlloc) + 15) & ~uintptr_t(15);
    gScratchMemory = gScratchMemoryAlloc + (start - reinterpret_cast<uintptr_t>(gScratchMemoryAlloc));
    gScratchMemoryStackPtr = gScratchMemory;
}

void killScratchMemory() {
    ourFree(gScratchMemoryAlloc);
    gScratchMemoryAlloc = nullptr;
    gScratchMemory = nullptr;
    gScratchMemoryStackPtr = nullptr;
}

void* pushScratchMemory(int size) {
    if (!gScratchMemory) GTFO("pushScratchMemory - scratch memory not initialised");
    if (size < 0) GTFO("pushScratchMemory - invalid size %d", size);
    s64 top = depth() + stepFor(size);
    if (top > kScratchMemorySize) GTFO("pushScratchMemory - stack overflow");
    unsigned char* block = gScratchMemoryStackPtr;
    gScratchMemoryStackPtr = gScratchMemory + top;
    for (int i = 0; i < 4; ++i)
        memcpy(gScratchMemoryStackPtr - kGuardBytes + 4 * i, &kGuardWord, sizeof kGuardWord);
    return block;
}

void popScratchMemory(int size) {
    // An empty stack has no guard words to check; no pop can match it.
    if (!gScratchMemory || depth() < kGuardBytes) GTFO("popScratchMemory - stack imbalance");
    for (int i = 0; i < 4; ++i) {
        u32 word;
        memcpy(&word, gScratchMemoryStackPtr - kGuardBytes + 4 * i, sizeof word);
        if (word != kGuardWord) GTFO("popScratchMemory - Overrun detected");
    }
    s64 top = depth() - (size < 0 ? s64(kScratchMemorySize) + 1 : stepFor(size));
    if (top < 0) GTFO("popScratchMemory - stack imbalance");
    gScratchMemoryStackPtr = gScratchMemory + top;
}
