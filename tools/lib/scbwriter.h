// Writer of compiled mission scripts (".scb"), the files the game's script
// interpreter loads from folder "world". Little-endian: the version (1), the
// line count N, the text size T, then the N line texts back to back, each
// ended by a NUL (T bytes in all), then the source line number of each line.
//
// The source form makescb reads is the script text itself: one statement a
// line, as the interpreter matches it ("{" and "}" open and close a block, a
// line beginning ":" is a label, every other line begins with a command
// word). Blanks around a statement are dropped, and so are blank lines and
// lines whose first characters are "//" (comments); every other line keeps
// its number in the source, which the game names in its messages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace scb {

constexpr uint32_t kVersion = 1;

struct Line {
    uint32_t sourceLine = 0;
    std::string text;
};

// The file's bytes; the version can be another one, to make files the game
// refuses.
std::vector<uint8_t> writeScript(const std::vector<Line>& lines, uint32_t version = kVersion);

// Compiles script text into its lines; false with the reason and its line in
// error for a line that holds a NUL or a control character other than a tab
// (which the game could not tell from the end of the text).
bool compileScriptText(const std::string& text, std::vector<Line>* lines, std::string* error);

}  // namespace scb
