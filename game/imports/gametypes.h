// The values the game exchanges with the layers above it (the characters,
// the front end): the number of hero slots, the hero's guns and modes, and
// the ammunition count that never runs dry. They live here, in the lower
// layer, so that the game can name them without including a header of the
// layers above; those layers include this header.
#pragma once

// Entries of the hero list: 0 the hero, 1 the second player's.
constexpr int kMaxHeroes = 2;
// The guns the hero can own, one of each type 0 to 7.
constexpr int kHeroGunCount = 8;
// A gun's ammunition count that never runs dry.
constexpr float kUnlimitedAmmo = -999999.0f;

// The hero's mode word: the normal side view, or the fixed side view of a
// boss fight or of a fall.
enum EHeroMode : int {
    kHeroModeNormal = 0,
    kHeroModeBoss = 1,
    kHeroModeFall = 2,
};
