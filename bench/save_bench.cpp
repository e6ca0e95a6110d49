// Saved games on the memory card: the card work of a save (a new file, and
// an overwrite) and of a load, through the storage layer and the card
// stand-in with its image writes and flushes, to set beside the 1.5 seconds
// (kSaveBusySeconds) the busy message stays up in any case: the wall time
// of each is the part of those 1.5 seconds the card work takes. And the
// quick save's checkpoint with 128 powerups lying in the level and 128
// breakable pieces, beside the 33.3 ms of the frame that takes it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "frontend/save/savegame.h"
#include "game/mission/mission.h"
#include "objects/powerup/powerup.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"
#include "frontend/save/savescreen.h"
#include "frontend/storage/storage.h"
#include "platform/card/card.h"
#include "platform/card/card_image.h"
#include "platform/host/host.h"
#include "runtime/files/stream.h"

namespace {

// Slot A on a scratch folder for one benchmark; the slots emptied after.
struct BenchCard {
    BenchCard() {
        char pattern[] = "/tmp/quillor-bench-card-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp/quillor-bench-card";
        saved = hostOptions().cardA;
        hostOptions().cardA = root;
        boot();
    }
    ~BenchCard() {
        hostOptions().cardA = "none";
        CARDInit();
        resetStorageDevices();
        hostOptions().cardA = saved;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void boot() {
        CARDInit();
        CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
        resetStorageDevices();
        pollStorageDevices(true);
    }
    std::string root, saved;
};

int finish() {
    int r = 0;
    while (r == 0) r = storageDeviceFileProcess(nullptr);
    return r;
}

// The payload a save writes for a state, as the save screen builds it.
std::vector<u8> payloadOf(const SSaveGameState& state) {
    std::vector<u8> payload(kSavePayloadSize, 0);
    COutStreamMemory out(payload.data() + kPayloadText, kSaveTextSize);
    state.saveStream(out);
    sealPayload(payload.data(), u32(out.tell()));
    return payload;
}

int save(const char* name, std::string* made) {
    SConsoleFileInfo record{};
    snprintf(record.name, sizeof record.name, "%s", name);
    snprintf(record.description, sizeof record.description, "AREA 1 - 1:02:05");
    snprintf(record.title, sizeof record.title, "Quillor");
    snprintf(record.comment, sizeof record.comment, "Game time: 1:02:05");
    record.size = kSavePayloadSize;
    static SConsoleFileIcon icon;
    gAutoSaveState.playTime = 3725.0f;
    const std::vector<u8> payload = payloadOf(gAutoSaveState);
    int r = createStorageDeviceFileBegin(0, record, icon, payload.data());
    if (r == 0) r = finish();
    if (made) *made = record.name;
    return r;
}

void BM_SaveNewFile(benchmark::State& state) {
    BenchCard card;
    const std::vector<u8> empty = cardimage::serialize(cardimage::Image{});
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        cardimage::writeImage(card.root, empty, nullptr, &error);
        card.boot();
        state.ResumeTiming();
        if (save("", nullptr) != 1) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveNewFile)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SaveOverwrite(benchmark::State& state) {
    BenchCard card;
    std::string name;
    if (save("", &name) != 1) state.SkipWithError("the first save failed");
    for (auto _ : state)
        if (save(name.c_str(), nullptr) != 1) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveOverwrite)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    BenchCard card;
    std::string name;
    if (save("", &name) != 1) state.SkipWithError("the save failed");
    std::vector<u8> buffer(kSavePayloadSize);
    static SSaveGameState loaded;
    for (auto _ : state) {
        int r = loadStorageDeviceFileBegin(0, name.c_str(), buffer.data(), 0, kSavePayloadSize);
        if (r == 0) r = finish();
        u32 length = 0;
        const bool sound = payloadVerifies(buffer.data(), &length);
        CInStreamMemory in(buffer.data() + kPayloadText, sound ? int(length) : 0);
        if (r != 1 || !sound || !loaded.loadStream(in)) state.SkipWithError("the load failed");
    }
}
BENCHMARK(BM_Load)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QuickSave(benchmark::State& state) {
    CMainCharacter hero;
    hero.gunList = new CGun[kHeroGunCount];
    CCharacter* savedHero = gHeroList[0];
    gHeroList[0] = &hero;
    CVorakActor* savedList = gSit->actorList;
    std::vector<CPowerup> powerups(kQuickSaveEntries);
    gSit->actorList = nullptr;
    for (int i = 0; i < kQuickSaveEntries; ++i) {
        snprintf(powerups[size_t(i)].name, sizeof powerups[size_t(i)].name, "powerup%d", i);
        powerups[size_t(i)].missionNext = i + 1 < kQuickSaveEntries ? &powerups[size_t(i) + 1] : nullptr;
    }
    gSit->actorList = &powerups[0];
    const int savedCount = gPortalSet->breakerCount;
    CBreaker* savedBreakers = gPortalSet->breakers;
    std::vector<CBreaker> breakers(kQuickSaveEntries);
    for (int i = 0; i < kQuickSaveEntries; ++i) snprintf(breakers[size_t(i)].name, kBreakerNameSize, "piece%d", i);
    gPortalSet->breakers = breakers.data();
    gPortalSet->breakerCount = kQuickSaveEntries;
    const SQuickSave saved = gQuickSave;
    for (auto _ : state) {
        gQuickSave.doQuickSave();
        benchmark::DoNotOptimize(gQuickSave.powerupCount);
    }
    state.counters["share of 33.3 ms"] = benchmark::Counter(double(state.iterations()) / 30.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gQuickSave = saved;
    gPortalSet->breakers = savedBreakers;
    gPortalSet->breakerCount = savedCount;
    for (CPowerup& p : powerups) p.missionNext = nullptr, p.missionPrevLink = nullptr;
    gSit->actorList = savedList;
    gHeroList[0] = savedHero;
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMicrosecond);

}  // namespace
