// Byte streams: file streams over the disc (text mode, refills, seeking,
// the three open-file slots), memory streams and the closed file output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/files/DOSIO.h"
#include "runtime/memory/heap.h"
#include "runtime/files/stream.h"
#include "tests/support/files_fixture.h"

namespace {

// Builds n repeatable bytes from a linear congruential generator, so the same n and seed give the
// same data on each run. The arithmetic is unsigned on purpose: it wraps modulo 2^32, where signed
// overflow would be undefined.
std::vector<unsigned char> pattern(int n, int seed) {
    std::vector<unsigned char> v(n);
    unsigned x = (unsigned)seed * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator have short periods. The
        // lowest byte would repeat every 256 steps, and a read that was off by 256 bytes would
        // then still compare equal.
        v[i] = (unsigned char)(x >> 16);
    }
    return v;
}

// Drains the stream up to the first negative result. Both -1 (end of input) and -2 (not open) end
// the loop, so a test that cares which one it was has to call getChar again.
std::vector<int> readAll(CInStream& s) {
    std::vector<int> out;
    for (int c; (c = s.getChar()) >= 0;) out.push_back(c);
    return out;
}

}  // namespace

TEST(FilesStream, LineEndsInTextAndBinaryMode) {
    ScratchDisc disc;
    disc.put("text\\ends.txt", std::string("a\r\nb\rc\n\r\n"));
    CInStreamFile text;
    ASSERT_EQ(text.open("text", "ends.txt", FILE_MODE_TEXT), 1);
    // Nine bytes give seven characters: each "\r\n" pair collapses to one line feed, the lone
    // carriage return after 'b' also becomes a line feed, and the plain line feed after 'c' passes
    // through.
    EXPECT_EQ(readAll(text), (std::vector<int>{'a', '\n', 'b', '\n', 'c', '\n', '\n'}));
    EXPECT_EQ(text.getChar(), -1);
    EXPECT_EQ(text.eof(), 1);

    CInStreamFile binary;
    // The same file is opened again while the text stream still holds it. The directory is now
    // part of the name and the case differs, so the lookup must accept a joined path and ignore
    // case.
    ASSERT_EQ(binary.open("TEXT\\ENDS.TXT", FILE_MODE_BINARY), 1);
    EXPECT_EQ(readAll(binary), (std::vector<int>{'a', '\r', '\n', 'b', '\r', 'c', '\n', '\r', '\n'}));
}

TEST(FilesStream, UngetLineFeedStepsBackOverTheCarriageReturn) {
    ScratchDisc disc;
    disc.put("u.txt", std::string("x\r\ny\rz"));
    CInStreamFile s;
    ASSERT_EQ(s.open("u.txt", FILE_MODE_TEXT), 1);
    EXPECT_EQ(s.getChar(), 'x');
    EXPECT_EQ(s.getChar(), '\n');
    // tell counts bytes on the disc, not characters delivered: 'x', the carriage return and the
    // line feed make 3 after only two getChar calls.
    EXPECT_EQ(s.tell(), 3);
    EXPECT_EQ(s.ungetChar('\n'), 1);
    EXPECT_EQ(s.tell(), 1);  // before the carriage return
    EXPECT_EQ(s.getChar(), '\n');
    EXPECT_EQ(s.getChar(), 'y');
    EXPECT_EQ(s.getChar(), '\n');  // lone carriage return
    EXPECT_EQ(s.ungetChar('\n'), 1);
    // Here the line feed came from a single byte, so the step back is one: the carriage return
    // lies at offset 4, reading it moved to 5, and ungetChar returns to 4.
    EXPECT_EQ(s.tell(), 4);
    // Only byte values can be put back. Refusing -1 matters to callers that hand a getChar result
    // straight back without looking for the end of input first.
    EXPECT_EQ(s.ungetChar(256), 0);
    EXPECT_EQ(s.ungetChar(-1), 0);
    s.seek(0, SEEK_FROM_START);
    EXPECT_EQ(s.ungetChar('x'), 0);  // at position 0
}

TEST(FilesStream, SeekLimitsAndEndResults) {
    ScratchDisc disc;
    disc.put("s.bin", std::string("0123456789"));
    CInStreamFile s;
    // An unopened stream answers with a different value per method: -2 from getChar and read, -1
    // from tell and eof, 0 from seek. The null buffer shows that read must find the stream closed
    // before it stores anything.
    EXPECT_EQ(s.getChar(), -2);
    EXPECT_EQ(s.read(nullptr, 1), -2);
    EXPECT_EQ(s.tell(), -1);
    EXPECT_EQ(s.eof(), -1);
    EXPECT_EQ(s.seek(0, 0), 0);
    ASSERT_EQ(s.open("s.bin", FILE_MODE_BINARY), 1);
    EXPECT_EQ(s.getLength(), 10);
    // The length itself is a valid position, one past the last byte. Position 11 is refused, and
    // the failed seek leaves the stream at 10.
    EXPECT_EQ(s.seek(10, SEEK_FROM_START), 1);
    EXPECT_EQ(s.getChar(), -1);
    EXPECT_EQ(s.peek(), -1);
    EXPECT_EQ(s.seek(11, SEEK_FROM_START), 0);
    EXPECT_EQ(s.tell(), 10);
    EXPECT_EQ(s.seek(-3, SEEK_FROM_END), 1);
    EXPECT_EQ(s.peek(), '7');
    EXPECT_EQ(s.getChar(), '7');
    // peek left the position at 7 and getChar moved it to 8, so -8 from the current position lands
    // on 0.
    EXPECT_EQ(s.seek(-8, SEEK_FROM_CURRENT), 1);
    EXPECT_EQ(s.getChar(), '0');
    EXPECT_EQ(s.seek(0, 3), 0);
    // Zero-filled because read stores raw bytes; the terminator that the string comparison needs
    // comes from here.
    char buf[16] = {};
    s.seek(6, SEEK_FROM_START);
    EXPECT_EQ(s.read(buf, 16), 4);  // clamped to what is left
    EXPECT_STREQ(buf, "6789");
    // At the end of the file read gives -1, not a count of 0.
    EXPECT_EQ(s.read(buf, 1), -1);
    EXPECT_EQ(s.close(), 1);
    EXPECT_EQ(s.ok(), 0);
}

TEST(FilesStream, MissingFileOpensNothing) {
    ScratchDisc disc;
    CInStreamFile s;
    EXPECT_EQ(s.open("nowhere\\missing.txt", FILE_MODE_TEXT), 0);
    EXPECT_EQ(s.ok(), 0);
}

// An entry inside a larger holder file, starting at an offset that is not a
// multiple of 32 and longer than two read buffers: every byte arrives in
// order through getChar, peek and reads that straddle the refill boundary.
TEST(FilesStream, UnalignedEntryAcrossRefills) {
    ScratchDisc disc;
    const int holderSize = 3 * CInStreamFile::kBufferSize + 1000;
    std::vector<unsigned char> bytes = pattern(holderSize, 7);
    disc.put("holder.bin", bytes);
    SFileInfo holder;
    holder.setName(nullptr, "holder.bin");
    ASSERT_TRUE(getLocalFileInfo(&holder));

    // Copied after the lookup, so the entry starts from whatever that stored in holder. Only the
    // window changes: 77 is 2 * 32 + 13, and the entry ends at 2 * kBufferSize + 578, well inside
    // the holder.
    SFileInfo entry = holder;
    entry.offset = 77;
    entry.length = 2 * CInStreamFile::kBufferSize + 501;
    CInStreamFile s;
    ASSERT_EQ(s.open(entry, FILE_MODE_BINARY), 1);
    EXPECT_EQ(s.getChar(), bytes[77]);
    std::vector<unsigned char> got(entry.length);
    got[0] = bytes[77];
    int pos = 1;
    int step = 1;
    while (pos < entry.length) {
        // Each third step takes one byte through peek and getChar; the others ask for 40037,
        // 40074, 40148 and so on. The changing sizes keep the reads from settling into a fixed
        // pattern relative to the buffer.
        int want = step % 3 == 0 ? 1 : 40000 + step * 37;
        if (want == 1) {
            int p = s.peek();
            int c = s.getChar();
            ASSERT_EQ(p, c);
            got[pos++] = (unsigned char)c;
        } else {
            int n = s.read(got.data() + pos, want);
            // Stops the test on an error or early end, since a count of 0 would loop forever. The
            // last request may exceed what is left; read then stops at the entry's end, which is
            // also the end of got.
            ASSERT_GT(n, 0);
            pos += n;
        }
        ++step;
    }
    EXPECT_EQ(s.getChar(), -1);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 77));
    // Seeking back across a refill boundary reads the right byte again.
    ASSERT_EQ(s.seek(CInStreamFile::kBufferSize - 1, SEEK_FROM_START), 1);
    // Positions count from the start of the entry, so the holder offset of 77 is added on the
    // expected side.
    EXPECT_EQ(s.getChar(), bytes[77 + CInStreamFile::kBufferSize - 1]);
    EXPECT_EQ(s.getChar(), bytes[77 + CInStreamFile::kBufferSize]);
    ASSERT_EQ(s.seek(5, SEEK_FROM_START), 1);
    EXPECT_EQ(s.getChar(), bytes[82]);
}

TEST(FilesStream, TextModeCarriageReturnAtTheRefillBoundary) {
    ScratchDisc disc;
    // Makes the carriage return the last of the first kBufferSize bytes and the line feed the
    // first byte after them, so recognising the pair needs data from two refills.
    std::string text(CInStreamFile::kBufferSize - 1, 'a');
    text += "\r\nb";
    disc.put("edge.txt", text);
    CInStreamFile s;
    ASSERT_EQ(s.open("edge.txt", FILE_MODE_TEXT), 1);
    char line[64];
    ASSERT_EQ(s.skipLine(1), 1);
    // kBufferSize - 1 letters plus both bytes of the line end. If the pair were taken as two line
    // ends, the position would be one less and the next getLine would give an empty line instead
    // of "b".
    EXPECT_EQ(s.tell(), CInStreamFile::kBufferSize + 1);
    EXPECT_EQ(s.getLine(line, sizeof(line)), 1);
    EXPECT_STREQ(line, "b");
    EXPECT_EQ(s.getLine(line, sizeof(line)), -1);
}

TEST(FilesStream, GetLineBoundsAndResults) {
    // The length 24 leaves out the literal's terminator, so the last line ends at the end of
    // input.
    CInStreamMemory m("first line\r\nsecond\nthird", 24);
    char one[1] = {'x'};
    EXPECT_EQ(m.getLine(one, 1), 0);  // stores nothing, consumes the line
    EXPECT_EQ(one[0], 0);
    char small[4];
    // The result counts the characters stored, not the line's length: "second" has six, but three
    // and a terminator fill the buffer. The rest of the line is dropped, so the next call starts
    // at "third".
    EXPECT_EQ(m.getLine(small, sizeof(small)), 3);
    EXPECT_STREQ(small, "sec");
    EXPECT_EQ(m.getLine(small, sizeof(small)), 3);  // last line, no line feed
    EXPECT_STREQ(small, "thi");
    EXPECT_EQ(m.getLine(small, sizeof(small)), -1);
    CInStreamMemory closed;
    EXPECT_EQ(closed.getLine(small, sizeof(small)), -2);
    EXPECT_EQ(closed.skipLine(1), -2);
    CInStreamMemory lines("a\nb\nc\n", 6);
    EXPECT_EQ(lines.skipLine(2), 2);
    EXPECT_EQ(lines.getChar(), 'c');
    // Only the line feed after 'c' is left. One line could still be skipped, but running into the
    // end gives -1 instead of a partial count.
    EXPECT_EQ(lines.skipLine(3), -1);
}

TEST(FilesStream, FourthOpenFileIsFatal) {
    ScratchDisc disc;
    disc.put("f.txt", std::string("x"));
    // EXPECT_EXIT runs this in a child process, so the three slots it fills stay free in the test
    // program itself.
    auto openFour = [] {
        CInStreamFile files[4];
        for (CInStreamFile& f : files) f.open("f.txt", FILE_MODE_TEXT);
    };
    EXPECT_EXIT(openFour(), testing::ExitedWithCode(10), "Too many files open, can't open f.txt");
}

TEST(FilesStream, ClosingFreesTheSlot) {
    ScratchDisc disc;
    disc.put("f.txt", std::string("x"));
    CInStreamFile a, b, c;
    // Three streams need all the slots, so a slot not given back by close or by reopening b would
    // make a later open fatal. Several rounds also catch a loss that shows only on reuse.
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(a.open("f.txt", FILE_MODE_TEXT), 1);
        ASSERT_EQ(b.open("f.txt", FILE_MODE_TEXT), 1);  // reopening closes first
        ASSERT_EQ(b.open("f.txt", FILE_MODE_TEXT), 1);
        ASSERT_EQ(c.open("f.txt", FILE_MODE_TEXT), 1);
        a.close();
        b.close();
        c.close();
    }
}

TEST(FilesStream, MemoryInput) {
    const unsigned char data[] = {0xFF, 'a', 0};
    CInStreamMemory m(data, 3);
    // 0xFF must arrive as 255. Taken as a signed char it would become -1 and look like the end of
    // input.
    EXPECT_EQ(m.peek(), 0xFF);
    EXPECT_EQ(m.getChar(), 0xFF);  // bytes are unsigned
    EXPECT_EQ(m.ungetChar(0xFF), 1);
    EXPECT_EQ(m.seek(3, 0), 1);
    EXPECT_EQ(m.getChar(), -1);
    EXPECT_EQ(m.seek(4, 0), 0);
    EXPECT_EQ(m.seek(0, 7), 0);
    m.close();
    // A closed memory stream answers seek with -2, unlike a closed file stream, which gives 0.
    EXPECT_EQ(m.seek(0, 0), -2);
    EXPECT_EQ(m.getChar(), -2);

    // attach hands the block over to the stream, so it has to come from ourMalloc to match the
    // release in close. The array given to the constructor above is on the stack and stays the
    // caller's.
    void* owned = ourMalloc(8);
    memcpy(owned, "owned!!", 8);
    CInStreamMemory o;
    o.attach(owned, 8);
    char buf[8];
    EXPECT_EQ(o.read(buf, 8), 8);
    EXPECT_STREQ(buf, "owned!!");
    o.close();  // frees the block (checked by the leak checker)
}

TEST(FilesStream, MemoryOutputFixedThenGrowable) {
    char fixed[5];
    COutStreamMemory m(fixed, sizeof(fixed));
    EXPECT_EQ(m.write("abc", 3), 3);
    // A write that fits in part returns the part, 5 - 3 = 2. Only when no room is left does the
    // result become -1.
    EXPECT_EQ(m.write("defg", 4), 2);  // only what fits
    EXPECT_EQ(m.putChar('x'), -1);
    EXPECT_EQ(m.write("y", 1), -1);
    EXPECT_EQ(memcmp(fixed, "abcde", 5), 0);
    EXPECT_EQ(m.seek(6, 0), 0);
    EXPECT_EQ(m.seek(-1, 2), 1);
    EXPECT_EQ(m.tell(), 4);

    m.close();  // from now on growable
    std::string expect;
    for (int i = 0; i < 100000; ++i) {
        // putChar reports success as 0, not as the character written.
        ASSERT_EQ(m.putChar('a' + i % 26), 0);
        expect += (char)('a' + i % 26);
    }
    EXPECT_EQ(m.write(expect.data(), 50000), 50000);
    expect.append(expect.data(), 50000);
    EXPECT_EQ(m.getHighWater(), 150000);
    EXPECT_GE(m.getCapacity(), 150000);
    // The text must start at offset 0, so close has also reset the position that the seek above
    // left at 4.
    EXPECT_EQ(memcmp(m.getBuffer(), expect.data(), expect.size()), 0);
    EXPECT_EQ(m.printf("%05d|%s", 42, "z"), 7);
    EXPECT_EQ(memcmp(m.getBuffer() + 150000, "00042|z", 7), 0);
}

// Callers that log to a file must cope with these results: open gives 0 in both forms, writing and
// printf give -2, and close still reports 1 although nothing was open.
TEST(FilesStream, FileOutputNeverOpens) {
    COutStreamFile f;
    EXPECT_EQ(f.open("errorlog.txt", "at"), 0);
    EXPECT_EQ(f.open("logs", "errorlog.txt", "at"), 0);
    EXPECT_EQ(f.isOpen(), 0);
    EXPECT_EQ(f.putChar('x'), -2);
    EXPECT_EQ(f.write("x", 1), -2);
    EXPECT_EQ(f.tell(), -1);
    EXPECT_EQ(f.seek(0, 0), 0);
    EXPECT_EQ(f.printf("Msg: %s\n", "lost"), -2);
    EXPECT_EQ(f.close(), 1);
}
