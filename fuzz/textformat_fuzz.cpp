// The streams' text dialect: an input is a format (its first line) and the
// text it reads (the rest), scanned from memory; the text is then read again
// by lines. Every conversion stores into a buffer larger than any input, so
// that any format the input names is safe to run.
#include <cstdint>
#include <cstring>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int kMaxConversions = 12;
constexpr size_t kTargetSize = kMaxInput + 64;
alignas(16) unsigned char targets[kMaxConversions][kTargetSize];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    size_t formatEnd = 0;
    while (formatEnd < size && data[formatEnd] != '\n') ++formatEnd;
    char format[256];
    size_t formatLength = formatEnd < sizeof format - 1 ? formatEnd : sizeof format - 1;
    memcpy(format, data, formatLength);
    format[formatLength] = 0;
    // At most kMaxConversions targets are passed: the format is cut before
    // the directive that would need one more. The program's formats are its
    // own constants, with widths of a few digits: the format is also cut
    // before a directive with more than four.
    int directives = 0;
    for (size_t i = 0; format[i]; ++i) {
        if (format[i] != '%') continue;
        size_t end = i + 1, digits = 0;
        for (; format[end] && strchr("*0123456789hlLFN", format[end]); ++end)
            if (format[end] >= '0' && format[end] <= '9') ++digits;
        if (++directives > kMaxConversions || digits > 4) {
            format[i] = 0;
            break;
        }
        if (format[i + 1] == '%') ++i;
    }
    const uint8_t* text = data + (formatEnd < size ? formatEnd + 1 : size);
    const int textSize = int(data + size - text);

    fuzz::run([&] {
        CInStreamMemory in(text, textSize);
        unsigned char (*t)[kTargetSize] = targets;
        (void)in.scanf(format, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
        // The rest, twice over: as lines and as skipped lines.
        char lineBuffer[64];
        while (in.getLine(lineBuffer, sizeof lineBuffer) >= 0) {
        }
        (void)in.seek(0, SEEK_FROM_START);
        (void)in.skipLine(3);
        (void)in.scanf("%d,%d, %f\n%63s", reinterpret_cast<int*>(t[0]), reinterpret_cast<int*>(t[1]),
                       reinterpret_cast<float*>(t[2]), reinterpret_cast<char*>(t[3]));
    });
    return 0;
}
