// Movie writer: JPEG frames through libjpeg, sound as big-endian PCM.
#include "tools/lib/thpwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/os/byteorder.h"
#include "tools/lib/bytevec.h"

namespace {

// Builds a movie in memory and can save it to disk. Each picture is compressed to JPEG, joined
// with its slice of the sound and padded; the links between neighbouring frames and the header
// follow once all the sizes are final. The sound is cut by one running total, so slices neither
// overlap nor leave gaps. The picture and tone generators at the end share no state with the
// builder and can supply its input.
void padTo(std::vector<uint8_t>& v, size_t multiple) {
    while (v.size() % multiple) v.push_back(0);
}

bool encodeJpeg(const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h, int quality, std::vector<uint8_t>* out) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // libjpeg's standard handler exits the process on a fatal error, so this function has no
    // failing return.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // Given a null pointer, libjpeg allocates the output buffer itself and grows it as needed;
    // freeing it is left to this function.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality comes after,
    // because the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < h) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(cinfo.next_scanline) * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // mem and memSize are final only after jpeg_finish_compress.
    out->assign(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return true;
}

}  // namespace

// Flooring the running total, not a per-frame count, keeps rounding errors from adding up. At
// 48000 and 29.97 the totals before frames 1, 2 and 3 are 1601, 3203 and 4804, so the first three
// slices hold 1601, 1602 and 1601.
uint32_t thpAudioFramesBefore(uint32_t frame, uint32_t sampleRate, float frameRate) {
    return static_cast<uint32_t>(std::floor(static_cast<double>(frame) * sampleRate / frameRate));
}

bool thpBuildMovie(const ThpMovieSpec& spec, const ThpFrameSource& frames, const std::vector<int16_t>& audio,
                   std::vector<uint8_t>* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (spec.width == 0 || spec.height == 0 || spec.width > 1024 || spec.height > 1024)
        return fail("image size must be 1..1024 on each side");
    if (spec.numFrames == 0) return fail("a movie needs at least one frame");
    // The negated test refuses NaN as well as zero and negative rates.
    if (!(spec.frameRate > 0.0f)) return fail("the frame rate must be positive");
    if (spec.channels > 2) return fail("sound has one or two channels");
    if (spec.channels && spec.sampleRate != 48000) return fail("sound must be at 48 kHz");
    const bool hasAudio = spec.channels != 0;
    const uint32_t numComponents = hasAudio ? 2 : 1;

    // Frames first, to know the sizes.
    std::vector<std::vector<uint8_t>> built(spec.numFrames);
    uint32_t maxSamples = 0;
    std::vector<uint8_t> rgb;
    for (uint32_t i = 0; i < spec.numFrames; ++i) {
        // The buffer is reused, so it is reset to black for each frame; the callback could resize
        // it, hence the check after the call.
        rgb.assign(static_cast<size_t>(spec.width) * spec.height * 3, 0);
        frames(i, rgb);
        if (rgb.size() != static_cast<size_t>(spec.width) * spec.height * 3) return fail("frame has the wrong size");
        std::vector<uint8_t> jpeg;
        encodeJpeg(rgb, spec.width, spec.height, spec.jpegQuality, &jpeg);
        std::vector<uint8_t>& f = built[i];
        // Holds the next and previous frame sizes, then one size per component: 16 bytes with
        // sound, 12 without.
        f.assign(8 + 4 * numComponents, 0);
        byteorder::writeBE32(&f[8], static_cast<uint32_t>(jpeg.size()));
        f.insert(f.end(), jpeg.begin(), jpeg.end());
        padTo(f, 4);
        if (hasAudio) {
            uint32_t from = thpAudioFramesBefore(i, spec.sampleRate, spec.frameRate);
            uint32_t to = thpAudioFramesBefore(i + 1, spec.sampleRate, spec.frameRate);
            uint32_t count = to - from;
            if (count > maxSamples) maxSamples = count;
            size_t start = f.size();
            bytevec::putBE32(f, count);
            for (uint32_t s = 0; s < count; ++s) {
                for (uint32_t ch = 0; ch < spec.channels; ++ch) {
                    size_t at = static_cast<size_t>(from + s) * spec.channels + ch;
                    int16_t v = at < audio.size() ? audio[at] : 0;
                    bytevec::putBE16(f, static_cast<uint16_t>(v));
                }
            }
            // This size includes the count word: a stereo slice of 1601 gives 4 + 1601 x 4 = 6408
            // bytes.
            byteorder::writeBE32(&f[12], static_cast<uint32_t>(f.size() - start));
            padTo(f, 4);
        }
        padTo(f, 32);
    }
    uint32_t bufSize = 0;
    for (auto& f : built) bufSize = std::max(bufSize, static_cast<uint32_t>(f.size()));
    // Needs a second pass because the sizes include padding and a frame refers to its successor.
    // The indices wrap: with three frames, frame 0 has frame 2 before it and frame 2 has frame 0
    // after it.
    for (uint32_t i = 0; i < spec.numFrames; ++i) {
        const auto& next = built[(i + 1) % spec.numFrames];
        const auto& prev = built[(i + spec.numFrames - 1) % spec.numFrames];
        byteorder::writeBE32(&built[i][0], static_cast<uint32_t>(next.size()));
        byteorder::writeBE32(&built[i][4], static_cast<uint32_t>(prev.size()));
    }

    std::vector<uint8_t>& v = *out;
    // Reserves the header as zeros; it is filled last, when the offsets and sizes are known.
    v.assign(48, 0);
    const uint32_t compOffset = 48;
    // Component block.
    bytevec::putBE32(v, numComponents);
    // Sixteen component slots: 0, then 1 if there is sound, and 0xFF for the unused ones.
    for (int i = 0; i < 16; ++i) v.push_back(i == 0 ? 0 : (i == 1 && hasAudio) ? 1 : 0xFF);
    bytevec::putBE32(v, spec.width);
    bytevec::putBE32(v, spec.height);
    if (hasAudio) {
        bytevec::putBE32(v, spec.channels);
        bytevec::putBE32(v, spec.sampleRate);
        bytevec::putBE32(v, thpAudioFramesBefore(spec.numFrames, spec.sampleRate, spec.frameRate));
        bytevec::putBE32(v, 1);
    }
    // The block ends at 76 without sound and at 92 with it, so the first frame starts at 96 either
    // way.
    padTo(v, 32);
    const uint32_t movieOffset = static_cast<uint32_t>(v.size());
    uint32_t finalOffset = movieOffset;
    for (uint32_t i = 0; i < spec.numFrames; ++i) {
        finalOffset = static_cast<uint32_t>(v.size());
        v.insert(v.end(), built[i].begin(), built[i].end());
    }
    memcpy(v.data(), "THP", 4);
    byteorder::writeBE32(&v[4], 0x00010000);
    byteorder::writeBE32(&v[8], bufSize);
    byteorder::writeBE32(&v[12], maxSamples);
    byteorder::writeBEFloat(&v[16], spec.frameRate);
    byteorder::writeBE32(&v[20], spec.numFrames);
    byteorder::writeBE32(&v[24], static_cast<uint32_t>(built[0].size()));
    byteorder::writeBE32(&v[28], static_cast<uint32_t>(v.size()) - movieOffset);
    byteorder::writeBE32(&v[32], compOffset);
    byteorder::writeBE32(&v[36], 0);
    byteorder::writeBE32(&v[40], movieOffset);
    byteorder::writeBE32(&v[44], finalOffset);
    return true;
}

bool thpWriteMovie(const std::string& path, const ThpMovieSpec& spec, const ThpFrameSource& frames,
                   const std::vector<int16_t>& audio, std::string* error) {
    std::vector<uint8_t> bytes;
    // Built before the file is opened, so an unusable spec leaves an existing file untouched.
    if (!thpBuildMovie(spec, frames, audio, &bytes, error)) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that it runs even after a short write; it can also
    // report a failed flush.
    ok = fclose(f) == 0 && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

void thpTestPattern(uint32_t seed, uint32_t index, uint32_t width, uint32_t height, std::vector<uint8_t>& rgb) {
    rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    const uint32_t square = std::max<uint32_t>(8, height / 4);
    // At least 1, so the remainder below is defined even when the square fills the width. At 320 x
    // 240 the square is 60 and travel 260: frame 32 puts it at 256, frame 33 back at 4.
    const uint32_t travel = width > square ? width - square : 1;
    const uint32_t sx = (index * 8) % travel;
    const uint32_t sy = (height - square) / 2;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            if (x >= sx && x < sx + square && y >= sy && y < sy + square) {
                p[0] = p[1] = p[2] = 240;
                continue;
            }
            // The remainders keep red and green within 40..199 and blue within 60..179, so the
            // casts lose nothing.
            p[0] = static_cast<uint8_t>(40 + (x * 160 / width + index * 2 + seed * 50) % 160);
            p[1] = static_cast<uint8_t>(40 + (y * 160 / height + seed * 30) % 160);
            p[2] = static_cast<uint8_t>(60 + ((seed * 70 + index) % 120));
        }
    }
}

std::vector<int16_t> thpTone(double hz, uint32_t sampleRate, uint32_t channels, uint32_t frames,
                             int16_t amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // The phase comes from the index, not from a running sum, so no error builds up. For 1000
        // Hz at 48000, i = 12 is a quarter turn and gives the full amplitude.
        double v = amplitude * std::sin(2.0 * M_PI * hz * i / sampleRate);
        for (uint32_t ch = 0; ch < channels; ++ch)
            out[static_cast<size_t>(i) * channels + ch] = static_cast<int16_t>(std::lround(v));
    }
    return out;
}
