// Package loading: 76-byte chunk heads, dispatch by tag.
#include "runtime/files/package.h"

#include <cstdio>
#include <cstring>

#include "platform/os/byteorder.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

// Chunk handlers are kept in two parallel tables, tag i beside function i, which
// addPackageLoadHandler fills. The loadPackage that takes a name opens the file and passes it to
// the stream version, which walks the chunks: it reads a head, looks its tag up in the tables,
// runs the handler and seeks to the next head until the end tag arrives. A failure in the walk
// comes back as false with a text, which the version by name turns into a fatal error.
int packageLoadHandlerTagList[kMaxPackageHandlers];
PackageLoadHandler packageLoadHandlerFuncList[kMaxPackageHandlers];
int packageLoadHandlerCount;

void addPackageLoadHandler(int tag, PackageLoadHandler handler) {
    if (packageLoadHandlerCount >= kMaxPackageHandlers) GTFO("addPackageLoadHandler - too many!");
    packageLoadHandlerTagList[packageLoadHandlerCount] = tag;
    packageLoadHandlerFuncList[packageLoadHandlerCount] = handler;
    ++packageLoadHandlerCount;
}

namespace {
// The most significant byte comes first, as packageTag packs it: 0x4E6F4D6F gives "NoMo", although
// the little-endian head holds those bytes reversed.
void tagText(u32 tag, char out[5]) {
    byteorder::writeBE32(out, tag);
    out[4] = 0;
}
}  // namespace

bool loadPackage(CInStream& stream, char* errorText) {
    char scratch[kPackageErrorTextSize];
    if (!errorText) errorText = scratch;
    errorText[0] = 0;
    long position = 0;
    for (;;) {
        u8 head[kPackageChunkHeadSize];
        if (stream.read(head, kPackageChunkHeadSize) != kPackageChunkHeadSize) {
            snprintf(errorText, kPackageErrorTextSize, "I/O error or file is corrupt");
            return false;
        }
        position += kPackageChunkHeadSize;
        u32 magic = byteorder::readLE32(head);
        u32 tag = byteorder::readLE32(head + 4);
        s32 size = (s32)byteorder::readLE32(head + 8);
        char name[64];
        memcpy(name, head + 12, 63);
        name[63] = 0;
        if (magic != kPackageMagic) {
            snprintf(errorText, kPackageErrorTextSize, "File is corrupt - magic value mismatch in chunk head");
            return false;
        }
        char tagChars[5];
        tagText(tag, tagChars);
        debugPrintf("  Package tag '%s' name '%s'\n", tagChars, name);
        // Tested before the handler search and the size check, so the end chunk needs neither a
        // handler nor a valid size.
        if (tag == kPackageEndTag) return true;
        int handler = -1;
        // The first match wins, so a second handler registered for the same tag is not reached.
        for (int i = 0; i < packageLoadHandlerCount; ++i)
            if ((u32)packageLoadHandlerTagList[i] == tag) {
                handler = i;
                break;
            }
        if (handler < 0) {
            snprintf(errorText, kPackageErrorTextSize, "Unknown tag '%s', name '%s'", tagChars, name);
            return false;
        }
        // A size that runs backwards or past what a stream can address is
        // corrupt; one past the end of the file fails at the seek below.
        if (size < 0 || position + size > 0x7FFFFFFF) {
            snprintf(errorText, kPackageErrorTextSize, "I/O error or file is corrupt, at tag '%s', name '%s'",
                     tagChars, name);
            return false;
        }
        packageLoadHandlerFuncList[handler]((int)tag, name, stream);
        // The seek goes by the position kept here, not by where the handler stopped, so a handler
        // may leave data unread. A first chunk of size 100 puts the next head at 76 + 100 = 176.
        position += size;
        if (stream.seek((int)position, SEEK_FROM_START) != 1) {
            snprintf(errorText, kPackageErrorTextSize, "I/O error or file is corrupt, at tag '%s', name '%s'",
                     tagChars, name);
            return false;
        }
    }
}

int loadPackage(const char* name) {
    debugPrintf("Loading package '%s' {\n", name);
    CInStreamFile in;
    if (!in.open("package", name, FILE_MODE_BINARY)) {
        debugPrintf("} failed - no such file\n");
        return 0;
    }
    char error[kPackageErrorTextSize];
    if (!loadPackage(in, error)) GTFO("Error loading %s: %s", name, error);
    in.close();
    debugPrintf("} Loaded package '%s' OK\n", name);
    return 1;
}
