// Fatal errors and debug output.
//
// A check stores its source file and line and calls reallyGTFO, which never
// returns: it reports the message and resets the console. GTFO(fmt, ...) does
// both; the file is the bare name of the source file, without folder or
// extension ("heap" for runtime/memory/heap.cpp).
#pragma once
#include <cstdarg>

extern const char* gtfoSourceFile;
extern int gtfoSourceLine;
extern int gtfoCalled;
extern unsigned char assumeGtfoIsBadDisk;

// Reports the formatted message and resets the console; never returns. The
// fatal screen is drawn through the runtime's import record
// (showFatalScreen); a fatal error raised while the screen draws ends the
// drawing there: its report goes to the debug text and the console resets;
// any other fatal error during the report aborts. Raised while interrupts
// are masked (inside a completion callback), the report skips the screen,
// whose copies from auxiliary memory could not complete there, and resets.
[[noreturn]] void reallyGTFO(const char* format, ...) __attribute__((format(printf, 1, 2)));

void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugPrint(const char* text);

namespace gtfo_detail {
// The bare name of a source path, kept in static storage per call site.
template <unsigned N>
struct BareName {
    char text[N] = {};
    constexpr BareName(const char (&path)[N]) {
        unsigned start = 0, end = N - 1;
        for (unsigned i = 0; i + 1 < N; ++i)
            if (path[i] == '/' || path[i] == '\\') start = i + 1;
        for (unsigned i = N - 1; i > start; --i)
            if (path[i - 1] == '.') { end = i - 1; break; }
        for (unsigned i = start; i < end; ++i) text[i - start] = path[i];
    }
};
}  // namespace gtfo_detail

#define GTFO_BARE_FILE                                                       \
    ([]() -> const char* {                                                   \
        static constexpr ::gtfo_detail::BareName<sizeof(__FILE__)> n(__FILE__); \
        return n.text;                                                       \
    }())

#define GTFO(...)                            \
    do {                                     \
        gtfoSourceFile = GTFO_BARE_FILE;     \
        gtfoSourceLine = __LINE__;           \
        reallyGTFO(__VA_ARGS__);             \
    } while (0)
