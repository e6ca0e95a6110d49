// Disc reads, the asynchronous read slots and the disc-status texts.
#include "runtime/files/discread.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/memory/heap.h"

// Reads bytes from the disc, either blocking or through a table of slots, and turns drive problems
// into texts in the console's language. errorCheckDVDRead posts a request, polls it, and returns
// what syncReadCallback left in bytesRead. For slot reads, asyncLoadBegin claims an entry of
// loadList, asyncCallback settles it, and the caller polls with asyncLoadGetStatus and gives it
// back with asyncLoadClose. Both kinds of polling pass drive states to checkDVDStatusCode, which
// draws the text through reportError. A fatal result is remembered in dvdErrorCode and holds up
// later slot reads.
int bytesRead;
int dvdErrorCode;
const char* const kDiscTitle = "Quillor";

namespace {

// Disc-status texts, Windows-1252.
// cover open: English, French, Spanish, Italian
const char* const kCoverOpen[4] = {
    "The Disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover.",
    "Le Couvercle est ouvert.\nSi vous voulez continuer de jouer,\nfermez le couvercle.",
    "La tapa est\xE1 abierta.\nSi quieres seguir jugando,\ndebes cerrar la tapa.",
    "Il coperchio del disco \xE8 aperto.\nSe desideri continuare la partita,\nrichiudi il coperchio.",
};
// no disc: English, French, Spanish, Italian
const char* const kNoDisc[4] = {
    "Please insert the\n%s Game Disc.",
    "Ins\xE9rez le disque\n%s.",
    "Coloca el disco de\n%s.",
    "Inserisci il\ndisco di %s.",
};
// wrong disc: English, French, Spanish, Italian
const char* const kWrongDisc[4] = {
    "This is not the\n%s Game Disc.\nPlease insert the\n%s Game Disc.",
    "Ce n'est pas le disque\n%s.\nIns\xE9rez le disque\n%s.",
    "\xC9ste no es el disco\nde %s.\nColoca el disco\nde %s.",
    "Questo non \xE8 il\ndisco di %s.\nInserisci il\ndisco di %s.",
};
// retry: English, French, Spanish, Italian
const char* const kRetry[4] = {
    "The Game Disc could not be read.\nPlease read the console's\nInstruction Booklet for more information.",
    "Le disque ne peut pas \xEAtre lu.\nR\351f\xE9rez-vous au manuel d'instructions\nde la console\npour plus de renseignements.",
    "No se puede leer el disco.\nConsulta el manual de instrucciones de\nla consola para obtener\nm\xE1s informaci\xF3n.",
    "Impossibile leggere il disco.\nConsulta il manuale d'istruzioni\ndella console per\nulteriori informazioni.",
};
// fatal error: English, French, Spanish, Italian
const char* const kFatal[4] = {
    "An error has occurred.\nTurn the power off and refer to the\nconsole's Instruction Booklet\nfor further instructions.",
    "Une erreur s'est produite.\nArr\xEAtez la console et r\351f\xE9rez-vous au\nmanuel d'instructions de la console\npour plus de renseignements.",
    "Se ha producido un error.\nApaga la consola y consulta el\nmanual de instrucciones de la consola\npara obtener m\xE1s informaci\xF3n.",
    "Si \xE8 verificato un errore.\nSpegni la console e consulta il\nmanuale d'istruzioni della console\nper ulteriori informazioni.",
};

// Picks the row of four texts for a drive state. Null means the state has no text, which
// formatDiscStatusText turns into an empty string.
const char* const* textsFor(int state) {
    switch (state) {
        case DVD_STATE_COVER_OPEN: return kCoverOpen;
        case DVD_STATE_NO_DISK: return kNoDisc;
        case DVD_STATE_WRONG_DISK: return kWrongDisc;
        case DVD_STATE_RETRY: return kRetry;
        case DVD_STATE_FATAL_ERROR: return kFatal;
        default: return nullptr;
    }
}

void syncReadCallback(s32 result, DVDFileInfo* file) {
    (void)file;
    // The result is the number of bytes transferred, or a negative value on failure.
    bytesRead = result;
}

// One asynchronous read slot.
struct SAsyncSlot {
    // One of the ASYNC_ values. ASYNC_IN_PROGRESS is never stored here; it exists only as a status
    // result.
    int state;
    // Its address identifies the slot in asyncCallback, so the slot must not move while a read is
    // pending.
    DVDFileInfo file;
    char name[256];
    // Counted from the start of the looked-up file, not of the disc file that holds it.
    int offset;
    int length;
    // Bytes asked of the drive: a multiple of 32 and at least length.
    int readLength;
    // Bytes in readBuffer ahead of the wanted data, 0 to 31.
    int skip;
    // Equal to dest for an aligned read, otherwise a heap block owned by the slot.
    u8* readBuffer;
    void* dest;
};
// Entry 0 is not used for reads, so that asyncLoadBegin can return 0 for failure.
SAsyncSlot loadList[kAsyncSlots];

// A buffer equal to dest belongs to the caller and must be neither freed nor copied onto itself.
bool ownsBuffer(const SAsyncSlot& s) { return s.readBuffer && s.readBuffer != s.dest; }

void asyncCallback(s32 result, DVDFileInfo* file) {
    for (int i = 1; i < kAsyncSlots; ++i) {
        SAsyncSlot& s = loadList[i];
        // The callback receives only the file pointer, so the slot is found by comparing
        // addresses.
        if (&s.file != file) continue;
        if (result == s.readLength) {
            // The copy comes before the state change, because a caller that sees ASYNC_DONE may
            // use dest at once.
            if (ownsBuffer(s)) memcpy(s.dest, s.readBuffer + s.skip, s.length);
            s.state = ASYNC_DONE;
        } else {
            s.state = ASYNC_FAILED;
        }
        if (result == -1) dvdErrorCode = -1;
        return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Synchronous reads.

int errorCheckDVDRead(DVDFileInfo* file, void* dest, int length, int offset) {
    // Cleared before the request is posted, since the callback may store its result before the
    // posting call returns.
    bytesRead = 0;
    checkTheDamnResetButton();
    if (!DVDReadAsyncPrio(file, dest, length, offset, syncReadCallback, 2)) {
        checkTheDamnResetButton();
        return -1;
    }
    s32 state;
    do {
        // Set again on each turn, because checkDVDStatusCode overwrites it with the drive state.
        dvdErrorOccured = 1;
        state = DVDGetCommandBlockStatus(&file->cb);
        // A drive problem does not end the loop: each turn draws one frame of the text until the
        // request ends or is cancelled.
        checkDVDStatusCode(state);
        checkTheDamnResetButton();
        if (state == DVD_STATE_CANCELED || state == DVD_STATE_IGNORED) {
            // The request will never finish: report it as a failed read.
            bytesRead = -1;
            break;
        }
    } while (state != DVD_STATE_END);
    checkTheDamnResetButton();
    dvdErrorOccured = 0;
    return bytesRead;
}

void formatDiscStatusText(int state, int language, char* out, int size) {
    if (!out || size <= 0) return;
    // Cleared first, so a state without a text gives an empty string instead of old contents.
    out[0] = 0;
    const char* const* texts = textsFor(state);
    if (!texts) return;
    // Language numbers and text rows are ordered differently: Spanish is language 4 but row 2,
    // while Italian is 3 in both.
    int index = language == 2 ? 1 : language == 4 ? 2 : language == 3 ? 3 : 0;
    // The texts hold at most two "%s", each for the title.
    snprintf(out, size, texts[index], kDiscTitle, kDiscTitle);
}

int checkDVDStatusCode(int state) {
    switch (state) {
        case DVD_STATE_NO_DISK:
        case DVD_STATE_COVER_OPEN:
        case DVD_STATE_WRONG_DISK:
        case DVD_STATE_RETRY:
        case DVD_STATE_FATAL_ERROR: {
            dvdErrorOccured = state;
            char text[512];
            formatDiscStatusText(state, getCurrentLanguage(), text, sizeof(text));
            reportError(text);
            return 1;
        }
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// The full-screen disc-status frame.

void reportError(const char* text) {
    runtimeImports().showDiscStatusScreen(text ? text : "");
    idleCheck();
}

// ---------------------------------------------------------------------------
// Asynchronous reads.

void initAsyncIO() {
    // Nothing is closed or freed here, so a slot in use would lose track of its buffer; call this
    // only while no reads are open.
    for (int i = 0; i < kAsyncSlots; ++i) {
        loadList[i].state = ASYNC_FREE;
        loadList[i].readBuffer = nullptr;
        loadList[i].dest = nullptr;
    }
}

// Returns a slot number from 1 to 15, or 0 when nothing was started. A finished or failed slot
// stays taken until asyncLoadClose is called.
int asyncLoadBegin(const SFileInfo& info, int offset, int length, void* dest) {
    while (dvdErrorCode == -1) {
        // An earlier read ended with the fatal result: the console must be
        // switched off.
        dvdErrorOccured = 1;
        checkDVDStatusCode(DVD_STATE_FATAL_ERROR);
        checkTheDamnResetButton();
    }
    // Written as a subtraction so that offset + length cannot overflow. With a file of 100 bytes
    // and a length of 40, offsets up to 60 pass.
    if (!dest || offset < 0 || length <= 0 || offset > info.length - length) return 0;
    int index = 0;
    for (int i = 1; i < kAsyncSlots; ++i) {
        if (loadList[i].state == ASYNC_FREE) {
            index = i;
            break;
        }
    }
    if (!index || info.holderEntry == -1) return 0;
    SAsyncSlot& s = loadList[index];
    if (!DVDFastOpen(info.holderEntry, &s.file)) return 0;
    snprintf(s.name, sizeof(s.name), "%s", info.name);
    s.offset = offset;
    s.length = length;
    s.dest = dest;
    long discOffset = (long)info.offset + offset;
    // The drive transfers whole 32-byte units into 32-byte aligned memory, so it may write
    // straight into dest only when address, disc offset and length all fit.
    if (((uintptr_t)dest & 31) == 0 && (discOffset & 31) == 0 && (length & 31) == 0) {
        s.skip = 0;
        s.readLength = length;
        s.readBuffer = (u8*)dest;
    } else {
        debugPrintf("DVD: Warning - unaligned async DVD read requested! (%d bytes)\n", length);
        // The read is widened to 32-byte borders. For disc offset 100 and length 50, skip is 4 and
        // readLength is (4 + 50 + 31) & ~31 = 64, so bytes 96 to 159 are read and 100 to 149 are
        // copied out.
        s.skip = (int)(discOffset & 31);
        s.readLength = (s.skip + length + 31) & ~31;
        s.readBuffer = (u8*)ourMalloc(s.readLength);
        if (!s.readBuffer) {
            gtfoSourceFile = "gcasynio";
            gtfoSourceLine = __LINE__;
            reallyGTFO("Unable to allocate async I/O buffer");
        }
        memset(s.readBuffer, 0, s.readLength);
    }
    // Set before the request is posted, because the callback may run first and its final state
    // must not be overwritten.
    s.state = ASYNC_READING;
    if (DVDReadAsyncPrio(&s.file, s.readBuffer, s.readLength, (s32)(discOffset - s.skip),
                         asyncCallback, 2))
        return index;
    // A refused request gives its slot back at once.
    if (ownsBuffer(s)) ourFree(s.readBuffer);
    s.readBuffer = nullptr;
    s.dest = nullptr;
    DVDClose(&s.file);
    s.state = ASYNC_FREE;
    return 0;
}

int asyncLoadGetStatus(int slot) {
    checkTheDamnResetButton();
    // The 0 from a failed asyncLoadBegin ends up here and reads as a free slot.
    if (slot < 1 || slot >= kAsyncSlots) return ASYNC_FREE;
    SAsyncSlot& s = loadList[slot];
    if (s.state != ASYNC_READING) return s.state;
    int result = ASYNC_IN_PROGRESS;
    bool shown = false;
    for (;;) {
        dvdErrorOccured = 1;
        s32 state = DVDGetCommandBlockStatus(&s.file.cb);
        bool settled = true;
        if (state == DVD_STATE_END || state == DVD_STATE_BUSY || state == DVD_STATE_WAITING) {
            // Even an ended request is reported as in progress: the callback alone decides between
            // done and failed, and a later call returns the state it stored.
            result = ASYNC_IN_PROGRESS;
        } else if (state == DVD_STATE_MOTOR_STOPPED || state == DVD_STATE_IGNORED ||
                   state == DVD_STATE_CANCELED) {
            result = ASYNC_FAILED;
        } else {
            if (checkDVDStatusCode(state)) shown = true;
            // For a drive problem the call does not return but keeps polling, drawing the text on
            // each turn.
            settled = false;
        }
        checkTheDamnResetButton();
        if (settled) break;
    }
    if (shown) {
        // Once a text has been shown, the caller is held until the disc check succeeds, with the
        // screen following the drive's current state.
        while (!DVDCheckDisk()) {
            checkDVDStatusCode(DVDGetDriveStatus());
            checkTheDamnResetButton();
        }
    }
    dvdErrorOccured = 0;
    return result;
}

void asyncLoadClose(int slot) {
    if (slot < 1 || slot >= kAsyncSlots) return;
    SAsyncSlot& s = loadList[slot];
    if (s.state == ASYNC_FREE) return;
    // The file is closed before the buffer is freed, so that no request is left aimed at released
    // memory.
    DVDClose(&s.file);
    // ownsBuffer compares the two pointers, so it must be asked before they are cleared.
    if (ownsBuffer(s)) ourFree(s.readBuffer);
    s.readBuffer = nullptr;
    s.dest = nullptr;
    s.state = ASYNC_FREE;
}
