// Movie playback: one movie full screen with sound through the THP player,
// with the game's sound device closed while it plays. The sound device and
// the renderer are reached through the runtime's import record.
#pragma once

// Plays the movie named by name (a folder may lead; ".thp" is appended) and
// returns when it ends or when Start, A, B, X or Y is pressed on any pad.
// Returns 0 without doing anything else when the file does not exist, 1
// after playing.
int playVideo(const char* name);

// The audio DMA callback while a movie plays: mixes the next 5 ms of movie
// sound into the other of the two sound buffers and queues it.
void AudioCallback();

// Movie sound: two buffers of 240 stereo frames (5 ms at 48 kHz).
constexpr int kMovieSoundFrames = 240;
constexpr int kMovieSoundBytes = kMovieSoundFrames * 4;
extern short soundBuffer[2][kMovieSoundFrames * 2];
extern int soundBufferNumber;
