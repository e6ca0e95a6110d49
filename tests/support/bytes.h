// Stored words appended to a byte vector, shared by the fixtures that build
// files and blocks by hand; each names its order and writes through the
// byteorder helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/byteorder.h"

inline unsigned char* bytesAppended(std::vector<unsigned char>& b, size_t n) {
    b.resize(b.size() + n);
    return b.data() + b.size() - n;
}

inline void putLE16(std::vector<unsigned char>& b, uint16_t v) { byteorder::writeLE16(bytesAppended(b, 2), v); }
inline void putLE32(std::vector<unsigned char>& b, uint32_t v) { byteorder::writeLE32(bytesAppended(b, 4), v); }
inline void putLEFloat(std::vector<unsigned char>& b, float v) { byteorder::writeLEFloat(bytesAppended(b, 4), v); }
inline void putBE16(std::vector<unsigned char>& b, uint16_t v) { byteorder::writeBE16(bytesAppended(b, 2), v); }
inline void putBE32(std::vector<unsigned char>& b, uint32_t v) { byteorder::writeBE32(bytesAppended(b, 4), v); }
inline void putBEFloat(std::vector<unsigned char>& b, float v) { byteorder::writeBEFloat(bytesAppended(b, 4), v); }
