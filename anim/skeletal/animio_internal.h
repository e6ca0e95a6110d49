// Readers of the animation files (skeletons, skinned models, lip-sync
// tracks): little-endian words written by the PC tools, read through the
// byte-order helpers. Every read names the file it reads, so that a file cut
// short is reported as "<who> - <file>: Unexpected end of data".
#pragma once
#include <cstring>

#include "platform/os/byteorder.h"
#include "platform/os/types.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/vector.h"

namespace animio {

struct SReader {
    CInStream& in;
    const char* who;   // the loader, as in "CSkeleton::loadStreamBinary"
    const char* file;  // the file or chunk being read

    // Exactly n bytes, or fatal.
    void bytes(void* dst, long long n) {
        if (n <= 0) return;
        if (n > 0x7FFFFFFF || in.read(dst, int(n)) != int(n)) GTFO("%s - %s: Unexpected end of data", who, file);
    }
    u32 u32le() {
        u8 b[4];
        bytes(b, 4);
        return byteorder::readLE32(b);
    }
    s32 s32le() { return s32(u32le()); }
    u16 u16le() {
        u8 b[2];
        bytes(b, 2);
        return byteorder::readLE16(b);
    }
    float f32le() {
        u8 b[4];
        bytes(b, 4);
        return byteorder::readLEFloat(b);
    }
    CVector vec() {
        u8 b[12];
        bytes(b, 12);
        return CVector(byteorder::readLEFloat(b), byteorder::readLEFloat(b + 4), byteorder::readLEFloat(b + 8));
    }
    // A text field of width bytes into dst (width + 1 bytes), always
    // terminated: a name that fills its whole field keeps its last character.
    void name(char* dst, int width) {
        bytes(dst, width);
        dst[width] = 0;
    }
    // A count checked against its capacity; fatal naming the file and the
    // limit.
    int count(const char* what, int limit) {
        const u32 n = u32le();
        if (n > u32(limit)) GTFO("%s - %s: %u %s, the limit is %d", who, file, n, what, limit);
        return int(n);
    }
};

}  // namespace animio
