// Fatal errors and debug output.
//
// reallyGTFO is the one exit of every unrecoverable condition: it logs the
// message (where files can be written, which is nowhere on this console),
// prints the report to the debug text, has the fatal screen shown (through
// the runtime's import record) and resets the console.
#include "runtime/base/gtfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "runtime/base/console.h"
#include "runtime/files/stream.h"
#include "runtime/imports/runtimeimports.h"

const char* gtfoSourceFile = "";
int gtfoSourceLine = 0;
int gtfoCalled = 0;
unsigned char assumeGtfoIsBadDisk = 0;

namespace {

constexpr int kGtfoMessageSize = 4096;
char gtfoMessage[kGtfoMessageSize];

// Set while the fatal screen is drawn.
bool drawingScreen = false;

// The report's debug text, which always reaches standard error on the host,
// whether or not the other debug output is switched on.
void writeReport(const char* message, const char* file, int line) {
    static char report[kGtfoMessageSize + 512];
    snprintf(report, sizeof report, "\n*****\nGTFO:\n*****\n%s\n\nFile: %s line %d\n\n", message, file, line);
    fputs(report, stderr);
    fflush(stderr);
}

// The part of a source name after its last folder separator.
const char* stripFolders(const char* name) {
    if (!name) return "";
    for (;;) {
        const char* sep = strchr(name, '\\');
        if (!sep) sep = strchr(name, '/');
        if (!sep) return name;
        name = sep + 1;
    }
}

}  // namespace

void reallyGTFO(const char* format, ...) {
    if (gtfoCalled) {
        // A fatal error while the screen is drawn (its own textures or fonts
        // are damaged): the rest of the screen is given up, this report goes
        // to the debug text as well and the console resets all the same.
        // Anywhere else in the report it is a fault of the report itself.
        if (!drawingScreen) abort();
        drawingScreen = false;
        static char second[kGtfoMessageSize];
        va_list args;
        va_start(args, format);
        if (format) vsnprintf(second, sizeof second, format, args);
        else second[0] = 0;
        va_end(args);
        writeReport(second, stripFolders(gtfoSourceFile), gtfoSourceLine);
        consoleReset();
    }
    gtfoCalled = 1;

    va_list args;
    va_start(args, format);
    // Bounded: a longer message is cut at the buffer's end.
    if (format) vsnprintf(gtfoMessage, sizeof gtfoMessage, format, args);
    else gtfoMessage[0] = 0;
    va_end(args);

    const char* file = stripFolders(gtfoSourceFile);
    const int line = gtfoSourceLine;

    COutStreamFile log;
    if (log.open("errorlog.txt", "at")) {
        log.printf("----------------------------------------------------------------\n");
        log.printf("Msg: %s\n", gtfoMessage);
        log.printf("File: %s line %d\n", file, line);
        log.close();
    }

    writeReport(gtfoMessage, file, line);

    // With interrupts masked the screen cannot be drawn: its textures come
    // through copies from auxiliary memory, which complete only in an
    // interrupt that cannot arrive now (a completion callback, such as the
    // heap's release of an upload buffer, would wait on itself). The report
    // above has gone to the debug text; the console resets all the same.
    if (!interruptsMasked()) {
        drawingScreen = true;
        runtimeImports().showFatalScreen(gtfoMessage, file, line, assumeGtfoIsBadDisk != 0);
        drawingScreen = false;
    }

    consoleReset();
}

void debugPrintf(const char* format, ...) {
    if (!hostDebugOutputEnabled() || !format) return;
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    hostDebugWrite(text);
}

void debugPrint(const char* text) {
    if (!hostDebugOutputEnabled() || !text) return;
    hostDebugWrite(text);
}
