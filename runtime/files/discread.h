// Disc reads and the disc-status screens.
//
// Every disc read goes through here. A synchronous read posts an
// asynchronous one and polls it to completion; while the drive reports a
// problem (no disc, cover open, wrong disc, retry) every poll shows a
// full-screen text in the console's language and keeps the pads and the reset
// button live. Streamed reads run in one of 15 asynchronous slots. The
// screen itself is drawn above this layer, through a hook.
#pragma once
#include "platform/dvd/dvd.h"
#include "platform/os/types.h"

struct SFileInfo;

extern int bytesRead;     // result of the last synchronous read
extern int dvdErrorCode;  // -1 once an asynchronous read ended with the fatal result

// The product title put into the no-disc and wrong-disc texts.
extern const char* const kDiscTitle;

int errorCheckDVDRead(DVDFileInfo* file, void* dest, int length, int offset);
// For a drive problem (no disc, cover open, wrong disc, retry, fatal) sets
// dvdErrorOccured to the state, shows its text and returns 1; 0 for any
// other state.
int checkDVDStatusCode(int state);
// One frame of the disc-status screen with the text (drawn through the
// runtime's import record), then the idle check.
void reportError(const char* text);
// The text for a drive state in the given game language (1 English,
// 2 French, 3 Italian, 4 Spanish; others English), formatted with the title.
// Empty for a state that has no text.
void formatDiscStatusText(int state, int language, char* out, int size);

// Asynchronous reads: slots 1 to 15 (0 is never handed out).
enum {
    ASYNC_FREE = 0,
    ASYNC_READING = 1,
    ASYNC_IN_PROGRESS = 2,  // status result while reading
    ASYNC_DONE = 3,
    ASYNC_FAILED = -1,
};
constexpr int kAsyncSlots = 16;

void initAsyncIO();
int asyncLoadBegin(const SFileInfo& info, int offset, int length, void* dest);
int asyncLoadGetStatus(int slot);
void asyncLoadClose(int slot);
