// Ini file reading.
#include "runtime/files/ini.h"

#include <cstdio>
#include <cstring>

#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

namespace {
// Finds one key in one section of an ini file by opening the file and scanning its lines afresh on
// each call. GetPrivateProfileString does the search, and CIniFile keeps a file name and section
// and builds its string and integer reads on it. The set methods check those two names and store
// nothing.
void copyBounded(char* out, int size, const char* text) {
    if (!out || size <= 0) return;
    snprintf(out, size, "%s", text ? text : "");
}
}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* out,
                            int size, const char* fileName) {
    if (!out || size <= 0) return 0;
    // The default may be the output buffer itself.
    char fallback[1024];
    // Copied before out is cleared, since getString passes the same buffer as default and output.
    snprintf(fallback, sizeof(fallback), "%s", defaultText ? defaultText : "");
    memset(out, 0, size);
    copyBounded(out, size, fallback);

    CInStreamFile in;
    if (!fileName || !in.open(fileName, FILE_MODE_TEXT)) return 0;
    char header[260];
    snprintf(header, sizeof(header), "[%s]", section ? section : "");
    char line[256];
    for (;;) {
        int n = in.getLine(line, sizeof(line));
        if (n < 0) return 0;
        if (stricmp(line, header) == 0) break;
    }
    for (;;) {
        int n = in.getLine(line, sizeof(line));
        // The next section header ends the search, so a key of the same name in a later section is
        // not taken.
        if (n < 0 || line[0] == '[') return 0;
        char* equals = strchr(line, '=');
        if (!equals) continue;
        *equals = 0;
        // The line is split at its first equals sign and nothing is trimmed here: "a=b=c" has key
        // "a" and value "b=c".
        if (stricmp(line, key ? key : "") == 0) {
            memset(out, 0, size);
            copyBounded(out, size, equals + 1);
            return 1;
        }
    }
}

CIniFile::CIniFile(const char* file, const char* sect) {
    snprintf(fileName, sizeof(fileName), "%s", file ? file : "");
    snprintf(section, sizeof(section), "%s", sect ? sect : "");
}

void CIniFile::getString(const char* key, char* out, int size) {
    if (!fileName[0]) GTFO("CIniFile::getString - filename not set!");
    if (!section[0]) GTFO("CIniFile::getString - section not set!");
    // The buffer is emptied before it is passed on as the default, so a missing file, section or
    // key gives an empty string.
    if (out && size > 0) out[0] = 0;
    GetPrivateProfileString(section, key, out, out, size, fileName);
}

void CIniFile::getInt(const char* key, int* value) {
    char text[100];
    snprintf(text, sizeof(text), "%d", *value);
    getString(key, text, sizeof(text));
    // When the key is missing the text comes back empty, sscanf converts nothing, and *value keeps
    // its number. A value that does not start with a number has the same effect.
    sscanf(text, "%d", value);
}

void CIniFile::setString(const char* key, const char* value) {
    (void)key;
    (void)value;
    if (!fileName[0]) GTFO("CIniFile::setString - filename not set!");
    if (!section[0]) GTFO("CIniFile::setString - section not set!");
}

void CIniFile::setInt(const char* key, int value) {
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    setString(key, text);
}

void writeIni() {}
