// The save file's CRC, icon, header checks and time stamps (savefile.h).
#include "frontend/storage/savefile.h"

#include <cstdio>
#include <cstring>

#include "platform/os/byteorder.h"
#include "render/image/imagefile.h"
#include "runtime/base/gcutil.h"
#include "runtime/base/gtfo.h"

// Computes the save file's CRCs, converts its icon and translates its time stamps. The CRC takes
// each byte into the top of the register and shifts it through eight steps; the state carries over
// between calls, so payloadCrc can feed the length word and the text one after the other. Writing
// and checking go through the same headerCrc or payloadCrc, so the two sides cover the same bytes.
void SConsoleSaveFileCrc::update(const void* data, int n) {
    const u8* p = static_cast<const u8*>(data);
    for (int i = 0; i < n; ++i) {
        crc ^= u32(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
}

// Keeps the top 3 bits of alpha and the top 4 of each colour: 0xFF804020 becomes 0x7842. The top
// bit stays 0, which marks the RGB5A3 form with alpha.
u16 SConsoleFileIcon::texel(u32 argb) {
    const u32 a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    return u16((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

// Counts texels, not bytes. Pixel (5, 6) lies in tile 8 + 1 = 9, at 9 x 16 + 2 x 4 + 1 = 153.
int SConsoleFileIcon::texelIndex(int x, int y) {
    const int tile = (y / 4) * (kIconSide / 4) + x / 4;
    return tile * 16 + (y % 4) * 4 + x % 4;
}

void SConsoleFileIcon::load(const char* name) {
    char file[256];
    snprintf(file, sizeof file, "%s.tif", name ? name : "");
    CImageFile image;
    char error[kImageErrorSize] = {};
    image.prepareToLoad(file);
    if (!image.load(error)) GTFO("Unable to load icon : %s", error);
    if (image.width != kIconSide || image.height != kIconSide)
        GTFO("Invalid icon size %dx%d. Must be %dx%d.", image.width, image.height, kIconSide, kIconSide);
    // The loops visit pixels in the order texelIndex describes, so the output pointer just moves
    // on by 2 bytes.
    u8* out = texels;
    for (int tileRow = 0; tileRow < kIconSide / 4; ++tileRow)
        for (int tileColumn = 0; tileColumn < kIconSide / 4; ++tileColumn)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    byteorder::writeBE16(out, texel(image.getARGB(tileColumn * 4 + column, tileRow * 4 + row)));
                    out += 2;
                }
}

namespace {
u32 headerCrc(const u8* header) {
    SConsoleSaveFileCrc crc;
    crc.begin();
    // Stops right before the CRC field, so storing the result does not alter what it covers.
    crc.update(header, kHeaderCrc);
    crc.end();
    return crc.crc;
}
}  // namespace

void setFileHeaderCRC(u8* header) { byteorder::writeBE32(header + kHeaderCrc, headerCrc(header)); }

bool verifyFileHeaderCRC(const u8* header) { return byteorder::readBE32(header + kHeaderCrc) == headerCrc(header); }

void sealPayload(u8* payload, u32 length) {
    if (length > u32(kSaveTextSize)) length = kSaveTextSize;
    // The length goes in first, because payloadCrc reads the stored length word.
    byteorder::writeBE32(payload + kPayloadLength, length);
    byteorder::writeBE32(payload + kPayloadCrc, payloadCrc(payload, length));
}

bool payloadVerifies(const u8* payload, u32* length) {
    const u32 n = byteorder::readBE32(payload + kPayloadLength);
    if (length) *length = n;
    // The range test comes first, so a damaged length fails before any text is summed.
    return n <= u32(kSaveTextSize) && byteorder::readBE32(payload + kPayloadCrc) == payloadCrc(payload, n);
}

u32 payloadCrc(const u8* payload, u32 length) {
    if (length > u32(kSaveTextSize)) length = kSaveTextSize;
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.update(payload + kPayloadLength, 4);
    crc.update(payload + kPayloadText, int(length));
    crc.end();
    return crc.crc;
}

// --- time stamps ------------------------------------------------------------------

namespace {
// Days from 2000-01-01 to a date (proleptic Gregorian), and back.
long long daysFromCivil(long long y, int m, int d) {  // m 1..12
    // January and February count as the end of the year before, which puts the leap day last in
    // the counted year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-01-01 the counted year is 1999: 4 x 146097 + 146037 = 730425, so the result is 0.
    return era * 146097 + doe - 730425;  // 730425: days from 0000-03-01 to 2000-01-01
}
void civilFromDays(long long z, long long* y, int* m, int* d) {
    z += 730425;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and stays in year 399.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}
bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

int saveTimeFromDate(const tm& date) {
    // Fields outside their ranges carry over, as the C library's mktime does.
    long long month = date.tm_mon;
    // Rounds down for negative months: tm_mon -1 gives December of the previous year.
    long long year = 1900LL + date.tm_year + (month >= 0 ? month / 12 : (month - 11) / 12);
    month = ((month % 12) + 12) % 12;
    const long long days = daysFromCivil(year, int(month) + 1, 1) + (date.tm_mday - 1);
    const long long seconds = days * 86400LL + date.tm_hour * 3600LL + date.tm_min * 60LL + date.tm_sec;
    // Dates beyond the int range are held at its ends instead of wrapping.
    if (seconds > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (seconds < -0x7FFFFFFFLL - 1) return -0x7FFFFFFF - 1;
    return int(seconds);
}

void dateFromSaveTime(int seconds, tm* out) {
    if (!out) return;
    long long s = seconds;
    // Rounds down, so -1 second is day -1 with 86399 seconds left: 1999-12-31 23:59:59.
    long long days = (s >= 0 ? s : s - 86399) / 86400;
    long long rest = s - days * 86400;
    long long y;
    int m, d;
    civilFromDays(days, &y, &m, &d);
    *out = tm{};
    out->tm_sec = int(rest % 60);
    out->tm_min = int(rest / 60 % 60);
    out->tm_hour = int(rest / 3600);
    out->tm_mday = d;
    out->tm_mon = m - 1;
    out->tm_year = int(y - 1900);
    out->tm_wday = int(((days % 7) + 7 + 6) % 7);  // 2000-01-01 was a Saturday
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    out->tm_yday = kBefore[m - 1] + d - 1 + (m > 2 && leap(y) ? 1 : 0);
    out->tm_isdst = 0;
}

int currentSaveTime() {
    tm now{};
    getDateTime(&now);
    return saveTimeFromDate(now);
}
