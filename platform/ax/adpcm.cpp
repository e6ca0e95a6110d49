// Whole-block ADPCM decoding (tests and tools compare against it).
#include "platform/ax/adpcm.h"

// Decodes complete 8-byte frames, passing each nibble with its frame's header byte to
// adpcmDecodeNibble. A trailing partial frame is ignored, so 20 bytes give at most 28 samples.
int adpcmDecodeBlock(const u8* data, u32 bytes, const u16* coef, s16* out, int count) {
    s16 hist[2] = {0, 0};
    int done = 0;
    for (u32 frame = 0; done < count && (frame + 1) * kAdpcmFrameBytes <= bytes; ++frame) {
        const u8* f = data + frame * kAdpcmFrameBytes;
        for (int i = 0; i < kAdpcmFrameSamples && done < count; ++i) {
            u8 b = f[1 + i / 2];
            u32 n = (i & 1) ? (b & 15) : (b >> 4);
            out[done++] = adpcmDecodeNibble(n, f[0], coef, hist);
        }
    }
    return done;
}
