// String and file lists: an input holds three parts split at "\n--\n": a
// folder and a wildcard pattern (one line each), a pod mounted as the only
// volume, and a list of edits. The file list of the folder and pattern is
// built from the pod, then edited (insert, remove, swap, sort, find, addf),
// indices taken from the edit bytes, misuse included.
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/pod.h"
#include "runtime/files/strlist.h"

namespace {

constexpr size_t kMaxInput = 1 << 15;
CStrList* fileList;

std::string line(const std::vector<uint8_t>& bytes, int which) {
    std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    for (int i = 0; i < which && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || at > text.size()) return "";
    size_t end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void edit(CStrList& list, const std::vector<uint8_t>& ops) {
    for (size_t i = 0; i + 2 < ops.size() && i < 96; i += 3) {
        const int range = list.getCount() + 2;
        const int a = ops[i + 1] % range - 1, b = ops[i + 2] % range - 1;
        switch (ops[i] % 8) {
            case 0: list.insert(a, "inserted"); break;
            case 1: list.removeRange(a, b); break;
            case 2: list.swap(a, b); break;
            case 3: list.sortRange(a, b); break;
            case 4: (void)list.find(a >= 0 && a < list.getCount() ? list.get(a) : "none"); break;
            case 5: list.addf("%d:%.*s", a, b > 0 ? b : 0, "abcdefghijklmnopqrstuvwxyz"); break;
            case 6: (void)list.add(""); break;
            default: list.removeAll(); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    addGetFileInfoHook(getFileInfoPod);
    fileList = new CStrList;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    std::vector<std::vector<uint8_t>> parts = fuzz::split(data, size, 3);
    const std::string folder = line(parts[0], 0), pattern = line(parts[0], 1);
    fuzz::putFile("LIST.POD", parts[1]);
    fuzz::run([] {
        char reason[kPodErrorTextSize];
        (void)gPod->mountPodVolume("LIST.POD", reason);
    });
    fuzz::run([&] {
        buildFileListShort(fileList, folder.c_str(), pattern.c_str());
        fileList->sortRange(0, fileList->getCount() - 1);
        edit(*fileList, parts[2]);
    });
    fileList->removeAll();
    gPod->kill();
    return 0;
}
