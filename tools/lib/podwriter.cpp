// Pod archive and package writers.
#include "tools/lib/podwriter.h"

#include <cstring>

#include "platform/os/byteorder.h"
#include "tools/lib/bytevec.h"

namespace podwriter {

using bytevec::putLE32;

// Bytes added by growing are zero; a write inside the buffer leaves its size alone, which lets a
// header word be filled in after the data behind it.
void setLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4);
    byteorder::writeLE32(&out[at], v);
}

namespace {
// Appends a field of exactly width bytes, cutting the text to width - 1 so that at least one NUL
// ends it: 40 characters in a field of 32 give 31 and a zero. width must not be 0, as width - 1
// would wrap.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    size_t n = text.size() < width - 1 ? text.size() : width - 1;
    out.insert(out.end(), text.begin(), text.begin() + n);
    out.insert(out.end(), width - n, 0);
}
}  // namespace

// The match is exact and lower case; *f is left untouched when the text is unknown.
bool parsePodFormat(const std::string& t, PodFormat* f) {
    if (t == "pod3") *f = PodFormat::Pod3;
    else if (t == "pod2") *f = PodFormat::Pod2;
    else if (t == "plain") *f = PodFormat::Plain;
    else if (t == "epd") *f = PodFormat::Epd;
    else return false;
    return true;
}

// Checks and pools the names first, then lays the file out by format. outBytes is cleared at the
// start and is still empty whenever false is returned; error may be null. Offsets and sizes are
// stored as 32-bit values, so the whole file has to stay below 4 GiB.
bool writePod(PodFormat format, const std::vector<PodEntry>& entries, const std::string& comment,
              std::vector<uint8_t>* outBytes, std::string* error) {
    std::vector<uint8_t>& out = *outBytes;
    out.clear();
    const uint32_t n = (uint32_t)entries.size();
    std::vector<uint8_t> names;
    std::vector<uint32_t> nameOffsets;
    for (const PodEntry& e : entries) {
        // Stored names end at a NUL, so one inside a name would cut it short for a reader.
        if (e.name.empty() || e.name.find('\0') != std::string::npos) {
            if (error) *error = "empty or invalid entry name";
            return false;
        }
        nameOffsets.push_back((uint32_t)names.size());
        names.insert(names.end(), e.name.begin(), e.name.end());
        names.push_back(0);
    }
    // Appends the 20-byte directory records shared by POD3 and POD2. Name offsets count from the
    // start of the name pool, data offsets from the start of the file.
    auto table = [&](const std::vector<uint32_t>& offsets) {
        for (uint32_t i = 0; i < n; ++i) {
            putLE32(out, nameOffsets[i]);
            putLE32(out, (uint32_t)entries[i].data.size());
            putLE32(out, offsets[i]);
            putLE32(out, entries[i].time);
            putLE32(out, entries[i].extra);
        }
    };
    switch (format) {
        // The data comes before the directory here, so each offset is simply the file's size when
        // its entry is appended. The directory's position is known only after that and is written
        // back into the header at 264.
        case PodFormat::Pod3: {
            out.assign(288, 0);
            memcpy(out.data(), "POD3", 4);
            std::vector<uint8_t> c;
            putText(c, comment, 80);
            std::copy(c.begin(), c.end(), out.begin() + 8);
            setLE32(out, 88, n);
            setLE32(out, 92, 0);
            setLE32(out, 96, 1000);
            setLE32(out, 100, 1000);
            std::vector<uint32_t> offsets;
            for (const PodEntry& e : entries) {
                offsets.push_back((uint32_t)out.size());
                out.insert(out.end(), e.data.begin(), e.data.end());
            }
            uint32_t dir = (uint32_t)out.size();
            setLE32(out, 264, dir);
            setLE32(out, 272, (uint32_t)names.size());
            setLE32(out, 276, 0);
            table(offsets);
            out.insert(out.end(), names.begin(), names.end());
            return true;
        }
        case PodFormat::Pod2: {
            out.assign(96, 0);
            memcpy(out.data(), "POD2", 4);
            std::vector<uint8_t> c;
            putText(c, comment, 80);
            std::copy(c.begin(), c.end(), out.begin() + 8);
            setLE32(out, 88, n);
            setLE32(out, 92, 0);
            // The directory and names come before the data, so offsets are worked out ahead. Two
            // entries named "a" and "bc" need 40 bytes of directory and 5 of names, putting the
            // first data at 96 + 40 + 5 = 141. The order of appending below must match this sum.
            uint32_t at = 96 + n * 20 + (uint32_t)names.size();
            std::vector<uint32_t> offsets;
            for (const PodEntry& e : entries) {
                offsets.push_back(at);
                at += (uint32_t)e.data.size();
            }
            table(offsets);
            out.insert(out.end(), names.begin(), names.end());
            for (const PodEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
            return true;
        }
        case PodFormat::Plain:
        case PodFormat::Epd: {
            const bool epd = format == PodFormat::Epd;
            const size_t width = epd ? 64 : 32;
            // These formats keep names in fixed fields, where putText would silently cut a long
            // one, so the lengths are checked before anything is written.
            for (const PodEntry& e : entries)
                if (e.name.size() > width - 1) {
                    if (error) *error = "name too long for the format: " + e.name;
                    return false;
                }
            if (epd) {
                putLE32(out, 0);
                putText(out, comment, 256);
                putLE32(out, n);
                putLE32(out, 0);
                putLE32(out, 0);
            } else {
                putLE32(out, n);
                putText(out, comment, 80);
            }
            // out holds just the header at this point, 84 bytes for plain and 272 for EPD. A
            // record takes 32 + 8 = 40 or 64 + 16 = 80 bytes, so two plain entries put the first
            // data at 84 + 80 = 164.
            uint32_t at = (uint32_t)(out.size() + n * (epd ? 80 : 40));
            for (const PodEntry& e : entries) {
                putText(out, e.name, width);
                putLE32(out, (uint32_t)e.data.size());
                putLE32(out, at);
                if (epd) {
                    putLE32(out, 0);
                    putLE32(out, e.extra);
                }
                at += (uint32_t)e.data.size();
            }
            for (const PodEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> writePackage(const std::vector<PackageChunk>& chunks, bool addEnd) {
    std::vector<uint8_t> out;
    // Appends a 76-byte chunk header: three words and a 64-byte name field, which cuts names past
    // 63 characters. The tag goes out low byte first, so 'NoMo' lies in the file as "oMoN".
    auto head = [&](uint32_t tag, const std::string& name, uint32_t size) {
        putLE32(out, 0x596F6461u);
        putLE32(out, tag);
        putLE32(out, size);
        putText(out, name, 64);
    };
    for (const PackageChunk& c : chunks) {
        head(c.tag, c.name, (uint32_t)c.data.size());
        out.insert(out.end(), c.data.begin(), c.data.end());
    }
    if (addEnd) head(tagOf("NoMo"), "", 0);
    return out;
}

// The backslash itself is doubled so that a backslash followed by an n in the text stays distinct
// from an escaped newline.
std::string quoteMessageText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            default: out += c; break;
        }
    }
    return out + "\"";
}

std::string writeMessageList(const std::vector<std::pair<std::string, std::string>>& pairs, int version,
                             const std::string& fontName) {
    std::string out = "Version\n" + std::to_string(version) + "\nDouble byte\n0\nDouble byte font\n\"" +
                      fontName + "\"\n";
    for (const auto& p : pairs) out += quoteMessageText(p.first) + ", " + quoteMessageText(p.second) + "\n";
    return out;
}

}  // namespace podwriter
