// File names and file lookup.
//
// Names are written as the desktop tools wrote them: an optional drive letter
// with a colon, folders joined with backslashes (forward slashes are accepted
// as separators too), compared without case. A lookup turns a name into the
// place where its bytes live: an entry of a mounted pod or a loose disc file,
// through an ordered list of at most five hooks (the pod hook first, the
// loose-file hook second).
#pragma once

// Every name and name part holds at most 255 characters plus the terminator.
constexpr int kFileNameSize = 256;

struct SFileInfo {
    char name[kFileNameSize];    // the requested name (folder, backslash, file name)
    char holder[kFileNameSize];  // the disc file holding the bytes (forward slashes)
    int offset;                  // where the bytes start in the holder
    int length;                  // number of bytes
    int inPod;                   // 1 when found in a pod
    int entryTime;               // a pod entry's time word; 0 for a loose file
    int holderTag;               // the pod volume's tag word; 0 for a loose file
    int holderEntry;             // the disc entry number of the holder

    // Joins folder and name through nameConcatHook. A name that does not fit
    // in 255 characters becomes empty, so that it is never found.
    void setName(const char* folder, const char* name);
};

// A lookup hook: fills the record whose name is set and returns true, or
// returns false when it does not know the name.
typedef bool (*GetFileInfoHook)(SFileInfo* info);
constexpr int kMaxGetFileInfoHooks = 5;
extern GetFileInfoHook getFileInfoHookList[kMaxGetFileInfoHooks];
extern int getFileInfoHookCount;

// Writes the full name of folder and name into buffer (kFileNameSize bytes).
typedef void (*NameConcatFcn)(char* buffer, const char* folder, const char* name);
extern NameConcatFcn nameConcatHook;
void defaultNameConcatenationFcn(char* buffer, const char* folder, const char* name);

// Appends a hook; a sixth is fatal "addGetFileInfoHook - too many!".
void addGetFileInfoHook(GetFileInfoHook hook);
// Asks the hooks in the order they were added; the first true wins. With no
// hooks installed it looks for a loose disc file itself.
bool getFileInfo(SFileInfo* info);
// The loose-file hook.
bool getLocalFileInfo(SFileInfo* info);
// Length of the joined name's file, or -1 when it is not found.
int dosFileLength(const char* folder, const char* name);
// The disc is read-only: both do nothing and return 0.
int deleteFile(const char* name);
int makeDirectory(const char* name);

// Name routines. Output buffers are the caller's, kFileNameSize characters
// each; any output of splitFilename may be null.
void splitFilename(const char* path, char* drive, char* dir, char* name, char* ext);
void mergeFilename(char* out, const char* drive, const char* dir, const char* name, const char* ext);
void changeExtension(char* path, const char* ext);
int compareExtensions(const char* a, const char* b);
void appendPath(const char* base, const char* relative, char* out);
bool getFileWildcardList(const char* wildcards, int n, char* out);

// A directory search over a wildcard list. The console has no directory
// search: open walks the list and reports that nothing was found.
class CFileFinder {
public:
    char foundName[kFileNameSize];
    char wildcardList[kFileNameSize];
    char currentWildcard[kFileNameSize];
    int currentIndex;
    int searchOpen;

    CFileFinder();
    bool open(const char* wildcards);
    // Requires an open search, else fatal "CFileFinder::open - search not opened!".
    bool next();
    void close();
};
