// Auxiliary memory: set-up, fixed regions handed out for the whole run, and
// copies between main memory and ARAM that wait for their transfer.
#include "runtime/memory/aram.h"

#include <cstdint>

#include "platform/aram/ar.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/imports/runtimeimports.h"

namespace {
constexpr unsigned kAramStackEntries = 1024;
constexpr unsigned kAramZeroBufferSize = 256;

// ARInit keeps this array and records the length of each ARAlloc block in it, so it must outlive
// every allocation.
u32 aramAllocationStack[kAramStackEntries];
// Shared by both copy directions and handed to the queue by address, so it must stay untouched
// until the completion callback has run.
ARQRequest aramRequest;

// 33 gives 64 and 64 stays 64; a value above UINT32_MAX - 31 would wrap to 0, which aramAlloc
// rules out first.
u32 roundUp32(u32 value) { return (value + 31u) & ~31u; }

// The ARAM address a caller passed in a pointer-sized argument.
u32 aramAddressOf(const char* caller, void* aram) {
    uintptr_t value = reinterpret_cast<uintptr_t>(aram);
    if (value > UINT32_MAX) GTFO("%s - ARAM address %p out of range", caller, aram);
    return u32(value);
}

// Both copies: the transfer rules, checked before anything moves.
void checkTransfer(const char* caller, const void* mainAddr, u32 aramAddr, unsigned long length) {
    uintptr_t main = reinterpret_cast<uintptr_t>(mainAddr);
    // OR-ing the three values merges their low five bits, so one test finds a misaligned address
    // or length.
    if ((main | aramAddr | length) & 31u)
        GTFO("%s - transfer not 32-byte aligned (main %p, aram 0x%08x, length %lu)", caller, mainAddr, aramAddr,
             length);
    // The length is compared first so that the subtraction cannot wrap; adding aramAddr and length
    // instead could overflow.
    if (length > ARGetSize() || aramAddr > ARGetSize() - length)
        GTFO("%s - transfer outside auxiliary memory (aram 0x%08x, length %lu)", caller, aramAddr, length);
}

void copyAndWait(const char* caller, u32 type, void* mainAddr, u32 aramAddr, u32 length) {
    // The copy completes in an interrupt: with interrupts masked (inside a
    // completion callback) the wait would never end.
    if (interruptsMasked()) GTFO("%s - can't wait for a transfer with interrupts off", caller);
    aramRequest = ARQRequest{};
    // Raised before the request is posted: the callback may run before ARQPostRequest returns, and
    // setting the flag afterwards would wipe out that completion and leave the loop waiting
    // forever.
    dmaCopyInProgress = 1;
    // Writes cached data back so that the transfer reads current memory, and so that no dirty line
    // is later written over arriving data.
    DCStoreRange(mainAddr, length);
    uintptr_t main = reinterpret_cast<uintptr_t>(mainAddr);
    if (type == ARQ_TYPE_MRAM_TO_ARAM)
        ARQPostRequest(&aramRequest, 0, type, ARQ_PRIORITY_HIGH, main, aramAddr, length, aramCopyCallback);
    else
        ARQPostRequest(&aramRequest, 0, type, ARQ_PRIORITY_HIGH, aramAddr, main, length, aramCopyCallback);
    while (dmaCopyInProgress) ARGetDMAStatus();
    // Drops cached lines so that later reads fetch what the transfer wrote.
    DCInvalidateRange(mainAddr, length);
}

}  // namespace

unsigned aramTotal = 0;
unsigned aramAllocated = 0;
unsigned aramZeroBuffer = 0;
volatile int dmaCopyInProgress = 0;

void aramInit() {
    u32 base = ARInit(aramAllocationStack, kAramStackEntries);
    if (!ARCheckInit()) GTFO("Unable to initialize Audio RAM.");
    ARQInit();
    aramAllocated = 0;
    aramTotal = ARGetSize() - base;
    // Needs the totals set just above, since aramAlloc checks the request against them.
    aramZeroBuffer = aramAlloc(kAramZeroBufferSize);
    runtimeImports().initAudioHeap();
    runtimeImports().initTextureHeap();
}

unsigned aramAlloc(unsigned size) {
    if (size > UINT32_MAX - 31u) return 0;
    size = roundUp32(size);
    // Holds aramAllocated at or below aramTotal, so the subtraction does not wrap.
    if (size > aramTotal - aramAllocated) return 0;
    u32 address = ARAlloc(size);
    if (address == 0) return 0;
    aramAllocated += size;
    return address;
}

void aramCopyCallback(ARQRequest*) { dmaCopyInProgress = 0; }

void mainMemToAramSync(unsigned aramDest, void* mainSrc, unsigned long length) {
    checkTransfer("mainMemToAramSync", mainSrc, aramDest, length);
    // The narrowing to u32 loses nothing, as checkTransfer has bounded length by ARGetSize.
    copyAndWait("mainMemToAramSync", ARQ_TYPE_MRAM_TO_ARAM, mainSrc, aramDest, u32(length));
}

void aramToMainMemSync(void* mainDest, unsigned aramSrc, unsigned long length) {
    checkTransfer("aramToMainMemSync", mainDest, aramSrc, length);
    copyAndWait("aramToMainMemSync", ARQ_TYPE_ARAM_TO_MRAM, mainDest, aramSrc, u32(length));
}

void mainMemToAramSync(void* aramDest, void* mainSrc, unsigned long length) {
    mainMemToAramSync(aramAddressOf("mainMemToAramSync", aramDest), mainSrc, length);
}

void aramToMainMemSync(void* mainDest, void* aramSrc, unsigned long length) {
    aramToMainMemSync(mainDest, aramAddressOf("aramToMainMemSync", aramSrc), length);
}
