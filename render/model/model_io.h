// Stream readers for the model files: little-endian words written by the PC
// tools, read through the byteorder helpers like the fields of records in
// memory and the big-endian words of console-native blocks. A read that
// comes up short is fatal, naming the reader.
#pragma once
#include <cstring>

#include "platform/os/byteorder.h"
#include "platform/os/types.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/vector.h"

namespace modelio {

inline void readExact(CInStream& in, void* dst, int n, const char* who) {
    if (n <= 0) return;
    int got = in.read(dst, n);
    if (got != n) GTFO("%s - Unexpected end of data", who);
}

inline int readS32LE(CInStream& in, const char* who) {
    u8 b[4];
    readExact(in, b, 4, who);
    return int(byteorder::readLE32(b));
}
inline u16 readU16LE(CInStream& in, const char* who) {
    u8 b[2];
    readExact(in, b, 2, who);
    return byteorder::readLE16(b);
}
inline float readFloatLE(CInStream& in, const char* who) {
    u8 b[4];
    readExact(in, b, 4, who);
    return byteorder::readLEFloat(b);
}
inline CVector readVectorLE(CInStream& in, const char* who) {
    u8 b[12];
    readExact(in, b, 12, who);
    return CVector(byteorder::readLEFloat(b), byteorder::readLEFloat(b + 4), byteorder::readLEFloat(b + 8));
}

}  // namespace modelio
