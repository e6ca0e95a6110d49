// Host side of the stand-in: command line, poll points, host scopes, debug
// output, frame presentation and exit.
#include "platform/host/host.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/host/drive_script.h"
#include "platform/host/host_internal.h"
#include "platform/host/input_script.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"

namespace {

// Kept for the whole run and never destroyed, so that no static destructor
// touches them while the process exits.
HostOptions* currentOptions = nullptr;
// Copies of the arguments from argv[0] on, which hostRestartProgram hands to the new process
// image.
std::vector<std::string>* savedArgs = nullptr;

bool osInitialised = false;
// Each thread has its own copy; it turns true only on the thread that calls hostMarkOsInitialised.
thread_local bool tMainThread = false;
thread_local int tScopeDepth = 0;

// A callback waiting for hostPoll. The argument is passed through untouched, so whatever it points
// to must still be valid when the callback runs.
struct QueuedCallback {
    void (*fn)(void*);
    void* arg;
};
constexpr int kCallbackQueueSize = 1024;
QueuedCallback callbackQueue[kCallbackQueueSize];
// The ring's waiting entries start at queueHead and number queueCount, wrapping at the end of the
// array. Both, and the array, are used only with queueLock held.
int queueHead = 0, queueCount = 0;
std::mutex queueLock;

constexpr int kMaxPollHooks = 16;
// Hooks run in the order they were added and stay for the whole run. Unlike the callback queue,
// this list has no lock.
void (*pollHooks[kMaxPollHooks])();
int pollHookCount = 0;
// True while hostPoll is at work, which turns a nested poll into a no-op.
bool polling = false;

bool resetKeyDown = false;

HostPresentHook presentHook = nullptr;
u64 presentedFrames = 0;

constexpr int kMaxExitHandlers = 32;
void (*exitHandlers[kMaxExitHandlers])();
int exitHandlerCount = 0;
// Separate from exiting because hostRestartProgram runs the handlers without going through
// hostExit.
bool exitHandlersRan = false;
bool exiting = false;

const char kUsage[] =
    "usage: quillor [options]\n"
    "  --disc DIR              the disc's root folder (default: disc/ beside the executable)\n"
    "  --headless              no window, no audio device, virtual clock (default without a\n"
    "                          display or with CI set)\n"
    "  --frames N              stop after N presented frames, exit status 0\n"
    "  --dump-frames DIR       write every presented frame as DIR/frame-00001.png ...\n"
    "  --debug-output          send the debug output to standard error\n"
    "  --language L            console language: en, fr, it, es, de, nl or ja (default en)\n"
    "  --font-encoding E       console font encoding: ansi or sjis (default ansi)\n"
    "  --tv T                  television format: ntsc, pal or mpal (default ntsc)\n"
    "  --arena-mb N            main-memory arena in MiB, fractions allowed (default 64)\n"
    "  --input FILE            scripted controller input and reset button\n"
    "  --drive FILE            scripted disc-drive states\n"
    "  --card-a DIR            memory card in slot A ('none': empty slot)\n"
    "  --card-b DIR            memory card in slot B ('none': empty slot)\n"
    "  --audio-out FILE        also write the mixed audio output as a WAV file\n"
    "  --help                  this text\n"
    "Exit status: 0 frame limit or normal end, 2 bad command line, 10 reset (restart),\n"
    "11 reset back to the console menu.\n";

// Created on first use, so it can be asked for before the command line is parsed; it then holds
// the plain HostOptions values, not those of setDefaults. The scope keeps hostGameHeapAllowed
// false during the allocation.
HostOptions& options() {
    if (!currentOptions) {
        HostScope scope;
        currentOptions = new HostOptions;
    }
    return *currentOptions;
}

std::string executableFolder() {
    char path[PATH_MAX];
    // One byte is held back because readlink does not write a terminating zero.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (!slash) return ".";
    // The root folder keeps its slash: "/quillor" gives "/", while "/opt/q/quillor" gives
    // "/opt/q".
    if (slash == path) return "/";
    *slash = '\0';
    return path;
}

// Tries XDG_DATA_HOME, then HOME, then the home folder in the password database, and falls back to
// the current folder. A variable that is set but empty counts as missing.
std::string dataHome() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return xdg;
    const char* home = getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) return ".";
    return std::string(home) + "/.local/share";
}

bool envSet(const char* name) {
    const char* v = getenv(name);
    return v && *v;
}

void setDefaults(HostOptions& o) {
    // Starts from a fresh object, so a second parse keeps nothing from the first.
    o = HostOptions();
    o.discDir = executableFolder() + "/disc";
    // CI forces headless mode even with a display; otherwise either DISPLAY or WAYLAND_DISPLAY is
    // enough for a window.
    o.headless = envSet("CI") || (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY"));
    o.language = OS_LANG_ENGLISH;
    o.fontEncoding = OS_FONT_ENCODE_ANSI;
    o.tvFormat = VI_NTSC;
    std::string cards = dataHome() + "/quillor/";
    o.cardA = cards + "card-a";
    o.cardB = cards + "card-b";
}

// The first character must be a digit because strtol would accept blanks and a sign. The test of
// *end rejects trailing text such as "12x", and errno catches a number too large for long; *out is
// written only on success.
bool parseWholeNumber(const char* text, long* out) {
    if (!*text || !(*text >= '0' && *text <= '9')) return false;
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (errno || *end) return false;
    *out = v;
    return true;
}

// The first character must be a digit or a point, which shuts out signs, blanks, "inf" and "nan"
// that strtod would accept. So "1.5" and ".5" pass, while "-1" and "1.5x" fail.
bool parseNumber(const char* text, double* out) {
    if (!*text || (*text != '.' && !(*text >= '0' && *text <= '9'))) return false;
    errno = 0;
    char* end = nullptr;
    double v = strtod(text, &end);
    if (errno || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

struct Choice {
    const char* name;
    int value;
};

const Choice kLanguages[] = {
    {"en", OS_LANG_ENGLISH}, {"fr", OS_LANG_FRENCH}, {"it", OS_LANG_ITALIAN},
    {"es", OS_LANG_SPANISH}, {"de", OS_LANG_GERMAN}, {"nl", OS_LANG_DUTCH},
    // A Japanese console reports English; its Japanese side is the font
    // encoding, which --font-encoding sjis sets.
    {"ja", OS_LANG_ENGLISH},
};
const Choice kFontEncodings[] = {{"ansi", OS_FONT_ENCODE_ANSI}, {"sjis", OS_FONT_ENCODE_SJIS}};
const Choice kTvFormats[] = {{"ntsc", VI_NTSC}, {"pal", VI_PAL}, {"mpal", VI_MPAL}};

// The match is exact and case-sensitive: "pal" is found, "PAL" is not. When nothing matches, *out
// keeps its value.
template <size_t N>
bool pickChoice(const Choice (&table)[N], const char* text, int* out) {
    for (const Choice& c : table)
        if (strcmp(c.name, text) == 0) {
            *out = c.value;
            return true;
        }
    return false;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns false so that a caller can report and leave in one statement.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

HostOptions& hostOptions() { return options(); }

const char* hostUsage() { return kUsage; }

// Returns false both for a bad command line and for --help; the caller tells them apart by *error,
// which is empty for --help. Options read before a bad one have already been stored by then.
bool hostParseCommandLine(int argc, char** argv, std::string* error) {
    HostScope scope;
    HostOptions& o = options();
    setDefaults(o);
    inputScriptClear();
    driveScriptClear();
    if (error) error->clear();

    if (!savedArgs) savedArgs = new std::vector<std::string>;
    savedArgs->clear();
    // Saved before the options are checked; a null argument becomes an empty string.
    for (int i = 0; i < argc; ++i) savedArgs->push_back(argv[i] ? argv[i] : "");

    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i] ? argv[i] : "";
        if (opt == "--help" || opt == "-h") {
            if (error) error->clear();
            return false;
        }
        if (opt == "--headless") {
            o.headless = true;
            continue;
        }
        if (opt == "--debug-output") {
            o.debugOutput = true;
            continue;
        }
        // Names are looked up here before a value is taken, so a mistyped last option is reported
        // as unknown and not as lacking a value. An option added here also needs its branch below,
        // or its value is silently ignored.
        static const char* const kWithValue[] = {
            "--disc", "--frames", "--dump-frames", "--language", "--font-encoding", "--tv",
            "--arena-mb", "--input", "--drive", "--card-a", "--card-b", "--audio-out"};
        bool known = false;
        for (const char* name : kWithValue) known = known || opt == name;
        if (!known) return fail(error, "unknown option '" + opt + "'");
        if (i + 1 >= argc || !argv[i + 1]) return fail(error, opt + " needs a value");
        // Steps i past the value, so the loop does not read it as an option even if it starts with
        // dashes.
        const char* value = argv[++i];
        const std::string bad = opt + ": bad value '" + value + "'";
        if (*value == '\0') return fail(error, opt + " needs a value");

        if (opt == "--disc") {
            if (!isDirectory(value))
                return fail(error, std::string("--disc: '") + value + "' is not a folder");
            o.discDir = value;
        } else if (opt == "--frames") {
            long n = 0;
            if (!parseWholeNumber(value, &n) || n < 1)
                return fail(error, bad + " (a whole number of 1 or more)");
            o.frames = n;
        } else if (opt == "--dump-frames") {
            o.dumpFramesDir = value;
        } else if (opt == "--language") {
            if (!pickChoice(kLanguages, value, &o.language))
                return fail(error, bad + " (en, fr, it, es, de, nl or ja)");
        } else if (opt == "--font-encoding") {
            if (!pickChoice(kFontEncodings, value, &o.fontEncoding))
                return fail(error, bad + " (ansi or sjis)");
        } else if (opt == "--tv") {
            if (!pickChoice(kTvFormats, value, &o.tvFormat))
                return fail(error, bad + " (ntsc, pal or mpal)");
        } else if (opt == "--arena-mb") {
            double mb = 0;
            // The upper bound is inclusive: 4096 passes. Fractions go through parseNumber, so
            // "0.5" asks for half a MiB.
            if (!parseNumber(value, &mb) || !(mb > 0.0) || mb > 4096.0)
                return fail(error, bad + " (a number above 0 and at most 4096)");
            o.arenaMB = mb;
        } else if (opt == "--input") {
            o.inputFile = value;
        } else if (opt == "--drive") {
            o.driveFile = value;
        } else if (opt == "--card-a") {
            o.cardA = value;
        } else if (opt == "--card-b") {
            o.cardB = value;
        } else if (opt == "--audio-out") {
            o.audioOut = value;
        }
    }

    // Loaded after the loop, so that when an option is repeated only the last file named is read.
    std::string scriptError;
    if (!o.inputFile.empty() && !inputScriptLoad(o.inputFile.c_str(), &scriptError))
        return fail(error, "--input: " + scriptError);
    if (!o.driveFile.empty() && !driveScriptLoad(o.driveFile.c_str(), &scriptError))
        return fail(error, "--drive: " + scriptError);
    return true;
}

// --- poll points -----------------------------------------------------------

void hostQueueCallback(void (*fn)(void*), void* arg) {
    if (!fn) return;
    // The lock allows callbacks to be queued from threads other than the one that polls.
    std::lock_guard<std::mutex> lock(queueLock);
    // A full queue ends the program, since dropping a callback would leave its waiter without an
    // answer.
    if (queueCount == kCallbackQueueSize) {
        fprintf(stderr, "hostQueueCallback: more than %d callbacks waiting for a poll point\n",
                kCallbackQueueSize);
        abort();
    }
    // The first free slot follows the last waiting entry: with queueHead 1022 and queueCount 3 it
    // is 1025 % 1024 = 1.
    callbackQueue[(queueHead + queueCount) % kCallbackQueueSize] = {fn, arg};
    ++queueCount;
}

void hostAddPollHook(void (*fn)()) {
    if (!fn) return;
    // Adding a hook twice has no effect, so an initialiser that runs again does not make its hook
    // run twice per poll.
    for (int i = 0; i < pollHookCount; ++i)
        if (pollHooks[i] == fn) return;
    if (pollHookCount == kMaxPollHooks) {
        fprintf(stderr, "hostAddPollHook: more than %d hooks\n", kMaxPollHooks);
        abort();
    }
    pollHooks[pollHookCount++] = fn;
}

void hostPoll() {
    // Callbacks are the console's interrupt handlers: none runs while
    // interrupts are masked, and a poll inside a callback runs nothing.
    if (polling || !hostInterruptsEnabled()) return;
    // Set before anything is called, because the reset switch, the disc completions, the hooks and
    // the callbacks could each reach hostPoll again.
    polling = true;
    osPollResetSwitch();
    dvdPollCompletions();
    // The count is read again on each turn, so a hook added by another hook already runs in this
    // pass.
    for (int i = 0; i < pollHookCount; ++i) pollHooks[i]();
    // Run the callbacks waiting now; those they queue wait for the next poll.
    int pending;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        // Taken after the hooks, so callbacks that they queued are run in this same poll.
        pending = queueCount;
    }
    while (pending-- > 0) {
        QueuedCallback cb;
        {
            // The entry is copied out and the lock released before the call. A callback may queue
            // another one, which would deadlock on this non-recursive mutex if it were still held.
            std::lock_guard<std::mutex> lock(queueLock);
            cb = callbackQueue[queueHead];
            queueHead = (queueHead + 1) % kCallbackQueueSize;
            --queueCount;
        }
        // Each callback runs with interrupts masked, as an interrupt handler would, and the
        // earlier level is put back before the next one starts.
        BOOL level = OSDisableInterrupts();
        cb.fn(cb.arg);
        OSRestoreInterrupts(level);
    }
    polling = false;
}

void hostSetResetKeyDown(bool down) { resetKeyDown = down; }
bool hostResetKeyDown() { return resetKeyDown; }

// --- host scopes -----------------------------------------------------------

void hostEnterScope() { ++tScopeDepth; }

void hostLeaveScope() {
    // A leave without a matching enter is ignored; a negative depth would make the next scope
    // count as none.
    if (tScopeDepth > 0) --tScopeDepth;
}

// Must be called on the thread that is to be the main thread, since that is the one it marks.
void hostMarkOsInitialised() {
    tMainThread = true;
    osInitialised = true;
}

// All three must hold: the OS is initialised, this is the main thread, and no host scope is open
// on it.
bool hostGameHeapAllowed() { return osInitialised && tMainThread && tScopeDepth == 0; }
bool hostOnMainThread() { return osInitialised && tMainThread; }

// --- debug output ----------------------------------------------------------

bool hostDebugOutputEnabled() { return options().debugOutput; }

void hostDebugWrite(const char* text) {
    if (text && hostDebugOutputEnabled()) fputs(text, stderr);
}

// --- frames ----------------------------------------------------------------

void hostSetPresentHook(HostPresentHook hook) { presentHook = hook; }
HostPresentHook hostGetPresentHook() { return presentHook; }

void hostFramePresented(const void* xfb) {
    // Counted before the hook runs, so a hook that asks for hostPresentedFrameCount gets 1 on the
    // first frame.
    ++presentedFrames;
    if (presentHook) {
        const GXRenderModeObj* mode = VIHostGetMode();
        presentHook(xfb, mode->fbWidth, mode->xfbHeight);
    }
    long limit = options().frames;
    // Checked after the hook, so the last frame is still presented: with --frames 3 the program
    // exits once the third has gone through. A limit of 0 or less means none, and the test keeps a
    // negative one from becoming a huge u64.
    if (limit > 0 && presentedFrames >= static_cast<u64>(limit)) hostExit(0);
}

u64 hostPresentedFrameCount() { return presentedFrames; }

// --- exit ------------------------------------------------------------------

void hostAtExit(void (*fn)()) {
    if (!fn) return;
    // Running out of slots ends the program; a handler left out unnoticed would skip its cleanup
    // at exit.
    if (exitHandlerCount == kMaxExitHandlers) {
        fprintf(stderr, "hostAtExit: more than %d exit handlers\n", kMaxExitHandlers);
        abort();
    }
    exitHandlers[exitHandlerCount++] = fn;
}

void hostRunExitHandlers() {
    if (exitHandlersRan) return;
    // Set before the loop, so a handler that itself ends up in hostExit does not start the
    // handlers again.
    exitHandlersRan = true;
    // Last added runs first, so a part set up later is shut down before the parts it was built on.
    for (int i = exitHandlerCount - 1; i >= 0; --i) exitHandlers[i]();
}

void hostExit(int status) {
    if (exiting) {
        // Reached again from an exit handler or a static destructor.
        fflush(stdout);
        fflush(stderr);
        // Leaves at once, without static destructors or another std::exit, which must not be
        // entered a second time.
        _exit(status);
    }
    exiting = true;
    // The handlers come before the flushes, so that what they print is written out too.
    hostRunExitHandlers();
    fflush(stdout);
    fflush(stderr);
    // std::exit, so that coverage and leak checks see the end of the run;
    // the stand-in keeps its own state in storage that needs no destructor.
    std::exit(status);
}

void hostRestartProgram() {
    HostScope scope;
    // execv replaces the process without running exit handlers or destructors, so both the
    // handlers and the flushes have to happen here.
    hostRunExitHandlers();
    fflush(stdout);
    fflush(stderr);
    std::vector<char*> args;
    if (savedArgs)
        for (std::string& a : *savedArgs) args.push_back(a.data());
    if (args.empty()) args.push_back(const_cast<char*>("quillor"));
    // execv finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    // Reached only if execv failed, since on success it does not return. Status 10 is the one the
    // usage text gives for a reset, so a caller can still restart the program itself.
    fprintf(stderr, "quillor: cannot restart the program: %s\n", strerror(errno));
    fflush(stderr);
    _exit(10);
}
