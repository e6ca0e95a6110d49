// Reading and splitting the text scripts that drive the stand-in in tests
// (--input, --drive): whole-file reads, lines of words and the "NAME:LINE: "
// place of a problem.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Reads the file at path into *text. On failure *error (when given) is
// "PATH: cannot open: REASON" or "PATH: cannot read".
bool scriptReadFile(const char* path, std::string* text, std::string* error);

// The lines of a script, one at a time. Words are separated by blanks, tabs
// and carriage returns; '#' starts a comment to the end of the line.
class ScriptLines {
public:
    explicit ScriptLines(const std::string& text) : mText(text) {}
    // The words of the next line that has any; false after the last line.
    bool next(std::vector<std::string>* words);
    // The number (from 1) of the line next() returned last.
    int lineNo() const { return mLineNo; }
    // "NAME:LINE: PROBLEM" for the line next() returned last.
    std::string problem(const char* name, const std::string& problem) const;

private:
    const std::string& mText;
    size_t mPos = 0;
    int mLineNo = 0;
};
