// SP library stand-in: sound tables, the description of each sound of a
// sample store (where in ARAM it starts and ends, its loop, rate and ADPCM
// state), and the preparation of a voice from an entry. Our own declarations
// and values.
//
// The stored form, the ".spt" file, is big-endian: an entry count (u32), then
// per entry seven u32 (type, sample rate, loop address, loop end address,
// end address, current address, 0) and 23 u16 of ADPCM information (16
// coefficients, gain, predictor/scale, two history samples, loop
// predictor/scale, two loop history samples): 4 + 74 bytes an entry.
// Addresses in the file count nibbles from the start of the sound's data.
#pragma once
#include "platform/ax/ax.h"

enum { SP_TYPE_ADPCM_ONESHOT = 0, SP_TYPE_ADPCM_LOOPED = 1 };
constexpr u32 SP_FILE_HEADER_BYTES = 4;
constexpr u32 SP_FILE_ENTRY_BYTES = 28 + 46;

struct SPAdpcmInfo {
    u16 coef[16];
    u16 gain;
    u16 predScale;
    s16 yn1;
    s16 yn2;
    u16 loopPredScale;
    s16 loopYn1;
    s16 loopYn2;
};
struct SPSoundEntry {
    u32 type;
    u32 sampleRate;
    u32 loopAddr;
    u32 loopEndAddr;
    u32 endAddr;
    u32 currentAddr;
    SPAdpcmInfo* adpcm;
};
struct SPSoundTable {
    u32 entryCount;
    SPSoundEntry sound[1];
};

// Entry `index` of the table, or null (no table, index past the count).
SPSoundEntry* SPGetSoundEntry(SPSoundTable* table, u32 index);
// Sets the voice's addresses, format, loop, ADPCM state and rate ratio
// (sampleRate / 32000) from the entry. Null arguments are ignored.
void SPPrepareSound(SPSoundEntry* entry, AXVPB* voice, u32 sampleRate);
// Reads the first entry of a stored table into entry and adpcm (addresses as
// stored). False when the bytes are too few for the header, one entry and its
// ADPCM information, or the count is 0.
bool SPParseTable(const u8* bytes, u32 size, SPSoundEntry* entry, SPAdpcmInfo* adpcm);
