// Stored words appended to a byte vector, each in the order its format names
// (through the byteorder helpers); the tools build every file this way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/byteorder.h"

namespace bytevec {

// The n bytes just added at the end of out.
inline uint8_t* grow(std::vector<uint8_t>& out, size_t n) {
    out.resize(out.size() + n);
    return out.data() + out.size() - n;
}

inline void putLE16(std::vector<uint8_t>& out, uint16_t v) { byteorder::writeLE16(grow(out, 2), v); }
inline void putLE32(std::vector<uint8_t>& out, uint32_t v) { byteorder::writeLE32(grow(out, 4), v); }
inline void putLEFloat(std::vector<uint8_t>& out, float v) { byteorder::writeLEFloat(grow(out, 4), v); }
inline void putBE16(std::vector<uint8_t>& out, uint16_t v) { byteorder::writeBE16(grow(out, 2), v); }
inline void putBE32(std::vector<uint8_t>& out, uint32_t v) { byteorder::writeBE32(grow(out, 4), v); }
inline void putBEFloat(std::vector<uint8_t>& out, float v) { byteorder::writeBEFloat(grow(out, 4), v); }

}  // namespace bytevec
