// Byte order of stored data: every reader and writer against the bytes a value
// is stored as, at every alignment, and the in-place reversals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/os/byteorder.h"

namespace {

// Checks the byte-order readers, writers and swaps against byte patterns written out by hand. A
// table gives each value with its stored form in both orders, and readWord and writeWord pick the
// function for an order and size, so one loop covers them at offsets 0 to 3. The float functions
// are then compared with the 32-bit writers, which makes the word test the base for the float
// test. The swaps are checked on fixed values.
struct Word {
    uint32_t value;
    int size;  // 2 or 4 bytes
    // A 2-byte entry fills only the first two places; the rest are zero and are not compared,
    // since the loops stop at size.
    uint8_t le[4], be[4];
};

const Word kWords[] = {
    {0x0000, 2, {0x00, 0x00}, {0x00, 0x00}},
    {0x1234, 2, {0x34, 0x12}, {0x12, 0x34}},
    {0x00FF, 2, {0xFF, 0x00}, {0x00, 0xFF}},
    {0x8001, 2, {0x01, 0x80}, {0x80, 0x01}},
    {0xFFFF, 2, {0xFF, 0xFF}, {0xFF, 0xFF}},
    {0x00000000, 4, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
    {0x12345678, 4, {0x78, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0x78}},
    {0x000000FF, 4, {0xFF, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0xFF}},
    {0x00010000, 4, {0x00, 0x00, 0x01, 0x00}, {0x00, 0x01, 0x00, 0x00}},
    {0xFF000000, 4, {0x00, 0x00, 0x00, 0xFF}, {0xFF, 0x00, 0x00, 0x00}},
    {0x80000001, 4, {0x01, 0x00, 0x00, 0x80}, {0x80, 0x00, 0x00, 0x01}},
    {0xFFFFFFFF, 4, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
};

uint32_t readWord(bool little, int size, const void* p) {
    if (size == 2) return little ? byteorder::readLE16(p) : byteorder::readBE16(p);
    return little ? byteorder::readLE32(p) : byteorder::readBE32(p);
}
// The 2-byte table values fit in 16 bits, so the casts lose nothing.
void writeWord(bool little, int size, void* p, uint32_t v) {
    if (size == 2) little ? byteorder::writeLE16(p, uint16_t(v)) : byteorder::writeBE16(p, uint16_t(v));
    else little ? byteorder::writeLE32(p, v) : byteorder::writeBE32(p, v);
}

// Lets the tests compare bits instead of floats: a NaN is unequal to itself and -0 equals 0, so ==
// would give wrong answers for both.
uint32_t bitsOf(float f) {
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
}
float floatOf(uint32_t b) {
    float f;
    memcpy(&f, &b, sizeof f);
    return f;
}

// This byte occurs in no table entry, so a stray write over a guard byte shows up.
constexpr uint8_t kGuard = 0xA5;

TEST(ByteOrder, WordsAreStoredInTheirNamedOrderAtEveryAlignment) {
    for (const Word& w : kWords)
        for (bool little : {true, false})
            for (int offset = 0; offset < 4; ++offset) {
                SCOPED_TRACE(testing::Message() << std::hex << w.value << (little ? " LE" : " BE") << " at +"
                                                << offset);
                const uint8_t* stored = little ? w.le : w.be;
                // The writer sets exactly its bytes, none before or after.
                std::vector<uint8_t> buf(offset + w.size + 1, kGuard);
                writeWord(little, w.size, buf.data() + offset, w.value);
                for (int i = 0; i < int(buf.size()); ++i) {
                    // For size 2 at offset 3 the buffer has 6 bytes: 3 and 4 hold the value, while
                    // 0 to 2 and 5 must still be the guard.
                    const bool inside = i >= offset && i < offset + w.size;
                    EXPECT_EQ(buf[i], inside ? stored[i - offset] : kGuard) << "byte " << i;
                }
                // The reader takes the value back from a buffer that ends with
                // its last byte (a sanitized run catches a read past it).
                std::vector<uint8_t> exact(offset + w.size, kGuard);
                memcpy(exact.data() + offset, stored, w.size);
                EXPECT_EQ(readWord(little, w.size, exact.data() + offset), w.value);
            }
}

TEST(ByteOrder, FloatsKeepEveryBitInBothOrders) {
    // 1, -2, -0, infinity, the smallest denormal and a quiet NaN with a payload.
    const uint32_t kBits[] = {0x3F800000, 0xC0000000, 0x80000000, 0x7F800000, 0x00000001, 0x7FC00001};
    for (uint32_t bits : kBits)
        for (int offset = 0; offset < 4; ++offset) {
            SCOPED_TRACE(testing::Message() << std::hex << bits << " at +" << offset);
            const float f = floatOf(bits);
            std::vector<uint8_t> le(offset + 4), be(offset + 4), word(4);
            byteorder::writeLEFloat(le.data() + offset, f);
            byteorder::writeLE32(word.data(), bits);
            // word holds the same bits stored by the integer writer, so the float must land as
            // identical bytes.
            EXPECT_EQ(memcmp(le.data() + offset, word.data(), 4), 0);
            EXPECT_EQ(bitsOf(byteorder::readLEFloat(le.data() + offset)), bits);
            byteorder::writeBEFloat(be.data() + offset, f);
            byteorder::writeBE32(word.data(), bits);
            EXPECT_EQ(memcmp(be.data() + offset, word.data(), 4), 0);
            EXPECT_EQ(bitsOf(byteorder::readBEFloat(be.data() + offset)), bits);
        }
}

TEST(ByteOrder, SwapsReverseTheBytesInPlace) {
    EXPECT_EQ(byteorder::swap16(0x1234), 0x3412);
    EXPECT_EQ(byteorder::swap16(0x00FF), 0xFF00);
    EXPECT_EQ(byteorder::swap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(byteorder::swap32(0x000000FFu), 0xFF000000u);
    EXPECT_EQ(byteorder::swap32(0x00010000u), 0x00000100u);
    // A float swapped twice is itself again, including when the swapped bits
    // are a signalling NaN.
    struct Case { uint32_t bits, swapped; };
    // 0x0100807F swaps to 0x7F800001, a signalling NaN. If a float load or copy turned it quiet,
    // bit 0x00400000 would be set and the second swap would give 0x0100C07F instead of the start
    // value.
    const Case cases[] = {{0x3F800000, 0x0000803F}, {0x0100807F, 0x7F800001}, {0x12345678, 0x78563412}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        float f = floatOf(c.bits);
        byteorder::swapFloat(f);
        EXPECT_EQ(bitsOf(f), c.swapped);
        byteorder::swapFloat(f);
        EXPECT_EQ(bitsOf(f), c.bits);
    }
}

}  // namespace
