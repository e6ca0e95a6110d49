// The console's 4-bit ADPCM: frames of 8 bytes, a header byte (predictor
// index in the high nibble, scale exponent in the low one) and 14 signed
// 4-bit samples, high nibble first. Addresses count nibbles: nibble 0 and 1
// of a frame are its header, nibbles 2 to 15 its samples. Each sample is
//   s = clamp16(((n << scale) << 11) + c0 * h1 + c1 * h2 + 1024) >> 11)
// where (c0, c1) is coefficient pair `predictor` of the eight pairs (4.11
// fixed point, signed 16-bit stored as unsigned) and h1, h2 the two previous
// samples. The encoder in tools/lib/adpcmcodec.h writes this form; a
// round-trip test pins the two together. Not an SDK header.
#pragma once
#include "platform/os/types.h"

constexpr int kAdpcmFrameBytes = 8;
constexpr int kAdpcmFrameSamples = 14;
constexpr int kAdpcmFrameNibbles = 16;

// Decodes one 4-bit sample (0..15 as stored) with the frame's header byte
// and the 16 coefficients, updating the history (hist[0] newest). Cannot fail.
inline s16 adpcmDecodeNibble(u32 nibble, u32 predScale, const u16* coef, s16* hist) {
    s32 n = static_cast<s32>(nibble & 15);
    if (n >= 8) n -= 16;
    u32 pred = (predScale >> 4) & 7;
    u32 scale = predScale & 15;
    s32 c0 = static_cast<s16>(coef[pred * 2]);
    s32 c1 = static_cast<s16>(coef[pred * 2 + 1]);
    s64 v = (static_cast<s64>(n) * (1 << scale)) * 2048 + static_cast<s64>(c0) * hist[0] +
            static_cast<s64>(c1) * hist[1] + 1024;
    v >>= 11;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    hist[1] = hist[0];
    hist[0] = static_cast<s16>(v);
    return hist[0];
}

// Nibble address of sample index i counted from the start of the data.
inline u32 adpcmSampleNibble(u32 i) { return (i / 14) * 16 + 2 + i % 14; }

// Decodes `count` samples of a whole ADPCM block from its start (history 0).
// Stops early at the end of the bytes; returns the number decoded.
int adpcmDecodeBlock(const u8* data, u32 bytes, const u16* coef, s16* out, int count);
