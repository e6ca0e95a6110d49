// Writers of the sound formats the game only reads: the console ADPCM
// encoder, the ".gca" sample file (a 64-byte big-endian header and the ADPCM
// frames), the ".spt" sound table (platform/ax/sp.h describes its stored
// form), the sample lists ("samplelist.txt", "localized_samplelist.txt") and
// tone and melody synthesisers for the demo disc's sounds.
//
// The encoder writes the form platform/ax/adpcm.h decodes: eight fixed
// coefficient pairs, and for every frame of 14 samples the predictor and
// scale whose decoding (tracked exactly as the decoder runs) is closest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundwriter {

struct Adpcm {
    uint16_t coef[16];
    uint16_t predScale;        // header byte of the first frame
    int32_t endAddr;           // nibble address of the last sample
    int32_t length;            // samples
    std::vector<uint8_t> data; // whole 8-byte frames
};

// Encodes 16-bit samples (history 0 at the start).
Adpcm encodeAdpcm(const std::vector<int16_t>& pcm);
// The fixed coefficient table the encoder uses.
const uint16_t* adpcmCoefficients();

// A ".gca" file: header ("GCA1", coefficients, predictor/scale, end address,
// rate, length, 14 bytes of 0) then the frames.
std::vector<uint8_t> writeGca(const Adpcm& adpcm, int sampleRate);
// A one-entry ".spt" table for the sample (type 1 looped, 0 one-shot; the
// addresses relative to the data: loop 2, end endAddr, current 2).
std::vector<uint8_t> writeSpt(const Adpcm& adpcm, int sampleRate, bool looped);

// One row of a sample list.
struct SampleRow {
    std::string name;
    int format = 6, bits = 16, channels = 1, sampleRate = 32000, length = 0;
    int loop = 0, cacheControl = 0, dataOffset = 64, priority = 1000;
    uint16_t coef[16] = {};
    uint16_t predScale = 0;
    int32_t endAddr = 0;
    float refDist = 20.0f, minDist = 5.0f, maxDist = 10000.0f;
};
// A row describing an encoded ".gca" sample.
SampleRow rowFor(const std::string& name, const Adpcm& adpcm, int sampleRate, bool loop);
// The list text: version 1, the row count, then five lines per row.
std::string writeSampleList(const std::vector<SampleRow>& rows);

// A sine tone: seconds long at the rate, amplitude 0..1, with linear fades
// of fadeSeconds at both ends (0: none). A looping tone is made a whole
// number of periods long so that it loops without a step.
std::vector<int16_t> synthTone(double hz, double seconds, int sampleRate, double amplitude,
                               double fadeSeconds, bool loopable);

// One note of a melody: a sine of hz (0 a rest) for seconds.
struct Note {
    double hz = 0, seconds = 0;
};
// A melody at the rate and amplitude 0..1: the notes one after the other,
// each faded in and out over 5 ms so that no note starts with a click.
std::vector<int16_t> synthMelody(const std::vector<Note>& notes, int sampleRate, double amplitude);

}  // namespace soundwriter
