// The save file's pieces: the CRC of both checks, the icon's texels and
// tiles, which header bytes the header CRC covers, the payload CRC, and the
// header's time stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "frontend/storage/savefile.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"
#include "tests/support/files_fixture.h"

namespace {

u32 crcOf(const void* data, int n) {
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.update(data, n);
    crc.end();
    return crc.crc;
}

TEST(SaveFileCrc, MatchesTheCheckValuesOfItsParameters) {
    const struct {
        const char* text;
        u32 crc;
    } cases[] = {{"123456789", 0x89A1897Fu}, {"abc", 0x2C17398Cu}, {"", 0u}};
    for (const auto& c : cases) EXPECT_EQ(crcOf(c.text, int(strlen(c.text))), c.crc) << c.text;
    // Fed in pieces it is the same CRC; a negative count feeds nothing.
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.update("1234", 4);
    crc.update("xyz", -3);
    crc.update("56789", 5);
    EXPECT_EQ(crc.crc, 0x89A1897Fu);
    // A payload whose length word is 0: four zero bytes leave it at 0; the
    // text after `length` bytes is not covered.
    u8 payload[kSavePayloadSize] = {};
    EXPECT_EQ(payloadCrc(payload, 0), 0u);
    memcpy(payload + kPayloadText, "AB", 2);
    byteorder::writeBE32(payload + kPayloadLength, 1);
    const u32 one = payloadCrc(payload, 1);
    payload[kPayloadText + 1] = 'Z';
    EXPECT_EQ(payloadCrc(payload, 1), one);
    payload[kPayloadText] = 'Z';
    EXPECT_NE(payloadCrc(payload, 1), one);
}

TEST(SaveFilePayload, ASealedPayloadVerifiesUntilACoveredByteChanges) {
    const struct {
        const char* what;
        u32 length;      // sealed with this many text bytes
        int flip;        // payload offset XORed with 1 afterwards; -1 none
        u32 lengthWord;  // written over the sealed one, CRC and all (0: kept)
        bool verifies;
    } cases[] = {
        {"empty", 0, -1, 0, true},
        {"a full text", kSaveTextSize, -1, 0, true},
        {"a text cut to the area", kSaveTextSize + 9, -1, 0, true},
        {"a text byte", 300, kPayloadText + 299, 0, false},
        {"a byte after the text", 300, kPayloadText + 300, 0, true},
        {"the CRC", 300, kPayloadCrc + 3, 0, false},
        {"a length of 5113", 300, -1, kSaveTextSize + 1, false},
        {"a huge length", 300, -1, 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> payload(kSavePayloadSize);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = u8(i * 7 + 1);
        sealPayload(payload.data(), c.length);
        if (c.flip >= 0) payload[size_t(c.flip)] ^= 1;
        if (c.lengthWord) {
            // A length past the text area, with the CRC its first 5112 bytes
            // give: only the length refuses it.
            byteorder::writeBE32(payload.data() + kPayloadLength, c.lengthWord);
            byteorder::writeBE32(payload.data() + kPayloadCrc, payloadCrc(payload.data(), c.lengthWord));
        }
        u32 length = 99;
        EXPECT_EQ(payloadVerifies(payload.data(), &length), c.verifies);
        EXPECT_EQ(length, c.lengthWord ? c.lengthWord : std::min(c.length, u32(kSaveTextSize)));
    }
}

TEST(SaveFileIcon, TexelsAreRgb5a3InFourByFourTiles) {
    const struct {
        u32 argb;
        u16 texel;
    } texels[] = {{0xFFFFFFFFu, 0x7FFF}, {0x00000000u, 0x0000}, {0x80FF0000u, 0x4F00}, {0x1F102030u, 0x0123}};
    for (const auto& t : texels) EXPECT_EQ(SConsoleFileIcon::texel(t.argb), t.texel) << std::hex << t.argb;
    const struct {
        int x, y, index;
    } places[] = {{0, 0, 0}, {3, 0, 3}, {0, 1, 4}, {4, 0, 16}, {0, 4, 128}, {31, 31, 1023}, {5, 6, 16 + 2 * 4 + 1 + 128}};
    for (const auto& p : places) EXPECT_EQ(SConsoleFileIcon::texelIndex(p.x, p.y), p.index) << p.x << "," << p.y;
}

TEST(SaveFileIcon, TheDemoDiscsIconLoadsWithItsAlpha) {
    installLookupHooks();
    SConsoleFileIcon icon;
    icon.load("savegameicon");
    // A spot fading out: an opaque middle, see-through corners.
    const int middle = SConsoleFileIcon::texelIndex(16, 16), corner = SConsoleFileIcon::texelIndex(0, 0);
    EXPECT_EQ(byteorder::readBE16(icon.texels + 2 * middle) >> 12, 7);
    EXPECT_EQ(byteorder::readBE16(icon.texels + 2 * corner) >> 12, 0);
}

TEST(SaveFileHeader, TheCrcCoversTheFieldsUpToTheDescriptionsEnd) {
    u8 header[kSaveHeaderSize] = {};
    snprintf(reinterpret_cast<char*>(header), 32, "Quillor");
    byteorder::writeBE32(header + kHeaderPayloadSize, kSavePayloadSize);
    setFileHeaderCRC(header);
    ASSERT_TRUE(verifyFileHeaderCRC(header));
    for (int at : {0x000, 0x020, 0x040, 0x83F, 0x840, 0x844, 0x848, 0x8C7, 0x8C8, 0x8CB}) {
        u8 changed[kSaveHeaderSize];
        memcpy(changed, header, sizeof changed);
        changed[at] ^= 0x10;
        EXPECT_FALSE(verifyFileHeaderCRC(changed)) << std::hex << at;
    }
    for (int at : {0x8CC, 0x900, 0x9FF}) {
        u8 changed[kSaveHeaderSize];
        memcpy(changed, header, sizeof changed);
        changed[at] ^= 0x10;
        EXPECT_TRUE(verifyFileHeaderCRC(changed)) << std::hex << at;
    }
}

TEST(SaveFileTime, CalendarSecondsSince2000AndBackAreOneConversion) {
    const struct {
        int year, month, day, hour, minute, second;
        int seconds;
        int weekday;
    } cases[] = {
        {2000, 1, 1, 0, 0, 0, 0, 6},
        {2000, 3, 1, 0, 0, 0, 60 * 86400, 3},  // after the leap day
        {2001, 11, 18, 12, 0, 0, 59400000, 0},  // the headless console's start
        {2024, 2, 29, 23, 59, 59, 762566399, 4},
        {1999, 12, 31, 23, 59, 59, -1, 5},
        {2068, 1, 19, 3, 14, 7, 2147483647, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        tm date{};
        date.tm_year = c.year - 1900;
        date.tm_mon = c.month - 1;
        date.tm_mday = c.day;
        date.tm_hour = c.hour;
        date.tm_min = c.minute;
        date.tm_sec = c.second;
        EXPECT_EQ(saveTimeFromDate(date), c.seconds);
        tm back{};
        dateFromSaveTime(c.seconds, &back);
        EXPECT_EQ(back.tm_year, date.tm_year);
        EXPECT_EQ(back.tm_mon, date.tm_mon);
        EXPECT_EQ(back.tm_mday, date.tm_mday);
        EXPECT_EQ(back.tm_hour, date.tm_hour);
        EXPECT_EQ(back.tm_min, date.tm_min);
        EXPECT_EQ(back.tm_sec, date.tm_sec);
        EXPECT_EQ(back.tm_wday, c.weekday);
        EXPECT_EQ(saveTimeFromDate(back), c.seconds);
    }
    // The header's time now is the console's clock, which counts from
    // 2000-01-01 with no time zone.
    const s64 clock = OSGetTime() / OS_TIMER_CLOCK;
    const int now = currentSaveTime();
    EXPECT_GE(now, clock);
    EXPECT_LE(now, clock + 1);
    // A day's worth of seconds on every day for years, both ways.
    for (int s = -400 * 86400; s < 400 * 86400 * 30; s += 86400 * 7 + 3601) {
        tm back{};
        dateFromSaveTime(s, &back);
        ASSERT_EQ(saveTimeFromDate(back), s);
    }
}

}  // namespace
