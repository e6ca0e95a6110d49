// Message tables: an input is one message list on the scratch disc, loaded
// as the language's table, then every tag read back and a few looked up;
// the scrambled texts are descrambled as the lookup hands them out.
#include <cstdint>
#include <cstring>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/message.h"

namespace {
constexpr size_t kMaxInput = 1 << 16;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("EN\\msglist.txt", data, size);
    fuzz::run([] {
        initMessage("EN\\msglist.txt");
        (void)getMessageCount();
        (void)messageLookup("MSG_TITLE");
        (void)messageLookup("");
        (void)messageLookup("missing tag");
    });
    killMessage();
    // A text as the scrambler writes it, descrambled in place.
    fuzz::run([&] {
        static char text[kMaxMessageLength * 4];
        size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
        memcpy(text, data, n);
        text[n] = 0;
        decryptMessage(text);
    });
    return 0;
}
