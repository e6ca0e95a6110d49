// Auxiliary memory (ARAM) set-up, allocation and synchronous copies, and the
// scratch stack for short-lived buffers.
#pragma once

struct ARQRequest;

// ARAM addresses are 32-bit offsets into auxiliary memory.

// Sets auxiliary memory up, takes a 256-byte reserved block, then has the
// owners of the remote heaps over it create them through the runtime's
// import record: the sound device's sample store, then the texture heaps.
// Fatal when the hardware does not start.
void aramInit();
unsigned aramAlloc(unsigned size);
void mainMemToAramSync(void* aramDest, void* mainSrc, unsigned long length);
void aramToMainMemSync(void* mainDest, void* aramSrc, unsigned long length);
// The same copies with the ARAM side as a 32-bit ARAM address. Both
// addresses and the length must be multiples of 32 and the ARAM range must
// lie inside auxiliary memory; anything else is fatal. Each waits for its
// transfer's completion, which comes in an interrupt: a copy asked for while
// interrupts are masked (inside a completion callback) is fatal, "<call> -
// can't wait for a transfer with interrupts off".
void mainMemToAramSync(unsigned aramDest, void* mainSrc, unsigned long length);
void aramToMainMemSync(void* mainDest, unsigned aramSrc, unsigned long length);
// Completion of the synchronous copies' transfers: clears dmaCopyInProgress.
void aramCopyCallback(ARQRequest* request);

// ARAM above what the system keeps, the part of it aramAlloc has handed out,
// and a 256-byte block reserved at set-up (0 when it did not fit).
extern unsigned aramTotal;
extern unsigned aramAllocated;
extern unsigned aramZeroBuffer;
// Set while a synchronous copy waits for its transfer.
extern volatile int dmaCopyInProgress;

void initScratchMemory();
void killScratchMemory();
void* pushScratchMemory(int size);
void popScratchMemory(int size);

// Scratch stack state: the heap block, its start rounded up to 16, the top.
extern unsigned char* gScratchMemoryAlloc;
extern unsigned char* gScratchMemory;
extern unsigned char* gScratchMemoryStackPtr;
// Capacity of the scratch stack in bytes.
constexpr int kScratchMemorySize = 14336;
