// C-library functions of the console's runtime: the random generator and the
// ASCII case-free comparisons.
#include "platform/os/clib.h"

namespace {

// The classic portable generator: next = next * 1103515245 + 12345, giving
// bits 16..30 of next, so the values run from 0 to 32767. Seed 1 until
// srand is called.
unsigned int randNext = 1;

// The C locale's upper-case table: only 'a'..'z' change (0xFF stays 0xFF).
inline unsigned char upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Mapped bytes compare as signed 8-bit values, so bytes from 0x80 up sort
// before the ASCII range.
inline int compareMapped(unsigned char a, unsigned char b) {
    signed char sa = static_cast<signed char>(upper(a));
    signed char sb = static_cast<signed char>(upper(b));
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

}  // namespace

// Replaces the C library's rand and srand for the whole program.
extern "C" int rand() noexcept {
    randNext = randNext * 1103515245u + 12345u;
    return static_cast<int>((randNext / 65536u) % 32768u);
}

extern "C" void srand(unsigned int seed) noexcept { randNext = seed; }

int stricmp(const char* a, const char* b) {
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        int d = compareMapped(*pa, *pb);
        if (d != 0) return d;
        if (*pa == 0) return 0;
    }
}

int strnicmp(const char* a, const char* b, size_t n) {
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (; n > 0; --n, ++pa, ++pb) {
        int d = compareMapped(*pa, *pb);
        if (d != 0) return d;
        if (*pa == 0) return 0;
    }
    return 0;
}

char* strupr(char* text) {
    if (!text) return text;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = upper(*p);
    return text;
}
