// CMsgDisplay: the short texts the HUD shows over the game. Six message
// slots, one per kind (EMsgDispType), and a list of up to eight powerup
// pickup messages, each drawn with the picked-up item's icon. The overlay
// counts their times down in its process and draws them at the end of its
// paint; the overlay's init clears them all at a level's start.
#pragma once
#include <cstdint>

class CVorakActor;
struct textureStruct;

enum EMsgDispType : int {
    kMsgCentre = 0,    // plain, white, 3 s, centre of the screen
    kMsgPowerup = 1,   // an entry of the pickup list
    kMsgCorner = 2,    // plain, blue, 5 s fading 1.38 s each way, top right
    kMsgCentre3 = 3,   // as 0
    kMsgGame = 4,      // the game message, wrapped, with its two icons
    kMsgCentre5 = 5,   // as 0
};

constexpr int kMsgSlots = 6;
constexpr int kPowerupMsgs = 8;
constexpr int kMsgTextSize = 256;
// A pickup text must stay below this many characters to be drawn.
constexpr int kPowerupTextLimit = 100;
// What drawGameMsg's word wrap writes into at most.
constexpr int kGameMsgWrapSize = 512;

class CTextMsg {
public:
    char text[kMsgTextSize] = {};
    uint32_t colour = 0;
    float duration = 0;
    float fade = 0;
    float remaining = 0;
    int32_t x = 0, y = 0;
};

class CMsgDisplay {
public:
    CTextMsg slots[kMsgSlots];
    CTextMsg powerupMsgs[kPowerupMsgs];
    CVorakActor* powerupActors[kPowerupMsgs] = {};  // non-null: the entry is in use

    // Adds a message of a kind (6 and above ignored); actor is the powerup
    // of a kind-1 message. A text of more than 255 characters (99 for
    // kind 1, whose entries are drawn only below 100) is cut there with a
    // warning on the debug output; a null text keeps the old one. A ninth
    // pickup drops the oldest. Cannot fail.
    void addMessage(EMsgDispType kind, const char* text, CVorakActor* actor);
    // Every slot and entry emptied. Cannot fail.
    void clear();
    // Slot 4 wrapped in the title font with its icons; the pickup list,
    // newest at the top; a plain slot (kinds 0, 2, 3, 5) in place.
    void drawGameMsg();
    void drawPowerupMsg();
    void drawPlainMsg(int kind);
    // One frame of the pickup list: each entry's time counts down and an
    // in-use entry whose time is out (0 or below) is removed; the scan moves
    // on after a removal, so the entry moved into its place waits a frame.
    void processPowerupMsgs(float frameTime);
    // Removes entry i, the later in-use entries moving down one place;
    // fatal ("removePowerupMessage: Bad Index") for i outside 0..7.
    void removePowerupMessage(int i);
};

// Draws a message icon, masked and tinted, centred at (x, y) at an opacity,
// composed first in render texture 1. Cannot fail.
void renderMessageTexture(float x, float y, textureStruct* icon, unsigned int colour, float opacity);

// The HUD icon of the powerup that raised a pickup message, null when the
// actor is not a powerup (the list then stops drawing for the frame). Tests
// may put a lookup of their own here and must put the old one back.
using FPowerupIconLookup = textureStruct* (*)(CVorakActor* actor);
extern FPowerupIconLookup powerupIconLookup;
textureStruct* powerupHudIcon(CVorakActor* actor);

extern CMsgDisplay theMsgDisplay;
extern CMsgDisplay* gMsgDisplay;  // &theMsgDisplay
