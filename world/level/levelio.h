// Readers of the level file: little-endian words written by the PC tools,
// taken through the byteorder helpers, and fixed-size names that are always
// terminated in memory whatever the file holds. A read that comes up short is
// fatal and names the block it was reading, so no half-read value is ever
// used.
#pragma once
#include "platform/os/byteorder.h"
#include "platform/os/types.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

namespace levelio {

// Reads n bytes; fewer is fatal "%s - Unexpected end of data" with who.
inline void readExact(CInStream& in, void* dst, int n, const char* who) {
    if (n <= 0) return;
    if (in.read(dst, n) != n) GTFO("%s - Unexpected end of data", who);
}

inline int readS32(CInStream& in, const char* who) {
    u8 b[4];
    readExact(in, b, 4, who);
    return int(byteorder::readLE32(b));
}

inline float readFloat(CInStream& in, const char* who) {
    u8 b[4];
    readExact(in, b, 4, who);
    return byteorder::readLEFloat(b);
}

inline CVector readVector(CInStream& in, const char* who) {
    u8 b[12];
    readExact(in, b, 12, who);
    return CVector(byteorder::readLEFloat(b), byteorder::readLEFloat(b + 4), byteorder::readLEFloat(b + 8));
}

// Nine floats, row by row.
inline CMatrix readMatrix(CInStream& in, const char* who) {
    u8 b[36];
    readExact(in, b, 36, who);
    CMatrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = byteorder::readLEFloat(b + 12 * r + 4 * c);
    return m;
}

// A name field of size bytes read as stored; its last byte is then forced to
// 0, so a field without a terminator reads as its first size - 1 characters.
inline void readName(CInStream& in, char* dst, int size, const char* who) {
    readExact(in, dst, size, who);
    dst[size - 1] = 0;
}

// Skips n bytes by reading them.
inline void skip(CInStream& in, int n, const char* who) {
    u8 b[64];
    while (n > 0) {
        const int step = n < int(sizeof b) ? n : int(sizeof b);
        readExact(in, b, step, who);
        n -= step;
    }
}

}  // namespace levelio
