// Packages: an input is a package read from memory; its chunks go to
// handlers registered for a few tags, each reading part or all of its chunk.
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/package.h"
#include "runtime/files/stream.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

// Reads a few bytes, then skips about in the chunk.
void partReader(int, const char*, CInStream& stream) {
    char text[16];
    (void)stream.read(text, 3);
    (void)stream.seek(1, SEEK_FROM_CURRENT);
    (void)stream.getChar();
    (void)stream.peek();
}

// Reads the chunk to its end.
void wholeReader(int, const char*, CInStream& stream) {
    char buffer[256];
    while (stream.read(buffer, sizeof buffer) > 0) {
    }
    (void)stream.eof();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    addPackageLoadHandler(packageTag("test"), partReader);
    addPackageLoadHandler(packageTag("tst2"), wholeReader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        char error[kPackageErrorTextSize];
        (void)loadPackage(in, error);
    });
    // By name from the package folder, where a corrupt package is fatal.
    fuzz::putFile("package\\fuzz.pkg", data, size);
    fuzz::run([] { (void)loadPackage("fuzz.pkg"); });
    return 0;
}
