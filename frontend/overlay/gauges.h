// The HUD's gauges. Each is composed into the 128 x 128 render texture of
// slot 1 from HUD quads and bitmap text, then shown on a unit square placed
// in view space near a corner of the view and tilted toward the player. All
// share the one texture: each is built and shown before the next is built.
// The flash timers and last-drawn values persist for the program's life.
#pragma once
#include <cstdio>

#include "frontend/overlay/overlay.h"

class CMainCharacter;

// The first entry of the hero list when it is the hero's class; else null.
CMainCharacter* hudHero();

// The render-texture slot the gauges and message icons are composed in.
constexpr int kGaugeSlot = 1;
constexpr float kGaugeSize = 128.0f;

void renderWeaponSelection(SGunInfo info);
void buildSelectionTexture(SGunInfo info);
// Only the first argument is used: the health fraction (1 full, above 1
// over-health).
void renderHealth(float health, float, float);
void buildHealthTexture(float health, float, float);
// The first bars entries of the overlay's bar list.
void renderEnemyHealth(int bars);
void buildEnemyHealthTexture(int bars);
void buildTimerTexture(float seconds);
// The mini-map: the level map builds it into the texture, then it is shown.
void renderMap();

// Begin and end of composing a gauge: slot 1, the window (0, 0, 128, 128);
// the end flushes the fonts, ends the pass and restores the whole screen.
void beginGaugeTexture();
void endGaugeTexture();

// The texts the gauges draw (into a buffer of at least 16 characters).
// Ammunition: "%d" from -999 to 999, else "999".
void formatAmmo(int ammo, char* out, size_t size);
// The score, capped at 9999999.
void formatScore(int score, char* out, size_t size);
// A count-down as "%d:%.2d:%.2d" (minutes, seconds, hundredths).
void formatCountDown(float seconds, char* out, size_t size);
// A flash of t (1 .. 0) moving each component of base toward 255.
unsigned int flashColour(unsigned int base, float t);
