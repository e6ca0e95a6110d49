// Writers of the file formats the file modules read: pod archives (POD3,
// POD2, plain and EPD), packages, message lists and scrambled texts.
// Everything the game reads from these is little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace podwriter {

enum class PodFormat { Pod3, Pod2, Plain, Epd };

struct PodEntry {
    std::string name;  // folder and file name joined with "\"
    std::vector<uint8_t> data;
    uint32_t time = 0;
    uint32_t extra = 0;  // the fifth entry word (POD3, POD2, EPD)
};

// The pod file's bytes. Names longer than the format's field (31 characters
// plain, 63 EPD) make it fail with a message in *error.
bool writePod(PodFormat format, const std::vector<PodEntry>& entries, const std::string& comment,
              std::vector<uint8_t>* out, std::string* error);
bool parsePodFormat(const std::string& text, PodFormat* format);

// Package chunks; the end chunk ('NoMo') is appended when addEnd is set.
struct PackageChunk {
    uint32_t tag;  // four characters, the first in the most significant byte
    std::string name;
    std::vector<uint8_t> data;
};
constexpr uint32_t tagOf(const char (&t)[5]) {
    return ((uint32_t)(uint8_t)t[0] << 24) | ((uint32_t)(uint8_t)t[1] << 16) |
           ((uint32_t)(uint8_t)t[2] << 8) | (uint32_t)(uint8_t)t[3];
}
std::vector<uint8_t> writePackage(const std::vector<PackageChunk>& chunks, bool addEnd = true);

// A message list file: the six header lines, then one "tag", "text" pair a
// line, with the escapes \t, \n, \' and \\.
std::string writeMessageList(const std::vector<std::pair<std::string, std::string>>& pairs,
                             int version = 0, const std::string& fontName = "none");
std::string quoteMessageText(const std::string& text);

// A scrambled text between the markers "XX>>>ENCRYPTED_MESSAGE[" and
// "]ENCRYPTED_MESSAGE<<<" (scheme in msgscramble.cpp). initialMask must be
// 0x01..0xFE; the text must not hold a zero byte.
std::string scrambleMessage(const std::string& plain, unsigned initialMask);

// Writes a little-endian word at `at`, growing out to hold it.
void setLE32(std::vector<uint8_t>& out, size_t at, uint32_t value);

}  // namespace podwriter
