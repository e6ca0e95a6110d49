// The text descriptions the tools read (models, skinned models, skeletons,
// levels): one keyword line at a time, words after '#' ignored, blank lines
// skipped, and every problem reported as "line N: why".
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace textdesc {

class CReader {
public:
    explicit CReader(const std::string& text) : lines_(text) {}
    // Moves to the next line that holds a word: its first word in word, the
    // rest of the line in rest, its number (from 1) in lineNo. False at the
    // end of the text.
    bool next(std::string* word, std::istringstream* rest, int* lineNo) {
        std::string line;
        while (std::getline(lines_, line)) {
            *lineNo = ++line_;
            rest->clear();
            rest->str(line.substr(0, line.find('#')));
            if (*rest >> *word) return true;
        }
        return false;
    }

private:
    std::istringstream lines_;
    int line_ = 0;
};

// The next name of a line: a word, or a text in double quotes that may
// hold blanks ("Bip01 L Hand"). False at the end of the line or for an
// unterminated quote.
inline bool readName(std::istream& in, std::string* name) {
    in >> std::ws;
    if (in.peek() != '"') return bool(in >> *name);
    in.get();
    name->clear();
    for (int c = in.get(); c != '"'; c = in.get()) {
        if (c == EOF) return false;
        name->push_back(char(c));
    }
    return true;
}

// Puts "line N: why" into error; always false, for `return fail(...)`.
inline bool fail(std::string* error, int lineNo, const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
}

// A whole word as a 32-bit integer, decimal or 0x-hexadecimal; false (and v
// unchanged) for anything else.
inline bool toInt(const std::string& word, int32_t* v) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(word.c_str(), &end, 0);
    if (*end || errno || n < INT32_MIN || n > UINT32_MAX) return false;
    *v = int32_t(uint32_t(n));
    return true;
}

// A whole word as a finite float; false (and v unchanged) for anything else.
inline bool toFloat(const std::string& word, float* v) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float f = std::strtof(word.c_str(), &end);
    if (*end || errno || !(f - f == 0.0f)) return false;
    *v = f;
    return true;
}

}  // namespace textdesc
