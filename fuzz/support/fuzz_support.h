// Shared set-up of the fuzz harnesses: the stand-in brought up headless on a
// scratch disc of the harness's own, and the fatal report turned into a
// return to the harness.
//
// A reader refuses bad data in two ways: it returns a failure, or it reports a
// fatal error (reallyGTFO), which on the console shows the fatal screen and
// resets. Both are answers, not crashes. The harness binds the fatal screen's
// hook to a jump back into fuzzRun, which then returns false; what the reader
// left half-built is the harness's to reset (its own cleanup function). File
// streams the reader still had open are closed before the jump, as they would
// be by the console's reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Brings up the stand-in once: headless, a virtual clock, a 256 MiB arena,
// an empty scratch disc of this process in the drive, then wire() when
// given, then the fatal hook of the harness. A harness that links only the
// layers below its reader passes nothing: the import records of those layers
// keep their defaults. One that links the whole game passes
// installSystemHooks (system/hooks.h), the program's own wiring, whose fatal
// screen the harness's hook then replaces. Safe to call again (once only
// counts).
void setUp(void (*wire)() = nullptr);

// Runs body(context). True when it returned, false when it ended in a fatal
// report (gtfoCalled is cleared again, the open file streams closed).
bool run(void (*body)(void* context), void* context);
template <class F>
bool run(F&& body) {
    return run([](void* c) { (*static_cast<F*>(c))(); }, &body);
}

// The number of fatal reports caught so far.
long fatalCount();

// The scratch disc: writes a file (folders made as needed, "\" and "/" both
// separate) and indexes the disc again; clear() empties it.
void putFile(const std::string& name, const uint8_t* data, size_t size);
inline void putFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    putFile(name, bytes.data(), bytes.size());
}
void clearDisc();
// Puts art\<name>.tex, an 8 x 8 white RGBA8 texture (the white texture of
// untextured drawing is "white"), on the scratch disc.
void putWhiteTexture(const std::string& name = "white");
const std::string& discRoot();

// Splits an input at the separator lines "\n--\n": a harness that needs
// several files takes them from one input this way (the seeds are written
// so). Missing parts are empty.
std::vector<std::vector<uint8_t>> split(const uint8_t* data, size_t size, size_t parts);

// Whether an actor block's opening line ("{ CClass ...") names the class,
// without case.
inline bool blockNames(const uint8_t* text, size_t size, const char* cls) {
    size_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= size || text[i] != '{') return false;
    ++i;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t n = 0;
    while (cls[n]) ++n;
    if (size - i < n + 1) return false;
    for (size_t k = 0; k < n; ++k)
        if ((text[i + k] | 0x20) != (uint8_t(cls[k]) | 0x20)) return false;
    const uint8_t after = text[i + n];
    return after == ' ' || after == '\t' || after == '"';
}

}  // namespace fuzz
