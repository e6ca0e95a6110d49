// Ini files: "[section]" lines followed by key=value lines. Read-only: the
// console cannot write files, so writing stores nothing.
#pragma once

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* out,
                            int size, const char* fileName);

class CIniFile {
public:
    CIniFile(const char* fileName, const char* section);
    virtual ~CIniFile() {}
    virtual void getString(const char* key, char* out, int size);
    virtual void setString(const char* key, const char* value);
    void getInt(const char* key, int* value);
    void setInt(const char* key, int value);

    char fileName[256];
    char section[256];
};

void writeIni();
