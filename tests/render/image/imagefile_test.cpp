// Image files: TIFF in both byte orders, TGA, raw with its side files.
#include <gtest/gtest.h>

#include <cstring>

#include "render/image/imagefile.h"
#include "tests/support/tex_fixture.h"

namespace {

// Builds image files byte by byte in memory, loads them through CImageFile, and compares sizes,
// alpha types, pixels and error texts. buildTiff turns a list of TiffEntry records into a whole
// file, and loadBytes passes the bytes to the loader and leaves the image, result and message in a
// Loaded. The save tests go the other way round: they write an image to a memory stream, load
// those bytes again and compare every pixel. The raw and lookup tests work through file names
// instead, so they keep a TexScratchDisc alive while they load.
struct TiffEntry {
    int tag, type;
    std::vector<unsigned> values;  // empty for 273 / 320: filled with the data offsets
};

// A TIFF with the given entries, the pixel bytes after the IFD and, when
// given, the 768-value colour map behind them.
Bytes buildTiff(bool little, const std::vector<TiffEntry>& entries, const Bytes& pixels,
                const std::vector<unsigned>& colorMap = {}) {
    // Both writers capture the byte order, so one layout routine serves II and MM files. Single
    // bytes, such as the pixel data, are the same in both.
    auto p16 = [little](Bytes& b, unsigned v) { little ? putLE16(b, v) : putBE16(b, v); };
    auto p32 = [little](Bytes& b, unsigned v) { little ? putLE32(b, v) : putBE32(b, v); };
    // The directory is a 2-byte entry count, 12 bytes per entry and a 4-byte offset of the next
    // directory. With 10 entries that is 126 bytes, so after the 8-byte header the first
    // out-of-line value lands at offset 134.
    const unsigned ifdSize = 2 + 12 * unsigned(entries.size()) + 4;
    Bytes extra;
    const unsigned extraBase = 8 + ifdSize;
    // Zero means that the values sit inside the entry itself. It can't be mistaken for a real
    // offset, because those start past the header and the directory.
    std::vector<unsigned> extraAt(entries.size(), 0);
    // This pass has to finish before any entry is written, since the pixel and colour map offsets
    // depend on the final size of extra.
    for (size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& e = entries[i];
        int size = e.type == 1 ? 1 : e.type == 3 ? 2 : 4;
        // An entry has only 4 bytes of room for its values. Two 16-bit values fit, while three
        // take 6 bytes and move to extra, with their file offset kept in extraAt.
        if (e.values.size() * size > 4) {
            extraAt[i] = extraBase + unsigned(extra.size());
            for (unsigned v : e.values) size == 1 ? extra.push_back(v) : size == 2 ? p16(extra, v) : p32(extra, v);
        }
    }
    // These offsets assume the order in which the blocks are appended at the end: extra, then
    // pixels, then the colour map. Changing one side means changing the other.
    const unsigned pixelAt = extraBase + unsigned(extra.size());
    const unsigned mapAt = pixelAt + unsigned(pixels.size());
    const u8 order = little ? 'I' : 'M';
    Bytes b = {order, order};
    p16(b, 42);
    p32(b, 8);
    p16(b, unsigned(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& e = entries[i];
        p16(b, e.tag);
        p16(b, e.type);
        // The caller can't know where the pixels will land, so an empty 273 entry becomes one
        // offset to pixelAt. All pixel bytes then form a single strip.
        if (e.tag == 273 && e.values.empty()) {
            p32(b, 1);
            p32(b, pixelAt);
            continue;
        }
        // The count is in values, not bytes: 3 channels of 256 entries. Each is written as 16
        // bits, so the map takes 1536 bytes.
        if (e.tag == 320 && e.values.empty()) {
            p32(b, 768);
            p32(b, mapAt);
            continue;
        }
        p32(b, unsigned(e.values.size()));
        if (extraAt[i]) {
            p32(b, extraAt[i]);
            continue;
        }
        // Short values fill the field from its first byte and zeros pad the rest. A 16-bit 2
        // becomes 00 02 00 00 in an MM file and 02 00 00 00 in an II file.
        Bytes field;
        int size = e.type == 1 ? 1 : e.type == 3 ? 2 : 4;
        for (unsigned v : e.values) size == 1 ? field.push_back(v) : size == 2 ? p16(field, v) : p32(field, v);
        field.resize(4, 0);
        b.insert(b.end(), field.begin(), field.end());
    }
    // A next-directory offset of zero ends the chain.
    p32(b, 0);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    for (unsigned v : colorMap) p16(b, v);
    return b;
}

// The three channels differ on purpose, so that swapped planes show up: red is i, green 255 - i
// and blue i / 2. Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535 and 0 stays 0.
std::vector<unsigned> greyMap() {
    std::vector<unsigned> m;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) m.push_back(unsigned(c == 0 ? i : c == 1 ? 255 - i : i / 2) * 257u);
    return m;
}

// Starts as a failed load with no message, so a test can't pass on values left over from an
// earlier image.
struct Loaded {
    CImageFile image;
    char error[kImageErrorSize] = "";
    int ok = 0;
};

// Loads bytes through the format of the given name from a memory stream.
void loadBytes(Loaded& l, const char* name, const Bytes& bytes) {
    // The name only selects the format here, as the bytes come from the stream below. It has to be
    // set before load runs.
    l.image.prepareToLoad(name);
    // The tests look at the pixels after this stream, and usually the byte buffer too, has been
    // destroyed, so a loaded image can't go on pointing into them.
    CInStreamMemory stream(bytes.data(), int(bytes.size()));
    l.ok = l.image.load(stream, l.error);
}

// Gives the entries of an uncompressed true-colour image in one strip, with 8 bits for each
// sample. Three or four samples make the 258 values too long for the entry, so buildTiff stores
// them out of line. Passing false for rowsPerStrip leaves out tag 278, which the loader must
// refuse.
std::vector<TiffEntry> rgbEntries(int w, int h, int samples, bool rowsPerStrip = true) {
    std::vector<TiffEntry> e = {
        {256, 3, {unsigned(w)}},
        {257, 4, {unsigned(h)}},
        {258, 3, std::vector<unsigned>(samples, 8)},
        {259, 3, {1}},
        {262, 3, {2}},
        {273, 4, {}},
        {277, 3, {unsigned(samples)}},
    };
    // Added at this point and not at the end, because TIFF wants its entries in ascending tag
    // order.
    if (rowsPerStrip) e.push_back({278, 4, {unsigned(h)}});
    e.push_back({284, 3, {1}});
    return e;
}

}  // namespace

// Covers a paletted image with a second sample per pixel, which the loader must split into an
// index plane and an opacity plane.
TEST(ImageTiff, LittleEndianIndexWithOpacityLoadsAPlane) {
    Bytes pixels;
    for (int i = 0; i < 8; ++i) {
        pixels.push_back(i * 30);   // index
        pixels.push_back(255 - i);  // opacity
    }
    // The two 8s of tag 258 fit inside their entry. The empty 273 and 320 entries get their
    // offsets from buildTiff.
    std::vector<TiffEntry> e = {{256, 3, {4}}, {257, 3, {2}},  {258, 3, {8, 8}}, {259, 3, {1}}, {262, 3, {3}},
                                {273, 4, {}},  {277, 3, {2}},  {278, 3, {2}},    {284, 3, {1}}, {320, 3, {}}};
    Loaded l;
    loadBytes(l, "page.tif", buildTiff(true, e, pixels, greyMap()));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.image.width, 4);
    EXPECT_EQ(l.image.height, 2);
    EXPECT_EQ(l.image.bitsPerPixel, 8);
    EXPECT_EQ(l.image.alphaType, IMAGE_ALPHA_PLANE);
    ASSERT_NE(l.image.opacityPlane, nullptr);
    // Row 1, column 1 is pixel 1 * 4 + 1 = 5, so the index is 150 and the opacity 255 - 5 = 250.
    EXPECT_EQ(l.image.row(1)[1], 5 * 30);
    EXPECT_EQ(l.image.opacityRow(1)[1], 250);
    // Colour map: all reds, then greens, then blues, each value / 257.
    EXPECT_EQ(l.image.getARGB(1, 1), (250u << 24) | (150u << 16) | ((255u - 150u) << 8) | 75u);
}

// Runs the same pixels through both byte orders. Only the header and directory numbers change, so
// the expected colours are the same.
TEST(ImageTiff, TrueColourInBothByteOrders) {
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "II" : "MM");
        Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        Loaded a;
        loadBytes(a, "a.tif", buildTiff(little, rgbEntries(2, 2, 3), rgb));
        ASSERT_TRUE(a.ok) << a.error;
        EXPECT_EQ(a.image.bitsPerPixel, 32);
        EXPECT_EQ(a.image.alphaType, IMAGE_ALPHA_PIXELS);
        // The last pixel is 100, 110, 120, or 64 6E 78 in hex. Without a fourth sample the alpha
        // is filled in as FF.
        EXPECT_EQ(a.image.getARGB(1, 1), 0xFF646E78u);

        Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
        Loaded b;
        loadBytes(b, "b.tiff", buildTiff(little, rgbEntries(2, 1, 4), rgba));
        ASSERT_TRUE(b.ok) << b.error;
        // The fourth sample becomes the alpha, so bytes 1, 2, 3, 4 read as 04010203.
        EXPECT_EQ(b.image.getARGB(0, 0), 0x04010203u);
        EXPECT_EQ(b.image.getARGB(1, 0), 0x08050607u);
    }
}

// Written by hand because buildTiff fills in just one strip offset. Storing the strips in reverse
// order shows whether the loader follows the offsets or simply reads on.
TEST(ImageTiff, SeveralStripsAreReadThroughTheirOffsets) {
    // Two strips of one row, the second stored first.
    Bytes b = {'M', 'M'};
    putBE16(b, 42);
    putBE32(b, 8);
    std::vector<std::pair<int, std::vector<unsigned>>> e = {
        {256, {2}}, {257, {2}}, {258, {}}, {259, {1}}, {262, {2}}, {273, {}}, {277, {3}}, {278, {1}}, {284, {1}}};
    // Nine entries end the directory at 8 + 2 + 108 + 4 = 122. The three sample sizes follow at
    // 122, the two strip offsets at 128 and the rows at 136.
    const unsigned ifdEnd = 8 + 2 + 12 * 9 + 4;
    const unsigned bpsAt = ifdEnd, offsetsAt = ifdEnd + 6, rowsAt = offsetsAt + 8;
    putBE16(b, 9);
    // Tags 258 and 273 have empty value lists and need their own branches, since the last branch
    // reads v[0].
    for (auto& [tag, v] : e) {
        putBE16(b, tag);
        if (tag == 258) {
            putBE16(b, 3), putBE32(b, 3), putBE32(b, bpsAt);
        } else if (tag == 273) {
            putBE16(b, 4), putBE32(b, 2), putBE32(b, offsetsAt);
        } else {
            // In big-endian order a 16-bit value takes the first two bytes of the field, so the
            // zero padding comes after it.
            putBE16(b, 3), putBE32(b, 1), putBE16(b, v[0]), putBE16(b, 0);
        }
    }
    putBE32(b, 0);
    for (int i = 0; i < 3; ++i) putBE16(b, 8);
    // A stored row is 2 pixels of 3 bytes, so strip 0 starts at 142 and strip 1 at 136.
    putBE32(b, rowsAt + 6);  // strip 0: the second stored row
    putBE32(b, rowsAt);      // strip 1: the first stored row
    Bytes rows = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    b.insert(b.end(), rows.begin(), rows.end());
    Loaded l;
    loadBytes(l, "s.tif", b);
    ASSERT_TRUE(l.ok) << l.error;
    // Image row 0 is the second stored row, so it starts with 3, and the last pixel of row 1 is 2.
    // Reading the rows in stored order would give 1 and 4.
    EXPECT_EQ(l.image.getARGB(0, 0), 0xFF030303u);
    EXPECT_EQ(l.image.getARGB(1, 1), 0xFF020202u);
}

TEST(ImageTiff, DamagedFilesAreRefusedWithTheirReason) {
    // Takes the list by value and returns the changed copy, so each case differs from a good file
    // in one tag. A tag that isn't in the list changes nothing.
    auto with = [](std::vector<TiffEntry> e, int tag, std::vector<unsigned> v) {
        for (auto& x : e)
            if (x.tag == tag) x.values = v;
        return e;
    };
    // Exactly the 12 bytes that a 2 x 2 image with three samples needs, so in the cases that use
    // it the pixel data isn't the reason for the refusal.
    Bytes rgb(12, 7);
    // Two messages separate two kinds of failure. Contradictory or missing header data, such as
    // one row per strip with a single strip for two rows, is "File is corrupt." Running out of
    // bytes, as with 7 pixel bytes out of 12 or a directory at offset 256 of an 8-byte file, gives
    // the access error. Unsupported features name the offending value where there is one to show.
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"no RowsPerStrip", buildTiff(false, rgbEntries(2, 2, 3, false), rgb), "File is corrupt."},
        {"too few rows per strip", buildTiff(false, with(rgbEntries(2, 2, 3), 278, {1}), rgb), "File is corrupt."},
        {"compressed", buildTiff(false, with(rgbEntries(2, 2, 3), 259, {5}), rgb), "Unsupported Compression: 5"},
        {"planar", buildTiff(true, with(rgbEntries(2, 2, 3), 284, {2}), rgb), "Unsupported PlanarConfiguration: 2"},
        {"photometric", buildTiff(true, with(rgbEntries(2, 2, 3), 262, {1}), rgb),
         "Unsupported PhotometricInterpretation: 1"},
        {"16-bit samples", buildTiff(true, with(rgbEntries(2, 2, 3), 258, {16, 16, 16}), rgb),
         "Unsupported BitsPerSample/count"},
        {"samples disagree", buildTiff(true, with(rgbEntries(2, 2, 3), 277, {4}), rgb), "File is corrupt."},
        {"paletted without colour map",
         buildTiff(true, {{256, 3, {2}}, {257, 3, {2}}, {258, 3, {8}}, {262, 3, {3}}, {273, 4, {}}, {278, 3, {2}}},
                   Bytes(4, 1)),
         "File is corrupt."},
        {"width above the cap", buildTiff(true, with(rgbEntries(2, 2, 3), 256, {5000}), rgb), "File is corrupt."},
        {"short pixel data", buildTiff(false, rgbEntries(2, 2, 3), Bytes(7, 1)),
         "Error accessing file, or file is corrupt"},
        {"bad magic", Bytes{'X', 'X', 0, 42, 0, 0, 0, 8}, "File is corrupt."},
        {"bad version", Bytes{'M', 'M', 0, 43, 0, 0, 0, 8}, "File is corrupt."},
        {"IFD past the end", Bytes{'M', 'M', 0, 42, 0, 0, 1, 0}, "Error accessing file, or file is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        loadBytes(l, "bad.tif", c.file);
        EXPECT_FALSE(l.ok);
        EXPECT_STREQ(l.error, c.message);
    }
}

// Round trip through the TIFF writer and reader, with the source image kept as the reference.
TEST(ImageTiff, SavedImagesReadBack) {
    // 32-bit, 8-bit without and with opacity.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        CImageFile src;
        src.prepareToSave("out.tif");
        src.width = 3;
        src.height = 2;
        src.bitsPerPixel = kind == 0 ? 32 : 8;
        src.alphaType = kind == 0 ? IMAGE_ALPHA_PIXELS : kind == 2 ? IMAGE_ALPHA_PLANE : IMAGE_ALPHA_NONE;
        // The pitch is in bytes: 12 for three 32-bit pixels and 3 for three 8-bit ones.
        src.pitch = src.width * src.bitsPerPixel / 8;
        Bytes pix(src.pitch * src.height), opa(6);
        src.pixels = pix.data();
        // opa is filled for every kind, but the image gets it only for kind 2. In kind 1 a missing
        // plane has to read back as no alpha.
        src.opacityPlane = kind == 2 ? opa.data() : nullptr;
        src.opacityPitch = 3;
        for (int i = 0; i < 256; ++i) src.palette[i * 3] = i, src.palette[i * 3 + 1] = 255 - i, src.palette[i * 3 + 2] = 7;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Each column gets its own alpha, 10, 20 and 30 in hex, and y changes the lowest
                // byte. Lost alpha, swapped columns or swapped rows would all show.
                if (kind == 0) src.setARGB(x, y, 0x10203040u * (x + 1) + y);
                else src.row(y)[x] = u8(x * 40 + y);
                opa[y * 3 + x] = u8(100 + x);
            }
        COutStreamMemory out;
        char error[kImageErrorSize] = "";
        ASSERT_TRUE(gTiffFileFormat.save(src, out, error)) << error;
        Loaded l;
        // The file's length is taken from the stream's high-water mark, and just that many bytes
        // are handed to the loader.
        loadBytes(l, "out.tif", Bytes(out.getBuffer(), out.getBuffer() + out.getHighWater()));
        ASSERT_TRUE(l.ok) << l.error;
        EXPECT_EQ(l.image.bitsPerPixel, src.bitsPerPixel);
        EXPECT_EQ(l.image.alphaType, kind == 0 ? IMAGE_ALPHA_PIXELS : src.alphaType);
        // getARGB goes through the palette and the opacity plane, so this checks them along with
        // the indices. For kind 1, pixel (2, 1) has index 81 and must give red 81, green 174 and
        // blue 7.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(l.image.getARGB(x, y), src.getARGB(x, y)) << x << "," << y;
    }
}

TEST(ImageTga, ReadsEveryVariant) {
    // Makes the 18-byte TGA header plus the image ID. A colour map is always declared as 256
    // entries of 24 bits, and the caller appends the map and pixel bytes.
    auto header = [](int idLength, int mapType, int type, int w, int h, int depth, int descriptor) {
        Bytes b = {u8(idLength), u8(mapType), u8(type)};
        putLE16(b, 0);
        putLE16(b, mapType ? 256 : 0);
        b.push_back(mapType ? 24 : 0);
        // One 32-bit zero covers both 16-bit origin fields.
        putLE32(b, 0);
        putLE16(b, w);
        putLE16(b, h);
        b.push_back(depth);
        b.push_back(descriptor);
        // The ID bytes are non-zero, so a loader that forgets to skip them returns visibly wrong
        // pixels.
        for (int i = 0; i < idLength; ++i) b.push_back(0xEE);
        return b;
    };
    {
        SCOPED_TRACE("bottom-up 24-bit with an image ID");
        // Descriptor 0 means that the rows run from the bottom up; the cases with 0x20 run from
        // the top down.
        Bytes f = header(5, 0, 2, 2, 2, 24, 0);
        Bytes rows = {1, 2, 3, 4, 5, 6, /*second file row*/ 7, 8, 9, 10, 11, 12};
        f.insert(f.end(), rows.begin(), rows.end());
        Loaded l;
        loadBytes(l, "a.tga", f);
        ASSERT_TRUE(l.ok) << l.error;
        EXPECT_EQ(l.image.bitsPerPixel, 32);
        EXPECT_EQ(l.image.getARGB(0, 1), 0xFF030201u);  // the first file row is the last image row
        // Pixels are stored blue, green, red. The last three bytes, 10, 11, 12, belong to the
        // second file row, which is image row 0, and so give 0C0B0A.
        EXPECT_EQ(l.image.getARGB(1, 0), 0xFF0C0B0Au);
    }
    {
        SCOPED_TRACE("top-down 32-bit");
        Bytes f = header(0, 0, 2, 1, 2, 32, 0x20);
        Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8};
        f.insert(f.end(), rows.begin(), rows.end());
        Loaded l;
        loadBytes(l, "b.TGA", f);
        ASSERT_TRUE(l.ok) << l.error;
        // With 32 bits the order is blue, green, red, alpha, so bytes 1, 2, 3, 4 read as 04030201.
        // The upper-case extension must find the same format.
        EXPECT_EQ(l.image.getARGB(0, 0), 0x04030201u);
        EXPECT_EQ(l.image.getARGB(0, 1), 0x08070605u);
    }
    {
        SCOPED_TRACE("colour-mapped");
        Bytes f = header(2, 1, 1, 2, 1, 8, 0x20);
        // The map comes between the image ID and the pixel indices, so these pushes must stay
        // ahead of the two index bytes.
        for (int i = 0; i < 256; ++i) f.push_back(i), f.push_back(1), f.push_back(255 - i);  // b, g, r
        f.push_back(3);
        f.push_back(200);
        Loaded l;
        loadBytes(l, "c.tga", f);
        ASSERT_TRUE(l.ok) << l.error;
        EXPECT_EQ(l.image.bitsPerPixel, 8);
        EXPECT_EQ(l.image.alphaType, IMAGE_ALPHA_NONE);
        // Index 200 has red 255 - 200 = 55 (37 hex), green 1 and blue 200 (C8 hex).
        EXPECT_EQ(l.image.getARGB(1, 0), 0xFF3701C8u);
    }
    // The first five files are bare headers, yet each must report its own reason. The header
    // checks therefore have to come before any map or pixel bytes are read. The last two fail on
    // reading: 10 bytes are less than a header, and a good header has no pixels behind it.
    struct Bad {
        Bytes file;
        const char* message;
    } bad[] = {
        {header(0, 0, 2, 2, 2, 16, 0), "16-bit truecolor image not supported"},
        {header(0, 1, 2, 2, 2, 24, 0), "Truecolor image with colormap not supported"},
        {header(0, 0, 1, 2, 2, 8, 0), "Invalid colormapped image file format"},
        {header(0, 0, 10, 2, 2, 24, 0), ".TGA image type 10 not supported"},
        {header(0, 0, 2, 8192, 2, 24, 0), "Invalid dimensions: 8192x2"},
        {Bytes(10, 0), "Error accessing file, or file is corrupt"},
        {header(0, 0, 2, 2, 2, 24, 0), "Error accessing file, or file is corrupt"},  // no pixels
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.message);
        Loaded l;
        loadBytes(l, "bad.tga", b.file);
        EXPECT_FALSE(l.ok);
        EXPECT_STREQ(l.error, b.message);
    }
}

TEST(ImageTga, SavedImagesReadBackAndPalettedAlphaIsRefused) {
    // Depth 24 also starts from a 32-bit image. The writer has to pick the depth itself, from what
    // the pixels hold.
    for (int depth : {8, 24, 32}) {
        SCOPED_TRACE(depth);
        CImageFile src;
        src.prepareToSave("x.tga");
        src.width = 2;
        src.height = 3;
        src.bitsPerPixel = depth == 8 ? 8 : 32;
        src.pitch = src.width * src.bitsPerPixel / 8;
        Bytes pix(src.pitch * src.height);
        src.pixels = pix.data();
        for (int i = 0; i < 256; ++i) src.palette[i * 3] = 9, src.palette[i * 3 + 1] = i, src.palette[i * 3 + 2] = 255 - i;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) {
                // The depth 24 image has alpha FF everywhere and the depth 32 image has 40. The
                // alpha type isn't set in either case, so the pixels' alpha is what separates
                // them.
                if (depth == 8) src.row(y)[x] = u8(x * 100 + y);
                else src.setARGB(x, y, (depth == 32 ? 0x40000000u : 0xFF000000u) | u32(x * 0x1111 + y * 0x330000));
            }
        COutStreamMemory out;
        char error[kImageErrorSize] = "";
        ASSERT_TRUE(gTgaFileFormat.save(src, out, error)) << error;
        // Byte 16 of a TGA header is the pixel depth.
        EXPECT_EQ(out.getBuffer()[16], depth);
        Loaded l;
        loadBytes(l, "x.tga", Bytes(out.getBuffer(), out.getBuffer() + out.getHighWater()));
        ASSERT_TRUE(l.ok) << l.error;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(l.image.getARGB(x, y), src.getARGB(x, y));
    }
    // The smallest paletted image with an opacity plane. The save must refuse it with a message,
    // not drop the opacity silently.
    CImageFile src;
    src.width = src.height = 1;
    src.bitsPerPixel = 8;
    src.alphaType = IMAGE_ALPHA_PLANE;
    src.pitch = src.opacityPitch = 1;
    u8 index = 0, opacity = 10;
    src.pixels = &index;
    src.opacityPlane = &opacity;
    COutStreamMemory out;
    char error[kImageErrorSize] = "";
    EXPECT_FALSE(gTgaFileFormat.save(src, out, error));
    EXPECT_STREQ(error, "Cannot save paletted imaged with alpha");
}

// Raw files carry no header, so the size and depth have to follow from the byte count and from
// whether an .act file of the same name exists. All files are put on the disc first, and each
// block then loads one of them.
TEST(ImageRaw, SizesSideFilesAndErrors) {
    TexScratchDisc disc;
    Bytes act(768);
    // Builds a grey palette in which entry n is n, n, n, so an index can be read straight from the
    // colour.
    for (int i = 0; i < 768; ++i) act[i] = u8(i / 3);
    // With a palette beside it a pixel is one byte, and 307200 bytes are 640 x 480.
    disc.put("art\\big.raw", Bytes(307200, 4));
    disc.put("art\\big.act", act);
    // The same bytes without an .act file count as 32-bit pixels. 307200 / 4 = 76800 matches no
    // size the loader knows, hence the message below.
    disc.put("art\\lone.raw", Bytes(307200, 4));
    Bytes words;
    for (int i = 0; i < 1024; ++i) putLE32(words, 0x80000000u | unsigned(i));
    disc.put("art\\small.raw", words);
    disc.put("art\\odd.raw", Bytes(1022, 0));
    // 4096 bytes with a palette make a 64 x 64 image, while the 4096 bytes of small.raw have none
    // and make 32 x 32 pixels of 32 bits.
    Bytes idx(4096, 9);
    disc.put("art\\see.raw", idx);
    disc.put("art\\see.act", act);
    Bytes opa(4096);
    // The opacity equals the column, so at x = 63 the alpha must be 3F on each row.
    for (int i = 0; i < 4096; ++i) opa[i] = u8(i % 64);
    disc.put("art\\see.opa", opa);

    char error[kImageErrorSize] = "";
    {
        CImageFile img;
        img.prepareToLoad("art", "big.raw");
        ASSERT_TRUE(img.load(error)) << error;
        EXPECT_EQ(img.width, 640);
        EXPECT_EQ(img.height, 480);
        EXPECT_EQ(img.bitsPerPixel, 8);
        EXPECT_EQ(img.alphaType, IMAGE_ALPHA_NONE);
        EXPECT_EQ(img.getARGB(5, 5), 0xFF040404u);
    }
    {
        CImageFile img;
        img.prepareToLoad("art", "lone.raw");
        EXPECT_FALSE(img.load(error));
        EXPECT_STREQ(error, "Can't determine image dimensions from pixel count of 76800");
    }
    {
        CImageFile img;
        img.prepareToLoad("art", "small.raw");
        ASSERT_TRUE(img.load(error)) << error;
        EXPECT_EQ(img.width, 32);
        EXPECT_EQ(img.bitsPerPixel, 32);
        // Pixel (3, 1) is word 32 + 3 = 35, or 23 hex.
        EXPECT_EQ(img.getARGB(3, 1), 0x80000023u);
    }
    {
        CImageFile img;
        img.prepareToLoad("art", "odd.raw");
        EXPECT_FALSE(img.load(error));
        // The message names the side file that was looked for, with the directory and the name
        // joined by a backslash.
        EXPECT_STREQ(error, "No art\\odd.act, and file size of 1022 bytes not a multiple of 4.");
    }
    {
        CImageFile img;
        img.prepareToLoad("art", "see.raw");
        ASSERT_TRUE(img.load(error)) << error;
        EXPECT_EQ(img.alphaType, IMAGE_ALPHA_PLANE);
        EXPECT_EQ(img.getARGB(63, 1), 0x3F090909u);
    }
}

TEST(ImageFile, LookupAndSaveErrors) {
    TexScratchDisc disc;
    // The file exists, so its absence can't be why it is refused; only the extension is left.
    disc.put("art\\pic.bmp", Bytes(4, 0));
    char error[kImageErrorSize] = "";
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {{"", "No filename specified"}, {"art\\nothere.tif", "File not found"},
                 {"art\\pic.bmp", "Unknown file format"}};
    for (const Case& c : cases) {
        CImageFile img;
        img.prepareToLoad(c.name);
        EXPECT_FALSE(img.load(error));
        EXPECT_STREQ(error, c.message);
    }
    CImageFile img;
    img.prepareToSave("art\\out.tga");
    // The file can't be created in this setup, and that has to come back as a result and a
    // message.
    EXPECT_FALSE(img.save(error));
    EXPECT_STREQ(error, "Can't create file");
}

TEST(ImageFile, PixelAccessAndTransparency) {
    CImageFile img;
    img.width = 4;
    img.height = 2;
    img.bitsPerPixel = 32;
    img.pitch = 16;
    // Eight words are the 4 x 2 pixels, and the pitch of 16 bytes is one row of four. The image
    // uses this storage directly, so later writes to words change its pixels.
    std::vector<u32> words(8, 0xFA000000u);
    img.pixels = reinterpret_cast<u8*>(words.data());
    img.setARGB(2, 1, 0x12345678u);
    EXPECT_EQ(img.getARGB(2, 1), 0x12345678u);
    // Without a range check, x = 4 would read the first pixel of row 1 and return FA000000. A
    // result of 0 shows that the column is tested first.
    EXPECT_EQ(img.getARGB(4, 0), 0u);
    EXPECT_EQ(img.getARGB(-1, 0), 0u);
    // Puts back the common value, so that all alphas are 250 again for the next check.
    img.setARGB(2, 1, 0xFA000000u);
    // The result is graded and not just yes or no: 0 when every alpha is 255, 1 for slight
    // transparency and 8 for stronger. One pixel is enough to raise it.
    EXPECT_EQ(img.hasTransparentPixels(), 1);  // every alpha 250
    words[3] = 0xEF000000u;
    EXPECT_EQ(img.hasTransparentPixels(), 8);  // one alpha 239
    for (u32& w : words) w = 0xFF000000u;
    EXPECT_EQ(img.hasTransparentPixels(), 0);
    // words is destroyed before img, so the borrowed pointer is dropped first.
    img.pixels = nullptr;
}
