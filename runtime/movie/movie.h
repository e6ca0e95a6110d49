// Movie playback: one movie full screen with sound through the THP player,
// with the game's sound device closed while it plays.
#pragma once

// Plays the movie named by name (a folder may lead; ".thp" is appended) and
// returns when it ends or when Start, A, B, X or Y is pressed on any pad.
// Returns 0 without doing anything else when the file does not exist, 1
// after playing.
int playVideo(const char* name);

// The game's sound device, which a movie closes while it owns the audio
// hardware. The composition root installs the hooks; with a null entry the
// step does nothing (a null close gives device 0).
struct SMovieHooks {
    // Shuts the sound device down; returns the index of the device that was open.
    int (*closeSoundDevice)();
    // Opens the device of that index again.
    void (*openSoundDevice)(int device);
};
// Replaces the hooks; null until the composition root sets them.
void setMovieHooks(const SMovieHooks& hooks);
// The hooks in place (tests save and restore them).
const SMovieHooks& movieHooks();

// The audio DMA callback while a movie plays: mixes the next 5 ms of movie
// sound into the other of the two sound buffers and queues it.
void AudioCallback();

// Movie sound: two buffers of 240 stereo frames (5 ms at 48 kHz).
constexpr int kMovieSoundFrames = 240;
constexpr int kMovieSoundBytes = kMovieSoundFrames * 4;
extern short soundBuffer[2][kMovieSoundFrames * 2];
extern int soundBufferNumber;
