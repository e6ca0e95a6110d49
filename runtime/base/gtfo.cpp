// Fatal errors and debug output.
//
// reallyGTFO is the one exit of every unrecoverable condition: it logs the
// message (where files can be written, which is nowhere on this console),
// prints the report to the debug text, shows three frames of the fatal
// screen and resets the console.
#include "runtime/base/gtfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "runtime/base/console.h"
#include "runtime/base/placeholders.h"

const char* gtfoSourceFile = "";
int gtfoSourceLine = 0;
int gtfoCalled = 0;
unsigned char assumeGtfoIsBadDisk = 0;

namespace {

constexpr int kGtfoMessageSize = 4096;
char gtfoMessage[kGtfoMessageSize];

const char kBadDiskText[] =
    "There's a problem with the disc you're using.\nIt may be dirty or damaged.";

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
    if (gtfoCalled) abort();  // a fatal error while reporting one
    gtfoCalled = 1;

    va_list args;
    va_start(args, format);
    // Bounded: a longer message is cut at the buffer's end.
    vsnprintf(gtfoMessage, sizeof gtfoMessage, format ? format : "", args);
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

    // The report's debug text always reaches standard error on the host,
    // whether or not the other debug output is switched on.
    static char report[kGtfoMessageSize + 512];
    snprintf(report, sizeof report, "\n*****\nGTFO:\n*****\n%s\n\nFile: %s line %d\n\n",
             gtfoMessage, file, line);
    fputs(report, stderr);
    fflush(stderr);

    CMini3D::endScene();
    CMini3D::toggle();
    for (int frame = 0; frame < 3; ++frame) {
        CMini3D::beginScene();
        CMini3D::clear(3);
        CMini3D::setWindow(0, 0, (float)PIXX, (float)PIXY);
        // Before initFonts there is no font to draw with: the frames stay blank.
        if (gMediumFont && assumeGtfoIsBadDisk) {
            gMediumFont->drawTextC(PIXX / 2, PIXY / 2, 0xFFFFFFFFu, 0, messageLookup(kBadDiskText));
        } else if (gMediumFont) {
            gMediumFont->drawTextF(30, PIXY / 2, 0xFFFFFFFFu, 0, "FATAL ERROR:\n%s\n%s %d",
                                   gtfoMessage, file, line);
        }
        flushAllFonts();
        CMini3D::endScene();
        CMini3D::toggle();
    }

    gameCubeReset();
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
