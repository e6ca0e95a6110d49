// The texture system's cache, the ".tex" loader and the GX texture store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gx/gx.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "runtime/memory/heap.h"
#include "tests/support/tex_support.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer through this macro, while Clang reports it through __has_feature.
// When neither applies the name stays undefined, which #if reads as 0, so the poisoning test at
// the end skips itself.
#define TEXTURES_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature query sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call if it were joined to the defined() test.
#define TEXTURES_UNDER_ASAN 1
#endif
#endif
#if TEXTURES_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#endif

using namespace texwriter;

namespace {

// Each test starts and ends with a freshly bound texture store, so tests may shrink the heap,
// change the API mode or fill the store. A test that rebuilds the slot table with initTexture puts
// the 1024 slots back itself, because the fixture does not name that size.
class TexCache : public ::testing::Test {
protected:
    void SetUp() override {
        savedApiMode = APImode;
        texTestBindStore();
    }
    void TearDown() override {
        // The size goes back to -1 before the store is bound again. With -1 a reset uses the
        // default main cache of 3,276,800 bytes, as StoreSizesAndArray checks.
        gGCTextureHeapSize = -1;
        texTestBindStore();
        APImode = savedApiMode;
    }
    int savedApiMode = 0;
    // Valid only while the record is bound: removing a texture sets its slot to -1, which would
    // index before the array.
    STextureEntry& slotOf(const textureStruct& t) { return slotList[t.slot]; }
    // Two steps lead to the store: the record names a slot, and the slot's handle names the entry
    // of textureList. A slot emptied by a removal has handle 0, so use this only after a texture
    // has been loaded through the back end.
    CTexture& recordOf(const textureStruct& t) { return textureList[slotList[t.slot].handle]; }
    TexScratchDisc disc;
};

Bytes aramBytes(u32 address, int size) {
    // Rounds up to a multiple of 32, so 100 bytes become 128 and 512 stay 512. The extra bytes are
    // transferred but left out of the returned copy.
    const int rounded = (size + 31) & ~31;
    u8* block = static_cast<u8*>(ourMalloc(rounded));  // 32-byte aligned, as transfers need
    aramToMainMemSync(block, address, unsigned(rounded));
    Bytes out(block, block + size);
    ourFree(block);
    return out;
}

// Uploads pixels of one byte (and a palette of another) to a texture of the
// store and makes it resident; the pixels uploaded.
Bytes uploadResident(int handle, u8 pixelByte, u8 paletteByte) {
    // The handle must already be allocated, since its pixelSize decides how many bytes are made.
    // The entry points into vectors local to this function, so load(0) runs here while both still
    // exist. A palette is supplied for every format, paletted or not.
    CTexture& rec = textureList[handle];
    Bytes pixels(size_t(rec.pixelSize), pixelByte), palette(512, paletteByte);
    STextureEntry entry;
    memset(&entry, 0, sizeof entry);
    entry.pixels = pixels.data();
    entry.palette = palette.data();
    APIDLLuploadTexture(handle, &entry);
    rec.load(0);
    return pixels;
}

}  // namespace

TEST_F(TexCache, EveryConsoleCodeWithMipLevelsLoadsBindsAndDecodes) {
    struct Case {
        int code, w, h, mips;
    } cases[] = {{kCodeRGBA8, 32, 32, 2}, {kCodeCMPR, 64, 32, 2}, {kCodeC8, 32, 16, 1}, {kCodeC8Alpha, 16, 16, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        char name[32];
        snprintf(name, sizeof name, "tex%d.tif", c.code);
        // The code also serves as the pattern seed, so calling texTestPattern later with the same
        // size and seed gives the source image to compare with.
        Bytes file = texTestFile(c.code, c.w, c.h, c.mips, unsigned(c.code));
        char texName[32];
        snprintf(texName, sizeof texName, "art\\tex%d.tex", c.code);
        disc.put(texName, file);
        textureStruct t = texTestRecord(name);
        CMini3D::texture(&t, 0);
        // Slot 0 stands for no texture, so a loaded one must have a positive slot.
        ASSERT_GT(t.slot, 0);
        CTexture& rec = recordOf(t);
        EXPECT_EQ(desiredTexture[0], &rec);
        EXPECT_EQ(slotOf(t).pixels, nullptr);  // read straight into the store
        // Only the first level counts here, even for files with mip levels: 32 x 32 RGBA8 gives 32
        // * 32 * 4 = 4096 bytes.
        ASSERT_EQ(rec.pixelSize, levelBytes(c.code, c.w, c.h));
        rec.load(0);
        ASSERT_NE(rec.mainPixels, nullptr);
        ASSERT_NE(rec.texObj, nullptr);
        const u8* first = file.data() + kHeaderSize;
        // The expected image is decoded from the file's own bytes with the same decoder as the
        // cached copy, so a difference comes from loading and not from the format's losses. For C8
        // the palette is found by counting 512 bytes back from the end of the file, past any
        // smaller index levels.
        const Image want = c.code == kCodeRGBA8 ? decodeRGBA8(first, c.w, c.h)
                           : c.code == kCodeCMPR ? decodeCMPR(first, c.w, c.h)
                                                 : decodeC8(first, file.data() + file.size() - 512, c.w, c.h);
        const u8* pix = static_cast<const u8*>(rec.mainPixels);
        const Image got = c.code == kCodeRGBA8 ? decodeRGBA8(pix, c.w, c.h)
                          : c.code == kCodeCMPR ? decodeCMPR(pix, c.w, c.h)
                                                : decodeC8(pix, static_cast<const u8*>(rec.mainPalette), c.w, c.h);
        EXPECT_EQ(got.argb, want.argb);
        // And against the source pixels.
        Image src = texTestPattern(c.w, c.h, unsigned(c.code));
        // Holds the largest difference found in any single channel of any pixel.
        int worst = 0;
        for (size_t i = 0; i < src.argb.size(); ++i) {
            uint32_t s = src.argb[i], g = got.argb[i];
            // The C8 colours are expected with only the top two bits of each colour channel,
            // repeated three places lower: 0xFF becomes 0xC0 | 0x18 = 0xD8, and 0x40 becomes 0x48.
            // Alpha keeps all eight bits.
            if (c.code == kCodeC8 || c.code == kCodeC8Alpha) s = (s & 0xFFC0C0C0u) | ((s & 0x00C0C0C0u) >> 3);
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(int((s >> (8 * k)) & 255) - int((g >> (8 * k)) & 255)));
        }
        // RGBA8 must come back exactly. CMPR is lossy block compression and may be off by 32 in a
        // channel, and the C8 palette's RGB5A3 colours by 8.
        EXPECT_LE(worst, c.code == kCodeRGBA8 ? 0 : c.code == kCodeCMPR ? 32 : 8);
        EXPECT_EQ(GXTexFmt(rec.texObj->format),
                  c.code == kCodeCMPR ? GX_TF_CMPR : c.code == kCodeRGBA8 ? GX_TF_RGBA8 : GXTexFmt(GX_TF_C8));
        // Codes from kCodeC8 upwards are taken as paletted, so a case added with a higher code
        // must also carry a 512-byte palette at the end of its file.
        if (c.code >= kCodeC8) {
            // The palette is the 512 bytes after every index level, in ARAM too.
            Bytes filePalette(file.end() - 512, file.end());
            EXPECT_EQ(aramBytes(rec.aramPalette, 512), filePalette);
            ASSERT_NE(rec.tlutObj, nullptr);
        }
        EXPECT_EQ(aramBytes(rec.aramPixels, rec.pixelSize), Bytes(first, first + rec.pixelSize));
    }
}

TEST_F(TexCache, NamesShareASlotWhateverTheirCaseAndExtension) {
    disc.put("art\\stone.tex", texTestFile(kCodeRGBA8, 8, 8));
    textureStruct a = texTestRecord("Stone.TIF"), b = texTestRecord("STONE.tif");
    CMini3D::texture(&a, 0);
    CMini3D::texture(&b, 0);
    EXPECT_EQ(a.slot, b.slot);
    // Slot 0 is included in the count, so one shared texture makes 2; a second slot for the other
    // spelling would make 3.
    EXPECT_EQ(slotCountUsed, 2);
    EXPECT_EQ(textureXSizeFlag, 8);
    // Only stage 0 was selected here, yet stage 3 must report the same entry.
    EXPECT_EQ(getCurrentTexture(0), getCurrentTexture(3));
    // The slot keeps the spelling of the first request; the later "STONE.tif" matches it without
    // renaming it.
    EXPECT_STREQ(getCurrentTexture(0)->name, "Stone.TIF");
    EXPECT_EQ(getCurrentTexture(0)->mode, 13);
}

TEST_F(TexCache, LeastRecentlySelectedSlotIsEvictedAndAnEmptySlotComesFirst) {
    killTexture();
    // A tiny table lets four textures fill it, so the fifth has to displace one. The argument
    // includes slot 0.
    initTexture(5);  // slots 1 to 4
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (const char* n : names) disc.put(std::string("art\\") + n + ".tex", texTestFile(kCodeRGBA8, 8, 8));
    textureStruct t[6];
    for (int i = 0; i < 6; ++i) t[i] = texTestRecord(names[i]);
    for (int i = 0; i < 4; ++i) CMini3D::texture(&t[i], 0);
    // Selecting a again renews its stamp, so the order from oldest to newest becomes b, c, d, a.
    // Without this step a would be the one displaced by e.
    CMini3D::texture(&t[0], 0);  // a is the newest now; b the oldest
    const int bSlot = t[1].slot;
    CMini3D::texture(&t[4], 0);
    EXPECT_EQ(t[4].slot, bSlot);
    EXPECT_STREQ(slotList[bSlot].name, "e");
    // The displaced record finds its texture gone and loads it again.
    CMini3D::texture(&t[1], 0);
    EXPECT_STREQ(slotList[t[1].slot].name, "b");
    EXPECT_NE(t[1].slot, t[4].slot);
    // A removed texture leaves an empty slot, which the next new name takes.
    CMini3D::removeTextureFromCache(&t[3]);
    EXPECT_EQ(t[3].slot, -1);
    int emptied = 0;
    for (int i = 1; i < 5; ++i)
        if (!slotList[i].name[0]) emptied = i;
    // The slot left by d must be chosen although a could be evicted, so no cached texture is lost
    // while there is room.
    CMini3D::texture(&t[5], 0);
    EXPECT_EQ(t[5].slot, emptied);
    killTexture();
    initTexture(1024);
}

TEST_F(TexCache, UseStampsAreComparedAsAgesAcrossTheCounterWrap) {
    killTexture();
    initTexture(3);  // slots 1 and 2
    disc.put("art\\old.tex", texTestFile(kCodeRGBA8, 8, 8));
    disc.put("art\\new.tex", texTestFile(kCodeRGBA8, 8, 8));
    disc.put("art\\third.tex", texTestFile(kCodeRGBA8, 8, 8));
    // The stamps straddle the wrap. Once the counter reads 0, subtracting in 32 bits gives old an
    // age of 0 - 0xFFFFFFF0 = 16 and new an age of 0 - 0xFFFFFFFF = 1, so old is the one to evict.
    currentTime = 0xFFFFFFF0u;
    textureStruct o = texTestRecord("old"), n = texTestRecord("new"), x = texTestRecord("third");
    CMini3D::texture(&o, 0);  // stamped 0xFFFFFFF0
    currentTime = 0xFFFFFFFFu;
    CMini3D::texture(&n, 0);  // stamped 0xFFFFFFFF, the counter wraps to 0
    EXPECT_EQ(currentTime, 0u);
    const int oldSlot = o.slot;
    CMini3D::texture(&x, 0);
    EXPECT_EQ(x.slot, oldSlot);
    killTexture();
    initTexture(1024);
}

TEST_F(TexCache, FastPathChecksTheRememberedSlotStillHoldsTheTexture) {
    killTexture();
    initTexture(3);
    for (const char* n : {"one", "two", "three"}) disc.put(std::string("art\\") + n + ".tex", texTestFile(kCodeRGBA8, 8, 8));
    textureStruct one = texTestRecord("one"), two = texTestRecord("two"), three = texTestRecord("three");
    CMini3D::texture(&one, 0);
    CMini3D::texture(&two, 0);
    // Turns on the fast path, in which a record's remembered slot is tried first. It is turned off
    // again before the table is rebuilt at its usual size.
    doneCachingTextures(1);
    const int before = slotCountUsed;
    // The fast path must also renew the stamp. Otherwise one would still be the oldest and three
    // would take its slot instead of two's.
    CMini3D::texture(&one, 0);  // fast path
    EXPECT_EQ(slotCountUsed, before);
    CMini3D::texture(&three, 0);  // not cached: takes the oldest slot, two's
    EXPECT_EQ(three.slot, two.slot);
    // The record still carries its old slot number, so a lookup trusting the number alone would
    // show three. The name has to be checked and two loaded again.
    CMini3D::texture(&two, 0);  // two's remembered slot now holds three
    EXPECT_STREQ(slotList[two.slot].name, "two");
    EXPECT_STREQ(getCurrentTexture(0)->name, "two");
    doneCachingTextures(0);
    killTexture();
    initTexture(1024);
}

TEST_F(TexCache, StagesWhiteTextureAndSoftwareMode) {
    disc.put("art\\WHITE.tex", texTestFile(kCodeRGBA8, 8, 8));
    disc.put("art\\wood.tex", texTestFile(kCodeRGBA8, 16, 8));
    textureStruct none = texTestRecord("");
    // An empty name means no texture on stage 0, but on stage 4 it selects the white texture,
    // which is why WHITE.tex is on the disc.
    CMini3D::texture(&none, 0);
    EXPECT_EQ(currentSlot[0], 0);
    CMini3D::texture(&none, 4);
    EXPECT_STREQ(getCurrentTexture(4)->name, "WHITE.TIF");
    EXPECT_NE(desiredTexture[4], nullptr);
    // In mode 0 a selection on stage 3 is ignored and the record gets slot 0, although wood.tex
    // exists. Stage 0 still loads in this mode, as MainMemoryFormatsAndFallBackToTheImage shows.
    APImode = 0;
    textureStruct wood = texTestRecord("wood");
    CMini3D::texture(&wood, 3);
    EXPECT_EQ(wood.slot, 0);
    EXPECT_EQ(currentSlot[3], 0);
}

TEST_F(TexCache, RemovedAndRecachedTexturesLoadAgain) {
    disc.put("art\\rock.tex", texTestFile(kCodeRGBA8, 8, 8));
    textureStruct rock = texTestRecord("rock.tga");
    CMini3D::texture(&rock, 0);
    const int slot = rock.slot;
    EXPECT_NE(slotList[slot].handle, 0);
    CMini3D::removeTextureFromCache(&rock);
    EXPECT_EQ(rock.slot, -1);
    // Removal must clear both sides, the record's slot and the slot's handle, or the slot would go
    // on naming a store texture that has been given up.
    EXPECT_EQ(slotList[slot].handle, 0);
    CMini3D::texture(&rock, 0);
    EXPECT_GT(rock.slot, 0);
    EXPECT_NE(slotList[rock.slot].handle, 0);

    Bytes file = texTestFile(kCodeRGBA8, 16, 16);
    CInStreamMemory stream(file.data(), int(file.size()));
    // Caching under a name already held replaces the contents in place: the width goes from 8 to
    // 16 while rock keeps its slot number, so existing records remain valid.
    ASSERT_TRUE(cacheOptimizedTexture("rock.tga", stream));
    EXPECT_EQ(slotList[rock.slot].header.width, 16u);  // reloaded into the same slot
    CInStreamMemory again(file.data(), int(file.size()));
    packageHandler_1tex(0x31746578, "Pack.tif", again);
    textureStruct pack = texTestRecord("pack.tif");
    // The package handler has already cached this texture under "Pack.tif". An unchanged count
    // shows that the selection found it, whatever the case, and did not take another slot.
    const int used = slotCountUsed;
    CMini3D::texture(&pack, 0);
    EXPECT_EQ(slotCountUsed, used);
}

TEST_F(TexCache, MainMemoryFormatsAndFallBackToTheImage) {
    // Without the back end the pixels stay in main memory, so the slot's pixels pointer can be
    // inspected directly. With it the same pointer is null after a load.
    APImode = 0;
    Bytes pal(768, 0x40);
    Bytes idx(64, 3);
    disc.put("art\\p1.tex", texTestRawFile(3, 1, 8, 8, 0, [&] { Bytes d = pal; d.insert(d.end(), idx.begin(), idx.end()); return d; }()));
    Bytes p8 = pal;
    // The format 8 file puts 256 alpha bytes between the colours and the indices. A ramp gives
    // entry i the alpha i, so a misplaced plane would show up.
    for (int i = 0; i < 256; ++i) p8.push_back(u8(i));
    p8.insert(p8.end(), idx.begin(), idx.end());
    disc.put("art\\p8.tex", texTestRawFile(3, 8, 8, 8, 0, p8));
    Bytes words;
    for (int i = 0; i < 64; ++i) putLE32(words, 0x11223344u);
    disc.put("art\\t32.tex", texTestRawFile(3, 3, 8, 8, 0, words));
    disc.put("art\\xbox.tex", texTestRawFile(3, 12, 8, 8, 0, Bytes(32, 0)));
    // Versions 2 and 4 are legacy: the TGA beside them is loaded instead.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 32, 0x20};
    // TGA stores blue, green, red, alpha. These four bytes therefore read back as 0xC8030201,
    // since 200 is 0xC8, and cannot be confused with the 0x11223344 of the .tex beside them.
    for (int i = 0; i < 64; ++i) tga.insert(tga.end(), {1, 2, 3, 200});
    for (unsigned v : {2u, 4u}) {
        std::string n = "old" + std::to_string(v);
        disc.put("art\\" + n + ".tex", texTestRawFile(v, 3, 8, 8, 0, words));
        disc.put("art\\" + n + ".tga", tga);
    }
    struct Case {
        const char* name;
        u32 format;
    } cases[] = {{"p1.tif", 1}, {"p8.tif", 8}, {"t32.tif", 3}, {"old2.tga", 3}, {"old4.tga", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textureStruct t = texTestRecord(c.name);
        CMini3D::texture(&t, 0);
        ASSERT_GT(t.slot, 0);
        STextureEntry& e = slotList[t.slot];
        EXPECT_EQ(e.header.format, c.format);
        ASSERT_NE(e.pixels, nullptr);
        // The loaded palette holds 768 colour bytes followed by 256 alpha bytes. Format 1 files
        // carry no alpha, so the loader must fill in opaque, up to the last byte at 1023.
        if (c.format == 1) {
            EXPECT_EQ(e.palette[1023], 0xFF);
        }
        // Entry 7's alpha is at byte 768 + 7 = 775 and must be the 7 that the ramp put there.
        if (c.format == 8) {
            EXPECT_EQ(e.palette[768 + 7], 7);
        }
        if (c.format == 3 && c.name[0] == 't') {
            u32 v;
            memcpy(&v, e.pixels, 4);
            EXPECT_EQ(v, 0x11223344u);
        }
        // Both legacy names begin with 'o'. The value proves that the TGA was read, and its real
        // alpha must not be flagged for discarding.
        if (c.name[0] == 'o') {
            u32 v;
            memcpy(&v, e.pixels, 4);
            EXPECT_EQ(v, 0xC8030201u);
            EXPECT_EQ(e.header.flags & kAPITextureFlag_DiscardAlpha, 0u);
        }
    }
    textureStruct xbox = texTestRecord("xbox.tif");
    CMini3D::texture(&xbox, 0);  // a warning, no fatal error; the slot stays empty
    EXPECT_EQ(slotList[xbox.slot].name[0], 0);
}

// The graphics processor reads whole tiles (RGBA8 4 x 4, C8 8 x 4, CMPR
// 8 x 8): a texture smaller than a tile gets a block of a whole tile, in
// ARAM and in the main cache, its pixel data first and zeros after it; the
// stand-in hashes and decodes that much when the texture is bound.
TEST_F(TexCache, TexturesSmallerThanATileTakeWholeTiles) {
    struct Case {
        u32 code, w, h;
        GXTexFmt gx;
    } cases[] = {{kCodeRGBA8, 1, 1, GX_TF_RGBA8}, {kCodeRGBA8, 2, 2, GX_TF_RGBA8}, {kCodeRGBA8, 2, 8, GX_TF_RGBA8},
                 {kCodeC8, 4, 4, GXTexFmt(GX_TF_C8)}, {kCodeC8, 8, 2, GXTexFmt(GX_TF_C8)},
                 {kCodeCMPR, 4, 4, GX_TF_CMPR}, {kCodeCMPR, 8, 4, GX_TF_CMPR}, {kCodeCMPR, 2, 16, GX_TF_CMPR}};
    // Follows the heap's block list to the block starting at the address and returns its size
    // without the free bit. No match gives 0, which fails the size checks below.
    auto blockBytes = [](const CRemoteHeap& heap, u32 address) {
        const CRemoteHeap::SBlock* table = heap.blockTable();
        for (int i = heap.firstBlock(); i > 0; i = table[i].next)
            if (table[i].address == address) return int(table[i].size & ~CRemoteHeap::kFreeBit);
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.w << "x" << c.h);
        SAPITextureFormat header = {c.code, c.w, c.h, 0, 0, 0};
        const int handle = APIDLLallocateTexture(&header, 0);
        CTexture& rec = textureList[handle];
        const int data = levelBytes(int(c.code), int(c.w), int(c.h));
        ASSERT_EQ(rec.pixelSize, data);
        // The size in whole tiles: 2 x 8 RGBA8 covers two 4 x 4 tiles of 64 bytes each, so 128
        // bytes.
        const int tiles = int(GXGetTexBufferSize(u16(c.w), u16(c.h), c.gx, GX_FALSE, 0));
        EXPECT_GE(blockBytes(aramTextureHeap, rec.aramPixels), tiles);
        // The pixel byte is not zero, so the zero padding after the data can be told apart from
        // it.
        const Bytes pixels = uploadResident(handle, 0xA5, 0x7F);
        ASSERT_NE(rec.mainPixels, nullptr);
        EXPECT_GE(blockBytes(textureHeap, textureHeapAddress(rec.mainPixels)), tiles);
        const u8* main = static_cast<const u8*>(rec.mainPixels);
        EXPECT_EQ(Bytes(main, main + data), pixels);
        EXPECT_EQ(Bytes(main + data, main + tiles), Bytes(size_t(tiles - data), 0));
        // What the stand-in reads at bind.
        std::vector<u8> rgba(size_t(c.w) * c.h * 4);
        EXPECT_TRUE(gxDecodeTexture(c.gx, u16(c.w), u16(c.h), rec.mainPixels, rec.mainPalette, GX_TL_RGB5A3, 256,
                                    rgba.data()));
        APIDLLfreeTexture(handle);
    }
}

TEST_F(TexCache, StoreSizesAndArray) {
    SAPITextureFormat h = {kCodeRGBA8, 1024, 1024, 0, 0, 0};
    // At 4,194,304 bytes this texture exceeds the whole default main cache, yet allocation
    // succeeds because it only takes ARAM. The main cache matters when a texture is loaded.
    const int big = APIDLLallocateTexture(&h, 0);
    EXPECT_EQ(textureList[big].pixelSize, 4194304);
    EXPECT_NE(textureList[big].aramPixels, 0u);
    // A 256 x 256 code-17 file with 2 mip levels: only the first level goes in.
    Bytes file = texTestFile(kCodeRGBA8, 256, 256, 2);
    // Two mip levels come on top of the full-size one: 262,144 + 65,536 + 16,384 = 344,064 bytes.
    EXPECT_EQ(file.size(), size_t(kHeaderSize + 344064));
    CInStreamMemory stream(file.data(), int(file.size()));
    ASSERT_TRUE(cacheOptimizedTexture("mips.tif", stream));
    textureStruct t = texTestRecord("mips.tif");
    CMini3D::texture(&t, 0);
    CTexture& rec = recordOf(t);
    EXPECT_EQ(rec.pixelSize, 262144);
    // The smaller levels are not stored but must still be consumed, leaving the stream at the end
    // of the texture.
    EXPECT_EQ(stream.tell(), int(file.size()));
    EXPECT_EQ(aramBytes(rec.aramPixels, 262144), Bytes(file.begin() + kHeaderSize, file.begin() + kHeaderSize + 262144));

    // After the first reset the main cache has its 2,048 blocks; ARAM holds a
    // pixel and a palette block for each of the 699 records.
    EXPECT_EQ(textureHeap.entryCount(), 2049);
    EXPECT_EQ(aramTextureHeap.entryCount(), 2 * 699 + 2);
    // A new size takes effect at the next reset, so each change is followed by one.
    gGCTextureHeapSize = 2097152;
    APIDLLresetTextureCache();
    EXPECT_EQ(textureHeapAlloc, 2097152);
    EXPECT_EQ(textureHeap.totalSize(), 2097152);
    gGCTextureHeapSize = -1;
    APIDLLresetTextureCache();
    EXPECT_EQ(textureHeapAlloc, 3276800);
}

TEST_F(TexCache, FullMainCacheEvictsTheOldestResidentTexture) {
    // Room for three 32 x 32 RGBA8 textures with their texture objects.
    gGCTextureHeapSize = 3 * (4096 + 32) + 16;
    // The reset applies the new size and must come before the textures are cached. The 16 spare
    // bytes cannot hold a fourth texture.
    CMini3D::resetTextureCache();
    CTexture* r[4];
    for (int i = 0; i < 4; ++i) {
        Bytes file = texTestFile(kCodeRGBA8, 32, 32, 0, unsigned(i));
        CInStreamMemory s(file.data(), int(file.size()));
        char name[8];
        snprintf(name, sizeof name, "r%d", i);
        ASSERT_TRUE(cacheOptimizedTexture(name, s));
        textureStruct t = texTestRecord(name);
        CMini3D::texture(&t, 0);
        r[i] = &recordOf(t);
    }
    r[0]->load(0);
    r[1]->load(0);
    r[2]->load(0);
    const u32 now = r[2]->lastUsedTick;
    // r1 was stamped before the millisecond counter wrapped: the oldest by age.
    r[0]->lastUsedTick = now - 5;
    // Taken as an unsigned age at tick now, this stamp gives now - (now + 5) = 0xFFFFFFFB, against
    // 5 for r0 and 1 for r2. Comparing raw stamps would make r1 look the newest.
    r[1]->lastUsedTick = now + 5;
    r[2]->lastUsedTick = now - 1;
    const u32 misses = textureCacheMiss;
    r[3]->load(0);
    EXPECT_EQ(textureCacheMiss, misses + 1);
    // Eviction must clear the texture object along with the pixels, since both lived in the main
    // cache.
    EXPECT_EQ(r[1]->mainPixels, nullptr);
    EXPECT_EQ(r[1]->texObj, nullptr);
    EXPECT_NE(r[0]->mainPixels, nullptr);
    EXPECT_NE(r[3]->mainPixels, nullptr);
    const u32 hits = textureCacheHit;
    r[3]->load(0);
    EXPECT_EQ(textureCacheHit, hits + 1);
    // Brought back, r1 now pushes out r0, the oldest of the rest.
    r[1]->load(0);
    EXPECT_EQ(r[0]->mainPixels, nullptr);
    EXPECT_NE(r[1]->mainPixels, nullptr);
}

using TexCacheDeath = TexCache;

TEST_F(TexCacheDeath, SevenHundredTexturesOverflowTheStore) {
    // The statement runs in a child process, so the filled store never reaches the tests that
    // follow. The loop asks for 700 different names from 699 records; finishing it would reach
    // exit(0) and fail the test on the exit code.
    EXPECT_EXIT(
        {
            Bytes file = texTestFile(kCodeRGBA8, 8, 8);
            for (int i = 0; i < 700; ++i) {
                char name[16];
                snprintf(name, sizeof name, "t%d", i);
                CInStreamMemory s(file.data(), int(file.size()));
                cacheOptimizedTexture(name, s);
            }
            exit(0);
        },
        testing::ExitedWithCode(10), "You need to increase the size of texture cache\\.");
}

TEST_F(TexCacheDeath, MissingTexturesAndRefusedSizesAreFatal) {
    disc.put("art\\huge.tga", [] {
        Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 24, 0x20};
        // The header's 18 bytes plus 2048 * 2048 pixels of 3 bytes make the file complete, so it
        // can only be refused for its dimensions.
        b.resize(18 + 2048 * 2048 * 3, 0);
        return b;
    }());
    // The data is complete for 48 x 16, so the refusal is about the width, which is not a power of
    // two.
    disc.put("art\\odd.tex", texTestRawFile(3, 17, 48, 16, 0, Bytes(48 * 16 * 4, 0)));
    // 16 x 16 RGBA8 needs 1024 bytes and the file has 100, so the size is accepted and the read
    // fails.
    disc.put("art\\short.tex", texTestRawFile(3, 17, 16, 16, 0, Bytes(100, 0)));
    textureStruct missing = texTestRecord("nope.tif"), huge = texTestRecord("huge.tga"),
                  odd = texTestRecord("odd.tif"), shortFile = texTestRecord("short.tif");
    EXPECT_EXIT(CMini3D::texture(&missing, 0), testing::ExitedWithCode(10),
                "Can't load texture nope\\.tif: File not found");
    // Version 2 falls back to the image, and no TGA is supplied here, so the error is the one for
    // a missing file.
    disc.put("art\\legacy.tex", texTestRawFile(2, 17, 8, 8, 0, Bytes(256, 0)));
    textureStruct legacy = texTestRecord("legacy.tif");
    EXPECT_EXIT(CMini3D::texture(&legacy, 0), testing::ExitedWithCode(10),
                "Can't load texture legacy\\.tif: File not found");
    EXPECT_EXIT(CMini3D::texture(&huge, 0), testing::ExitedWithCode(10),
                "Can't load texture huge\\.tga: Invalid dimensions: 2048x2048");
    EXPECT_EXIT(CMini3D::texture(&odd, 0), testing::ExitedWithCode(10),
                "APIDLLallocateTexture - invalid texture size 48x16!");
    EXPECT_EXIT(CMini3D::texture(&shortFile, 0), testing::ExitedWithCode(10), "Unable to read optimized texture\\.");
    SAPITextureFormat h = {kCodeRGBA8, 2048, 2048, 0, 0, 0};
    EXPECT_EXIT(APIDLLallocateTexture(&h, 0), testing::ExitedWithCode(10),
                "APIDLLallocateTexture - invalid texture size 2048x2048!");
    // Asking the store directly for format 12 is fatal, whereas a format 12 file selected in mode
    // 0 only gives a warning.
    SAPITextureFormat bad = {12, 8, 8, 0, 0, 0};
    EXPECT_EXIT(APIDLLallocateTexture(&bad, 0), testing::ExitedWithCode(10),
                "APIDLLallocateTexture : Unsupported texture format 12!");
}

TEST_F(TexCache, ConsoleCodesWithoutTheBackEndLeaveAnEmptyTexture) {
    disc.put("art\\gc.tex", texTestFile(kCodeRGBA8, 8, 8));
    textureStruct gc = texTestRecord("gc.tif");
    // Without the back end a console-format file yields a named slot with its size but neither
    // pixels nor a handle. Keeping the name stops the file from being read again at each
    // selection.
    APImode = 0;
    CMini3D::texture(&gc, 0);
    ASSERT_GT(gc.slot, 0);
    const int slot = gc.slot;
    EXPECT_STREQ(slotList[slot].name, "gc.tif");
    EXPECT_EQ(slotList[slot].pixels, nullptr);
    EXPECT_EQ(slotList[slot].handle, 0);
    EXPECT_EQ(textureXSizeFlag, 8);
    CMini3D::texture(&gc, 0);  // found again, not reloaded
    EXPECT_EQ(gc.slot, slot);
    EXPECT_EQ(slotCountUsed, slot + 1);
}

TEST_F(TexCacheDeath, ATextureLargerThanTheMainCacheIsFatal) {
    // The cache gets 65,536 bytes while the texture needs 256 * 256 * 4 = 262,144, so evicting
    // everything else could not make room.
    gGCTextureHeapSize = 65536;
    CMini3D::resetTextureCache();
    Bytes file = texTestFile(kCodeRGBA8, 256, 256);
    EXPECT_EXIT(
        {
            CInStreamMemory s(file.data(), int(file.size()));
            cacheOptimizedTexture("wide", s);
        },
        testing::ExitedWithCode(10), "Texture cache too small");
}

// Under AddressSanitizer the main-memory texture cache closes every byte no
// block holds: a write one byte past the last block of a resident texture
// is caught, and so is a write into a block after the texture is freed, as
// on the game heap.
TEST_F(TexCache, AWritePastABlockIsCaughtUnderTheSanitizer) {
#if !TEXTURES_UNDER_ASAN
    GTEST_SKIP() << "only the AddressSanitizer build poisons the texture cache";
#else
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child process runs the test again from the start instead of continuing
    // from a fork. The setup before each death check must therefore be repeatable. The previous
    // style is put back at the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const u32 code : {u32(kCodeRGBA8), u32(kCodeC8)}) {
        SCOPED_TRACE(code);
        SAPITextureFormat header = {code, 8, 8, 0, 0, 0};
        const int handle = APIDLLallocateTexture(&header, 0);
        CTexture& rec = textureList[handle];
        uploadResident(handle, 0x5A, 0x11);
        ASSERT_NE(rec.mainPixels, nullptr);
        // The end of the highest block the texture holds: the cache is free
        // past it.
        u32 end = 0;
        const CRemoteHeap::SBlock* table = textureHeap.blockTable();
        // Free blocks are passed over, so end is the first address after the highest block in use.
        for (int i = textureHeap.firstBlock(); i > 0; i = table[i].next)
            if (!(table[i].size & CRemoteHeap::kFreeBit)) end = std::max(end, table[i].address + table[i].size);
        ASSERT_GT(end, 0u);
        u8* main = static_cast<u8*>(rec.mainPixels);
        memset(main, 1, size_t(rec.pixelSize));  // every byte of the texture is open
        // The pointer is volatile so that the compiler must perform the store, which nothing reads
        // afterwards.
        volatile u8* past = static_cast<u8*>(textureHeapPointer(end));
        EXPECT_DEATH(*past = 1, "AddressSanitizer: use-after-poison");
        APIDLLfreeTexture(handle);
        EXPECT_TRUE(__asan_address_is_poisoned(main));  // a freed block is closed
        volatile u8* freed = main;
        EXPECT_DEATH(*freed = 1, "AddressSanitizer: use-after-poison");
    }
    GTEST_FLAG_SET(death_test_style, style);
#endif
}
