// The --drive script: scripted disc-drive states (no disc, cover open, wrong
// disc, read retry, fatal error) for given reads or status polls (format in
// platform/README.md).
#pragma once
#include <string>
#include "platform/os/types.h"

// Loads a script; false with *error naming the file, line and problem.
bool driveScriptLoad(const char* path, std::string* error);
// Loads a script from text (tests). Restarts the read and poll counts.
bool driveScriptParse(const std::string& text, std::string* error);
// Drops the script and any state it started (hostParseCommandLine does this).
void driveScriptClear();

// Stand-in internals used by the DVD library:
// a read request was accepted (counts reads from 1; may start a state);
void driveScriptOnRead();
// a status poll (DVDGetCommandBlockStatus, DVDGetDriveStatus): counts polls
// from 1, may start a state, and returns the state this poll sees
// (DVD_STATE_END when the drive is fine), counting it down;
s32 driveScriptOnStatusPoll();
// the state now, without counting a poll (DVD_STATE_END when fine);
s32 driveScriptCurrentState();
// true when the current state never ends by itself ("always", fatal).
bool driveScriptStateEndless();
