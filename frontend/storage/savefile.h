// The save file on the memory card: a 2560-byte header that the console's
// card screen and the load list read (title, comment, icon, payload size,
// time stamp, description, header CRC), then the 5120-byte payload (data
// CRC, length, the saved-game text of game/loop/savestate.h). All numbers
// are big-endian. Also the CRC of both checks, the icon made from an image,
// and the header's time stamp: calendar seconds since 2000-01-01 00:00:00,
// with no time zone.
#pragma once
#include <ctime>

#include "platform/os/types.h"

// The file on the card.
constexpr char kSaveGameCode[] = "HMXR";       // the program's game code
constexpr char kSaveMakerCode[] = "QL";        // its maker code
constexpr char kSaveTitle[] = "Quillor";       // the header's title and the texts' program name
constexpr int kSaveNameSize = 32;              // file names: at most 31 characters
constexpr int kSaveHeaderSize = 2560;
constexpr int kSavePayloadSize = 5120;
constexpr int kSaveTextSize = 5112;            // the payload's text area

// Header fields (offset, size).
constexpr int kHeaderTitle = 0x000;            // 32
constexpr int kHeaderComment = 0x020;          // 32
constexpr int kHeaderIcon = 0x040;             // 2048
constexpr int kHeaderPayloadSize = 0x840;      // 4
constexpr int kHeaderTime = 0x844;             // 4
constexpr int kHeaderDescription = 0x848;      // 128
constexpr int kHeaderCrc = 0x8C8;              // 4: CRC of 0x000 to 0x8C7
constexpr int kHeaderFieldText = 32;           // title and comment
constexpr int kHeaderDescriptionSize = 128;

// Payload fields.
constexpr int kPayloadCrc = 0;                 // CRC of the length word and `length` text bytes
constexpr int kPayloadLength = 4;
constexpr int kPayloadText = 8;

// The icon: 32 x 32 texels of 0AAA RRRR GGGG BBBB in 4 x 4 tiles.
constexpr int kIconSide = 32;
constexpr int kIconBytes = kIconSide * kIconSide * 2;

// The CRC of both checks: 32 bits, polynomial 0x04C11DB7, initial 0, most
// significant bit first, no reflection, no final XOR ("123456789" gives
// 0x89A1897F).
struct SConsoleSaveFileCrc {
    u32 crc = 0;
    void begin() { crc = 0; }
    // Feeds n bytes; nothing when n is 0 or less.
    void update(const void* data, int n);
    void end() {}
};

// The save file's icon, as stored in the header.
struct SConsoleFileIcon {
    u8 texels[kIconBytes] = {};
    // Fills the icon from the image "<name>.tif" (32 x 32); a missing image
    // is fatal "Unable to load icon : %s", another size fatal "Invalid icon
    // size %dx%d. Must be %dx%d.".
    void load(const char* name);
    // The texel of one ARGB pixel, and where pixel (x, y) lies in texels.
    static u16 texel(u32 argb);
    static int texelIndex(int x, int y);
};

// The header CRC of a 2560-byte header: computed and stored at 0x8C8, or
// compared with the stored one.
void setFileHeaderCRC(u8* header);
bool verifyFileHeaderCRC(const u8* header);
// The same over the storage layer's shared header buffer.
void setFileHeaderCRC();
bool verifyFileHeaderCRC();

// The data CRC of a payload: over its length word as stored and its first
// `length` text bytes (length at most kSaveTextSize).
u32 payloadCrc(const u8* payload, u32 length);
// Stores a payload's length word (length text bytes, at most kSaveTextSize;
// more is cut to it) and its data CRC. Cannot fail.
void sealPayload(u8* payload, u32 length);
// True when a payload's length word lies in 0 to kSaveTextSize and its data
// CRC matches; the length in *length either way (when not null).
bool payloadVerifies(const u8* payload, u32* length);

// Header time stamps: calendar seconds since 2000-01-01 00:00:00 (no time
// zone, proleptic Gregorian), and back. The two are one conversion: a date
// read back from its seconds is the date.
int saveTimeFromDate(const tm& date);
void dateFromSaveTime(int seconds, tm* out);
// The console's date and time now, as a header time stamp.
int currentSaveTime();
