// The menus per frame, beside the frame budget of 33.3 ms: one frame of the
// menu logic (processMenu: timers, the controller and card watch, the card
// poll and one control read) on the save list, and the rebuild of a save
// list of six files (buildMenu: the card's listing through the storage layer
// and the card stand-in, sorted newest first, each row's text). The busy
// message the listing shows on a present card is left out (it is a whole
// presented frame of its own); frameShare is the part of a frame each takes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/save/savescreen.h"
#include "frontend/storage/savefile.h"
#include "frontend/storage/storage.h"
#include "game/loop/menustate.h"
#include "platform/card/card.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"
#include "tools/game/cardops.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30.0;

// Slot A on a scratch folder holding six saves; the slots emptied after.
struct SixSaves {
    SixSaves() {
        char pattern[] = "/tmp/quillor-bench-menu-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp/quillor-bench-menu";
        saved = hostOptions().cardA;
        hostOptions().cardA = root;
        for (int i = 0; i < 6; ++i) {
            std::vector<u8> bytes(kSaveHeaderSize + kSavePayloadSize, 0);
            memcpy(&bytes[kHeaderTitle], kSaveTitle, strlen(kSaveTitle));
            byteorder::writeBE32(&bytes[kHeaderPayloadSize], kSavePayloadSize);
            byteorder::writeBE32(&bytes[kHeaderTime], u32(1000 * i));
            const std::string description = "AREA " + std::to_string(i + 1) + " - 0:1" + std::to_string(i) + ":00";
            memcpy(&bytes[kHeaderDescription], description.c_str(), description.size());
            setFileHeaderCRC(bytes.data());
            std::string error;
            cardops::plant(root, "quillor_" + std::to_string(i), kSaveGameCode, kSaveMakerCode, bytes, u32(1000 * i),
                           &error);
        }
        CARDInit();
        CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
        resetStorageDevices();
        pollStorageDevices(true);
        SMenuGame quiet = defaultMenuGame();
        quiet.dumpMuMessage = [](const char*) {};
        setMenuGame(quiet);
        selectedStorageDeviceId = gStorageDeviceList[0].id;
        gCurrentMenu = MENU_SAVE_LIST;
        menuStackDepth = 0;
        buildMenu(false);
    }
    ~SixSaves() {
        setMenuGame(defaultMenuGame());
        gCurrentMenu = MENU_NONE;
        menuStackDepth = 0;
        hostOptions().cardA = "none";
        CARDInit();
        resetStorageDevices();
        hostOptions().cardA = saved;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root, saved;
};

void reportBudget(benchmark::State& state) {
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MenuProcessFrameOnTheSaveList(benchmark::State& state) {
    SixSaves card;
    if (menuItemCount != 6) state.SkipWithError("the save list does not hold six rows");
    for (auto _ : state) benchmark::DoNotOptimize(processMenu());
    reportBudget(state);
}
BENCHMARK(BM_MenuProcessFrameOnTheSaveList)->UseRealTime();

void BM_MenuBuildSixRowSaveList(benchmark::State& state) {
    SixSaves card;
    for (auto _ : state) {
        buildMenu(false);
        benchmark::DoNotOptimize(menuItemCount);
    }
    if (menuItemCount != 6) state.SkipWithError("the save list does not hold six rows");
    reportBudget(state);
}
BENCHMARK(BM_MenuBuildSixRowSaveList)->UseRealTime();

}  // namespace
