// Packages: files of chunks, each handed by its four-character tag to the
// handler registered for it.
#pragma once

class CInStream;

typedef void (*PackageLoadHandler)(int tag, const char* name, CInStream& stream);

constexpr int kMaxPackageHandlers = 16;
constexpr int kPackageChunkHeadSize = 76;
constexpr unsigned kPackageMagic = 0x596F6461u;
constexpr unsigned kPackageEndTag = 0x4E6F4D6Fu;  // 'NoMo'
constexpr int kPackageErrorTextSize = 512;

// A tag from its four characters, the first in the most significant byte.
constexpr int packageTag(const char (&t)[5]) {
    return (int)(((unsigned)(unsigned char)t[0] << 24) | ((unsigned)(unsigned char)t[1] << 16) |
                 ((unsigned)(unsigned char)t[2] << 8) | (unsigned)(unsigned char)t[3]);
}

extern int packageLoadHandlerTagList[kMaxPackageHandlers];
extern PackageLoadHandler packageLoadHandlerFuncList[kMaxPackageHandlers];
extern int packageLoadHandlerCount;

void addPackageLoadHandler(int tag, PackageLoadHandler handler);
// Loads "package\<name>": 1 when loaded, 0 when there is no such file. A
// corrupt package is fatal.
int loadPackage(const char* name);
// Runs the chunks of an open stream: true at the end chunk, false with the
// reason in errorText (kPackageErrorTextSize characters) otherwise.
bool loadPackage(CInStream& stream, char* errorText);
