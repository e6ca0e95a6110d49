// Disc reads, the asynchronous read slots, the disc-status screens and the
// ROM-font text drawer.
#include "runtime/files/discread.h"

#include <cstdio>
#include <cstring>

#include "runtime/files/files_deps.h"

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
    "The Game Disc could not be read.\nPlease read the Nintendo GameCube\x99\nInstruction Booklet for more information.",
    "Le disque ne peut pas \xEAtre lu.\nR\xE9" "f\xE9rez-vous au manuel d'instructions\nde la Nintendo GameCube\x99\npour plus de renseignements.",
    "No se puede leer el disco.\nConsulta el manual de instrucciones de\nNintendo GameCube\x99 para obtener\nm\xE1s informaci\xF3n.",
    "Impossibile leggere il disco.\nConsulta il manuale d'istruzioni\nNintendo GameCube\x99 per\nulteriori informazioni.",
};
// fatal error: English, French, Spanish, Italian
const char* const kFatal[4] = {
    "An error has occurred.\nTurn the power off and refer to the\nNintendo GameCube\x99 Instruction Booklet\nfor further instructions.",
    "Une erreur s'est produite.\nArr\xEAtez la console et r\xE9" "f\xE9rez-vous au\nmanuel d'instructions de la Nintendo GameCube\x99\npour plus de renseignements.",
    "Se ha producido un error.\nApaga la consola y consulta el\nmanual de instrucciones de Nintendo GameCube\x99\npara obtener m\xE1s informaci\xF3n.",
    "Si \xE8 verificato un errore.\nSpegni la console e consulta il\nmanuale d'istruzioni Nintendo GameCube\x99\nper ulteriori informazioni.",
};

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
    bytesRead = result;
}

// One asynchronous read slot.
struct SAsyncSlot {
    int state;
    DVDFileInfo file;
    char name[256];
    int offset;
    int length;
    int readLength;
    int skip;
    u8* readBuffer;
    void* dest;
};
SAsyncSlot loadList[kAsyncSlots];

bool ownsBuffer(const SAsyncSlot& s) { return s.readBuffer && s.readBuffer != s.dest; }

void asyncCallback(s32 result, DVDFileInfo* file) {
    for (int i = 1; i < kAsyncSlots; ++i) {
        SAsyncSlot& s = loadList[i];
        if (&s.file != file) continue;
        if (result == s.readLength) {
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
    bytesRead = 0;
    checkTheDamnResetButton();
    if (!DVDReadAsyncPrio(file, dest, length, offset, syncReadCallback, 2)) {
        checkTheDamnResetButton();
        return -1;
    }
    s32 state;
    do {
        dvdErrorOccured = 1;
        state = DVDGetCommandBlockStatus(&file->cb);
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
    out[0] = 0;
    const char* const* texts = textsFor(state);
    if (!texts) return;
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
    u8 savedFullScreen = gGCFullScreenVideo;
    int savedNextFrameBuffer = nextFrameBuffer;
    gGCFullScreenVideo = 0;
    nextFrameBuffer = 0;
    float wx1, wy1, wx2, wy2;
    CMini3D::getWindow(&wx1, &wy1, &wx2, &wy2);
    int savedBlend = CMini3D::blendFlag;
    CMini3D::disableBlend();
    CMini3D::setOpacity(1.0f);
    CMini3D::setPolyType(0);
    CMini3D::setRGB(0);
    CMini3D::setWindow(0, 0, 640, 480);

    // Clear the frame in the frame buffer, then the dark blue box.
    const float sx = 0.8f, sy = 0.9333333f;
    const int width = (int)(640 * sx), height = (int)(480 * sy);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            GXPokeARGB((u16)x, (u16)y, 0xFF000000u);
            GXPokeZ((u16)x, (u16)y, 0xFFFFFFu);
        }
    const int bx1 = (int)(60 * sx), bx2 = (int)(580 * sx);
    const int by1 = (int)(100 * sy), by2 = (int)(380 * sy);
    for (int y = by1; y < by2; ++y)
        for (int x = bx1; x < bx2; ++x) GXPokeARGB((u16)x, (u16)y, 0xFF00007Fu);

    CROMFont& font = gROMFont;
    if (font.load()) {
        font.size = 23;
        font.spacing = -2;
        int lines = 1;
        for (const char* p = text; *p; ++p)
            if (*p == '\n') ++lines;
        int y = 240 - (lines * font.fontData->leading * font.size / font.fontData->cellWidth) / 2;
        if (y < 100) y = 100;
        font.drawStringC(320, y, 10, text);
    }

    CMini3D::setPolyType(192);
    CMini3D::blendFlag = savedBlend;
    APIDLLtoggle();
    idleCheck();
    CMini3D::setWindow(wx1, wy1, wx2, wy2);
    gGCFullScreenVideo = savedFullScreen;
    nextFrameBuffer = savedNextFrameBuffer;
}

// ---------------------------------------------------------------------------
// Asynchronous reads.

void initAsyncIO() {
    for (int i = 0; i < kAsyncSlots; ++i) {
        loadList[i].state = ASYNC_FREE;
        loadList[i].readBuffer = nullptr;
        loadList[i].dest = nullptr;
    }
}

int asyncLoadBegin(const SFileInfo& info, int offset, int length, void* dest) {
    while (dvdErrorCode == -1) {
        // An earlier read ended with the fatal result: the console must be
        // switched off.
        dvdErrorOccured = 1;
        checkDVDStatusCode(DVD_STATE_FATAL_ERROR);
        checkTheDamnResetButton();
    }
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
    if (((uintptr_t)dest & 31) == 0 && (discOffset & 31) == 0 && (length & 31) == 0) {
        s.skip = 0;
        s.readLength = length;
        s.readBuffer = (u8*)dest;
    } else {
        debugPrintf("DVD: Warning - unaligned async DVD read requested! (%d bytes)\n", length);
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
            result = ASYNC_IN_PROGRESS;
        } else if (state == DVD_STATE_MOTOR_STOPPED || state == DVD_STATE_IGNORED ||
                   state == DVD_STATE_CANCELED) {
            result = ASYNC_FAILED;
        } else {
            if (checkDVDStatusCode(state)) shown = true;
            settled = false;
        }
        checkTheDamnResetButton();
        if (settled) break;
    }
    if (shown) {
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
    DVDClose(&s.file);
    if (ownsBuffer(s)) ourFree(s.readBuffer);
    s.readBuffer = nullptr;
    s.dest = nullptr;
    s.state = ASYNC_FREE;
}

// ---------------------------------------------------------------------------
// ROM-font text.

CROMFont gROMFont;

CROMFont::CROMFont() : fontData(nullptr), size(24), spacing(-1), colour(0xFFFFFFFFu), sheet(nullptr) {}

CROMFont::~CROMFont() {
    if (fontData) ourFree(fontData);
    fontData = nullptr;
}

// The font buffer is taken from the game heap on first use: on this host the
// heap's arena exists only once the OS library is up, after the static
// initialisers have run.
bool CROMFont::load() {
    if (fontData) return true;
    u32 bytes = OSGetFontEncode() == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    fontData = (OSFontHeader*)ourMalloc((int)bytes);
    gtfoSourceFile = "gcutil";
    if (!fontData) {
        gtfoSourceLine = 91;
        reallyGTFO("Ins. memory to load ROM font.");
    }
    if (!OSInitFont(fontData)) {
        gtfoSourceLine = 94;
        reallyGTFO("ROM font is available in boot ROM ver 0.8 or later.");
    }
    size = (s16)fontData->cellWidth;
    return true;
}

int CROMFont::lineWidth(const char* text, int count) const {
    if (!fontData) return 0;
    int width = 0;
    for (int i = 0; i < count && text[i]; ++i) {
        s32 w = 0;
        OSGetFontWidth(text + i, &w);
        width += size * w / fontData->cellWidth + spacing;
    }
    return width;
}

void CROMFont::drawStringC(int x, int y, int z, const char* text) {
    if (!text || !load()) return;
    int savedBlend = CMini3D::blendFlag;
    CMini3D::enableBlend();
    const char* p = text;
    while (*p) {
        while (*p == '\n') ++p;
        if (!*p) break;
        char line[256];
        int n = 0;
        while (*p && *p != '\n') {
            if (n < 255) line[n++] = *p;
            ++p;
        }
        line[n] = 0;
        int penX = x - lineWidth(line, n) / 2;
        for (int i = 0; i < n; ++i) {
            void* image = nullptr;
            s32 sheetX = 0, sheetY = 0, w = 0;
            OSGetFontTexture(line + i, &image, &sheetX, &sheetY, &w);
            if (image != sheet || i == 0) {
                selectSystemFont(image, fontData, 0);
                sheet = image;
            }
            drawChar(penX, y, z, sheetX, sheetY);
            penX += size * w / fontData->cellWidth + spacing;
        }
        y += size * fontData->leading / fontData->cellWidth;
    }
    CMini3D::setDestBlend(0);
    CMini3D::blendFlag = savedBlend;
}

void CROMFont::drawChar(int x, int y, int z, int sheetX, int sheetY) {
    if (!fontData) return;
    const float cw = fontData->cellWidth;
    const float top = y - size * fontData->ascent / cw;
    const float bottom = y + size * fontData->descent / cw;
    const float u0 = (float)sheetX / fontData->sheetWidth;
    const float v0 = (float)sheetY / fontData->sheetHeight;
    const float u1 = (float)(sheetX + fontData->cellWidth) / fontData->sheetWidth;
    const float v1 = (float)(sheetY + fontData->cellHeight) / fontData->sheetHeight;
    const float depth = (float)z;
    SD3DTLVertex v[4];
    const float xs[4] = {(float)x, (float)(x + size), (float)(x + size), (float)x};
    const float ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = depth;
        v[i].rhw = depth != 0 ? 1.0f / depth : 1.0f;
        v[i].color = colour;
        v[i].specular = 0;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    static const u16 kQuad[6] = {0, 1, 2, 0, 2, 3};
    APIDLLpolyListD3DTL(v, 4, kQuad, 2, kROMFontPolyFlags);
}
