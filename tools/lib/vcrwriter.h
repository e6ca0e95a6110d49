// Writer of recorded controller input: the files the game's recorded-input
// player replays into a character's controls. Little-endian: the version
// (1), the frame count, then per frame its duration in seconds, move, turn,
// look and strafe (floats) and the button bits (bit i: logical button i, 0 to
// 27), 24 bytes a frame.
//
// The text form makevcr reads: one frame a line, "duration move turn look
// strafe buttons", the buttons a comma list of logical button numbers or "-"
// for none; '#' starts a comment, blank lines are skipped. The game never
// applies a recording's last frame, which only marks where it ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vcr {

constexpr uint32_t kVersion = 1;
constexpr int kButtonCount = 28;

struct Frame {
    float duration = 0;
    float move = 0, turn = 0, look = 0, strafe = 0;
    uint32_t buttons = 0;
};

// The file's bytes; the version can be another one, to make files the game
// refuses.
std::vector<uint8_t> writeRecording(const std::vector<Frame>& frames, uint32_t version = kVersion);

// Reads the text form; false with a reason (and its line) in error for a line
// that is not five numbers and a button list, or a button outside 0 to 27.
bool parseRecordingText(const std::string& text, std::vector<Frame>* frames, std::string* error);

}  // namespace vcr
