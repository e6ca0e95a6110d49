// What cardtool does to a memory-card image folder, also used by the fuzz
// seed writer and the tests: blank cards of each kind, files planted under
// any game code, a byte of a file flipped, the game's own save written into
// a card, and the listing and dump of a card.
#pragma once
#include <string>
#include <vector>

#include "platform/card/card_image.h"

namespace cardops {

// The state a save writes (the rest is the game's defaults).
struct SaveState {
    float playTime = 0.0f;
    int difficulty = 2;
    int scores[10] = {};
    std::vector<std::string> flags;
    int cheatMask = 0;
};

// Brings the console stand-in up headless on a disc (for the save icon)
// with the card folder in slot A and the program's disk codes: once per
// process, later calls only put the folder in the slot and boot the card
// library afresh. False with *error when the host cannot be set up.
bool boot(const std::string& cardDir, const std::string& discDir, std::string* error);

// Writes an empty card of a kind (CARD_HOST_*) with userBlocks blocks.
bool blank(const std::string& dir, int kind, int userBlocks, std::string* error);

// Reads a folder's image (a folder without one: a blank formatted card).
bool load(const std::string& dir, cardimage::Image* image, std::string* error);
bool store(const std::string& dir, const cardimage::Image& image, std::string* error);

// Adds a file of bytes (rounded up to whole sectors) under a game and maker
// code, with the given time stamp.
bool plant(const std::string& dir, const std::string& name, const std::string& game, const std::string& maker,
           const std::vector<u8>& bytes, u32 time, std::string* error);
// XORs the byte at offset of the named file (any game code) with mask.
bool flip(const std::string& dir, const std::string& name, u32 offset, u8 mask, std::string* error);

// Saves a state as the game does (saveGame on slot A, after boot): into the
// file name, or a new file when name is empty; *made gets the file's name.
bool save(const SaveState& state, const std::string& name, std::string* made, std::string* error);

// A listing of every directory entry, and a file's bytes (*bytes) with its
// decoded header as text.
std::string list(const cardimage::Image& image);
bool dump(const cardimage::Image& image, const std::string& name, std::vector<u8>* bytes, std::string* text,
          std::string* error);

}  // namespace cardops
