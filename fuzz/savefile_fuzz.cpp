// The save file's payload as the load screen reads it (loadGame): any bytes
// as the payload of a save file, with a sound header, on a card in slot A;
// the load must succeed or refuse with the file's code, and a refusal leaves
// no game to start.
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/save/savegame.h"
#include "frontend/save/savescreen.h"
#include "fuzz/support/card_support.h"
#include "fuzz/support/fuzz_support.h"
#include "game/imports/gameimports.h"
#include "platform/card/card_image.h"

namespace {
// The busy message's frames pass a quarter second at each clock reading.
u32 now = 0;
u32 fastClock() { return now += 65536 / 4 * 18; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    fuzz::setUpCards();
    SGameImports imports = gameImports();
    imports.frameTimeClock = fastClock;
    setGameImports(imports);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(kSavePayloadSize)) return 0;
    static cardimage::Image image;
    image.clearFiles();
    cardimage::Entry& e = image.entries[0];
    e.used = true;
    snprintf(e.stat.fileName, sizeof e.stat.fileName, "FUZZSAV");
    memcpy(e.stat.gameName, kSaveGameCode, 4);
    memcpy(e.stat.company, kSaveMakerCode, 2);
    e.stat.length = CARD_SECTOR_SIZE;
    e.data = fuzz::saveFile("fuzz", data, size);
    const std::vector<u8> bytes = cardimage::serialize(image);
    CARDHostLoadImage(CARD_SLOT_A, bytes.data(), u32(bytes.size()));
    resetStorageDevices();
    pollStorageDevices(true);
    selectedStorageDeviceId = gStorageDeviceList[0].id;
    memoryCardErrorCode = 0;
    fuzz::run([] {
        if (loadGame("FUZZSAV") != 5) {
            static const SSaveGameState zero{};
            if (memoryCardErrorCode != kStorageCorruptFile || memcmp(&gPendingLoadGameState, &zero, sizeof zero) != 0)
                __builtin_trap();
        }
    });
    return 0;
}
