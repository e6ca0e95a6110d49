// SP library stand-in: sound-table entries and voice preparation.
#include "platform/ax/sp.h"

#include <cstring>

#include "platform/os/byteorder.h"

// Reads a stored big-endian sound entry into native structures and loads such an entry into an AX
// voice. SPParseTable fills an entry and links it to the caller's ADPCM block; SPPrepareSound
// later copies both into the voice. Between the two, the file's addresses, relative to the sound's
// data, have to be turned into ARAM addresses, since the preparation passes them on unchanged.
SPSoundEntry* SPGetSoundEntry(SPSoundTable* table, u32 index) {
    if (!table || index >= table->entryCount) return nullptr;
    return &table->sound[index];
}

// The rate comes from the argument and not from the entry, so a caller can play a sound at another
// pitch: 16000 gives a ratio of 0.5. The voice is not started here.
void SPPrepareSound(SPSoundEntry* entry, AXVPB* voice, u32 sampleRate) {
    if (!entry || !voice) return;
    AXPBADDR addr;
    addr.loopFlag = entry->type == SP_TYPE_ADPCM_LOOPED ? AX_PB_LOOP_ON : AX_PB_LOOP_OFF;
    addr.format = AX_PB_FORMAT_ADPCM;
    addr.loopAddr = entry->loopAddr;
    addr.endAddr = entry->endAddr;
    addr.currentAddr = entry->currentAddr;
    AXSetVoiceAddr(voice, &addr);
    if (entry->adpcm) {
        AXPBADPCM adpcm;
        memcpy(adpcm.coef, entry->adpcm->coef, sizeof adpcm.coef);
        adpcm.gain = entry->adpcm->gain;
        adpcm.predScale = entry->adpcm->predScale;
        adpcm.yn1 = entry->adpcm->yn1;
        adpcm.yn2 = entry->adpcm->yn2;
        AXSetVoiceAdpcm(voice, &adpcm);
        AXPBADPCMLOOP loop = {entry->adpcm->loopPredScale, entry->adpcm->loopYn1, entry->adpcm->loopYn2};
        AXSetVoiceAdpcmLoop(voice, &loop);
    }
    AXSetVoiceSrcRatio(voice, static_cast<f32>(sampleRate) / static_cast<f32>(AX_SAMPLE_RATE));
}

bool SPParseTable(const u8* bytes, u32 size, SPSoundEntry* entry, SPAdpcmInfo* adpcm) {
    // At least 78 bytes are needed. On failure both outputs are left untouched.
    if (!bytes || !entry || !adpcm || size < SP_FILE_HEADER_BYTES + SP_FILE_ENTRY_BYTES) return false;
    if (byteorder::readBE32(bytes) == 0) return false;
    const u8* e = bytes + SP_FILE_HEADER_BYTES;
    entry->type = byteorder::readBE32(e);
    entry->sampleRate = byteorder::readBE32(e + 4);
    entry->loopAddr = byteorder::readBE32(e + 8);
    entry->loopEndAddr = byteorder::readBE32(e + 12);
    entry->endAddr = byteorder::readBE32(e + 16);
    entry->currentAddr = byteorder::readBE32(e + 20);
    // The ADPCM block follows seven u32; the seventh, at offset 24, is not read.
    const u8* a = e + 28;
    for (int i = 0; i < 16; ++i) adpcm->coef[i] = byteorder::readBE16(a + 2 * i);
    adpcm->gain = byteorder::readBE16(a + 32);
    adpcm->predScale = byteorder::readBE16(a + 34);
    adpcm->yn1 = static_cast<s16>(byteorder::readBE16(a + 36));
    adpcm->yn2 = static_cast<s16>(byteorder::readBE16(a + 38));
    adpcm->loopPredScale = byteorder::readBE16(a + 40);
    adpcm->loopYn1 = static_cast<s16>(byteorder::readBE16(a + 42));
    adpcm->loopYn2 = static_cast<s16>(byteorder::readBE16(a + 44));
    // The entry points at the caller's block, which must live as long as the entry is used.
    entry->adpcm = adpcm;
    return true;
}
