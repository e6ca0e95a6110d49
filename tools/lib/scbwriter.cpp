/*
 * Turns script text into numbered lines and packs such lines into the little-endian script file.
 * compileScriptText fills the vector that writeScript takes, but neither calls the other, so a
 * vector built by hand is packed as it stands.
 */
#include "tools/lib/scbwriter.h"

#include "tools/lib/bytevec.h"

namespace scb {

std::vector<uint8_t> writeScript(const std::vector<Line>& lines, uint32_t version) {
    std::vector<uint8_t> out;
    uint32_t textSize = 0;
    // The + 1 is the ending NUL: texts "a" and "bc" give 2 + 3 = 5.
    for (const Line& l : lines) textSize += uint32_t(l.text.size()) + 1;
    bytevec::putLE32(out, version);
    bytevec::putLE32(out, uint32_t(lines.size()));
    bytevec::putLE32(out, textSize);
    for (const Line& l : lines) {
        out.insert(out.end(), l.text.begin(), l.text.end());
        out.push_back(0);
    }
    for (const Line& l : lines) bytevec::putLE32(out, l.sourceLine);
    return out;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool compileScriptText(const std::string& text, std::vector<Line>* lines, std::string* error) {
    lines->clear();
    size_t pos = 0;
    uint32_t number = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Counted before blank lines and comments are skipped, so the numbers stay those of the
        // source.
        ++number;
        std::string line = text.substr(pos, end - pos);
        // A last line without a newline puts pos past text.size(), which ends the loop.
        pos = end + 1;
        size_t first = 0, last = line.size();
        while (first < last && isBlank(line[first])) ++first;
        while (last > first && isBlank(line[last - 1])) --last;
        line = line.substr(first, last - first);
        if (line.empty() || line.compare(0, 2, "//") == 0) continue;
        for (char c : line)
            if ((unsigned char)c < 0x20 && c != '\t') {
                *error = "line " + std::to_string(number) + ": control character in a statement";
                return false;
            }
        lines->push_back(Line{number, line});
    }
    return true;
}

}  // namespace scb
