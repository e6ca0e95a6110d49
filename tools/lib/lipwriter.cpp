/*
 * Turns text into mouth codes of one byte each, range-checked by the parser, and packs such a
 * vector into a track, where the packer merely masks each code to four bits.
 */
#include "tools/lib/lipwriter.h"

#include <sstream>

#include "tools/lib/bytevec.h"

namespace lip {

std::vector<uint8_t> writeLipSync(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> out;
    // Rounded up so that an odd last code keeps its byte: 5 codes give 3 bytes, the last with a
    // high nibble of 0.
    const size_t bytes = (codes.size() + 1) / 2;
    bytevec::putLE32(out, uint32_t(bytes));
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t lo = codes[2 * i] & 15;
        const uint8_t hi = 2 * i + 1 < codes.size() ? codes[2 * i + 1] & 15 : 0;
        out.push_back(uint8_t(lo | (hi << 4)));
    }
    return out;
}

bool parseLipSyncText(const std::string& text, std::vector<uint8_t>* codes, std::string* error) {
    codes->clear();
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream s(line.substr(0, line.find('#')));
        std::string word;
        while (s >> word) {
            std::istringstream w(word);
            int code;
            char extra;
            // The second read has to fail, or something trails the number: "7x" and "3.5" are
            // refused.
            if (!(w >> code) || (w >> extra) || code < 0 || code > 15) {
                *error = "line " + std::to_string(lineNo) + ": not a mouth code of 0 to 15: " + word;
                return false;
            }
            codes->push_back(uint8_t(code));
        }
    }
    return true;
}

}  // namespace lip
