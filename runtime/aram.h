// Auxiliary memory (ARAM) set-up, allocation and synchronous copies, and the
// scratch stack for short-lived buffers.
#pragma once

// ARAM addresses are 32-bit offsets into auxiliary memory.
void aramInit();
unsigned aramAlloc(unsigned size);
void mainMemToAramSync(void* aramDest, void* mainSrc, unsigned long length);
void aramToMainMemSync(void* mainDest, void* aramSrc, unsigned long length);

void initScratchMemory();
void killScratchMemory();
void* pushScratchMemory(int size);
void popScratchMemory(int size);
