// The card image's reading and writing (see card_image.h).
#include "platform/card/card_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/host/host.h"
#include "platform/os/byteorder.h"

namespace cardimage {

namespace {

// Converts a card between its in-memory Image and one flat byte string, and moves that string to
// and from a host file. The layout is a header, a fixed directory of CARD_MAX_FILE entries, then
// the files' data packed in entry order with no stored offsets, so serialize and parse must walk
// the entries identically. parse checks everything before it touches the caller's Image.
// writeImage replaces the old file through a temporary one and asks a callback after each step
// whether the power fails there.
const char kMagic[8] = {'Q', 'C', 'A', 'R', 'D', 'I', 'M', 'G'};

// Standard reflected CRC-32, one table lookup per byte; the table is built on the first call. An
// empty range gives 0.
u32 crc32(const u8* p, size_t n) {
    static u32 table[256];
    static bool made = false;
    if (!made) {
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    u32 c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Rounds up to whole sectors: 1 and 8192 bytes take one block, 8193 takes two. The largest
// whole-sector u32 length, 0xFFFFE000, still adds up without wrapping.
u32 blocksOf(u32 length) { return (length + CARD_SECTOR_SIZE - 1) / CARD_SECTOR_SIZE; }

// Returns false so that a check can report and leave in one statement. The text is stored by
// pointer, so pass string literals; why may be null.
bool fail(const char** why, const char* text) {
    if (why) *why = text;
    return false;
}

bool allZero(const u8* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace

// Counts by the directory's length, not by the size of the data held.
u32 Image::usedBlocks() const {
    u32 n = 0;
    for (const Entry& e : entries)
        if (e.used) n += blocksOf(e.stat.length);
    return n;
}

// Resets the entries only; kind and userBlocks keep their values.
void Image::clearFiles() {
    for (Entry& e : entries) e = Entry{};
}

std::vector<u8> serialize(const Image& image) {
    HostScope scope;
    size_t total = kHeaderSize + size_t(kEntrySize) * CARD_MAX_FILE;
    for (const Entry& e : image.entries)
        if (e.used) total += e.stat.length;
    // Zero-filled on purpose: unused entries, padding and name tails are never written below, and
    // parse rejects an image where the entries or padding are not zero.
    std::vector<u8> out(total, 0);
    u8* h = out.data();
    memcpy(h, kMagic, sizeof kMagic);
    byteorder::writeBE32(h + 0x08, kVersion);
    byteorder::writeBE32(h + 0x0C, u32(image.kind));
    byteorder::writeBE32(h + 0x10, image.userBlocks);
    byteorder::writeBE32(h + 0x14, CARD_SECTOR_SIZE);
    byteorder::writeBE32(h + 0x18, CARD_MAX_FILE);
    byteorder::writeBE32(h + 0x1C, u32(total));
    size_t at = kHeaderSize + size_t(kEntrySize) * CARD_MAX_FILE;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        const Entry& e = image.entries[i];
        if (!e.used) continue;
        u8* d = h + kHeaderSize + i * kEntrySize;
        d[0] = 1;
        d[1] = e.stat.bannerFormat;
        byteorder::writeBE16(d + 0x02, e.stat.iconFormat);
        byteorder::writeBE16(d + 0x04, e.stat.iconSpeed);
        memcpy(d + 0x06, e.stat.gameName, 4);
        memcpy(d + 0x0A, e.stat.company, 2);
        byteorder::writeBE32(d + 0x0C, e.stat.length);
        byteorder::writeBE32(d + 0x10, e.stat.time);
        byteorder::writeBE32(d + 0x14, e.stat.iconAddr);
        byteorder::writeBE32(d + 0x18, e.stat.commentAddr);
        // Copies at most 31 characters, so the 32nd byte stays the zero that parse looks for.
        strncpy(reinterpret_cast<char*>(d + 0x1C), e.stat.fileName, CARD_FILENAME_MAX - 1);
        // Data shorter than the stated length is padded with zeros, longer data is cut; either way
        // the next file starts exactly length bytes on.
        const size_t n = e.stat.length < e.data.size() ? e.stat.length : e.data.size();
        if (n) memcpy(h + at, e.data.data(), n);
        at += e.stat.length;
    }
    // Must come last, since it covers the directory and all file data. The header lies outside the
    // checksum, so parse checks its fields one by one.
    byteorder::writeBE32(h + 0x20, crc32(h + kHeaderSize, total - kHeaderSize));
    return out;
}

// On failure *out is untouched and *why names the first check that failed. The size test comes
// first because the later reads of header and directory rely on it.
bool parse(const u8* bytes, size_t size, Image* out, const char** why) {
    HostScope scope;
    if (size < size_t(kHeaderSize) + size_t(kEntrySize) * CARD_MAX_FILE) return fail(why, "shorter than its directory");
    if (memcmp(bytes, kMagic, sizeof kMagic) != 0) return fail(why, "not a card image");
    if (byteorder::readBE32(bytes + 0x08) != kVersion) return fail(why, "unknown version");
    const u32 kind = byteorder::readBE32(bytes + 0x0C);
    if (kind > CARD_HOST_WRONGDEVICE) return fail(why, "unknown kind");
    const u32 userBlocks = byteorder::readBE32(bytes + 0x10);
    if (userBlocks < 1 || userBlocks > u32(kMaxUserBlocks)) return fail(why, "user blocks out of range");
    if (byteorder::readBE32(bytes + 0x14) != u32(CARD_SECTOR_SIZE)) return fail(why, "wrong sector size");
    if (byteorder::readBE32(bytes + 0x18) != u32(CARD_MAX_FILE)) return fail(why, "wrong directory size");
    if (byteorder::readBE32(bytes + 0x1C) != size) return fail(why, "length differs from the file's");
    if (!allZero(bytes + 0x24, 28)) return fail(why, "header padding not zero");
    if (byteorder::readBE32(bytes + 0x20) != crc32(bytes + kHeaderSize, size - kHeaderSize))
        return fail(why, "checksum differs");
    // The directory first, then the data it says follows.
    size_t at = kHeaderSize + size_t(kEntrySize) * CARD_MAX_FILE;
    u64 blocks = 0;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        const u8* d = bytes + kHeaderSize + i * kEntrySize;
        if (d[0] == 0) {
            if (!allZero(d, kEntrySize)) return fail(why, "empty entry not zero");
            continue;
        }
        if (d[0] != 1) return fail(why, "bad entry mark");
        if (kind != CARD_HOST_FORMATTED) return fail(why, "files on a card that is not formatted");
        const u32 length = byteorder::readBE32(d + 0x0C);
        if (length == 0 || length % CARD_SECTOR_SIZE) return fail(why, "file length not whole sectors");
        const char* name = reinterpret_cast<const char*>(d + 0x1C);
        // The terminator must lie within the 32 bytes, as the whole field is later copied into
        // fileName as a string.
        if (!memchr(name, 0, CARD_FILENAME_MAX) || !name[0]) return fail(why, "bad file name");
        if (!allZero(d + 0x3C, kEntrySize - 0x3C)) return fail(why, "entry padding not zero");
        blocks += blocksOf(length);
        if (blocks > userBlocks) return fail(why, "files larger than the card");
        // Cannot underflow: at starts no greater than size and grows only after this test passes.
        if (size - at < length) return fail(why, "file data cut short");
        at += length;
    }
    if (at != size) return fail(why, "bytes after the last file");
    // Every check has passed, so the second walk fills the Image without testing again, advancing
    // at exactly as the first did.
    Image& image = *out;
    image.kind = int(kind);
    image.userBlocks = userBlocks;
    image.clearFiles();
    at = kHeaderSize + size_t(kEntrySize) * CARD_MAX_FILE;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        const u8* d = bytes + kHeaderSize + i * kEntrySize;
        if (d[0] == 0) continue;
        Entry& e = image.entries[i];
        e.used = true;
        e.stat.bannerFormat = d[1];
        e.stat.iconFormat = byteorder::readBE16(d + 0x02);
        e.stat.iconSpeed = byteorder::readBE16(d + 0x04);
        memcpy(e.stat.gameName, d + 0x06, 4);
        memcpy(e.stat.company, d + 0x0A, 2);
        e.stat.length = byteorder::readBE32(d + 0x0C);
        e.stat.time = byteorder::readBE32(d + 0x10);
        e.stat.iconAddr = byteorder::readBE32(d + 0x14);
        e.stat.commentAddr = byteorder::readBE32(d + 0x18);
        memcpy(e.stat.fileName, d + 0x1C, CARD_FILENAME_MAX);
        e.data.assign(bytes + at, bytes + at + e.stat.length);
        at += e.stat.length;
    }
    return true;
}

// False when the file cannot be opened (*out unchanged) or a read fails (*out may hold a part). An
// empty file succeeds with no bytes.
bool readFile(const std::string& path, std::vector<u8>* out) {
    HostScope scope;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    u8 chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// False does not always mean the old image is still there: a cut after the rename also returns
// false, with the new one in place. cutAfter and error may be null.
bool writeImage(const std::string& dir, const std::vector<u8>& bytes, bool (*cutAfter)(Step), std::string* error) {
    HostScope scope;
    std::error_code ec;
    // The result is not tested here; if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/" + CARDHostImageName();
    // Kept in the same folder so that the rename stays within one file system and replaces the old
    // image in one step.
    const std::string temp = path + ".tmp";
    auto hostError = [&](const char* what) {
        if (error) *error = std::string(what) + " " + temp + ": " + strerror(errno);
        return false;
    };
    auto cut = [&](Step step) {
        if (!cutAfter || !cutAfter(step)) return false;
        if (error) *error = "power cut";
        return true;
    };
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return hostError("cannot create");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        // A signal may interrupt the write before any byte moves, so it is tried again; a short
        // write just continues from done.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            close(fd);
            unlink(temp.c_str());
            return hostError("cannot write");
        }
        done += size_t(w);
    }
    if (cut(kStepWritten)) {
        // What was not flushed is lost: the file keeps only its first half.
        if (ftruncate(fd, off_t(bytes.size() / 2)) != 0) { /* the tear is only a model */ }
        close(fd);
        return false;
    }
    // Flushed before the rename, or a real crash could leave the final name on incomplete data.
    if (fsync(fd) != 0) {
        close(fd);
        unlink(temp.c_str());
        return hostError("cannot flush");
    }
    close(fd);
    // The complete temporary file stays behind, as after a real power cut, unlike the error paths,
    // which unlink it.
    if (cut(kStepFlushed)) return false;
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return hostError("cannot rename");
    }
    // Flushing the folder makes the rename itself durable. This is best effort: a failure here
    // does not fail the write.
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    if (cut(kStepRenamed)) return false;
    return true;
}

}  // namespace cardimage
