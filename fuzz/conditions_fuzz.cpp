// Fuzzes the condition parser and the splitting of command strings: the
// texts of actor properties and scripts that a mission file carries. The
// input is one text; it is parsed as a condition and checked as a command
// string. Every answer is fine, a fatal report included (it returns to the
// harness); a crash or an access out of bounds is not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "system/hooks.h"
#include "game/events/eventlist.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(installSystemHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 12)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // up to the first NUL, as the game reads texts
    gEventList->reset();
    gEventList->setCounter("kills", 3);
    gEventList->setPersistentEvent("open", 1);
    fuzz::run([&] {
        gEventList->parseEntireExpression(text.c_str());
        gEventList->syntaxCheckCondition(text.c_str());
        gEventList->syntaxCheckCommand(text.c_str());
    });
    return 0;
}
