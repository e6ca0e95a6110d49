// The menus' calls into the game, as the real calls.
#include "frontend/menu/menugame.h"

#include "characters/mainchar/mainchar.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/save/savegame.h"
#include "frontend/save/savescreen.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/input/controls.h"
#include "runtime/input/rumble.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/actor/actortype.h"

namespace {

// Connects the menus to the running game through a table of plain function pointers. The table in
// force starts as the real calls, menuGame hands out a reference to it and setMenuGame overwrites
// it by copy. The entries look up the hero and the game's globals when they are called, not when
// the table is filled, so the table can be built during static initialisation.
CMainCharacter* theHero() {
    return static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
}

SMenuGame current = defaultMenuGame();

}  // namespace

SMenuGame defaultMenuGame() {
    // Zeroed first, so a field added to the record stays a null pointer until it is assigned
    // below; the menu code calls its entries without testing them.
    SMenuGame g{};
    g.heroDeadState = [] {
        CMainCharacter* hero = theHero();
        return hero ? hero->getDeadState() : -1;
    };
    g.heroAimSpeed = [] {
        CMainCharacter* hero = theHero();
        return hero ? hero->getNormalizedAimSpeed() : 0.5f;
    };
    g.setHeroAimSpeed = [](float speed) {
        if (CMainCharacter* hero = theHero()) hero->setNormalizeAimSpeed(speed);
    };
    g.padConnected = [](int port) {
        // The range test must come first, as it guards the index into gController. A port of -1
        // therefore reads as not connected.
        return port >= 0 && port < PAD_MAX_CONTROLLERS && gController[port].type != kControllerNone &&
               gController[port].polled != 0;
    };
    g.installController = [] { gGame->installController(); };
    g.newGame = [](const char* mission) { gGame->newGame(mission); };
    g.hasQuickSave = [] { return gQuickSave.valid != 0; };
    g.resetQuickSave = [] { gQuickSave.reset(); };
    g.processMap = [] { gLevelMap->processMap(); };
    g.deleteSavedFog = [] { gLevelMap->deleteSavedFog(); };
    g.killMapSounds = [] { gLevelMap->killSounds(); };
    g.pauseSound = [](bool paused) { gSound->pause(paused); };
    g.startVibration = [] { startVibration(); };
    g.stopVibration = [] { stopVibration(); };
    g.startSfx = [](const char* name) { return startSfxNonSpatialized(name); };
    g.loadGame = [](const char* name) { return loadGame(name); };
    g.saveGame = [](const char* name, bool a, int b) { return saveGame(name, a, b); };
    g.checkMemoryDevices = [] { checkMemoryDevices(); };
    g.waitForMuToFinish = [](int message) { return waitForMuToFinish(EStorageDeviceMessage(message)); };
    g.dumpMuMessage = [](const char* text) { dumpMuMessage(text); };
    g.texture = [](textureStruct* t, bool load) {
        if (load) CMini3D::texture(t, 0);
        else CMini3D::removeTextureFromCache(t);
    };
    return g;
}

// The reference names the one record, so a reference kept across setMenuGame sees the new calls.
const SMenuGame& menuGame() { return current; }

void setMenuGame(const SMenuGame& game) { current = game; }
