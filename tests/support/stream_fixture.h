// Test helpers of streamed sound: streamed samples made by the tools, the
// game's presented fields (virtual clock, audio poll, idle check), the WAV of
// the audio output read back, and the comparison of what was heard with the
// decoded source.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_out.h"
#include "platform/ax/adpcm.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/byteorder.h"
#include "runtime/base/console.h"
#include "runtime/files/discread.h"
#include "runtime/imports/runtimeimports.h"
#include "tests/support/sound_fixture.h"

// The samples a ".gca" file decodes to (history 0 at the start).
inline std::vector<s16> decodeGca(const std::vector<uint8_t>& gca) {
    std::vector<s16> out;
    if (gca.size() < kGcaHeaderSize) return out;
    u16 coef[16];
    for (int i = 0; i < 16; ++i) coef[i] = byteorder::readBE16(&gca[4 + 2 * i]);
    int length = int(byteorder::readBE32(&gca[46]));
    out.resize(size_t(length));
    int got = adpcmDecodeBlock(&gca[kGcaHeaderSize], u32(gca.size() - kGcaHeaderSize), coef, out.data(), length);
    out.resize(size_t(got));
    return out;
}

// One channel (0 left, 1 right) of a 16-bit stereo WAV file (empty when
// unreadable).
inline std::vector<s16> readWavChannel(const std::string& path, int channel, u32* rate = nullptr) {
    std::vector<s16> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    std::vector<u8> b;
    u8 chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    if (b.size() < 44) return out;
    if (rate) *rate = byteorder::readLE32(&b[24]);
    const size_t offset = channel == 0 ? 0 : 2;
    for (size_t at = 44; at + 4 <= b.size(); at += 4) out.push_back(s16(byteorder::readLE16(&b[at + offset])));
    return out;
}

// The left channel of a 16-bit stereo WAV file (empty when unreadable).
inline std::vector<s16> readWavLeft(const std::string& path, u32* rate = nullptr) { return readWavChannel(path, 0, rate); }

// The 32 kHz mix as the 48 kHz output holds it exactly: every third output
// frame is an input frame (output 3m is input 2m - 1); the others are
// interpolated. Entries not held exactly are left out (odd indices only).
struct Heard {
    std::vector<s16> at;        // index: 32 kHz sample time
    std::vector<bool> known;
};
inline Heard heardAt32k(const std::vector<s16>& out48) {
    Heard h;
    size_t frames = out48.size() / 3 * 2 + 2;
    h.at.assign(frames, 0);
    h.known.assign(frames, false);
    for (size_t m = 1; 3 * m < out48.size(); ++m) {
        h.at[2 * m - 1] = out48[3 * m];
        h.known[2 * m - 1] = true;
    }
    return h;
}

// The first known time at or after from whose sample is louder than level; -1 none.
inline long firstLoud(const Heard& h, long from, int level) {
    for (size_t t = size_t(from < 0 ? 0 : from); t < h.at.size(); ++t)
        if (h.known[t] && std::abs(h.at[t]) > level) return long(t);
    return -1;
}

// How a stretch of what was heard lines up with the source (repeated when it
// loops): heard time t plays source sample (t - offset) mod length.
struct Alignment {
    long offset = 0;
    double gain = 0;
    double matching = 0;  // fraction of the stretch's known samples within tolerance
};
inline Alignment alignWithSource(const Heard& h, long from, long to, const std::vector<s16>& src, bool loops,
                                 long guessOffset, long search) {
    auto srcAt = [&](long i) -> double {
        long n = long(src.size());
        if (loops) i = ((i % n) + n) % n;
        return i >= 0 && i < n ? src[size_t(i)] : 0.0;
    };
    if (to > long(h.at.size())) to = long(h.at.size());
    // The offset from the first quarter second of the stretch, least squares.
    auto fit = [&](long off, long end, double* gain) {
        double sxy = 0, sxx = 0;
        for (long t = from; t < end; ++t)
            if (h.known[t]) {
                sxy += h.at[t] * srcAt(t - off);
                sxx += srcAt(t - off) * srcAt(t - off);
            }
        *gain = sxx > 0 ? sxy / sxx : 0;
        double err = 0;
        for (long t = from; t < end; ++t)
            if (h.known[t]) {
                double d = h.at[t] - *gain * srcAt(t - off);
                err += d * d;
            }
        return err;
    };
    const long window = std::min(to, from + 8000);
    Alignment best;
    double bestErr = -1;
    for (long off = guessOffset - search; off <= guessOffset + search; ++off) {
        double g = 0;
        double err = fit(off, window, &g);
        if (bestErr < 0 || err < bestErr) {
            bestErr = err;
            best.offset = off;
        }
    }
    fit(best.offset, to, &best.gain);
    int known = 0, ok = 0;
    for (long t = from; t < to; ++t)
        if (h.known[t]) {
            double d = h.at[t] - best.gain * srcAt(t - best.offset);
            ++known;
            ok += std::fabs(d) <= 40.0 + 0.02 * std::fabs(h.at[t]);
        }
    best.matching = known ? double(ok) / known : 0;
    return best;
}

// Follows the source through a long stretch in windows of a quarter second,
// each lined up anew within a few samples of the one before; a window of
// silence (a rest of the music) keeps the offset it had.
inline std::vector<Alignment> followSource(const Heard& h, long from, long to, const std::vector<s16>& src, bool loops,
                                           long offset) {
    std::vector<Alignment> out;
    for (long w = from; w + 8000 <= to; w += 8000) {
        Alignment a = alignWithSource(h, w, w + 8000, src, loops, offset, 3);
        if (std::fabs(a.gain) < 0.05) {
            a = alignWithSource(h, w, w + 8000, src, loops, offset, 0);
        }
        offset = a.offset;
        out.push_back(a);
    }
    return out;
}

// The engine on the console device with the game's frame poll: each field
// the clock moves on by one field, the audio frames due are mixed, and the
// idle check polls the sound engine (or pauses it while a disc problem
// shows). The disc-status screen presents a field of its own.
class StreamedSoundTest : public SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        SRuntimeImports engine = runtimeImports();
        engine.pollSound = pollSound;
        engine.pauseAllSounds = pauseAllSounds;
        engine.shutDownDisplay = SRuntimeImports().shutDownDisplay;
        engine.showDiscStatusScreen = discStatusField;
        setRuntimeImports(engine);
        discStatusFields() = 0;
    }
    void TearDown() override {
        setRuntimeImports(imports_.saved());
        SoundEngineTest::TearDown();
    }
    static int& discStatusFields() {
        static int n = 0;
        return n;
    }
    static void discStatusField(const char*) {
        ++discStatusFields();
        hostClockAdvance(hostFieldTicks());
        hostPoll();
    }
    static void field() {
        hostClockAdvance(hostFieldTicks());
        hostPoll();
        idleCheck();
    }
    // A streamed sample (cache control stream) of the samples, with its
    // option lines.
    void putStream(const std::string& name, const std::vector<int16_t>& pcm, int rate, bool loop,
                   const std::string& options = "") {
        std::vector<int16_t> whole = pcm;
        whole.resize((whole.size() + 55) / 56 * 56, 0);
        soundwriter::Adpcm a = soundwriter::encodeAdpcm(whole);
        std::vector<uint8_t> gca = soundwriter::writeGca(a, rate);
        disc.put("sound/" + name + ".gca", gca);
        disc.put("sound/" + name + ".sfx", "cacheControl = stream\n" + options + (loop ? "loop\n" : ""));
        decoded[name] = decodeGca(gca);
    }
    std::map<std::string, std::vector<s16>> decoded;
    // Put back at TearDown, before the engine goes, and again (for a set-up
    // that failed half way) when the test goes.
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> imports_;
};
