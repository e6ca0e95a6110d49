// OS library stand-in: arena and OS heaps, time base, calendar, settings,
// reset switch, interrupts. Our own declarations and values.
#pragma once
#include "platform/os/types.h"

typedef s64 OSTime;
typedef u32 OSTick;

// Bus clock 162 MHz; the time base runs at a quarter of it (40.5 MHz).
constexpr u32 OS_BUS_CLOCK = 162000000u;
constexpr u32 OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;

void OSInit();
OSTime OSGetTime();
OSTick OSGetTick();

struct OSCalendarTime {
    int sec;   // 0..59
    int min;   // 0..59
    int hour;  // 0..23
    int mday;  // 1..31
    int mon;   // 0..11
    int year;  // full year, e.g. 2001
    int wday;  // 0..6, Sunday 0
    int yday;  // 0..365
    int msec;
    int usec;
};
void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* out);

// Arena and OS heaps.
void* OSGetArenaLo();
void* OSGetArenaHi();
void OSSetArenaLo(void* lo);
void OSSetArenaHi(void* hi);
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
typedef int OSHeapHandle;
OSHeapHandle OSCreateHeap(void* start, void* end);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
long OSCheckHeap(OSHeapHandle heap);  // free bytes, or -1 when the heap is broken
void* OSAllocFromHeap(OSHeapHandle heap, u32 size);
void OSFreeToHeap(OSHeapHandle heap, void* ptr);

// Interrupts nest: each call returns the previous enable state.
BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);

// Settings.
enum {
    OS_LANG_ENGLISH = 0,
    OS_LANG_GERMAN = 1,
    OS_LANG_FRENCH = 2,
    OS_LANG_SPANISH = 3,
    OS_LANG_ITALIAN = 4,
    OS_LANG_DUTCH = 5,
};
u8 OSGetLanguage();
enum { OS_FONT_ENCODE_ANSI = 0, OS_FONT_ENCODE_SJIS = 1 };
u16 OSGetFontEncode();
enum { OS_SOUND_MODE_MONO = 0, OS_SOUND_MODE_STEREO = 1 };
u32 OSGetSoundMode();

// Reset switch and reset.
u32 OSGetResetSwitchState();  // non-zero while the switch is down
typedef void (*OSResetCallback)();
OSResetCallback OSSetResetCallback(OSResetCallback callback);
enum { OS_RESET_RESTART = 0, OS_RESET_HOTRESET = 1 };
// Headless: prints "RESET kind=K" and exits with 10 (kind 0) or 11 (kind 1).
// In a window a kind-0 reset starts the program again.
[[noreturn]] void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);

// Debug report of the OS library (goes to the debug output).
void OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
