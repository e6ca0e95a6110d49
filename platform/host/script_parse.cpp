/*
 * Reads a script file whole, then hands it out line by line as words, skipping lines that are
 * blank or hold just a comment. The line count covers skipped lines too, so a reported problem
 * points at the real place in the file.
 */
#include "platform/host/script_parse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"

bool scriptReadFile(const char* path, std::string* text, std::string* error) {
    HostScope scope;
    FILE* f = fopen(path, "rb");
    if (!f) {
        if (error) *error = std::string(path) + ": cannot open: " + strerror(errno);
        return false;
    }
    text->clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    // The error flag has to be read before fclose, which ends the stream's life. fread returns 0
    // both at the end of the file and on an error.
    bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
        if (error) *error = std::string(path) + ": cannot read";
        return false;
    }
    return true;
}

bool ScriptLines::next(std::vector<std::string>* words) {
    // mPos ends up one past the text size after the last line, which stops the loop on this and
    // later calls.
    while (mPos <= mText.size()) {
        size_t end = mText.find('\n', mPos);
        if (end == std::string::npos) end = mText.size();
        std::string line = mText.substr(mPos, end - mPos);
        mPos = end + 1;
        ++mLineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        words->clear();
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            if (i > start) words->push_back(line.substr(start, i - start));
        }
        if (!words->empty()) return true;
    }
    return false;
}

std::string ScriptLines::problem(const char* name, const std::string& problem) const {
    char where[32];
    snprintf(where, sizeof where, ":%d: ", mLineNo);
    return std::string(name) + where + problem;
}
