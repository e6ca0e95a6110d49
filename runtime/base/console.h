// The console layer: time base, language setting, reset button and the idle
// check that keeps the console responsive on every presented frame.
#pragma once
#include "platform/os/types.h"

// The game's language index.
enum ELanguage : int {
    kLanguageEnglish = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageSpanish = 4,
    kLanguageGerman = 5,
    kLanguageJapanese = 6,
};

// The platform index; this console is 5.
enum EPlatform {
    kPlatformWindows = 1,
    kPlatformMac = 2,
    kPlatformPS2 = 3,
    kPlatformXbox = 4,
    kPlatformConsole = 5,
};

// Set when the reset switch is seen down; cleared only by the reset itself.
extern int resetPressed;
// Disc-layer state, written by the disc reads: 0 no read in progress, 1 a
// polled read in progress, 4 no disc, 5 cover open, 6 wrong disc, 11 read
// retry, -1 fatal drive error.
extern int dvdErrorOccured;
// Set by the memory-card storage while a card read or write runs.
extern int cardReadWriteInProgress;
// 1 while a disc problem is shown; the loading indicator redraws itself.
extern int refreshLevelInd;

// The time base in ticks of nominally 1/1,180,000 second (18 ticks make the
// program's 1/65536-second unit). Callers work with differences.
u32 getTime();
constexpr u32 kTicksPerTimeUnit = 18;

ELanguage getCurrentLanguage();

// True while interrupts are masked: inside a completion callback (the
// console's interrupt context) or a region that masks them. Nothing that
// completes in an interrupt (a disc read, an ARAM copy) can finish then.
bool interruptsMasked();

// Start and stop hooks of the console layer; they set up nothing.
void initInt();
void killInt();

// The operating system's reset callback: only latches the switch.
void resetButtonPressedCallback();
// Polls the reset switch: a press latches, the release resets unless a
// memory-card read or write is in progress or the fatal drive text is up.
void checkTheDamnResetButton();
// Stops the controllers, shuts the display down and resets: kind 0 (restart)
// with a disc in the drive, kind 1 (console menu) without one.
[[noreturn]] void consoleReset();
// Once per presented frame: sound pausing while a disc problem is shown,
// sound polling (both through the runtime's import record), pad polling,
// reset button.
void idleCheck();
