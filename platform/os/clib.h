// C-library pieces of the console's runtime that differ from the host's.
#pragma once
#include <cstddef>
#include <cstdlib>

// rand() and srand() are replaced process-wide by our own seeded generator
// (platform/os/clib.cpp): rand() returns 0..32767 as on the console. The host's
// RAND_MAX is larger, so game code uses kConsoleRandMax, never RAND_MAX.
constexpr int kConsoleRandMax = 32767;

// Case-free comparisons over ASCII (the C locale's upper-case table; the byte
// 0xFF stays 0xFF), comparing mapped bytes as signed 8-bit values.
int stricmp(const char* a, const char* b);
int strnicmp(const char* a, const char* b, size_t n);
char* strupr(char* text);
