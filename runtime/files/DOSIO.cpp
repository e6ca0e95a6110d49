// File names and file lookup (see DOSIO.h).
#include "runtime/files/DOSIO.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/os/clib.h"
#include "platform/dvd/dvd.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

// Turns file names into disc locations and takes names apart and puts them back together. A lookup
// starts with an SFileInfo whose name setName has filled through nameConcatHook; getFileInfo then
// passes the record to the hooks in getFileInfoHookList, or straight to getLocalFileInfo while
// that list is empty. The path routines rest on splitFilename and mergeFilename, and appendPath
// and getFileWildcardList use them to resolve relative items. Names are built in fixed buffers of
// kFileNameSize bytes, and text that does not fit is cut or refused.
GetFileInfoHook getFileInfoHookList[kMaxGetFileInfoHooks];
int getFileInfoHookCount = 0;
NameConcatFcn nameConcatHook = defaultNameConcatenationFcn;

namespace {

inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Copies at most len characters of src, cut to fit kFileNameSize.
void copyPart(char* dst, const char* src, size_t len) {
    // One byte is kept for the terminator, so a part of 300 characters is stored as its first 255.
    if (len > (size_t)kFileNameSize - 1) len = kFileNameSize - 1;
    memcpy(dst, src, len);
    dst[len] = 0;
}

void copyName(char* dst, const char* src) { copyPart(dst, src ? src : "", src ? strlen(src) : 0); }

// Appends text to a kFileNameSize buffer holding len characters, cut to fit.
void appendText(char* buffer, size_t& len, const char* text) {
    while (*text && len < (size_t)kFileNameSize - 1) buffer[len++] = *text++;
    // len is passed by reference and stays on the terminator, so the next call continues where
    // this one stopped.
    buffer[len] = 0;
}

}  // namespace

// --- Lookup ---------------------------------------------------------------------

void defaultNameConcatenationFcn(char* buffer, const char* folder, const char* name) {
    if (!name) name = "";
    // An empty folder must not leave a leading backslash, which would turn a relative name into
    // one starting at the root.
    if (folder && folder[0]) snprintf(buffer, kFileNameSize, "%s\\%s", folder, name);
    else snprintf(buffer, kFileNameSize, "%s", name);
}

void SFileInfo::setName(const char* folder, const char* fileName) {
    if (!fileName) fileName = "";
    // The length can be worked out beforehand only for the default joiner: folder "data" and name
    // "a.txt" need 4 + 1 + 5 = 10 characters. Refusing here avoids a cut name that might match a
    // different file.
    if (nameConcatHook == defaultNameConcatenationFcn) {
        const size_t needed = ((folder && folder[0]) ? strlen(folder) + 1 : 0) + strlen(fileName);
        if (needed > (size_t)kFileNameSize - 1) {
            debugPrintf("**WARNING** File name too long: %s\\%s\n", folder ? folder : "", fileName);
            name[0] = 0;
            return;
        }
    }
    nameConcatHook(name, folder, fileName);
    // A replaced hook may fill the whole buffer, so the last byte is forced to zero to keep later
    // string calls inside the field.
    name[kFileNameSize - 1] = 0;
}

void addGetFileInfoHook(GetFileInfoHook hook) {
    // Tested before the store, because a sixth hook would land past the end of the array.
    if (getFileInfoHookCount >= kMaxGetFileInfoHooks) GTFO("addGetFileInfoHook - too many!");
    getFileInfoHookList[getFileInfoHookCount++] = hook;
}

bool getLocalFileInfo(SFileInfo* info) {
    if (!info) return false;
    // The caller may have filled the name without setName, so it is terminated here before it is
    // read as a string.
    info->name[kFileNameSize - 1] = 0;
    if (!info->name[0]) return false;
    // This only warns; the lookup still goes on and touches the disc.
    if (gShouldNotHitTheDisk) {
        debugPrintf("**WARNING** You are hitting the disk syncronously\n");
        debugPrintf("**WARNING** Querying for file info for %s\n", info->name);
    }
    // The slashes are turned in a copy, so info->name keeps its spelling whatever the result.
    char path[kFileNameSize];
    copyName(path, info->name);
    for (char* c = path; *c; ++c)
        if (*c == '\\') *c = '/';

    const s32 entry = DVDConvertPathToEntrynum(path);
    if (entry < 0) return false;
    DVDFileInfo file;
    if (!DVDFastOpen(entry, &file)) return false;
    // The file is opened only to learn its length, and is closed before the length is judged so
    // that no return leaves it open.
    const u32 length = DVDGetLength(&file);
    DVDClose(&file);
    if (length > (u32)INT_MAX) return false;

    // The record is filled only after every check has passed, so a failed lookup leaves these
    // fields as they were.
    copyName(info->holder, path);
    info->offset = 0;
    info->length = (int)length;
    info->inPod = 0;
    info->entryTime = 0;
    info->holderTag = 0;
    info->holderEntry = entry;
    return true;
}

bool getFileInfo(SFileInfo* info) {
    if (!info) return false;
    if (getFileInfoHookCount == 0) return getLocalFileInfo(info);
    // Once a hook is installed, loose files are found only if getLocalFileInfo, or a hook that
    // calls it, is in the list.
    for (int i = 0; i < getFileInfoHookCount; ++i)
        if (getFileInfoHookList[i] && getFileInfoHookList[i](info)) return true;
    return false;
}

int dosFileLength(const char* folder, const char* name) {
    SFileInfo info;
    // setName writes only the name, so the other fields are zeroed for hooks that might read them.
    memset(&info, 0, sizeof info);
    info.setName(folder, name);
    if (!getFileInfo(&info)) return -1;
    return info.length;
}

int deleteFile(const char*) { return 0; }
int makeDirectory(const char*) { return 0; }

// --- Name routines ----------------------------------------------------------------

void splitFilename(const char* path, char* drive, char* dir, char* name, char* ext) {
    // The parts are gathered in local buffers and copied out at the end, so an output may share
    // storage with path.
    char d[kFileNameSize] = "", folder[kFileNameSize] = "", n[kFileNameSize] = "", e[kFileNameSize] = "";
    if (path) {
        const char* p = path;
        if (p[0] && p[1] == ':') {
            copyPart(d, p, 2);
            p += 2;
        }
        const char* lastSep = nullptr;
        for (const char* q = p; *q; ++q)
            if (isSeparator(*q)) lastSep = q;
        const char* rest = p;
        if (lastSep) {
            // The folder keeps its closing separator: "C:\data\a.b.txt" gives "C:", "\data\",
            // "a.b" and ".txt".
            copyPart(folder, p, (size_t)(lastSep - p + 1));
            rest = lastSep + 1;
        }
        // Only the text after the last separator is searched, so a dot in a folder name does not
        // start an extension.
        const char* dot = strrchr(rest, '.');
        if (dot) {
            copyPart(n, rest, (size_t)(dot - rest));
            copyName(e, dot);
        } else {
            copyName(n, rest);
        }
    }
    if (drive) memcpy(drive, d, sizeof d);
    if (dir) memcpy(dir, folder, sizeof folder);
    if (name) memcpy(name, n, sizeof n);
    if (ext) memcpy(ext, e, sizeof e);
}

void mergeFilename(char* out, const char* drive, const char* dir, const char* name, const char* ext) {
    // Building in a local buffer lets out be the same memory as one of the parts.
    char buffer[kFileNameSize];
    size_t len = 0;
    buffer[0] = 0;
    if (drive && drive[0]) {
        appendText(buffer, len, drive);
        // The colon, backslash and dot are added only where missing, so both split parts and bare
        // ones work: "C", "data", "a" and "txt" give "C:data\a.txt".
        if (drive[strlen(drive) - 1] != ':') appendText(buffer, len, ":");
    }
    if (dir && dir[0]) {
        appendText(buffer, len, dir);
        if (!isSeparator(dir[strlen(dir) - 1])) appendText(buffer, len, "\\");
    }
    if (name && name[0]) appendText(buffer, len, name);
    if (ext && ext[0]) {
        if (ext[0] != '.') appendText(buffer, len, ".");
        appendText(buffer, len, ext);
    }
    memcpy(out, buffer, len + 1);
}

// Edits path in place, and the result may be longer than the input, so path must be a buffer of
// kFileNameSize bytes. A null or empty ext removes the old extension together with its dot.
void changeExtension(char* path, const char* ext) {
    if (!path) return;
    char drive[kFileNameSize], dir[kFileNameSize], name[kFileNameSize];
    splitFilename(path, drive, dir, name, nullptr);
    mergeFilename(path, drive, dir, name, (ext && ext[0]) ? ext : nullptr);
}

int compareExtensions(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    // A leading dot is ignored on either side, so ".TXT" and "txt" compare equal and return 0.
    if (*a == '.') ++a;
    if (*b == '.') ++b;
    return stricmp(a, b);
}

void appendPath(const char* base, const char* relative, char* out) {
    char rDrive[kFileNameSize], rDir[kFileNameSize], rName[kFileNameSize], rExt[kFileNameSize];
    splitFilename(relative, rDrive, rDir, rName, rExt);
    // A relative name with a drive letter or a double leading separator is already complete, so
    // the base is ignored.
    if (rDrive[0] || (isSeparator(rDir[0]) && isSeparator(rDir[1]))) {
        copyName(out, relative);
        return;
    }
    char bDrive[kFileNameSize], bDir[kFileNameSize], bName[kFileNameSize], bExt[kFileNameSize];
    splitFilename(base, bDrive, bDir, bName, bExt);

    // The base is a folder as a whole, unless the relative folder starts at
    // the root, which drops the base's folders.
    char folder[kFileNameSize] = "";
    if (!isSeparator(rDir[0])) mergeFilename(folder, nullptr, bDir, bName, bExt);
    size_t len = strlen(folder);
    if (len > 0 && !isSeparator(folder[len - 1])) appendText(folder, len, "\\");
    appendText(folder, len, rDir);
    // Base "C:\data\maps" with "a.txt" gives "C:\data\maps\a.txt"; with "\b\a.txt" it gives
    // "C:\b\a.txt", since the drive is kept in both cases.
    mergeFilename(out, bDrive, folder, rName, rExt);
}

// Finds item n, counted from 0. A semicolon starts a stand-alone item, while an item after a comma
// is resolved against the folder of the last stand-alone one: "C:\data\*.txt,*.ini;D:\x.dat"
// yields "C:\data\*.txt", "C:\data\*.ini" and "D:\x.dat". Each call parses from the start, because
// an item can depend on those before it.
bool getFileWildcardList(const char* wildcards, int n, char* out) {
    if (!wildcards || n < 0) return false;
    char reference[kFileNameSize] = "";  // drive and folder of the last stand-alone item
    char separatorBefore = ';';
    int index = 0;
    const char* p = wildcards;
    for (;;) {
        const char* end = p + strcspn(p, ";,");
        const char* first = p;
        const char* last = end;
        while (first < last && isspace((unsigned char)*first)) ++first;
        while (last > first && isspace((unsigned char)last[-1])) --last;
        // Blank items are skipped without being counted, so "a;;b" has only items 0 and 1.
        if (last > first) {
            char item[kFileNameSize];
            copyPart(item, first, (size_t)(last - first));
            char resolved[kFileNameSize];
            if (separatorBefore == ',') {
                appendPath(reference, item, resolved);
            } else {
                copyName(resolved, item);
                char drive[kFileNameSize], dir[kFileNameSize];
                splitFilename(item, drive, dir, nullptr, nullptr);
                mergeFilename(reference, drive, dir, nullptr, nullptr);
            }
            if (index == n) {
                copyName(out, resolved);
                return true;
            }
            ++index;
        }
        if (!*end) return false;
        separatorBefore = *end;
        p = end + 1;
    }
}

// --- Directory search ---------------------------------------------------------------

CFileFinder::CFileFinder() : currentIndex(-1), searchOpen(0) {
    foundName[0] = wildcardList[0] = currentWildcard[0] = 0;
}

bool CFileFinder::open(const char* wildcards) {
    copyName(wildcardList, wildcards);
    currentIndex = -1;
    searchOpen = 0;
    // getFileWildcardList writes its output only on success, so currentWildcard still holds the
    // last item after the walk.
    for (int i = 0; getFileWildcardList(wildcardList, i, currentWildcard); ++i) {
        // No platform directory search opens on this console.
    }
    foundName[0] = 0;
    currentIndex = -1;
    return false;
}

bool CFileFinder::next() {
    // open leaves both fields in the closed state and returns false, so a caller must test its
    // result before calling next.
    if (currentIndex < 0 || !searchOpen) GTFO("CFileFinder::open - search not opened!");
    return false;
}

void CFileFinder::close() {
    searchOpen = 0;
    foundName[0] = 0;
    currentIndex = -1;
}
