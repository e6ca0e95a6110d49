// AR and ARQ stand-in: ARAM as a block of host memory, bump allocation over
// the caller's allocation stack, transfers that copy at once and complete at
// the next poll point.
#include "platform/aram/ar.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"

namespace {

alignas(64) u8 sAram[AR_SIZE];

bool sArInitialised = false;
u32* sAllocStack = nullptr;
u32 sAllocStackSize = 0;
u32 sAllocCount = 0;
u32 sAllocTop = AR_USER_BASE;  // next free ARAM address

bool sArqInitialised = false;
// Posted transfers waiting for their completion, oldest first, linked
// through ARQRequest::next.
ARQRequest* sQueueHead = nullptr;
ARQRequest* sQueueTail = nullptr;
u32 sPendingCount = 0;
bool sServiceQueued = false;  // a completion pass waits at the poll point

[[noreturn]] __attribute__((format(printf, 1, 2))) void arPanic(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(stderr, "AR panic: %s\n", text);
    fflush(stderr);
    abort();
}

bool aligned(uintptr_t value) { return (value & (AR_DMA_ALIGNMENT - 1)) == 0; }

// Runs at a poll point: completes every transfer posted before it, in order.
// A callback that posts again is completed at the following poll point.
void serviceCompletions(void*) {
    sServiceQueued = false;
    ARQRequest* request = sQueueHead;
    sQueueHead = sQueueTail = nullptr;
    while (request) {
        ARQRequest* next = request->next;
        request->next = nullptr;
        request->hostPending = FALSE;
        --sPendingCount;
        if (request->callback) request->callback(request);
        request = next;
    }
}

}  // namespace

u32 ARInit(u32* stack, u32 numEntries) {
    if (sArInitialised) return AR_USER_BASE;
    sAllocStack = stack;
    sAllocStackSize = stack ? numEntries : 0;
    sAllocCount = 0;
    sAllocTop = AR_USER_BASE;
    sArInitialised = true;
    return AR_USER_BASE;
}

BOOL ARCheckInit() { return sArInitialised ? TRUE : FALSE; }

u32 ARGetSize() { return AR_SIZE; }

u32 ARAlloc(u32 length) {
    if (!aligned(length)) arPanic("ARAlloc: length %u is not a multiple of %u bytes", length, AR_DMA_ALIGNMENT);
    if (!sArInitialised || sAllocCount >= sAllocStackSize) return 0;
    if (length > AR_SIZE - sAllocTop) return 0;
    u32 address = sAllocTop;
    sAllocStack[sAllocCount++] = length;
    sAllocTop += length;
    return address;
}

u32 ARGetDMAStatus() {
    hostPoll();
    return sPendingCount != 0 ? 1u : 0u;
}

void ARQInit() { sArqInitialised = true; }

void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority,
                    uintptr_t source, uintptr_t dest, u32 length, ARQCallback callback) {
    if (!sArqInitialised) arPanic("ARQPostRequest: ARQInit has not run");
    if (!request) arPanic("ARQPostRequest: no request record");
    if (request->hostPending) arPanic("ARQPostRequest: request %p posted again before it completed", (void*)request);
    if (type != ARQ_TYPE_MRAM_TO_ARAM && type != ARQ_TYPE_ARAM_TO_MRAM)
        arPanic("ARQPostRequest: unknown transfer type %u", type);
    uintptr_t mainAddr = type == ARQ_TYPE_MRAM_TO_ARAM ? source : dest;
    uintptr_t aramAddr = type == ARQ_TYPE_MRAM_TO_ARAM ? dest : source;
    if (!aligned(mainAddr) || !aligned(aramAddr) || !aligned(length))
        arPanic("ARQPostRequest: transfer not %u-byte aligned (main %p, aram 0x%llx, length %u)", AR_DMA_ALIGNMENT,
                (void*)mainAddr, (unsigned long long)aramAddr, length);
    if (aramAddr > AR_SIZE || length > AR_SIZE - aramAddr)
        arPanic("ARQPostRequest: ARAM range 0x%llx + %u passes the end of ARAM", (unsigned long long)aramAddr,
                length);
    if (length != 0 && mainAddr == 0) arPanic("ARQPostRequest: null main-memory address");

    request->next = nullptr;
    request->owner = owner;
    request->type = type;
    request->priority = priority;
    request->source = source;
    request->dest = dest;
    request->length = length;
    request->callback = callback;
    request->hostPending = TRUE;

    if (length != 0) {
        u8* mainBytes = reinterpret_cast<u8*>(mainAddr);
        u8* aramBytes = sAram + aramAddr;
        if (type == ARQ_TYPE_MRAM_TO_ARAM)
            memmove(aramBytes, mainBytes, length);
        else
            memmove(mainBytes, aramBytes, length);
    }

    if (sQueueTail)
        sQueueTail->next = request;
    else
        sQueueHead = request;
    sQueueTail = request;
    ++sPendingCount;
    if (!sServiceQueued) {
        sServiceQueued = true;
        hostQueueCallback(serviceCompletions, nullptr);
    }
}

void DCStoreRange(void*, u32) {}
void DCInvalidateRange(void*, u32) {}

u8* ARHostPointer(u32 aramAddr, u32 length) {
    if (aramAddr > AR_SIZE || length > AR_SIZE - aramAddr) return nullptr;
    return sAram + aramAddr;
}

void ARHostReset() {
    sArInitialised = false;
    sAllocStack = nullptr;
    sAllocStackSize = 0;
    sAllocCount = 0;
    sAllocTop = AR_USER_BASE;
    sArqInitialised = false;
    // Pending transfers are dropped unseen (their records may be gone); a
    // completion pass already queued at the poll point finds nothing.
    sQueueHead = sQueueTail = nullptr;
    sPendingCount = 0;
    memset(sAram, 0, sizeof sAram);
}
