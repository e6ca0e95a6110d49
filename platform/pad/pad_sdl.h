// Window side of the PAD stand-in: SDL2 game controllers and the keyboard.
// Used by platform/pad/pad.cpp only.
#pragma once
#include "platform/pad/pad.h"

// Opens the game-controller subsystem (once per process).
void padSdlInit();
// Fills the four status records from the attached controllers and, on
// port 0, the keyboard. Records are cleared by the caller beforehand.
void padSdlRead(PADStatus* status);
// Passes a motor command on to the controller of the port, if it can rumble.
void padSdlMotor(s32 chan, u32 command);
