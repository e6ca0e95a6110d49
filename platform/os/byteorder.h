// Byte order of stored data. Files made by the PC tools are little-endian;
// console-native blocks (GX command streams, vertex and texture data, movie
// headers) are big-endian. Every reader and writer of the program, of the
// stand-in and of the tools names the order it means through one of these
// helpers, so nothing depends on the order of the host it runs on. The
// pointers need no alignment; readers never look past the bytes they name.
#pragma once
#include <cstdint>
#include <cstring>

namespace byteorder {

// --- Little-endian ----------------------------------------------------------
inline uint16_t readLE16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint16_t(b[0] | (b[1] << 8));
}
inline uint32_t readLE32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline float readLEFloat(const void* p) {
    const uint32_t bits = readLE32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}
inline void writeLE16(void* p, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
inline void writeLE32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}
inline void writeLEFloat(void* p, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    writeLE32(p, bits);
}

// --- Big-endian -------------------------------------------------------------
inline uint16_t readBE16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint16_t((b[0] << 8) | b[1]);
}
inline uint32_t readBE32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline float readBEFloat(const void* p) {
    const uint32_t bits = readBE32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}
inline void writeBE16(void* p, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}
inline void writeBE32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}
inline void writeBEFloat(void* p, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    writeBE32(p, bits);
}

// --- Reversal in place, for records swapped field by field after reading ----
inline uint16_t swap16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
inline void swapFloat(float& f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    bits = swap32(bits);
    memcpy(&f, &bits, sizeof bits);
}

}  // namespace byteorder
