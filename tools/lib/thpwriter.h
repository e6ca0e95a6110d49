// Movie writer: builds THP movies (see platform/thp/thp.h for the layout) from
// RGB frames and 16-bit PCM sound, and makes the generated pictures and tones
// of the demo disc's movies.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ThpMovieSpec {
    uint32_t width = 320;
    uint32_t height = 240;
    float frameRate = 29.97f;
    uint32_t numFrames = 30;
    uint32_t channels = 2;       // 1 or 2; 0 writes a movie without sound
    uint32_t sampleRate = 48000;
    int jpegQuality = 90;
};

// Fills rgb (width x height x 3 bytes, rows top to bottom) with frame index.
typedef std::function<void(uint32_t index, std::vector<uint8_t>& rgb)> ThpFrameSource;

// Audio frames carried by movie frames 0 .. frame-1: the sound is cut at
// floor(frame x rate / frameRate).
uint32_t thpAudioFramesBefore(uint32_t frame, uint32_t sampleRate, float frameRate);

// Builds the movie in memory. audio holds the movie's sound, channels
// interleaved; the frames take it in order and a short sound ends in
// silence. Returns false with *error set when the description is unusable.
bool thpBuildMovie(const ThpMovieSpec& spec, const ThpFrameSource& frames, const std::vector<int16_t>& audio,
                   std::vector<uint8_t>* out, std::string* error);
bool thpWriteMovie(const std::string& path, const ThpMovieSpec& spec, const ThpFrameSource& frames,
                   const std::vector<int16_t>& audio, std::string* error);

// The generated picture: a colour gradient that drifts with the frame and a
// white square that moves across it; seed varies the colours per movie.
void thpTestPattern(uint32_t seed, uint32_t index, uint32_t width, uint32_t height, std::vector<uint8_t>& rgb);
// A sine tone of frames audio frames at rate, every channel alike.
std::vector<int16_t> thpTone(double hz, uint32_t sampleRate, uint32_t channels, uint32_t frames,
                             int16_t amplitude);
