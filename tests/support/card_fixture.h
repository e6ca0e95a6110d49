// Memory cards for a test: scratch folders in both slots (slot A's folder
// starts without an image, which is a formatted empty card; slot B is empty
// unless a test gives it a folder), the card library booted on them with the
// program's disk codes and the storage layer idle; the slots, the card
// library and the storage layer are put back afterwards, however the test
// ended. A member of the fixture, or a local of the test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/storage/savefile.h"
#include "frontend/storage/storage.h"
#include "platform/card/card.h"
#include "platform/card/card_image.h"
#include "platform/host/host.h"
#include "platform/os/os.h"

class ScopedCards {
public:
    ScopedCards() {
        OSInit();
        char pattern[] = "/tmp/quillor-card-XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "/tmp/quillor-card-failed";
        slotA = root + "/a";
        savedA = hostOptions().cardA;
        savedB = hostOptions().cardB;
        hostOptions().cardA = slotA;
        hostOptions().cardB = "none";
        boot();
    }
    ~ScopedCards() {
        // The card library left with empty slots (booting on the options' own
        // folders would touch the user's cards), the options as they were.
        CARDHostCutAtStep(0);
        hostOptions().cardA = hostOptions().cardB = "none";
        CARDInit();
        resetStorageDevices();
        hostOptions().cardA = savedA;
        hostOptions().cardB = savedB;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ScopedCards(const ScopedCards&) = delete;
    ScopedCards& operator=(const ScopedCards&) = delete;

    // A fresh boot: the card library reads the folders again, the storage
    // layer is idle and has polled the slot once.
    void boot() {
        CARDInit();
        CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
        resetStorageDevices();
        pollStorageDevices(true);
    }
    // Empties slot A (no folder) or gives it back its folder; boots.
    void setSlotA(bool withFolder) {
        hostOptions().cardA = withFolder ? slotA : "none";
        boot();
    }
    // Slot A's card replaced by a blank one of a kind; boots.
    void blank(int kind, int userBlocks = CARD_BLANK_USER_BLOCKS) {
        char error[256] = {};
        EXPECT_TRUE(CARDHostWriteBlankImage(slotA.c_str(), kind, userBlocks, error, sizeof error)) << error;
        boot();
    }
    // The bytes of slot A's image file (empty when there is none).
    std::vector<u8> imageBytes() const {
        std::vector<u8> bytes;
        cardimage::readFile(slotA + "/" + CARDHostImageName(), &bytes);
        return bytes;
    }
    // Writes bytes as slot A's image file (no boot).
    void putImage(const std::vector<u8>& bytes) {
        std::string error;
        EXPECT_TRUE(cardimage::writeImage(slotA, bytes, nullptr, &error)) << error;
    }
    // Slot A's image as the card library would read it now.
    bool readImage(cardimage::Image* image) const {
        const std::vector<u8> bytes = imageBytes();
        return !bytes.empty() && cardimage::parse(bytes.data(), bytes.size(), image, nullptr);
    }
    bool tempFileLeft() const {
        std::error_code ec;
        return std::filesystem::exists(slotA + "/" + CARDHostImageName() + ".tmp", ec);
    }

    // Polls the storage layer's running operation to its end: its outcome.
    static int finish() {
        int r = 0;
        for (int i = 0; i < 1000 && r == 0; ++i) r = storageDeviceFileProcess(nullptr);
        return r;
    }
    // Writes a save file (a new one when name is empty) through the storage
    // layer with this description and 5120 payload bytes: the outcome; the
    // name it got in *made.
    static int writeFile(const char* name, const char* description, const u8* payload, std::string* made = nullptr) {
        SConsoleFileInfo record{};
        snprintf(record.name, sizeof record.name, "%s", name);
        snprintf(record.description, sizeof record.description, "%s", description);
        snprintf(record.title, sizeof record.title, "Quillor");
        record.size = kSavePayloadSize;
        SConsoleFileIcon icon;
        int r = createStorageDeviceFileBegin(gStorageDeviceList[0].id < 0 ? 0 : gStorageDeviceList[0].id, record,
                                             icon, payload);
        if (r == 0) r = finish();
        if (made) *made = record.name;
        return r;
    }

    std::string root, slotA;

private:
    std::string savedA, savedB;
};
