// The --input script: scripted controller input and reset button, frame by
// frame (format in platform/README.md). Frames count presented frames
// (hostPresentedFrameCount()), so a script replays exactly in headless runs.
#pragma once
#include <string>
#include "platform/os/types.h"

struct InputScriptPad {
    bool connected = true;
    u16 buttons = 0;  // PAD_BUTTON_* / PAD_TRIGGER_* bits
    s8 stickX = 0, stickY = 0;
    s8 substickX = 0, substickY = 0;
    u8 triggerLeft = 0, triggerRight = 0;
};

struct InputScriptFrame {
    InputScriptPad pad[4];
    bool resetDown = false;
};

// Loads a script; false with *error naming the file, line and problem.
bool inputScriptLoad(const char* path, std::string* error);
// Loads a script from text (tests).
bool inputScriptParse(const std::string& text, std::string* error);
// Drops the loaded script (hostParseCommandLine does this first).
void inputScriptClear();
bool inputScriptActive();
// State of every port and of the reset switch at the given presented frame.
// The record stays valid until the next call or the next script load.
const InputScriptFrame& inputScriptAt(u64 frame);
