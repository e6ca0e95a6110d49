// Fuzzes the condition parser and the splitting of command strings: the
// texts of actor properties and scripts that a mission file carries. The
// input is one text; it is parsed as a condition and checked as a command
// string. Every answer is fine; a crash or an access out of bounds is not.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/events/eventlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // up to the first NUL, as the game reads texts
    // isLightOn is the one deliberately fatal word of the language.
    std::string lower = text;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    if (lower.find("islighton") != std::string::npos) return 0;
    gEventList->reset();
    gEventList->setCounter("kills", 3);
    gEventList->setPersistentEvent("open", 1);
    gEventList->parseEntireExpression(text.c_str());
    gEventList->syntaxCheckCondition(text.c_str());
    gEventList->syntaxCheckCommand(text.c_str());
    return 0;
}
