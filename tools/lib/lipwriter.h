// Writer of lip-sync tracks (".lip"): a little-endian byte count, then the
// mouth codes (0 to 15, 30 a second) two a byte, the earlier in the low
// nibble.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lip {

std::vector<uint8_t> writeLipSync(const std::vector<uint8_t>& codes);

// Reads codes separated by blanks ('#' starts a comment); false with a
// reason in error for anything that is not a code of 0 to 15.
bool parseLipSyncText(const std::string& text, std::vector<uint8_t>* codes, std::string* error);

}  // namespace lip
