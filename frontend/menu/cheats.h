// The cheats: the cheats page, whose rows are the cheats the player has
// unlocked (gCheatUnlockMask, frontend/menu/menu.h, carried by the saved
// game), and the code entry, where a code of up to four words of the word
// list is composed with the pad and checked against the twelve unlock codes
// and the code that unlocks everything (frontend/menu/cheats.cpp).
//
// The unlock codes are kept scrambled in the source (tools/msgscramble) and
// unscrambled just before each comparison; the everything code is kept with
// every bit of its characters inverted. A wrong code may still earn a canned
// reply. Every answer goes into the menus' message (theMessage), the title of
// MENU_CHEAT_RESULT.
#pragma once

// The word list: entry 0 is empty, 1 to 127 are distinct words of 1 to 11
// capital letters.
constexpr int kCheatWordCount = 128;
constexpr int kCheatWordMax = 127;
constexpr int kCheatCodeWords = 4;
// The composed text's buffer: 255 characters and the terminator.
constexpr int kCheatTextSize = 256;
extern const char* const cheatWordList[kCheatWordCount];

// The unlock bits, one a cheat.
enum ECheatBit {
    kCheatGodMode = 0x1,
    kCheatTimeFactor = 0x2,
    kCheatFreezeEnemies = 0x4,
    kCheatRestoreHealth = 0x8,
    kCheatOpenLevels = 0x10,
    kCheatAllWeapons = 0x20,
    kCheatUnlimitedAmmo = 0x40,
    kCheatWeaponLevel = 0x80,
    kCheatUnlockDoors = 0x100,
    kCheatClearMap = 0x200,
    kCheatBigHead = 0x400,
    kCheatBigFeet = 0x800,
};
constexpr int kCheatAllBits = 0xFFF;

// The entry state: the code being composed (word numbers 1 to 127, ended by
// 0), the position being edited (0 to 3), and 1 when the last checked code
// unlocked something. The state survives a trip to the result page; opening
// the entry page as a new page resets it.
extern char cheatCodeBuffer[kCheatCodeWords + 1];
extern int cheatCodeIndex;
extern int cheatCodeValid;

// The rows of the cheats page: the unlocked cheats whose condition holds,
// then "Enter cheat code". Cannot fail.
void buildCheatsPage();
// The entry page's field; a new page clears pending input and starts the
// code again at word 1, except on the way back from the answer page, which
// keeps the code. Cannot fail.
void buildCheatEntryPage(bool newPage);
// The answer page's rows: "OK" after an accepted code, else "Try again" and
// "Exit Cheat Menu". Cannot fail.
void buildCheatResultPage();
// The position being edited (0 to 3). Cannot fail.
int cheatEntryPosition();
// One control on a cheat row (187 to 198) or the entry field (40); other ids
// do nothing. On the entry field up and down turn the word (wrapping between
// 1 and 127), next and previous move the position, select checks the code;
// a position is kept only while every word would fit the safe area there in
// the title font at the entry's text scale (half the screen scale), else it
// steps back. Answers 0. Cannot fail.
int processCheatAction(int id, int control);
// Checks a composed code, sets the answer and cheatCodeValid, unlocks what
// it names and opens MENU_CHEAT_RESULT (fatal "callMenu - stack full" on a
// full page stack): 1 when accepted.
int checkCheatString(const char* code);
// True when the text earned a canned reply, which is then in theMessage (a
// reply may also change the hero's health, kept within 1 and its maximum).
bool wittyCheatReply(const char* text);
// The words of a code joined without separators, in one shared buffer that
// the next call overwrites. Bytes outside 1 to 127 add nothing; the text is
// cut at 255 characters. A null code gives "". Cannot fail.
const char* cheatToText(const char* code);
