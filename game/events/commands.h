// The event commands: the name(args) pieces of a command string, run at once
// by CEventList::raiseSingleEvent (or only checked, in syntax-check mode).
// Each command reads its argument list with the stream's own scanf into
// fixed buffers; every name that goes on into a fixed field elsewhere is
// measured against that field first and refused with an error when longer.
//
// The commands reach the characters, effects, level objects and the front
// end through the game's import record (game/imports/gameimports.h); the
// cinematic cameras, the full-screen bitmap and the sound calls, which tests
// record, go through its test seams, whose defaults are the real calls; the
// mission, script, views, screen, level and recorded input are called
// directly.
#pragma once

class CGameView;

// The argument buffers of the commands.
constexpr int kCommandArgSize = 256;
constexpr int kCommandFlagSize = 32;

// The argument word tables; each returns false for any other word.
bool parseDamageType(const char* word, int& value);
bool parseDeathType(const char* word, int& value);
bool parseObjectiveImage(const char* word, int& value);
bool parseObjectiveState(const char* word, int& value);
bool parseDoorState(const char* word, int& value);
bool parseWeatherType(const char* word, int& value);
// The view a name stands for: "player0" the main view, "inset0" the inset
// view; null for any other.
CGameView* getViewPtrForId(const char* name);
// Reads "(text)" at text[pos] into buf (at most size - 1 characters) and
// advances pos past the ')'; null, or the error text.
const char* parseParenArg(const char* text, int& pos, char* buf, int size, bool needOpen);
// Formats an error into syntaxErrorBuf; returns 0.
int commandParseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
