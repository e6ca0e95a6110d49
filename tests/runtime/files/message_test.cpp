// The message table and the scrambled texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/files/message.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/podwriter.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Loads message lists into the global table and looks texts up by tag, then checks the scrambled
// texts, which need no table. The fixture writes a list to a scratch disc, hands its path to
// initMessage and empties the table after each test with killMessage. The lists and scrambled
// texts mostly come from podwriter, so the reader is checked against the writer, and damaged forms
// are made by hand from good ones. Fatal cases run in EXPECT_EXIT, in a process of their own, so
// they leave the table of the running test as it was.
class FilesMessage : public testing::Test {
protected:
    void TearDown() override { killMessage(); }
    // May be called again within a test without killMessage in between; the count must then
    // reflect the new file.
    void load(const std::string& text) {
        disc.put("EN\\msglist.txt", text);
        initMessage("EN\\msglist.txt");
    }
    ScratchDisc disc;
};

std::string header() { return podwriter::writeMessageList({}); }

}  // namespace

TEST_F(FilesMessage, LookupIsExactAndEscapesAreRead) {
    // The tags are not in sorted order here, and the last pair is added by hand to put spaces
    // before the comma and a line end and a tab after it.
    load(podwriter::writeMessageList({{"Start", "D\xE9marrer"},
                                      {"Two lines", "first\nsecond"},
                                      {"Tabs", "a\tb 'q' back\\slash"},
                                      {"Alpha", "A"}}) +
         "\"Spaced\"  ,\r\n\t \"S\"\r\n");
    EXPECT_EQ(getMessageCount(), 5);
    EXPECT_STREQ(messageLookup("Start"), "D\xE9marrer");
    EXPECT_STREQ(messageLookup("Two lines"), "first\nsecond");
    EXPECT_STREQ(messageLookup("Tabs"), "a\tb 'q' back\\slash");
    EXPECT_STREQ(messageLookup("Alpha"), "A");
    EXPECT_STREQ(messageLookup("Spaced"), "S");
    // Comparing two char pointers checks the address, not the letters: a failed lookup must return
    // the very pointer it was given.
    const char* tag = "start";
    EXPECT_EQ(messageLookup(tag), tag);  // case matters: the tag itself comes back
    EXPECT_EQ(messageLookup("Zzz"), std::string("Zzz"));
}

TEST_F(FilesMessage, MissingOrEmptyFileLeavesTheTableEmpty) {
    initMessage("FR\\msglist.txt");
    EXPECT_EQ(getMessageCount(), 0);
    EXPECT_STREQ(messageLookup("Start"), "Start");
    load("");
    EXPECT_EQ(getMessageCount(), 0);
    load(header());
    EXPECT_EQ(getMessageCount(), 0);
}

TEST_F(FilesMessage, AtMost1024Pairs) {
    Pairs pairs;
    // Tags 0 to 1023 fill the table exactly. As text "tag1023" sorts before "tag512", so the tags
    // are not in sorted order when they are added.
    for (int i = 0; i < kMaxMessages; ++i) pairs.push_back({"tag" + std::to_string(i), "text" + std::to_string(i)});
    load(podwriter::writeMessageList(pairs));
    EXPECT_EQ(getMessageCount(), kMaxMessages);
    EXPECT_STREQ(messageLookup("tag0"), "text0");
    EXPECT_STREQ(messageLookup("tag1023"), "text1023");
    EXPECT_STREQ(messageLookup("tag512"), "text512");
    pairs.push_back({"one more", "x"});
    std::string text = podwriter::writeMessageList(pairs);
    // The dot in "EN.msglist" matches the backslash of the path, which would otherwise need
    // escaping in the pattern.
    EXPECT_EXIT(load(text), testing::ExitedWithCode(10), "Too many messages in EN.msglist\\.txt");
}

TEST_F(FilesMessage, FormatErrorsAreFatalWithTheLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"version", "Version\n1\n", "Unknown message file version"},
        {"raw line end", header() + "\"a\", \"b\"\n\"split\n text\", \"c\"\n", "Error reading message file on line 8"},
        {"no quote", header() + "\"a\", b\n", "Error reading message file on line 7"},
        {"unknown escape", header() + "\"a\\q\", \"b\"\n", "Unknown character excape sequence .q in message file on line 7"},
        {"too long", header() + "\"a\", \"" + std::string(kMaxMessageLength, 'x') + "\"\n", "Message too long on line 7"},
        {"end of file", header() + "\"a\", \"b", "Error reading message file on line 7"},
        {"tag only", header() + "\"a\"", "Error reading message file on line 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(load(c.text), testing::ExitedWithCode(10), c.message);
    }
}

TEST(FilesMessageCodes, LanguageAndPlatformCodes) {
    const char* languages[] = {"??", "EN", "FR", "IT", "ES", "DE", "JA", "??"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(getLanguageCode(i), languages[i]);
    EXPECT_STREQ(getPlatformCode(5), "VIZ");
    EXPECT_STREQ(getPlatformCode(1), "W32");
    EXPECT_STREQ(getPlatformCode(9), "???");
}

TEST(FilesMessageScramble, RoundTrips) {
    const char* texts[] = {"A", "Unlock everything", "aaaaaaaaaaaaaaaa", "\xE9t\xE9 \x99 ~!@#$%^&*()", "line\nbreak"};
    for (const char* plain : texts) {
        // 0x01 and 0xFE are the outermost masks tried, because 00 and FF are refused as initial
        // masks in the next test.
        for (unsigned mask : {0x01u, 0x5Au, 0xFEu}) {
            std::string s = podwriter::scrambleMessage(plain, mask);
            // A short text could turn up by chance among the hex digits, as "A" is one itself, so
            // only longer texts are searched for.
            if (strlen(plain) > 3) {
                EXPECT_EQ(s.find(plain), std::string::npos);
            }
            // decryptMessage works in place, so it needs a writable copy that ends in a zero.
            std::vector<char> buffer(s.begin(), s.end());
            buffer.push_back(0);
            decryptMessage(buffer.data());
            EXPECT_STREQ(buffer.data(), plain);
        }
    }
    // Only the part between the marks is decoded; what follows the end mark must close up behind
    // the plain text.
    std::string withTail = podwriter::scrambleMessage("code", 0x33) + " tail";
    decryptMessage(withTail.data());
    EXPECT_STREQ(withTail.c_str(), "code tail");
    char plainText[] = "not scrambled";
    decryptMessage(plainText);
    EXPECT_STREQ(plainText, "not scrambled");
}

TEST(FilesMessageScramble, DamagedTextsAreFatal) {
    std::string good = podwriter::scrambleMessage("secret", 0x42);
    const std::string begin = ENCRYPTED_MESSAGE_BEGIN;
    struct Case {
        std::string text;
        const char* message;
    };
    std::string flipped = good;
    // After the begin mark come two hex digits of mask and two for each character, so offset 4 is
    // the first digit of the second character. The swap gives another valid digit, so the failure
    // does not come from a bad digit.
    flipped[begin.size() + 4] = flipped[begin.size() + 4] == '0' ? '1' : '0';
    std::string zero = podwriter::scrambleMessage("ab", 0x42);
    zero.replace(begin.size() + 4, 2, "00");  // 'b' XOR its mask would be needed; 00 XOR mask gives the mask
    // The first three cases replace only the two mask digits. "42ZZ00" has a pair that is not hex,
    // and "42123" leaves the single digit 3 before the end mark.
    const Case cases[] = {
        {begin + "00" + good.substr(begin.size() + 2), "invalid initial mask value"},
        {begin + "FF" + good.substr(begin.size() + 2), "invalid initial mask value"},
        {begin + "G1" + good.substr(begin.size() + 2), "invalid initial mask value"},
        {begin + "4", "premature null terminator"},
        {good.substr(0, good.size() - 10), "premature null terminator"},
        {flipped, "error decrypting text"},
        {begin + "42ZZ00" + ENCRYPTED_MESSAGE_END, "error decrypting text"},
        {begin + "42123" + ENCRYPTED_MESSAGE_END, "error decrypting text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EXIT(decryptMessage(text.data()), testing::ExitedWithCode(10),
                    std::string("decryptMessage - ") + c.message);
    }
    // A zero character inside the text.
    unsigned mask = 0x42;
    // Mask 42 followed by the pair 42 decodes to 0x42 XOR 0x42 = 0, which must be reported as an
    // early terminator and not as a decrypting error.
    std::string nul = begin + "42";
    char hex[3];
    snprintf(hex, sizeof(hex), "%02X", mask);  // 0 XOR mask = mask
    nul += hex;
    nul += "00";
    nul += ENCRYPTED_MESSAGE_END;
    EXPECT_EXIT(decryptMessage(nul.data()), testing::ExitedWithCode(10), "decryptMessage - premature null terminator");
}
