// The console sound device: the voices on the audio libraries, their sample
// store in auxiliary memory, and the close and reopen around a movie, which
// owns the audio hardware while it plays.
#pragma once

class SoundDevice;

// true stops every active voice, keeping its state for resuming; false
// restarts them. Cannot fail.
void pauseAllSounds(bool pause);
// Stops and frees every voice, ends the audio libraries and returns the
// index of the device that was open.
int closeSoundDeviceGamecube();
// Restarts the audio libraries and the sound callback on the device of that
// index; null when no device opened.
SoundDevice* openSoundDeviceGamecube(int index);
// Takes 4,194,304 bytes of auxiliary memory as the sample store (called by
// the auxiliary-memory set-up); fatal when they are not there.
void initAudioHeap();
