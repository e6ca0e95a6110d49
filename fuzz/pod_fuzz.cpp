// Pod archives: an input is one pod file on the scratch disc, mounted as a
// volume, its directory searched and every entry read back; then mounted
// through the pod manager and looked up by name as the game's file lookup
// does.
#include <cstdint>
#include <cstring>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
// Shared by all the entries of one volume, not granted to each, so many entries that claim large
// lengths cannot make a single input slow.
constexpr int kMaxReadBytes = 1 << 16;
CPodFile* podVolume;

// Takes a mounted volume and looks at no more than its first 64 entries; one without a name or
// that will not open is passed over.
void readEntries(CPodFile& volume) {
    int budget = kMaxReadBytes;
    for (int i = 0; i < volume.fileCount && i < 64; ++i) {
        const char* name = volume.entries[i].name;
        if (!name) continue;
        (void)volume.find(name);
        SFileInfo info;
        info.setName(nullptr, name);
        volume.fillFileInfo(i, &info);
        CInStreamFile in;
        if (!in.open(info, FILE_MODE_BINARY)) continue;
        char buffer[512];
        // With 65536 bytes left, an entry of 65000 is read whole and leaves 536, so a following
        // one of 1000 is read for 536 only. A zero or negative length skips the loop.
        int want = info.length < budget ? info.length : budget;
        while (want > 0) {
            int n = in.read(buffer, want < (int)sizeof buffer ? want : (int)sizeof buffer);
            // The directory may promise more bytes than the file holds; without this stop, want
            // would never reach zero.
            if (n <= 0) break;
            want -= n;
            budget -= n;
        }
        in.close();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    addGetFileInfoHook(getFileInfoPod);
    addGetFileInfoHook(getLocalFileInfo);
    podVolume = new CPodFile;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("FUZZ.POD", data, size);
    fuzz::run([] {
        char reason[kPodErrorTextSize] = {};
        if (podVolume->mount("FUZZ.POD", reason)) readEntries(*podVolume);
    });
    // Outside the guarded run, so it is reached even when a fatal report cut the mount or the
    // reads short; podVolume is reused by the next input.
    podVolume->reset();

    fuzz::run([] {
        char reason[kPodErrorTextSize] = {};
        if (!gPod->mountPodVolume("FUZZ.POD", reason)) return;
        SPodFileSearch search;
        int found = 0;
        for (bool more = gPod->findFirstFile("*.*;*", &search); more && found < 64;
             more = gPod->findNextFile(&search))
            ++found;
        // The loop's condition tests for a null volume before its entries are touched.
        CPodFile* volume = gPod->getVolume(0);
        for (int i = 0; volume && i < volume->fileCount && i < 16; ++i) {
            SFileInfo info;
            info.setName(nullptr, volume->entries[i].name);
            (void)getFileInfo(&info);
        }
    });
    gPod->kill();
    return 0;
}
