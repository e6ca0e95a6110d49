// The --drive script: an input is one script file, loaded as the command line
// loads it, then played against the disc: reads and status polls as the
// game makes them, until the script's states have had their turn (reads
// asynchronous, each polled a few times).
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/dvd/dvd.h"
#include "platform/host/drive_script.h"

namespace {
constexpr size_t kMaxInput = 1 << 14;
alignas(32) u8 buffer[64];
DVDFileInfo driveFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    static const uint8_t kFile[64] = {1, 2, 3, 4};
    fuzz::putFile("drive.bin", kFile, sizeof kFile);
    driveFile.entry = -1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("drive.txt", data, size);
    const std::string path = fuzz::discRoot() + "/drive.txt";
    fuzz::run([&] {
        std::string error;
        if (!driveScriptLoad(path.c_str(), &error)) return;
        DVDFileInfo& file = driveFile;
        if (!DVDOpen("drive.bin", &file)) return;
        for (int step = 0; step < 48; ++step) {
            (void)driveScriptCurrentState();
            (void)driveScriptStateEndless();
            // Reads are asynchronous, their polls bounded: a synchronous read
            // waits for as many polls as the script's state lasts.
            if (step % 3 == 1) {
                (void)DVDGetDriveStatus();
            } else if (DVDReadAsyncPrio(&file, buffer, 32, 32, nullptr, 2)) {
                for (int poll = 0; poll < 4 && DVDGetCommandBlockStatus(&file.cb) != DVD_STATE_END; ++poll) {
                }
            }
            (void)DVDCheckDisk();
        }
    });
    // A read the script held back is cancelled, as the game's reset would.
    if (driveFile.entry >= 0) {
        DVDCancel(&driveFile.cb);
        DVDClose(&driveFile);
    }
    driveFile.entry = -1;
    driveScriptClear();
    return 0;
}
