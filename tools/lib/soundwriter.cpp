// Sound writers: ADPCM encoder, ".gca", ".spt", sample lists, tones.
#include "tools/lib/soundwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/lib/bytevec.h"

namespace soundwriter {

namespace {

// Eight predictor pairs in 4.11 fixed point: none, first order, and second
// order ones for smooth signals of rising frequency.
const int16_t kCoef[16] = {0, 0, 2048, 0, 1920, 0, 3680, -1664, 3136, -1760, 3904, -1920, 4000, -1984, 4064, -2032};
// Unsigned copy of kCoef in the form the file headers store: -1664 becomes 63872.
// adpcmCoefficients refills it on each call and returns its address, so the pointer stays valid
// for the whole run.
uint16_t coefU[16];

// Decodes one 4-bit code and shifts the result into hist, newest sample first. The 1024 is half of
// 2048, so the shift by 11 rounds to nearest. With pred 1, hist[0] = 100, nibble 3 and scale 2 the
// sum is 24576 + 204800 + 1024 = 230400, which gives 112.
int16_t decodeOne(int nibble, int pred, int scale, int16_t* hist) {
    int32_t n = nibble >= 8 ? nibble - 16 : nibble;
    int64_t v = (int64_t(n) * (1 << scale)) * 2048 + int64_t(kCoef[pred * 2]) * hist[0] +
                int64_t(kCoef[pred * 2 + 1]) * hist[1] + 1024;
    v >>= 11;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    hist[1] = hist[0];
    hist[0] = int16_t(v);
    return hist[0];
}

// Encodes one frame with a given predictor and scale; returns the squared error.
int64_t tryFrame(const int16_t* in, int count, int pred, int scale, const int16_t* histIn,
                 int16_t* histOut, uint8_t* nibbles) {
    // Works on a copy, because encodeAdpcm passes the same starting history to all 96 trials of a
    // frame.
    int16_t hist[2] = {histIn[0], histIn[1]};
    int64_t err = 0;
    for (int i = 0; i < 14; ++i) {
        // A short last frame is filled up with silence. Those samples still get nibbles, but line
        // up with no input, so their error is left out of the sum.
        int32_t target = i < count ? in[i] : 0;
        int64_t predicted = (int64_t(kCoef[pred * 2]) * hist[0] + int64_t(kCoef[pred * 2 + 1]) * hist[1]);
        // The exact, unrounded nibble that would reproduce the target. For target 100, no
        // prediction and scale 4 it is 6.25, so 6 (decoded 96) and 7 (decoded 112) are tried and 6
        // wins.
        double q = (double(target) * 2048.0 - double(predicted)) / (2048.0 * double(1 << scale));
        int best = 0;
        int64_t bestErr = -1;
        int16_t bestHist[2] = {0, 0};
        // Try the two nearest nibbles, clamped to -8..7.
        int lo = int(std::floor(q)), hi = lo + 1;
        for (int c : {lo, hi}) {
            int n = c < -8 ? -8 : (c > 7 ? 7 : c);
            int16_t h[2] = {hist[0], hist[1]};
            int32_t s = decodeOne(n & 15, pred, scale, h);
            int64_t e = int64_t(s - target) * (s - target);
            // A bestErr of -1 means nothing has been tried yet; on a tie the lower candidate
            // stays.
            if (bestErr < 0 || e < bestErr) { bestErr = e; best = n & 15; bestHist[0] = h[0]; bestHist[1] = h[1]; }
        }
        if (i < count) err += bestErr;
        nibbles[i] = uint8_t(best);
        // The next prediction builds on the decoded value, not on the input, so the encoder's
        // history stays equal to the decoder's and errors don't drift apart.
        hist[0] = bestHist[0];
        hist[1] = bestHist[1];
    }
    histOut[0] = hist[0];
    histOut[1] = hist[1];
    return err;
}

}  // namespace

const uint16_t* adpcmCoefficients() {
    for (int i = 0; i < 16; ++i) coefU[i] = uint16_t(kCoef[i]);
    return coefU;
}

// Tries each predictor with each scale on every frame and keeps the pair with the least squared
// error. Empty input gives no data, with predScale and endAddr 0.
Adpcm encodeAdpcm(const std::vector<int16_t>& pcm) {
    Adpcm out;
    memcpy(out.coef, adpcmCoefficients(), sizeof out.coef);
    out.length = int32_t(pcm.size());
    // A frame is 16 nibbles, the first two being its header, so sample s sits at s / 14 * 16 + 2 +
    // s % 14. For 15 samples the last is s = 14, at nibble 18.
    out.endAddr = pcm.empty() ? 0 : int32_t((pcm.size() - 1) / 14 * 16 + 2 + (pcm.size() - 1) % 14);
    out.predScale = 0;
    int16_t hist[2] = {0, 0};
    for (size_t pos = 0; pos < pcm.size(); pos += 14) {
        int count = int(pcm.size() - pos < 14 ? pcm.size() - pos : 14);
        int64_t bestErr = -1;
        int bestPred = 0, bestScale = 0;
        uint8_t bestNib[14] = {};
        int16_t bestHist[2] = {0, 0};
        for (int pred = 0; pred < 8; ++pred) {
            for (int scale = 0; scale < 12; ++scale) {
                uint8_t nib[14];
                int16_t h[2];
                int64_t e = tryFrame(&pcm[pos], count, pred, scale, hist, h, nib);
                // The strict comparison keeps the earliest pair on a tie, so a silent frame gets
                // predictor 0 and scale 0.
                if (bestErr < 0 || e < bestErr) {
                    bestErr = e; bestPred = pred; bestScale = scale;
                    memcpy(bestNib, nib, 14); bestHist[0] = h[0]; bestHist[1] = h[1];
                }
            }
        }
        // Predictor in the high four bits, scale in the low four: predictor 3 with scale 5 gives
        // 0x35.
        uint8_t header = uint8_t((bestPred << 4) | bestScale);
        if (pos == 0) out.predScale = header;
        out.data.push_back(header);
        // The earlier sample of each pair goes in the high nibble; seven bytes plus the header
        // make the 8-byte frame.
        for (int i = 0; i < 14; i += 2) out.data.push_back(uint8_t((bestNib[i] << 4) | bestNib[i + 1]));
        // The winning trial's history starts the next frame; the history of a losing trial would
        // make every later prediction wrong.
        hist[0] = bestHist[0];
        hist[1] = bestHist[1];
    }
    return out;
}

std::vector<uint8_t> writeGca(const Adpcm& adpcm, int sampleRate) {
    std::vector<uint8_t> out = {'G', 'C', 'A', '1'};
    for (int i = 0; i < 16; ++i) bytevec::putBE16(out, adpcm.coef[i]);
    bytevec::putBE16(out, adpcm.predScale);
    bytevec::putBE32(out, uint32_t(adpcm.endAddr));
    bytevec::putBE32(out, uint32_t(sampleRate));
    bytevec::putBE32(out, uint32_t(adpcm.length));
    // The fields above take 50 bytes. Padding to 64 puts the frames where a SampleRow's default
    // dataOffset says they begin.
    out.resize(64, 0);
    out.insert(out.end(), adpcm.data.begin(), adpcm.data.end());
    return out;
}

std::vector<uint8_t> writeSpt(const Adpcm& adpcm, int sampleRate, bool looped) {
    std::vector<uint8_t> out;
    bytevec::putBE32(out, 1);
    bytevec::putBE32(out, looped ? 1 : 0);
    bytevec::putBE32(out, uint32_t(sampleRate));
    // Nibble 2 is the first sample, just behind the two header nibbles of frame 0.
    bytevec::putBE32(out, 2);
    bytevec::putBE32(out, uint32_t(adpcm.endAddr));
    bytevec::putBE32(out, uint32_t(adpcm.endAddr));
    bytevec::putBE32(out, 2);
    bytevec::putBE32(out, 0);
    for (int i = 0; i < 16; ++i) bytevec::putBE16(out, adpcm.coef[i]);
    bytevec::putBE16(out, 0);  // gain
    bytevec::putBE16(out, adpcm.predScale);
    bytevec::putBE16(out, 0);
    bytevec::putBE16(out, 0);
    // The same header byte again: the loop goes back to nibble 2, which lies in the first frame.
    bytevec::putBE16(out, adpcm.predScale);
    bytevec::putBE16(out, 0);
    bytevec::putBE16(out, 0);
    return out;
}

// Fields not set here keep the SampleRow defaults.
SampleRow rowFor(const std::string& name, const Adpcm& adpcm, int sampleRate, bool loop) {
    SampleRow r;
    r.name = name;
    r.sampleRate = sampleRate;
    r.length = adpcm.length;
    r.loop = loop ? 1 : 0;
    memcpy(r.coef, adpcm.coef, sizeof r.coef);
    r.predScale = adpcm.predScale;
    r.endAddr = adpcm.endAddr;
    return r;
}

std::string writeSampleList(const std::vector<SampleRow>& rows) {
    std::string s = "1\n" + std::to_string(rows.size()) + "\n";
    char line[512];
    for (const SampleRow& r : rows) {
        s += "\"" + r.name + "\"\n";
        snprintf(line, sizeof line, "%d , %d , %d , %d , %d , %d , %d , %d, %d\n", r.format, r.bits, r.channels,
                 r.sampleRate, r.length, r.loop, r.cacheControl, r.dataOffset, r.priority);
        s += line;
        for (int i = 0; i < 16; ++i) {
            // The coefficients are printed unsigned, so negative ones appear as values above
            // 32767; the last one ends the line instead of adding a comma.
            snprintf(line, sizeof line, i < 15 ? "%u, " : "%u\n", unsigned(r.coef[i]));
            s += line;
        }
        snprintf(line, sizeof line, "%u, %d\n", unsigned(r.predScale), int(r.endAddr));
        s += line;
        snprintf(line, sizeof line, "%f , %f , %f\n", double(r.refDist), double(r.minDist), double(r.maxDist));
        s += line;
    }
    return s;
}

std::vector<int16_t> synthTone(double hz, double seconds, int sampleRate, double amplitude,
                               double fadeSeconds, bool loopable) {
    long n = long(seconds * sampleRate);
    if (loopable && hz > 0) {
        // A whole number of periods, each a whole number of samples long where
        // possible: round the frequency so that the length holds an exact cycle count.
        long cycles = long(std::lround(hz * n / sampleRate));
        // At least one cycle, or a very low tone would round to frequency 0 and come out silent.
        if (cycles < 1) cycles = 1;
        // For 441 Hz over 1000 samples at 32000 the count 13.78 rounds to 14, and the tone becomes
        // 448 Hz.
        hz = double(cycles) * sampleRate / double(n);
    }
    std::vector<int16_t> out(size_t(n > 0 ? n : 0));
    long fade = long(fadeSeconds * sampleRate);
    for (long i = 0; i < n; ++i) {
        double env = 1.0;
        if (fade > 0) {
            if (i < fade) env = double(i) / fade;
            // Taking the smaller ramp lets the two fades overlap in a tone shorter than both
            // together. The first and last samples get 0.
            if (n - 1 - i < fade) env = std::min(env, double(n - 1 - i) / fade);
        }
        double v = amplitude * env * std::sin(2.0 * M_PI * hz * double(i) / sampleRate);
        out[size_t(i)] = int16_t(std::lround(v * 32767.0));
    }
    return out;
}

std::vector<int16_t> synthMelody(const std::vector<Note>& notes, int sampleRate, double amplitude) {
    std::vector<int16_t> out;
    const long fade = long(0.005 * sampleRate);
    for (const Note& note : notes) {
        // Rounds the note's length to the nearest sample.
        long n = long(note.seconds * sampleRate + 0.5);
        for (long i = 0; i < n; ++i) {
            double env = 1.0;
            if (fade > 0) env = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
            // A rest still adds its zero samples, so the notes after it keep their time.
            double v = note.hz > 0 ? amplitude * env * std::sin(2.0 * M_PI * note.hz * double(i) / sampleRate) : 0.0;
            out.push_back(int16_t(std::lround(v * 32767.0)));
        }
    }
    return out;
}

}  // namespace soundwriter
