// Frame times of the current frame. The game loop writes both once per
// frame; everything that steps with the frame reads them. Until the loop
// runs they hold one NTSC field.
#pragma once

// The game's frame time in units of 1/65536 second, after the time factor.
extern int deltaT;
// The time of the presented frame in seconds, before the time factor.
extern float videoDeltaT;
// The game's frame time in seconds, after the time factor: deltaT / 65536.
extern float frameSeconds;
// The time factor in force: 1 at normal speed, below 1 in slow motion.
extern float frameTimeFactor;
