// The message table: tag and text pairs of the console's language, sorted by
// tag, all strings in one heap block.
#include "runtime/files/message.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"

// Loads tag and text pairs from a message file, answers lookups by tag, and unscrambles texts in
// place. initMessage drops the old table and reads the file twice, first to count and measure,
// then to copy the strings into memBlock. It then sorts tagList and textList together, an order
// the binary search in messageLookup depends on. Both lists point into memBlock, so killMessage
// makes texts returned from the table invalid. decryptMessage does not use the table and works on
// a writable buffer from the caller.
#define MSG_GTFO(...)                  \
    do {                               \
        gtfoSourceFile = "NewMsg";     \
        gtfoSourceLine = __LINE__;     \
        reallyGTFO(__VA_ARGS__);       \
    } while (0)

namespace {
const char* tagList[kMaxMessages];
const char* textList[kMaxMessages];
int messageCount;
char* memBlock;

inline bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

const char* getLanguageCode(int language) {
    switch (language) {
        case kLanguageEnglish: return "EN";
        case kLanguageFrench: return "FR";
        case kLanguageItalian: return "IT";
        case kLanguageSpanish: return "ES";
        case kLanguageGerman: return "DE";
        case kLanguageJapanese: return "JA";
        default: return "??";
    }
}

const char* getPlatformCode(int platform) {
    switch (platform) {
        case kPlatformWindows: return "W32";
        case kPlatformMac: return "MAC";
        case kPlatformPS2: return "PS2";
        case kPlatformXbox: return "XBX";
        case kPlatformConsole: return "VIZ";
        default: return "???";
    }
}

// Reads one quoted string and leaves the stream just after the closing quote. max includes the
// terminator, and line serves only the error texts.
void readString(CInStreamFile& stream, char* out, int max, int line) {
    int c = stream.getChar();
    while (c >= 0 && isSpace(c)) c = stream.getChar();
    if (c != '"') MSG_GTFO("Error reading message file on line %d", line);
    int n = 0;
    for (;;) {
        c = stream.getChar();
        // The end of the stream and raw control characters are errors, so a line break inside a
        // text must be written as \n.
        if (c < 0 || (c < 32)) MSG_GTFO("Error reading message file on line %d", line);
        if (c == '"') break;
        if (c == '\\') {
            int e = stream.getChar();
            // A double quote has no escape, so a backslash before it is fatal and a text cannot
            // contain one.
            switch (e) {
                case 't': c = '\t'; break;
                case 'n': c = '\n'; break;
                case '\'': c = '\''; break;
                case '\\': c = '\\'; break;
                default:
                    if (e < 32) MSG_GTFO("Error reading message file on line %d", line);
                    MSG_GTFO("Unknown character excape sequence \\%c in message file on line %d", e, line);
            }
        }
        if (n >= max - 1) MSG_GTFO("Message too long on line %d", line);
        out[n++] = (char)c;
    }
    out[n] = 0;
}

void killMessage() {
    delete[] memBlock;
    memBlock = nullptr;
    // With a count of zero, the old pointers left in tagList and textList are no longer reached.
    messageCount = 0;
}

void initMessage(const char* fileName) {
    // The old table goes first, so when the new file is missing or empty, lookups return the tags
    // themselves.
    killMessage();
    int length = dosFileLength(nullptr, fileName);
    if (length <= 0) return;
    CInStreamFile in;
    if (!in.open(fileName, FILE_MODE_BINARY)) return;

    // Starting at -1 makes a version that cannot be parsed fail the test for 0.
    int version = -1, doubleByte = 0;
    char fontName[256] = {};
    in.skipLine(1);
    in.scanf("%d\n", &version);
    if (version != 0) MSG_GTFO("Unknown message file version");
    in.skipLine(1);
    in.scanf("%d\n", &doubleByte);
    in.skipLine(1);
    in.scanf("\"%255[^\"]\"\n", fontName);
    const int start = in.tell();

    // Static, so the two buffers take no stack space.
    static char tag[kMaxMessageLength];
    static char text[kMaxMessageLength];
    int bytes = 0;
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        in.seek(start, SEEK_FROM_START);
        int line = 7;
        char* fill = memBlock;
        for (;; ++line) {
            // White space is skipped before the end test, so blank lines at the end of the file
            // are not taken for a broken pair.
            in.scanf(" ");
            if (in.tell() >= length || in.eof()) break;
            readString(in, tag, sizeof(tag), line);
            in.scanf(" , ");
            readString(in, text, sizeof(text), line);
            // The terminators are counted too: "OK" and "Yes" take 3 + 4 = 7 bytes.
            int tagBytes = (int)strlen(tag) + 1, textBytes = (int)strlen(text) + 1;
            if (pass == 0) {
                if (count == kMaxMessages) MSG_GTFO("Too many messages in %s", fileName);
                ++count;
                bytes += tagBytes + textBytes;
            } else {
                // The second pass must not exceed what the first measured, or the copies would run
                // past the block.
                if (messageCount >= count || fill + tagBytes + textBytes > memBlock + bytes)
                    MSG_GTFO("Error reading message file on line %d", line);
                memcpy(fill, tag, tagBytes);
                tagList[messageCount] = fill;
                fill += tagBytes;
                memcpy(fill, text, textBytes);
                textList[messageCount] = fill;
                fill += textBytes;
                ++messageCount;
            }
        }
        if (pass == 0) {
            // A file without pairs ends here with nothing allocated and an empty table.
            if (count == 0) break;
            memBlock = new (std::nothrow) char[bytes];
            if (!memBlock) MSG_GTFO("Out of memory");
        }
    }
    in.close();

    // Exchange sort by tag in byte order.
    for (int i = 0; i < messageCount; ++i)
        for (int j = i + 1; j < messageCount; ++j)
            if (strcmp(tagList[j], tagList[i]) < 0) {
                // Both lists are swapped together, so that a tag and its text keep the same index.
                const char* t = tagList[i];
                tagList[i] = tagList[j];
                tagList[j] = t;
                t = textList[i];
                textList[i] = textList[j];
                textList[j] = t;
            }
}

int getMessageCount() { return messageCount; }

const char* messageLookup(const char* tag) {
    if (!tag) return tag;
    // An empty table gives hi = -1, so the loop is skipped.
    int lo = 0, hi = messageCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(tag, tagList[mid]);
        if (c == 0) return textList[mid];
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    // An unknown tag is returned as its own text; this is the caller's pointer, not one into
    // memBlock.
    return tag;
}

// ---------------------------------------------------------------------------
// Scrambled texts: BEGIN, the initial mask as two hex digits (01 to FE), one
// hex pair per character, a checksum pair, END. Each character is its pair
// XOR the running mask; the mask then becomes (mask x 33 + character + 0x5B)
// mod 256 (0 becomes 0xA5); the checksum is the sum of the characters mod
// 256 XOR the final mask. tools/lib/msgscramble.cpp writes such texts.

namespace {
int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

void decryptMessage(char* text) {
    static const char kBegin[] = ENCRYPTED_MESSAGE_BEGIN;
    static const char kEnd[] = ENCRYPTED_MESSAGE_END;
    // A text without the begin marker is left as it is, so plain texts can be passed too.
    if (!text || strncmp(text, kBegin, sizeof(kBegin) - 1) != 0) return;
    const char* p = text + sizeof(kBegin) - 1;
    // The second digit is read only when the first is valid, so a text that ends here is not read
    // past its terminator.
    int hi = hexValue((u8)p[0]), lo = hi >= 0 ? hexValue((u8)p[1]) : -1;
    if (hi < 0 || lo < 0) {
        if (!p[0] || !p[1]) MSG_GTFO("decryptMessage - premature null terminator!");
        MSG_GTFO("decryptMessage - invalid initial mask value!");
    }
    unsigned mask = (unsigned)(hi * 16 + lo);
    if (mask == 0 || mask == 0xFF) MSG_GTFO("decryptMessage - invalid initial mask value!");
    p += 2;
    // The payload runs up to the end marker; the last pair is the checksum.
    const char* end = p;
    while (hexValue((u8)*end) >= 0) ++end;
    // The scan above stops at the first character that is not a hex digit, so the end marker must
    // not begin with one.
    const size_t endLength = sizeof(kEnd) - 1;
    if (strncmp(end, kEnd, endLength) != 0) {
        size_t rest = strlen(end);
        // A text that breaks off partway through the marker is reported as cut short, not as
        // damaged.
        if (rest < endLength && strncmp(end, kEnd, rest) == 0)
            MSG_GTFO("decryptMessage - premature null terminator!");
        MSG_GTFO("decryptMessage - error decrypting text!");
    }
    long digits = end - p;
    if (digits < 2 || digits % 2) MSG_GTFO("decryptMessage - error decrypting text!");
    // The plain text is written over the input. Each character comes from two digits, so out stays
    // behind p.
    char* out = text;
    unsigned sum = 0;
    // Stops one pair early, leaving the checksum: 6 digits are two characters and a checksum.
    for (; p + 2 < end; p += 2) {
        int a = hexValue((u8)p[0]), b = hexValue((u8)p[1]);
        if (a < 0 || b < 0) MSG_GTFO("decryptMessage - error decrypting text!");
        unsigned plain = (unsigned)(a * 16 + b) ^ mask;
        // A zero character would end the plain text early, so it is refused.
        if (plain == 0) MSG_GTFO("decryptMessage - premature null terminator!");
        *out++ = (char)plain;
        sum += plain;
        // With mask 0x10, the pair 51 gives 0x41, and the next mask is (16 x 33 + 65 + 91) mod 256
        // = 0xAC. If the text ended there, the checksum pair would be 0x41 XOR 0xAC = ED.
        mask = (mask * 33 + plain + 0x5B) & 0xFF;
        if (mask == 0) mask = 0xA5;
    }
    // By now the front of the buffer already holds plain text, so a wrong checksum is found only
    // after the input has been overwritten.
    int a = hexValue((u8)p[0]), b = hexValue((u8)p[1]);
    if (a < 0 || b < 0 || (unsigned)(a * 16 + b) != ((sum & 0xFF) ^ mask))
        MSG_GTFO("decryptMessage - error decrypting text!");
    // What follows the end marker stays after the plain text.
    memmove(out, end + sizeof(kEnd) - 1, strlen(end + sizeof(kEnd) - 1) + 1);
}
