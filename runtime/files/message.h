// The message table: the player-visible texts of the console's language,
// looked up by tag; the language and platform codes.
#pragma once

class CInStreamFile;

// Game languages (ELanguage) and platforms (EPlatform).
#include "runtime/base/console.h"

constexpr int kMaxMessages = 1024;
constexpr int kMaxMessageLength = 1024;  // buffer size of one quoted string

const char* getLanguageCode(int language);
const char* getPlatformCode(int platform);

// Loads "%s\msglist.txt" of a language (the name as given). A missing or
// empty file leaves the table empty.
void initMessage(const char* fileName);
// Frees the table (every lookup then returns its tag).
void killMessage();
const char* messageLookup(const char* tag);
int getMessageCount();
void readString(CInStreamFile& stream, char* out, int max, int line);

// Markers around a scrambled text, and the descrambler (the scheme is
// documented beside tools/lib/msgscramble.cpp, which writes such texts).
#define ENCRYPTED_MESSAGE_BEGIN "XX>>>ENCRYPTED_MESSAGE["
#define ENCRYPTED_MESSAGE_END "]ENCRYPTED_MESSAGE<<<"
void decryptMessage(char* text);
