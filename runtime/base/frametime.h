// The frame clock: the one store of the current frame's times and of the
// time factor; everything that steps with the frame reads it. The game loop
// writes it (game/loop/frametime.cpp): initFrameTime, before the first frame
// of every loop that uses frame time, sets the times to one frame of 1/30
// second; computeFrameTime, once per presented frame, sets all four from the
// measured frame; setTimeFactor (with no tween) and resetTimeFactor set the
// factor at once. Until the loop first runs the clock holds its start-up
// values: deltaT and videoDeltaT one NTSC field, frameSeconds 1/30 second,
// the factor 1.
#pragma once

// The game's frame time in units of 1/65536 second, after the time factor: a
// whole number of units, 0 or less when no actor processes the frame.
extern int deltaT;
// The time of the presented frame in seconds, before the time factor.
extern float videoDeltaT;
// The game's frame time in seconds, after the time factor: deltaT / 65536.
extern float frameSeconds;
// The time factor in force: 1 at normal speed, below 1 in slow motion; the
// factor tween moves it once a frame, before it scales the frame.
extern float frameTimeFactor;
