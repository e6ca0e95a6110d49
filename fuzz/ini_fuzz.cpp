// Ini files: an input is one ini file; every section and key named in it
// (and a few that are not) are looked up with output buffers of several
// sizes, as strings and as numbers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/ini.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;
// The caps count the names put in beforehand: sections starts with one and keys with two, so a
// file adds at most 7 sections and 6 keys, and one input makes at most 8 x 8 = 64 runs.
constexpr size_t kMaxNames = 8;

void collectNames(const uint8_t* data, size_t size, std::vector<std::string>* sections,
                  std::vector<std::string>* keys) {
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && data[end] != '\n') ++end;
        std::string line(reinterpret_cast<const char*>(data) + at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "[]" passes and gives an empty section name. A key is cut at the first '=' with its
        // blanks kept, so "lives = 3" is looked up as "lives ".
        if (line.size() > 1 && line[0] == '[' && line.back() == ']') {
            if (sections->size() < kMaxNames) sections->push_back(line.substr(1, line.size() - 2));
        } else if (size_t eq = line.find('='); eq != std::string::npos) {
            if (keys->size() < kMaxNames) keys->push_back(line.substr(0, eq));
        }
        // On a last line without a newline, end equals size, so this steps past it and ends the
        // loop.
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("system\\fuzz.ini", data, size);
    std::vector<std::string> sections{"Game"}, keys{"lives", "missing"};
    collectNames(data, size, &sections, &keys);
    for (const std::string& section : sections)
        for (const std::string& key : keys)
            fuzz::run([&] {
                // Two bytes hold one character and the terminator, so the default "dflt" cannot
                // fit and the lookup has to cut it.
                char small[2], out[256];
                (void)GetPrivateProfileString(section.c_str(), key.c_str(), "dflt", small, sizeof small,
                                              "system\\fuzz.ini");
                (void)GetPrivateProfileString(section.c_str(), key.c_str(), "", out, sizeof out, "system\\fuzz.ini");
                CIniFile ini("system\\fuzz.ini", section.c_str());
                int value = -1;
                ini.getInt(key.c_str(), &value);
                ini.getString(key.c_str(), out, sizeof out);
            });
    return 0;
}
