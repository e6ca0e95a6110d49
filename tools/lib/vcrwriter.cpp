/*
 * Turns a text list of controller frames into Frame records, and such records into the bytes of a
 * recording. The two halves meet only in the Frame vector, so a caller parses first and then
 * writes.
 */
#include "tools/lib/vcrwriter.h"

#include <sstream>

#include "tools/lib/bytevec.h"

namespace vcr {

// Two frames give 8 + 2 x 24 = 56 bytes.
std::vector<uint8_t> writeRecording(const std::vector<Frame>& frames, uint32_t version) {
    std::vector<uint8_t> out;
    bytevec::putLE32(out, version);
    bytevec::putLE32(out, uint32_t(frames.size()));
    for (const Frame& f : frames) {
        bytevec::putLEFloat(out, f.duration);
        bytevec::putLEFloat(out, f.move);
        bytevec::putLEFloat(out, f.turn);
        bytevec::putLEFloat(out, f.look);
        bytevec::putLEFloat(out, f.strafe);
        bytevec::putLE32(out, f.buttons);
    }
    return out;
}

namespace {

// "0,3" gives bits 1 + 8 = 9; a repeated number changes nothing.
bool parseButtons(const std::string& word, uint32_t* bits) {
    *bits = 0;
    if (word == "-") return true;
    std::istringstream list(word);
    std::string item;
    while (std::getline(list, item, ',')) {
        std::istringstream s(item);
        int b;
        char extra;
        // Reading extra catches trailing characters, as in "3x".
        if (!(s >> b) || (s >> extra) || b < 0 || b >= kButtonCount) return false;
        *bits |= 1u << b;
    }
    // getline yields no empty item after a final comma, so "1," has to be refused here.
    return !word.empty() && word.back() != ',';
}

}  // namespace

bool parseRecordingText(const std::string& text, std::vector<Frame>* frames, std::string* error) {
    frames->clear();
    std::istringstream lines(text);
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        // Without a '#', find returns npos and substr keeps the whole line.
        std::istringstream s(line.substr(0, line.find('#')));
        std::string first;
        if (!(s >> first)) continue;
        // The first word was read only to detect a blank line; rewind to parse it as the duration.
        s.seekg(0);
        Frame f;
        std::string buttons, extra;
        if (!(s >> f.duration >> f.move >> f.turn >> f.look >> f.strafe >> buttons) || (s >> extra)) {
            *error = "line " + std::to_string(lineNo) + ": not \"duration move turn look strafe buttons\"";
            return false;
        }
        if (!parseButtons(buttons, &f.buttons)) {
            *error = "line " + std::to_string(lineNo) + ": buttons are logical buttons 0 to 27 separated by "
                     "commas, or -: " + buttons;
            return false;
        }
        frames->push_back(f);
    }
    return true;
}

}  // namespace vcr
