// Shared by the harnesses of the saves and their seed writer: the bytes of
// a save file as the game writes it (its header, the payload around a text)
// and the card-library set-up of a harness that reads cards.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/storage/savefile.h"
#include "frontend/storage/storage.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/card/card.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"

namespace fuzz {

// A payload around text bytes (at most 5112 used): length, data CRC, text.
inline std::vector<uint8_t> savePayload(const uint8_t* text, size_t size) {
    std::vector<uint8_t> payload(kSavePayloadSize, 0);
    if (size > size_t(kSaveTextSize)) size = kSaveTextSize;
    if (size) memcpy(payload.data() + kPayloadText, text, size);
    sealPayload(payload.data(), uint32_t(size));
    return payload;
}

// One sector of a save file: a header with a good CRC, then the payload
// bytes given (cut or zero-filled to 5120).
inline std::vector<uint8_t> saveFile(const char* description, const uint8_t* payload, size_t size) {
    std::vector<uint8_t> file(8192, 0);
    snprintf(reinterpret_cast<char*>(file.data() + kHeaderTitle), kHeaderFieldText, "%s", kSaveTitle);
    snprintf(reinterpret_cast<char*>(file.data() + kHeaderComment), kHeaderFieldText, "Game time: 0:00:01");
    snprintf(reinterpret_cast<char*>(file.data() + kHeaderDescription), kHeaderDescriptionSize, "%s", description);
    byteorder::writeBE32(file.data() + kHeaderPayloadSize, kSavePayloadSize);
    byteorder::writeBE32(file.data() + kHeaderTime, 59400000u);
    setFileHeaderCRC(file.data());
    if (size > size_t(kSavePayloadSize)) size = kSavePayloadSize;
    if (size) memcpy(file.data() + kSaveHeaderSize, payload, size);
    return file;
}

// Slot A on a folder of the scratch disc that no reader writes (the
// harnesses put their images into the slot with CARDHostLoadImage), slot B
// empty, the card library booted with the program's disk codes.
inline void setUpCards() {
    hostOptions().cardA = discRoot() + "/card";
    hostOptions().cardB = "none";
    CARDInit();
    CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
}

}  // namespace fuzz
