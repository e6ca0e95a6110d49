// Card images as the card stand-in reads them, and the storage layer on the
// card they make: the slot polled, the card checked, its free space asked,
// its files listed and each listed file read.
#include <cstdint>
#include <vector>

#include "frontend/storage/storage.h"
#include "fuzz/support/card_support.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/base/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    fuzz::setUpCards();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    CARDHostLoadImage(CARD_SLOT_A, data, u32(size));
    resetStorageDevices();
    fuzz::run([] {
        pollStorageDevices(true);
        checkGCMemCards(0);
        getStorageDeviceFreeBytes(0);
        static SConsoleFileInfo files[8];
        const int n = findStorageDeviceFiles(0, files, 8);
        static std::vector<u8> buffer(kSavePayloadSize);
        for (int i = 0; i < n && i < 8; ++i) {
            if (loadStorageDeviceFileBegin(0, files[i].name, buffer.data(), 0, kSavePayloadSize) != 0) continue;
            for (int polls = 0; polls < 100 && storageDeviceFileProcess(nullptr) == 0; ++polls) {
            }
            if (cardReadWriteInProgress) __builtin_trap();  // a transfer that never ends
        }
        char name[kSaveNameSize];
        generateRandomName(0, "???????", name);
    });
    return 0;
}
