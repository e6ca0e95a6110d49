// The cheats page, the code entry and the code check.
#include "frontend/menu/cheats.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "frontend/menu/menuactions.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/score/score.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"
#include "runtime/files/message.h"
#include "runtime/input/menucontrols.h"
#include "sound/engine/soundengine.h"
#include "world/actor/actortype.h"

// Lets the player compose a code from a fixed word list and, once it is accepted, offers menu rows
// that act on the hero, the game or the saved scores. Entry steps edit cheatCodeBuffer at
// cheatCodeIndex; select joins the words into text and compares it with the unlock codes, then the
// code that opens everything, then the joke replies. The outcome goes to theMessage and
// cheatCodeValid for the result page, while accepted codes set bits in gCheatUnlockMask, which
// decides the rows shown. Row ids tie the page builders to processCheatAction, so both must change
// together.
int gCheatUnlockMask = 0;

// A code stores indices into this list. Entry 0 stays empty because a 0 byte ends a code, and the
// order here is the order in which up and down step through the words.
const char* const cheatWordList[kCheatWordCount] = {
    "",
    "A", "ACORN", "AMBER", "ANCHOR", "ARROW", "ASH", "BADGER", "BEACON",
    "BIRCH", "BLUE", "BOLT", "BOOTS", "BRAVO", "BRIM", "CANYON", "CAT",
    "CEDAR", "CINDER", "CLEAR", "CLOUD", "COBALT", "COMET", "COPPER", "CRYSTAL",
    "DAWN", "DRIFT", "DULL", "DUSK", "EAGLE", "EMBER", "ENDLESS", "FALCON",
    "FERN", "FIRE", "FLINT", "FOG", "FORGE", "FROST", "FULL", "GALE",
    "GARNET", "GATE", "GLASS", "GRAVEL", "HALVERN", "HARBOR", "HAWK", "HAZEL",
    "HEART", "HEAVY", "HER", "HOTEL", "ICE", "IRON", "IVORY", "JADE",
    "JULIETT", "KEEN", "KEY", "LANTERN", "MAPLE", "MARBLE", "MEADOW", "MIKE",
    "MIST", "MOON", "MORE", "MOSS", "NIGHTINGALE", "NORTH", "OAK", "OCEAN",
    "ONYX", "OPAL", "OPEN", "OTTER", "PEBBLE", "PINE", "PLUM", "QUARTZ",
    "QUEBEC", "RAIN", "RANK", "RAVEN", "REED", "RIDGE", "RISES", "RIVER",
    "ROCKET", "RUST", "SABLE", "SALT", "SEES", "SHADOW", "SHARP", "SIERRA",
    "SILVER", "SKY", "SLOW", "SNOWFLAKE", "SNUG", "SPARK", "STONE", "STORM",
    "STUDIOS", "SUPERB", "TANGO", "THISTLE", "THUNDER", "TIGER", "TIMBER", "TOP",
    "TORCH", "TUNDRA", "VALLEY", "VELVET", "VIOLET", "WALNUT", "WARM", "WHISKEY",
    "WILLOW", "WINTER", "WOOD", "YANKEE", "YUK", "ZENITH", "ZEPHYR",
};

// One byte more than the word limit, so that a full code still has its closing 0. It starts as the
// single word "A".
char cheatCodeBuffer[kCheatCodeWords + 1] = {1, 0, 0, 0, 0};
int cheatCodeIndex = 0;
// Set by checkCheatString and read by buildCheatResultPage to choose between "OK" and "Try again".
int cheatCodeValid = 0;

namespace {

// The unlock codes in the order they are tried, scrambled by msgscramble.
struct SUnlockCode {
    int bit;
    const char* scrambled;
};
const SUnlockCode unlockCodes[] = {
    {kCheatGodMode, "XX>>>ENCRYPTED_MESSAGE[1744F1BB50C24FCF2B14E73F]ENCRYPTED_MESSAGE<<<"},
    {kCheatTimeFactor, "XX>>>ENCRYPTED_MESSAGE[2A7954F01E49619AB86F47]ENCRYPTED_MESSAGE<<<"},
    {kCheatRestoreHealth, "XX>>>ENCRYPTED_MESSAGE[3D6ACE5955852D4AE0B790]ENCRYPTED_MESSAGE<<<"},
    {kCheatFreezeEnemies, "XX>>>ENCRYPTED_MESSAGE[50074BA81B9B6CEDFE96F0E5E7]ENCRYPTED_MESSAGE<<<"},
    {kCheatOpenLevels, "XX>>>ENCRYPTED_MESSAGE[632C3DFD164F85E6B5F81414C5257B]ENCRYPTED_MESSAGE<<<"},
    {kCheatAllWeapons, "XX>>>ENCRYPTED_MESSAGE[76359BAE397106C371E41B8D1C36A1EE90]ENCRYPTED_MESSAGE<<<"},
    {kCheatUnlimitedAmmo, "XX>>>ENCRYPTED_MESSAGE[89CC0756BDFD0B5526E014EF52]ENCRYPTED_MESSAGE<<<"},
    {kCheatWeaponLevel, "XX>>>ENCRYPTED_MESSAGE[9CCF82ECBBE667AE80C382BE]ENCRYPTED_MESSAGE<<<"},
    {kCheatUnlockDoors, "XX>>>ENCRYPTED_MESSAGE[AFE6610FA4989CC04C]ENCRYPTED_MESSAGE<<<"},
    {kCheatClearMap, "XX>>>ENCRYPTED_MESSAGE[C281EC02861103B53DC6]ENCRYPTED_MESSAGE<<<"},
    {kCheatBigHead, "XX>>>ENCRYPTED_MESSAGE[D59343CAA17913C9BEF5]ENCRYPTED_MESSAGE<<<"},
    {kCheatBigFeet, "XX>>>ENCRYPTED_MESSAGE[E8A0CECAD1418EA6FCE95F3E]ENCRYPTED_MESSAGE<<<"},
};
// Room for the longest scrambled code.
constexpr int kScrambledSize = 128;

// The code that unlocks everything, every bit of each character inverted;
// 0xFF (an inverted 0) ends it.
const unsigned char everythingCode[] = {0xAD, 0xBE, 0xA9, 0xBA, 0xB1, 0xA5, 0xBA, 0xB1, 0xB6, 0xAB, 0xB7,
                                        0xBC, 0xB0, 0xB2, 0xBA, 0xAB, 0xBB, 0xAA, 0xAC, 0xB4, 0xFF};

struct SReply {
    const char* phrase;
    const char* reply;
};
// The entry with the empty phrase ends the search loop in wittyCheatReply, so it must stay last.
const SReply replyTable[] = {
    {"HOTELBRAVOWHISKEYMIKE", "You are go for launch."},
    {"SIERRAQUEBECYANKEEJULIETT", "Wow, that's alot of typing effort just to drop an F-bomb!"},
    {"BLUEMOONRISES", "God mode not-activated"},
    {"HERCATSEESMORE", "Get him to tell you the cheat codes."},
    {"TOPRANK", "COME ON!  You aren't even trying."},
    {"", ""},
};

// The six persistent events of "Unlock Doors".
const char* const doorEvents[] = {"hasRedKey",      "hasGreenKey",    "hasBlueKey",
                                  "BlastDoor1Open", "BlastDoor2Open", "BlastDoor3Open"};

constexpr int kCheatSfxChannel = 4;
constexpr float kCheatSfxVolume = 6.0f;
constexpr float kTimeFactorStep = 0.1f;
constexpr float kTimeFactorMin = 0.1f;
constexpr float kTimeFactorMax = 4.0f;
constexpr int kLevelCount = 10;
constexpr int kHeroWeapons = 8;

// Holds the result of cheatToText; each call overwrites it, so a returned pointer is good only
// until the next call.
char composedText[kCheatTextSize];

// Casts the first hero list entry by its type's name hash. The result can be null, and the users
// here test for that before touching the hero.
CMainCharacter* theHero() {
    return static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
}

void answer(const char* text) { copyMenuText(theMessage, sizeof theMessage, messageLookup(text)); }

bool isEverythingCode(const char* text) {
    for (int i = 0;; ++i) {
        const unsigned char c = (unsigned char)~everythingCode[i];
        // A shorter text fails here at its own closing 0, before anything past its end is read.
        // The comparison is case-sensitive, unlike that of the unlock codes.
        if ((unsigned char)text[i] != c) return false;
        if (c == 0) return true;
    }
}

// The hero's health changed by delta, kept within 1 and its maximum;
// nothing without a hero.
void changeHeroHealth(float delta) {
    CMainCharacter* hero = theHero();
    if (!hero) return;
    float hp = hero->hitPoints + delta;
    if (hp > hero->maxHitPoints) hp = hero->maxHitPoints;
    // The lower bound comes last, so a penalty never kills: 100 hit points with -200 give -100,
    // then 1.
    if (hp < 1.0f) hp = 1.0f;
    hero->hitPoints = hp;
}

// The composed text's width in the title font at the entry's text scale
// (half the screen scale), the size its words are drawn at; 0 without a font.
int entryTextWidth(const char* text) {
    // A width of 0 counts as fitting, so without a font the entry is limited by the word count
    // alone.
    if (!gTitleFont) return 0;
    const float scale = gTitleFont->scale;
    gTitleFont->setScale(0.5f * float(PIXX) / 640.0f);
    const int width = gTitleFont->lineWidth(text);
    gTitleFont->setScale(scale);
    return width;
}

// Keeps the edited position only while every word would fit the safe area
// there; otherwise the position steps back.
void fitEntryWidth() {
    char* code = cheatCodeBuffer;
    const int safeWidth = gGame->getSafeAreaSizeX();
    for (;;) {
        // Everything after the edited word is cut off, so stepping left also drops the word that
        // was left behind.
        code[cheatCodeIndex + 1] = 0;
        // The first position is kept whatever its width, which also ends the loop.
        if (cheatCodeIndex < 1) return;
        const char kept = code[cheatCodeIndex];
        bool tooWide = false;
        // Each word of the list is tried in this place, not just the chosen one, so that up and
        // down can never lead to a text wider than the safe area.
        for (int w = 1; w <= kCheatWordMax && !tooWide; ++w) {
            code[cheatCodeIndex] = char(w);
            tooWide = entryTextWidth(cheatToText(code)) > safeWidth;
        }
        // The trial words overwrote the player's choice, so it is restored before either exit from
        // this pass.
        code[cheatCodeIndex] = kept;
        if (!tooWide) return;
        // Stepping back makes the next pass cut off this word and test the position before it.
        --cheatCodeIndex;
    }
}

// An empty or out-of-range slot reads as word 1, so that stepping from it stays within the list.
int wordAt(int position) {
    const int w = (unsigned char)cheatCodeBuffer[position];
    return w >= 1 && w <= kCheatWordMax ? w : 1;
}

// Applies one control to the code being entered. Left and right move the position, up and down
// change the word there with wrap-around, and select checks the code; the width test then runs
// whatever the control was.
void entryControl(int control) {
    if (cheatCodeIndex < 0) cheatCodeIndex = 0;
    // The position is bounded before the write below, which touches the byte after it; at the last
    // word that is the buffer's spare byte.
    if (cheatCodeIndex >= kCheatCodeWords) cheatCodeIndex = kCheatCodeWords - 1;
    char* code = cheatCodeBuffer;
    code[cheatCodeIndex + 1] = 0;
    switch (control) {
    case MC_LEFT:
    case MC_PREV_LETTER:
        if (cheatCodeIndex > 0) --cheatCodeIndex;
        break;
    case MC_UP: {
        const int w = wordAt(cheatCodeIndex) - 1;
        // Up from word 1 gives 0, which would end the code, so it wraps to the last word.
        code[cheatCodeIndex] = char(w < 1 ? kCheatWordMax : w);
        break;
    }
    case MC_DOWN: {
        const int w = wordAt(cheatCodeIndex) + 1;
        code[cheatCodeIndex] = char(w > kCheatWordMax ? 1 : w);
        break;
    }
    case MC_NEXT_LETTER:
        if (cheatCodeIndex < kCheatCodeWords - 1) {
            ++cheatCodeIndex;
            // The new position starts with a copy of the previous word, since a 0 there would
            // leave it out of the text.
            code[cheatCodeIndex] = code[cheatCodeIndex - 1];
        }
        break;
    case MC_SELECT:
        checkCheatString(code);
        break;
    default:
        break;
    }
    fitEntryWidth();
}

// The confirmation sound of a cheat row: the previous one stopped first.
void playCheatSound() {
    if (isSfxActive(hCheatSfx)) killSfx(hCheatSfx);
    // The channel and volume are set between push and pop so that they apply to this sound alone.
    pushSfxOptions();
    setNextSfxChannel(kCheatSfxChannel);
    setNextSfxVol(kCheatSfxVolume);
    hCheatSfx = menuGame().startSfx("cheat.wav");
    popSfxOptions();
}

// Right adds 0.1 and any other control takes 0.1 away, within 0.1 to 4.0: from 1.0 right gives
// 1.1, and from 4.0 it stays at 4.0. The step starts from the target factor, the same value the
// page prints.
void stepTimeFactor(int control) {
    float f = gGame->timeFactorTarget + (control == MC_RIGHT ? kTimeFactorStep : -kTimeFactorStep);
    if (f < kTimeFactorMin) f = kTimeFactorMin;
    if (f > kTimeFactorMax) f = kTimeFactorMax;
    gGame->setTimeFactor(f, 0.0f);
}

// The rows that act once: true when they acted (and the sound is due).
bool runCheat(int id) {
    // Looked up anew for each action, as the hero may be absent; the rows that need one then
    // return false and no sound plays.
    CMainCharacter* hero = theHero();
    switch (id) {
    case 190:
        if (!hero) return false;
        hero->hitPoints = hero->maxHitPoints;
        return true;
    case 194:
        if (!inTheGame || !hero || !hero->gunList) return false;
        for (int i = 0; i < kHeroWeapons; ++i) {
            CGun& gun = hero->gunList[i];
            // The fraction is dropped before adding 1, so level 2.7 becomes 3.0, the start of the
            // next whole level.
            gun.setLevel(float(int(gun.level)) + 1.0f);
        }
        return true;
    case 195:
        if (!inTheGame || !hero || !hero->gunList) return false;
        for (int i = 0; i < kHeroWeapons; ++i) hero->setGunOwned(i, true);
        return true;
    case 196:
        if (!inTheGame) return false;
        for (const char* e : doorEvents) gEventList->setPersistentEvent(e, 1);
        return true;
    case 197:
        if (!inTheGame) return false;
        gEventList->setGameFlag("ClearMap", 1);
        return true;
    case 198:
        for (int level = 0; level < kLevelCount; ++level) gScore->setSavedScore(1, level);
        // Runs after the loop, so that the auto-save state is filled in once all ten scores are
        // set.
        gAutoSaveState.fillInScoreInfo();
        return true;
    default:
        return false;
    }
}

void cheatToggle(int id, const char* label, const char* off, const char* on, int state) {
    addMenuItem_toggle(id, messageLookup(label), messageLookup(off), messageLookup(on), state != 0);
}

void cheatText(int id, const char* label) { addMenuItem_text(id, messageLookup(label), nullptr); }

}  // namespace

// Adds a row for each unlocked cheat, with rows that act on the hero left out while there is none.
// The toggles show the live game flags, so the page has no state of its own to keep in step. The
// entry row is added even when nothing is unlocked.
void buildCheatsPage() {
    const auto has = [](int bit) { return (gCheatUnlockMask & bit) != 0; };
    const bool hero = theHero() != nullptr;
    if (has(kCheatGodMode)) cheatToggle(187, "God mode", "No", "Yes", gGame->heroInvulnerable);
    if (has(kCheatFreezeEnemies)) cheatToggle(189, "Enemies", "Thawed", "Frozen", gGame->enemiesFrozen);
    if (has(kCheatTimeFactor)) {
        char value[kMenuTextSize];
        snprintf(value, sizeof value, "%.2f x Time", double(gGame->timeFactorTarget));
        addMenuItem_textLR(188, messageLookup("Time factor"), value);
    }
    if (has(kCheatRestoreHealth) && hero) cheatText(190, "Restore health");
    if (has(kCheatWeaponLevel) && hero) cheatText(194, "Weapon level up");
    if (has(kCheatAllWeapons) && hero) cheatText(195, "All weapons");
    if (has(kCheatUnlockDoors) && hero && inTheGame) cheatText(196, "Unlock Doors");
    if (has(kCheatClearMap) && hero && inTheGame) cheatText(197, "Clear map");
    if (has(kCheatOpenLevels)) cheatText(198, "Open all levels");
    if (has(kCheatUnlimitedAmmo)) cheatToggle(193, "Unlimited ammo", "Off", "On", gGame->infiniteAmmo);
    if (has(kCheatBigHead)) cheatToggle(191, "Head", "Normal", "Big", gGame->bigHead);
    if (has(kCheatBigFeet)) cheatToggle(192, "Feet", "Normal", "Big", gGame->bigFeet);
    cheatText(39, "Enter cheat code");
}

void buildCheatEntryPage(bool newPage) {
    // Back from the answer ("Try again") the page is built anew, but the code
    // stays as it was.
    if (newPage && gPreviousMenu != MENU_CHEAT_RESULT) {
        clearInput();
        cheatCodeIndex = 0;
        memset(cheatCodeBuffer, 0, sizeof cheatCodeBuffer);
        // A 0 in the first slot would be an empty code, so a fresh page begins with word 1.
        cheatCodeBuffer[0] = 1;
    }
    // A row with left and right, so that they step between the words.
    addMenuItem_textLR(40, "", nullptr);
}

// A refused code can be edited again or abandoned; an accepted one only needs confirming.
void buildCheatResultPage() {
    if (cheatCodeValid) {
        cheatText(41, "OK");
    } else {
        cheatText(42, "Try again");
        cheatText(41, "Exit Cheat Menu");
    }
}

int cheatEntryPosition() { return cheatCodeIndex; }

int processCheatAction(int id, int control) {
    // The toggles take their new state from the direction, not from the old value: right switches
    // on, any other control off.
    const int on = control == MC_RIGHT;
    switch (id) {
    case 40: entryControl(control); break;
    case 187: gGame->heroInvulnerable = on; break;
    case 189: gGame->enemiesFrozen = on; break;
    case 193: gGame->infiniteAmmo = on; break;
    case 191: gGame->bigHead = on; break;
    case 192: gGame->bigFeet = on; break;
    case 188: stepTimeFactor(control); break;
    default:
        // Ids without a case here fall through to the one-shot rows; an id unknown there too
        // returns false and stays silent.
        if (runCheat(id)) playCheatSound();
        break;
    }
    return 0;
}

// Joins the words of a 0-terminated code without separators: the bytes 10, 16, 0 give "BLUECAT". A
// null code gives an empty text, and indices above the word limit are skipped.
const char* cheatToText(const char* code) {
    composedText[0] = 0;
    if (!code) return composedText;
    size_t length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(code); *p; ++p) {
        if (*p > kCheatWordMax) continue;
        const char* word = cheatWordList[*p];
        const size_t n = strlen(word);
        // One byte is reserved for the closing 0. A word that does not fit is cut, and once the
        // buffer is full later words add nothing.
        const size_t room = sizeof composedText - 1 - length;
        const size_t take = n < room ? n : room;
        memcpy(composedText + length, word, take);
        length += take;
    }
    composedText[length] = 0;
    return composedText;
}

// Tries the code against each table in turn and opens the result page in every case. Returns 1 for
// an accepted code and 0 otherwise, a joke reply included. The text stays in composedText, so
// nothing called before its last use may compose another.
int checkCheatString(const char* code) {
    const char* text = cheatToText(code);
    for (const SUnlockCode& c : unlockCodes) {
        char plain[kScrambledSize];
        // The table entry is const and decryptMessage works in place, so each code is unscrambled
        // in a local copy.
        copyMenuText(plain, sizeof plain, c.scrambled);
        decryptMessage(plain);
        if (strcasecmp(plain, text) != 0) continue;
        cheatCodeValid = 1;
        // Repeating a code still counts as valid; only the message differs.
        if (gCheatUnlockMask & c.bit) {
            answer("Cheat already unlocked");
        } else {
            answer("Cheat unlocked!");
            gCheatUnlockMask |= c.bit;
        }
        callMenu(MENU_CHEAT_RESULT);
        return 1;
    }
    if (isEverythingCode(text)) {
        cheatCodeValid = 1;
        answer("Game unlocked!");
        gGame->debugKeys = 1;
        // Sets every bit, so the page then offers each cheat whose other conditions hold.
        gCheatUnlockMask = ~0;
        callMenu(MENU_CHEAT_RESULT);
        return 1;
    }
    // Cleared before the joke replies, so that even an answered joke offers "Try again".
    cheatCodeValid = 0;
    if (!wittyCheatReply(text)) answer("Cheat Invalid");
    callMenu(MENU_CHEAT_RESULT);
    return 0;
}

// Looks for a whole phrase first, then for words anywhere in the text that name an addressee and a
// mood. Returns true when it has written theMessage; on false the caller supplies the answer.
bool wittyCheatReply(const char* text) {
    if (!text) return false;
    for (const SReply* r = replyTable; r->phrase[0]; ++r) {
        if (strcasecmp(text, r->phrase) == 0) {
            copyMenuText(theMessage, sizeof theMessage, r->reply);
            return true;
        }
    }
    // Praise and insult together cancel to 0, which matches no row below. Several words of praise
    // still count once.
    int mood = 0;
    if (strstr(text, "SNUG") || strstr(text, "KEEN") || strstr(text, "SUPERB")) mood += 1;
    if (strstr(text, "YUK") || strstr(text, "DULL")) mood -= 1;
    int addressee = 0;
    if (strstr(text, "HALVERN")) addressee = 1;
    // Naming both addressees gives -1, which has no row either, so such a text gets no reply.
    if (strstr(text, "BRIMWOODSTUDIOS")) addressee = addressee == 1 ? -1 : 2;

    // The reply and the health change by addressee and mood.
    struct SMoodReply {
        int addressee, mood;
        const char* reply;
        float health;
    };
    static const SMoodReply moodReplies[] = {
        {1, -1, "You're a dork.", -200.0f},
        {1, 1, "Yeah, we think so, too!", 10.0f},
        {2, -1, "Shut up, punk!", -400.0f},
        {2, 1, "Hey, thanks!", 15.0f},
    };
    const char* reply = nullptr;
    float delta = 0.0f;
    // "HALVERNKEEN" gives addressee 1 and mood 1, hence the second row and 10 more hit points.
    for (const SMoodReply& m : moodReplies) {
        if (m.addressee == addressee && m.mood == mood) {
            reply = m.reply;
            delta = m.health;
        }
    }
    if (!reply) return false;
    copyMenuText(theMessage, sizeof theMessage, reply);
    // The change is limited by changeHeroHealth, so even -400 leaves 1 hit point; without a hero
    // the reply is still given.
    changeHeroHealth(delta);
    return true;
}
