// Host side of the stand-in: command line, run mode, poll points, host
// scopes, frame presentation. Not part of the console SDK.
#pragma once
#include <string>
#include "platform/os/types.h"

struct HostOptions {
    std::string discDir;        // --disc; default: disc/ beside the executable
    bool headless = false;      // --headless, or no display, or CI set
    long frames = -1;           // --frames N; -1 runs until the program ends
    std::string dumpFramesDir;  // --dump-frames DIR
    bool debugOutput = false;   // --debug-output
    int language = 0;           // --language: OS_LANG_* value
    int fontEncoding = 0;       // --font-encoding: OS_FONT_ENCODE_* value
    int tvFormat = 0;           // --tv: VI_NTSC, VI_PAL, VI_MPAL
    double arenaMB = 64.0;      // --arena-mb
    std::string inputFile;      // --input
    std::string driveFile;      // --drive
    std::string cardA, cardB;   // --card-a, --card-b ("none": empty slot)
    std::string audioOut;       // --audio-out
};

// Parses the command line into hostOptions(). On a bad option returns false
// and sets *error to a message naming it.
bool hostParseCommandLine(int argc, char** argv, std::string* error);
HostOptions& hostOptions();
// The usage text printed for --help and bad options.
const char* hostUsage();

// Poll point: runs the callbacks that the console would run in interrupt
// context (disc and ARAM completions, audio frames, card, reset) on the main
// thread. Status and wait calls of the stand-in call it themselves.
void hostPoll();
// Queues fn(arg) to run at the next poll point.
void hostQueueCallback(void (*fn)(void*), void* arg);
// Runs fn at every poll point while interrupts are enabled (window events,
// audio pacing). At most 16 hooks.
void hostAddPollHook(void (*fn)());
// Window: the reset key pressed or released (the window code calls it); the
// reset switch reads down while the key or the --input script holds it.
void hostSetResetKeyDown(bool down);
bool hostResetKeyDown();

// Host scopes: calls into host libraries (GL, EGL, SDL, libpng, libjpeg,
// FreeType). While one is open, operator new takes from the C library.
void hostEnterScope();
void hostLeaveScope();
struct HostScope {
    HostScope() { hostEnterScope(); }
    ~HostScope() { hostLeaveScope(); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;
};
// True when operator new may take from the game heap: OSInit has run, this
// is the main thread and no host scope is open.
bool hostGameHeapAllowed();
// True on the thread that ran OSInit (false everywhere before it).
bool hostOnMainThread();

// Debug output (--debug-output); otherwise discarded.
bool hostDebugOutputEnabled();
void hostDebugWrite(const char* text);

// Frame presentation. VI calls hostFramePresented() once for every frame
// flipped to the screen; it counts frames, runs the present hook (display
// and --dump-frames) and exits with status 0 at the --frames limit. The hook
// gets the external frame buffer with the configured frame-buffer width and
// height (VIConfigure), or a null xfb while the video is blanked (VISetBlack).
typedef void (*HostPresentHook)(const void* xfb, u32 width, u32 height);
void hostSetPresentHook(HostPresentHook hook);
HostPresentHook hostGetPresentHook();
void hostFramePresented(const void* xfb);
u64 hostPresentedFrameCount();
// Presents a frame of 0x00RRGGBB words drawn by the software rasteriser:
// counted, shown in the window and dumped like a GX frame.
void hostPresentSoftwareFrame(const u32* pixels, u32 width, u32 height);

// Exit handlers run in reverse order before the process exits through
// hostExit (frame limit, reset); used to close WAV files and the like.
void hostAtExit(void (*fn)());
[[noreturn]] void hostExit(int status);
