// Fuzz harness of the sample-list reader. The list is read from folder
// "sound" of the disc, so the input becomes "sound/fuzzlist.txt" of a
// scratch disc folder. A list with a bad row is fatal by design (the fatal
// report ends the process with status 10), which the replay driver counts
// as the reader's own error, not a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "sound/table/sampletable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string root;
    if (root.empty()) {
        char pattern[] = "/tmp/quillor-fuzz-list-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return 0;
        root = made;
        mkdir((root + "/sound").c_str(), 0755);
        hostOptions().discDir = root;
        OSInit();
    }
    FILE* f = fopen((root + "/sound/fuzzlist.txt").c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    DVDInit();
    loadSampleTable("fuzzlist.txt");
    freeSampleTable();
    return 0;
}
