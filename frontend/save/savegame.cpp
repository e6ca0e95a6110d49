// The saved-game state's operations (game/loop/savestate.h): the
// preferences, scores and guns filled in from the game and applied to it,
// and the state's text form on the memory card.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "characters/weapon/weapon.h"
#include "frontend/menu/menu.h"
#include "frontend/save/savegame.h"
#include "frontend/score/score.h"
#include "game/loop/game.h"
#include "runtime/files/stream.h"
#include "runtime/input/rumble.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/actor/actortype.h"
#include "world/scene/vorakset.h"

namespace {

CMainCharacter* theHero() {
    return static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
}

// The preferences a state carries, applied to the game (the mute flag
// apart: starting the loaded game applies that).
void applyPreferences(const SSaveGameState& s) {
    gameBrightness = s.brightness;
    setSfxChannelVol(0, s.effectsVolume);
    setSfxChannelVol(1, s.musicVolume);
    gSound->setSfxChannelVols();
    gVibrationEnabled = s.vibration != 0;
    gAimSpeed = s.aimSpeed;
    gGame->setPlayerControlMode(EPlayerControlMode(s.controllerScheme));
    gCheatUnlockMask = s.cheatMask;
    if (CMainCharacter* hero = theHero()) hero->setNormalizeAimSpeed(gAimSpeed);
    gGame->playTime = s.playTime;
}

// A float as "%g" writes it in the C locale, whatever locale the process
// has. The text reads numbers only: a value it cannot carry (infinite, as a
// too large number reads, or not a number) is written as the nearest one it
// can, so that every saved text loads again.
struct GText {
    char text[32];
    explicit GText(float v) {
        if (std::isnan(v)) v = 0.0f;
        else if (std::isinf(v)) v = v > 0.0f ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::general, 6);
        *r.ptr = 0;
    }
};

}  // namespace

void SSaveGameState::reset() {
    playTime = 0.0f;
    weaponLevel = 0;
    memset(weapons, 0, sizeof weapons);
    gScore->resetSavedScores();
    for (int i = 0; i < kSavedLevelScores; ++i) savedScores[i] = gScore->getSavedScore(i);
    brightness = 0.25f;
    muteFlag = 0;
    effectsVolume = 0.32f;
    musicVolume = 0.193f;
    vibration = 1;
    aimSpeed = 0.5f;
    controllerScheme = gGame->controlMode;
    cheatMask = 0;
    applyPreferences(*this);
}

void SSaveGameState::fillInPreferences() {
    brightness = gameBrightness;
    muteFlag = getMute() ? 1 : 0;
    effectsVolume = getSfxChannelVol(0);
    musicVolume = getSfxChannelVol(1);
    vibration = gVibrationEnabled ? 1 : 0;
    aimSpeed = gAimSpeed;
    controllerScheme = gGame->controlMode;
    cheatMask = gCheatUnlockMask;
    playTime = gGame->playTime;
}

void SSaveGameState::fillInScoreInfo() {
    for (int i = 0; i < kSavedLevelScores; ++i) savedScores[i] = gScore->getSavedScore(i);
}

void SSaveGameState::fillInWeaponInfo() {
    CMainCharacter* hero = theHero();
    if (!hero) return;
    for (int i = 0; i < kSavedWeapons; ++i) {
        weapons[i].ammo = hero->getWeaponAmmoRemaining(i);
        weapons[i].owned = hero->gunOwned(i) ? 1 : 0;
    }
    if (CGun* first = hero->heroGun(0)) weaponLevel = int(first->level);
}

void SSaveGameState::activatePreferences() { applyPreferences(*this); }

int SSaveGameState::loadStream(CInStream& in) {
    // Read into a copy: nothing changes unless the whole text reads.
    SSaveGameState t = *this;
    int version = 0;
    in.skipLine();
    in.skipLine();
    if (in.scanf("%d\n", &version) != 1 || version < 1 || version > kSaveGameVersion) return 0;
    in.skipLine();
    if (in.scanf("%f\n", &t.playTime) != 1) return 0;
    for (int i = 0; i < kSavedLevelScores; ++i)
        if (in.scanf("%d\n", &t.savedScores[i]) != 1) return 0;
    in.skipLine();
    for (int i = 0; i < kSavedWeapons; ++i) in.scanf("%d, %d\n", &t.weapons[i].ammo, &t.weapons[i].owned);
    in.scanf("%d\n", &t.weaponLevel);
    in.skipLine();
    if (in.scanf("%d\n", &t.gameFlagCount) != 1 || t.gameFlagCount > kSavedGameFlags) return 0;
    // A negative count reads no names: the state holds none.
    if (t.gameFlagCount < 0) t.gameFlagCount = 0;
    for (int i = 0; i < t.gameFlagCount; ++i) {
        char line[kSavedGameFlagNameSize];
        // A line that yields no name (empty, or a zero byte first) fails.
        if (in.getLine(line, sizeof line) <= 0 || line[0] == 0) return 0;
        memcpy(t.gameFlags[i], line, sizeof line);
    }
    in.skipLine();
    if (in.scanf("%d\n", &t.difficulty) != 1) return 0;
    if (version >= 2) {
        in.skipLine();
        if (in.scanf("%d,%f\n", &t.wideScreenFlag, &t.brightness) != 2) return 0;
        in.skipLine();
        if (in.scanf("%d,%f,%f\n", &t.muteFlag, &t.effectsVolume, &t.musicVolume) != 3) return 0;
        in.skipLine();
        if (in.scanf("%d,%f,%d\n", &t.vibration, &t.aimSpeed, &t.controllerScheme) != 3) return 0;
    }
    if (version == 3) in.skipLine(10);
    if (version >= 3) in.scanf("%d\n", &t.cheatMask);
    // The whole text read: the state, the saved scores and the cheats.
    *this = t;
    gScore->resetSavedScores();
    for (int i = 0; i < kSavedLevelScores; ++i) gScore->setSavedScore(savedScores[i], i);
    if (version >= 3) gCheatUnlockMask = cheatMask;
    return 1;
}

void SSaveGameState::saveStream(COutStream& out) const {
    out.printf("// Quillor save game file.  ");
    for (int i = 0; i < 20; ++i) out.putChar(iRand(97, 122));
    out.printf("\n// version\n%d\n", kSaveGameVersion);
    out.printf("// gameplay time\n%s\n", GText(playTime).text);
    for (int i = 0; i < kSavedLevelScores; ++i) out.printf("%d\n", gScore->getSavedScore(i));
    out.printf("// weapon list: ammo count, max ammo\n");
    for (int i = 0; i < kSavedWeapons; ++i) out.printf("%d, %d\n", weapons[i].ammo, weapons[i].owned);
    out.printf("%d\n", weaponLevel);
    const int flags = gameFlagCount < 0 ? 0 : gameFlagCount < kSavedGameFlags ? gameFlagCount : kSavedGameFlags;
    out.printf("// game flag count, list\n%d\n", flags);
    for (int i = 0; i < flags; ++i) out.printf("%.31s\n", gameFlags[i]);
    out.printf("// difficulty\n%d\n", difficulty);
    out.printf("// wideScreenFlag,brightness\n%d,%s\n", wideScreenFlag, GText(brightness).text);
    out.printf("// muteFlag,effectsVolume,musicVolume\n%d,%s,%s\n", muteFlag, GText(effectsVolume).text,
               GText(musicVolume).text);
    out.printf("// vibration,aimSpeed,controllerScheme\n%d,%s,%d\n", vibration, GText(aimSpeed).text,
               controllerScheme);
    out.printf("%d\n", gCheatUnlockMask);
}
