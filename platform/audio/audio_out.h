// Host audio output: the one place where the console's audio leaves the
// process. The movie audio interface (AI, 48 kHz) and the software sound
// mixer (AX, 32 kHz) both feed it; it keeps a single stream of 48 kHz stereo
// 16-bit samples, resampling 32 kHz input linearly, and sends that stream to
// the --audio-out WAV file (48 kHz, 2 channels, 16-bit little-endian PCM) and,
// in a window, to an SDL2 audio device. Headless without --audio-out the
// stream goes nowhere. Not part of the console SDK.
#pragma once
#include "platform/os/types.h"

constexpr u32 kAudioOutRate = 48000;  // rate of the output stream and of the WAV file

// The feeders. Each writes whole stereo frames (left, right interleaved) of
// host-order 16-bit samples at its own rate; when both are active their
// frames are added (with clipping) sample for sample.
enum AudioOutSource { AUDIO_OUT_AI = 0, AUDIO_OUT_AX = 1, AUDIO_OUT_SOURCE_COUNT };

// Appends frameCount stereo frames at sampleRate (32000 or 48000) from the
// given feeder. The first write of a feeder that was stopped starts at the
// current end of the stream. Opens the --audio-out file on first use.
void audioOutWrite(AudioOutSource source, const s16* frames, u32 frameCount, u32 sampleRate);
// The feeder stops: what it wrote is sent on, and the stream no longer waits
// for it.
void audioOutStop(AudioOutSource source);

// Opens a WAV file for the stream (the --audio-out option does this itself on
// the first write). Returns false when the file cannot be created.
bool audioOutOpenFile(const char* path);
// Sends what is waiting, finishes the WAV header and closes the file; also
// run at exit. Returns false when writing failed.
bool audioOutCloseFile();
// Number of 48 kHz frames sent to the output so far.
u64 audioOutFramesWritten();
