// The card image: how the stand-in keeps a memory card in a host file
// (DIR/card.img), and its reading and writing. The CARD stand-in loads a
// slot's image at start-up and writes a whole new one for every change;
// cardtool and the tests read and make images through the same code.
//
// Layout (big-endian):
//   header, 64 bytes:
//     0x00  8  "QCARDIMG"
//     0x08  4  version (1)
//     0x0C  4  kind (CARD_HOST_FORMATTED, _UNFORMATTED, _BROKEN, _WRONGDEVICE)
//     0x10  4  user blocks (1 to 2043)
//     0x14  4  sector size (8192)
//     0x18  4  directory entries (127)
//     0x1C  4  the image's length in bytes
//     0x20  4  CRC-32 (reflected, polynomial 0xEDB88320) of every byte after the header
//     0x24 28  zero
//   127 directory entries, 128 bytes each:
//     0x00  1  used (0 or 1)
//     0x01  1  banner format and icon animation bits
//     0x02  2  icon formats, 2 bits a frame
//     0x04  2  icon speeds, 2 bits a frame
//     0x06  4  game code
//     0x0A  2  maker code
//     0x0C  4  length in bytes (whole sectors, above 0)
//     0x10  4  time of the last change, seconds since 2000-01-01
//     0x14  4  icon offset in the file (0xFFFFFFFF none)
//     0x18  4  comment offset in the file (0xFFFFFFFF none)
//     0x1C 32  file name, zero-terminated, not empty
//     0x3C 68  zero
//   then the bytes of each used entry's file, in entry order.
// A card that is not formatted (or not a card) has no used entry. An image
// that breaks any of these rules, or is shorter or longer than it says,
// does not read.
#pragma once
#include <string>
#include <vector>

#include "platform/card/card.h"

namespace cardimage {

constexpr int kHeaderSize = 64;
constexpr int kEntrySize = 128;
constexpr u32 kVersion = 1;
constexpr int kMaxUserBlocks = 2043;

struct Entry {
    bool used = false;
    CARDStat stat{};       // name, length, time, codes, banner, icon, comment
    std::vector<u8> data;  // stat.length bytes
};

struct Image {
    int kind = CARD_HOST_FORMATTED;
    u32 userBlocks = CARD_BLANK_USER_BLOCKS;
    Entry entries[CARD_MAX_FILE];

    // Blocks taken by the used entries.
    u32 usedBlocks() const;
    // Empties the directory (a format).
    void clearFiles();
};

// The bytes of an image.
std::vector<u8> serialize(const Image& image);
// Reads an image; false, *why naming the first broken rule, for anything
// that is not a whole and consistent image.
bool parse(const u8* bytes, size_t size, Image* out, const char** why);

// Reads a whole host file; false when it cannot be opened or read.
bool readFile(const std::string& path, std::vector<u8>* out);

// The host steps of writing an image, in order.
enum Step { kStepWritten = 1, kStepFlushed = 2, kStepRenamed = 3 };
// Writes DIR/card.img by way of DIR/card.img.tmp: written, flushed (with
// fsync), renamed over the old image (and the folder synced). The folder is
// made when missing. After each step cutAfter (when given) is asked whether
// the power fails there: then nothing more happens, and a cut after
// kStepWritten leaves the temporary file torn (cut to half its length, as
// unflushed data may be lost). False with *error on a host error or a cut.
bool writeImage(const std::string& dir, const std::vector<u8>& bytes, bool (*cutAfter)(Step), std::string* error);

}  // namespace cardimage
