// Shared set-up of the fuzz harnesses (see fuzz_support.h).
//
// Closing the streams a fatal report left open: the console's reset frees
// every file slot, here the jump back skips the readers' destructors. The
// harness executables are linked with --wrap for CInStreamFile's three open
// calls and for DVDFastOpen and DVDClose, so that this file knows which
// stream holds which disc slot; before the jump it closes each stream whose
// slot is still open (its object is alive: the reader's frames are still on
// the stack while the fatal screen's hook runs).
#include "fuzz/support/fuzz_support.h"

#include <setjmp.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/imports/runtimeimports.h"
#include "tools/lib/texwriter.h"

namespace {

jmp_buf jump;
bool armed = false;
long fatals = 0;
std::string* root = nullptr;

// Disc slots opened through CInStreamFile, and their streams.
constexpr int kTracked = 16;
struct Tracked {
    DVDFileInfo* slot;
    CInStreamFile* stream;
};
Tracked tracked[kTracked];
CInStreamFile* opening = nullptr;

void closeOpenStreams() {
    for (Tracked& t : tracked) {
        if (!t.slot) continue;
        CInStreamFile* stream = t.stream;
        t = Tracked{};
        if (stream) stream->close();
    }
}

void fatalScreen(const char*, const char*, int, bool) {
    if (!armed) return;  // outside fuzz::run the console resets, as it would
    closeOpenStreams();
    longjmp(jump, 1);
}

}  // namespace

// The wrapped calls by their linker names: DVDFastOpen, DVDClose and
// CInStreamFile::open (by name, by folder and name, by file information).
extern "C" {
BOOL __real__Z11DVDFastOpeniP11DVDFileInfo(s32 entrynum, DVDFileInfo* fileInfo);
BOOL __real__Z8DVDCloseP11DVDFileInfo(DVDFileInfo* fileInfo);

BOOL __wrap__Z11DVDFastOpeniP11DVDFileInfo(s32 entrynum, DVDFileInfo* fileInfo) {
    BOOL opened = __real__Z11DVDFastOpeniP11DVDFileInfo(entrynum, fileInfo);
    if (opened && opening) {
        for (Tracked& t : tracked)
            if (!t.slot) {
                t = Tracked{fileInfo, opening};
                break;
            }
    }
    return opened;
}

BOOL __wrap__Z8DVDCloseP11DVDFileInfo(DVDFileInfo* fileInfo) {
    for (Tracked& t : tracked)
        if (t.slot == fileInfo) t = Tracked{};
    return __real__Z8DVDCloseP11DVDFileInfo(fileInfo);
}

// CInStreamFile::open, its three forms.
int __real__ZN13CInStreamFile4openEPKc9EFileMode(CInStreamFile*, const char*, EFileMode);
int __real__ZN13CInStreamFile4openEPKcS1_9EFileMode(CInStreamFile*, const char*, const char*, EFileMode);
int __real__ZN13CInStreamFile4openERK9SFileInfo9EFileMode(CInStreamFile*, const SFileInfo&, EFileMode);

int __wrap__ZN13CInStreamFile4openEPKc9EFileMode(CInStreamFile* self, const char* name, EFileMode mode) {
    CInStreamFile* outer = opening;
    opening = self;
    int result = __real__ZN13CInStreamFile4openEPKc9EFileMode(self, name, mode);
    opening = outer;
    return result;
}
int __wrap__ZN13CInStreamFile4openEPKcS1_9EFileMode(CInStreamFile* self, const char* folder, const char* name,
                                                     EFileMode mode) {
    CInStreamFile* outer = opening;
    opening = self;
    int result = __real__ZN13CInStreamFile4openEPKcS1_9EFileMode(self, folder, name, mode);
    opening = outer;
    return result;
}
int __wrap__ZN13CInStreamFile4openERK9SFileInfo9EFileMode(CInStreamFile* self, const SFileInfo& info,
                                                          EFileMode mode) {
    CInStreamFile* outer = opening;
    opening = self;
    int result = __real__ZN13CInStreamFile4openERK9SFileInfo9EFileMode(self, info, mode);
    opening = outer;
    return result;
}
}

namespace fuzz {

void setUp(void (*wire)()) {
    static bool done = false;
    if (done) return;
    done = true;
    char pattern[] = "/tmp/quillor-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        perror("mkdtemp");
        exit(2);
    }
    root = new std::string(made);
    const char* args[] = {"quillor_fuzz", "--headless", "--disc", root->c_str(), "--arena-mb", "256"};
    std::string error;
    if (!hostParseCommandLine(6, const_cast<char**>(args), &error)) {
        fprintf(stderr, "host set-up failed: %s\n", error.c_str());
        exit(2);
    }
    if (wire) wire();
    OSInit();
    DVDInit();
    SRuntimeImports imports = runtimeImports();
    imports.showFatalScreen = fatalScreen;
    setRuntimeImports(imports);
    // The scratch disc goes when the process ends.
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*root, ec);
    });
}

bool run(void (*body)(void*), void* context) {
    armed = true;
    if (setjmp(jump) == 0) {
        body(context);
        armed = false;
        return true;
    }
    armed = false;
    gtfoCalled = 0;
    assumeGtfoIsBadDisk = 0;
    ++fatals;
    return false;
}

long fatalCount() { return fatals; }

const std::string& discRoot() { return *root; }

void putFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string rel = name;
    for (char& c : rel)
        if (c == '\\') c = '/';
    std::filesystem::path path = std::filesystem::path(*root) / rel;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        abort();
    }
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    DVDInit();
}

void clearDisc() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(*root, ec)) std::filesystem::remove_all(e.path(), ec);
    DVDInit();
}

void putWhiteTexture(const std::string& name) {
    texwriter::Image white;
    white.width = white.height = 8;
    white.argb.assign(64, 0xFFFFFFFFu);
    std::vector<uint8_t> tex;
    std::string error;
    if (!texwriter::writeTex(white, texwriter::kCodeRGBA8, 0, &tex, &error)) {
        fprintf(stderr, "white texture: %s\n", error.c_str());
        abort();
    }
    putFile("art\\" + name + ".tex", tex);
}

std::vector<std::vector<uint8_t>> split(const uint8_t* data, size_t size, size_t parts) {
    static const char kSep[] = "\n--\n";
    const size_t sepLen = sizeof kSep - 1;
    std::vector<std::vector<uint8_t>> out(parts);
    size_t at = 0;
    for (size_t p = 0; p < parts; ++p) {
        size_t end = size;
        if (p + 1 < parts) {
            for (size_t i = at; i + sepLen <= size; ++i)
                if (memcmp(data + i, kSep, sepLen) == 0) {
                    end = i;
                    break;
                }
        }
        if (at < end) out[p].assign(data + at, data + end);
        at = end == size ? size : end + sepLen;
    }
    return out;
}

}  // namespace fuzz
