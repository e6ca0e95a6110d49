// The environment of a game that a test runs as a program of its own, put
// before its command line. Under AddressSanitizer the game runs with the
// fast unwinder and without the leak check, which lets it draw through
// llvmpipe (with the slow unwinder its JIT deadlocks and the game falls back
// to the far slower softpipe); memory errors are still caught. Otherwise
// nothing.
#pragma once
#include <cstdlib>
#include <string>

inline std::string gameEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    const char* asan = getenv("ASAN_OPTIONS");
    const char* lsan = getenv("LSAN_OPTIONS");
    return "GALLIUM_DRIVER=llvmpipe ASAN_OPTIONS='" + std::string(asan ? asan : "") +
           ":detect_leaks=0:fast_unwind_on_malloc=1' LSAN_OPTIONS='" + std::string(lsan ? lsan : "") +
           ":fast_unwind_on_malloc=1' ";
#else
    return "";
#endif
}
