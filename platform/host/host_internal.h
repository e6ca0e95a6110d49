// Internals shared by the stand-in's libraries (not for game code).
#pragma once
#include "platform/os/types.h"

// Time base (os.cpp). The clock is virtual in headless runs, real otherwise;
// hostClockNow reads it without the per-call microsecond step of OSGetTime.
void hostClockInit();
bool hostClockIsVirtual();
s64 hostClockNow();
// Headless: moves the virtual clock on by the given number of ticks.
void hostClockAdvance(s64 ticks);
// Length of one video field in time-base ticks for the current --tv setting.
s64 hostFieldTicks();

// Interrupt state (os.cpp): callbacks run only while enabled.
bool hostInterruptsEnabled();

// Reset switch (os.cpp): runs the reset callback on the switch's press edge.
void osPollResetSwitch();

// Disc (dvd.cpp): completes pending reads at a poll point.
void dvdPollCompletions();

// Re-execution of the program after a kind-0 reset in a window (host.cpp).
[[noreturn]] void hostRestartProgram();
// Runs the exit handlers once (host.cpp).
void hostRunExitHandlers();

// OSInit has run on the calling thread, which becomes the main thread.
void hostMarkOsInitialised();
