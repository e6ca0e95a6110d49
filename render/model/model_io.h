// Field readers for the model files: little-endian words written by the PC
// tools and big-endian words of console-native blocks, each read through a
// helper that names its order. A read that comes up short is fatal, naming
// the reader.
#pragma once
#include <cstring>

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

inline u32 le32(const u8* p) {
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
inline u32 be32(const u8* p) {
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
}
inline u16 le16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
inline u16 be16(const u8* p) { return u16((p[0] << 8) | p[1]); }
inline float leFloat(const u8* p) {
    u32 bits = le32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

inline int readS32LE(CInStream& in, const char* who) {
    u8 b[4];
    readExact(in, b, 4, who);
    return int(le32(b));
}
inline u16 readU16LE(CInStream& in, const char* who) {
    u8 b[2];
    readExact(in, b, 2, who);
    return le16(b);
}
inline float readFloatLE(CInStream& in, const char* who) {
    u8 b[4];
    readExact(in, b, 4, who);
    return leFloat(b);
}
inline CVector readVectorLE(CInStream& in, const char* who) {
    u8 b[12];
    readExact(in, b, 12, who);
    return CVector(leFloat(b), leFloat(b + 4), leFloat(b + 8));
}

}  // namespace modelio
