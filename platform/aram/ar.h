// AR and ARQ library stand-in: auxiliary memory (ARAM) and its transfer
// queue, plus the two data-cache calls the transfers need. Our own
// declarations and values.
//
// ARAM is 16 MiB of host memory. ARAM addresses are 32-bit offsets into it;
// main-memory addresses are host pointers, carried as uintptr_t where one
// request field holds either kind. Transfers follow the console's DMA rules:
// both addresses and the length are multiples of 32 bytes. A request that
// breaks them is a programming fault: the stand-in prints what was wrong on
// standard error and aborts, as the console's debug library halts.
#pragma once
#include <cstdint>

#include "platform/os/types.h"

// Size of auxiliary memory.
constexpr u32 AR_SIZE = 16u * 1024u * 1024u;
// The bottom of ARAM belongs to the system (the audio DSP's work area);
// ARInit returns this address, where the program's own allocations begin.
constexpr u32 AR_USER_BASE = 0x4000u;
// Alignment of ARAM allocations and of every transfer's addresses and length.
constexpr u32 AR_DMA_ALIGNMENT = 32u;

// Sets ARAM up. `stack` receives the length of every block ARAlloc hands
// out (numEntries of them at most); it must stay valid for the whole run.
// Returns the first address the program may use. Once ARAM is set up, later
// calls change nothing and return the same address.
u32 ARInit(u32* stack, u32 numEntries);
// TRUE once ARInit has run.
BOOL ARCheckInit();
// Total size of auxiliary memory in bytes.
u32 ARGetSize();
// Bump allocation: returns the next `length` bytes of ARAM and records the
// length on the allocation stack. `length` must be a multiple of 32. Returns
// 0 (never a valid block) before ARInit, when the allocation stack is full
// or when the rest of ARAM is too small.
u32 ARAlloc(u32 length);
// Polls for finished transfers (a poll point: runs the completion callbacks
// that are due) and returns non-zero while a posted transfer has not yet
// completed.
u32 ARGetDMAStatus();

// Transfer queue.
enum {
    ARQ_TYPE_MRAM_TO_ARAM = 1,
    ARQ_TYPE_ARAM_TO_MRAM = 2,
};
enum {
    ARQ_PRIORITY_LOW = 0,
    ARQ_PRIORITY_HIGH = 1,
};

struct ARQRequest;
// Runs when the transfer of `request` has completed (at a poll point, in
// what the console runs as interrupt context).
typedef void (*ARQCallback)(ARQRequest* request);

// One transfer. The caller owns the record; it must stay valid until the
// completion callback has run.
struct ARQRequest {
    ARQRequest* next;      // queue link (stand-in bookkeeping)
    u32 owner;
    u32 type;              // ARQ_TYPE_*
    u32 priority;          // ARQ_PRIORITY_*
    uintptr_t source;      // main-memory pointer or ARAM address, by type
    uintptr_t dest;        // ARAM address or main-memory pointer, by type
    u32 length;            // bytes
    ARQCallback callback;  // may be null
    BOOL hostPending;      // set from posting until completion (stand-in)
};

void ARQInit();
// Posts a transfer. For ARQ_TYPE_MRAM_TO_ARAM `source` is a main-memory
// pointer and `dest` an ARAM address; for ARQ_TYPE_ARAM_TO_MRAM the other
// way round. The bytes are copied at once; the transfer completes (its
// callback runs) at the next poll point, in the order posted. A request
// that breaks the DMA rules, reaches past the end of ARAM, has an unknown
// type, is posted again before it completed, or comes before ARQInit aborts
// with a message.
void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority,
                    uintptr_t source, uintptr_t dest, u32 length, ARQCallback callback);

// Data cache. The host's caches are coherent, so both do nothing.
void DCStoreRange(void* start, u32 length);
void DCInvalidateRange(void* start, u32 length);

// Host side (not SDK).
// The bytes of ARAM from `aramAddr` on, for other stand-ins (the audio
// mixer reads its samples there) and for tests; null when the range
// [aramAddr, aramAddr + length) does not lie inside ARAM.
u8* ARHostPointer(u32 aramAddr, u32 length);
// Puts AR and ARQ back in their power-on state: not set up, nothing
// allocated, no transfer pending, ARAM cleared. For tests.
void ARHostReset();
