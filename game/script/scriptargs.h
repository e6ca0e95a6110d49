// What the script's commands share to read their arguments: scans of the
// line with the stream's own scanf, errors into CScript::syntaxError, actor
// arguments, and the checks of names against the fields they go into.
//
// Every text conversion carries the width of its buffer (kScriptArgSize), so
// an argument longer than the buffer stops the scan short and the command
// fails with its own parse error; a name that fits the buffer but not the
// field it goes on into is refused with "... is too long" before it is used.
#pragma once
#include "game/script/script.h"

class CActorType;
class CVorakActor;

namespace scriptargs {

// The buffers of the scanned text arguments.
constexpr int kScriptArgSize = 512;
#define SCRIPT_ARG "511"

// Scans text with the stream's scanf: the count of fields stored (a trailing
// %n is not counted). scanUsed is then how many characters the scan took
// (blanks that the pattern skipped included, which the stream's %n leaves
// out, so %n only tells that the pattern was read to its end).
int scanText(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
extern int scanUsed;

// Scans CScript::parms with a pattern that the macro ends with "%n": true
// when all `want` fields were stored and the pattern was read to its end;
// parms then moves past what was read. Needs an int n in scope.
#define SCRIPT_SCAN(want, fmt, ...)                                                        \
    (n = -1, scriptargs::scanText(CScript::parms, fmt "%n", ##__VA_ARGS__, &n) == (want) && n >= 0 && \
                 (CScript::parms += scriptargs::scanUsed, true))

// The error text of a failing command; false.
bool fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when the text fits a field of size characters (with its terminator).
bool fits(const char* text, int size);
// Copies text that fits (checked with fits) into a field of size.
void copyField(char* field, int size, const char* text);
// "<what> "<text>..." is too long, (max <size - 1> chars)"; false.
bool tooLong(const char* what, const char* text, int size);
// The bracketed argument at parms into buffer (of bufferSize); false with the
// parse error, or with tooLong(what) when it does not fit a field of size.
bool fieldArg(char* buffer, int bufferSize, const char* what, int size);
// Skips blanks at parms.
void skipBlanks();
// Takes the character at parms (blanks before it are not skipped); false
// when another comes.
bool take(char c);

// An actor argument of a class. False on an error (the text in syntaxError).
// True with out null when it names an "@" variable that is not bound or "$"
// without a hero: the command reads on and does nothing (executeCommand is
// cleared).
bool actorArg(const char* name, const CActorType& type, CVorakActor*& out);
// An actor variable's name as setActorVariable and getTriggerActor take it:
// "@" then letters, digits and "_", short enough for the event list's table.
bool actorVariableName(const char* name);

}  // namespace scriptargs
