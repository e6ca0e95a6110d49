// The overlay: the in-game heads-up display with the enemy and boss health
// bars, the count-down and the messages.
#pragma once
#include "game/loop/menustate.h"

class CCharacter;

class COverlay {
public:
    // Adds the character's health bar unless it is shown (at most 3); the
    // integer is not used. Removes it again, later bars moving up. Neither
    // can fail.
    void addHealthBar(CCharacter* character, int unused);
    void removeHealthBar(CCharacter* character);
    // A character was hurt and took amountTaken. Cannot fail.
    void characterHurtEvent(CCharacter* character, float amountTaken);
    // Empties the health-bar list (a mission reset or a freed mission).
    // Cannot fail.
    void resetObjectives();
    // The HUD's start of play, its frame step, its drawing and the
    // self-destruct count-down's display. None can fail.
    void init();
    void process(float dt);
    void paint(int mode);
    void cueCountDownTimer(float seconds);
};

// gFadeToWhite, set while the self-destruct count-down fades the screen to
// white: game/loop/menustate.h.

extern COverlay theOverlay;
extern COverlay* gOverlay;  // &theOverlay
