// THP stand-in: movie file checks, the read ring, JPEG and PCM decoding.
#include "platform/thp/thp.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/host/host.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"

namespace {

constexpr u32 kMaxBufSize = 16u << 20;     // largest frame accepted
// Keeps xSize * ySize * 3 well inside a u32: 1024 x 1024 x 3 is 3145728 bytes.
constexpr u32 kMaxDimension = 1024;        // largest image side accepted
constexpr u32 kMaxAudioSamples = 1u << 16; // most audio frames in one movie frame
// Keeps frame numbers far inside s32, the type of frameNumber and curFrame.
constexpr u32 kMaxFrames = 1000000;

// One slot of the read ring. A valid slot belongs to the decoder and must not be read into;
// frameArrived sets the flag and THPSimpleDecode clears it once picture and sound have been copied
// out.
struct ReadBuffer {
    u8* ptr;
    u32 size;         // bytes read for the frame
    s32 frameNumber;
    bool valid;
};

// Decoded sound of one movie frame, as interleaved left/right s16 pairs. A nonzero validSample
// hands the slot to THPSimpleAudioOutput; at zero THPSimpleDecode may fill it again. curPtr moves
// on as the samples are mixed.
struct AudioBuffer {
    s16* buffer;
    const s16* curPtr;
    u32 validSample;  // stereo frames not played yet
};

// The state of the one movie that can be open at a time. The setup goes through init, open, set
// buffer and pre-load in that order, and initialised, open, bufferSet and preLoaded record how far
// it has come, so that each entry point can refuse a call made too early.
struct SimpleControl {
    bool initialised;
    bool open;
    DVDFileInfo fileInfo;
    u32 fileLength;
    THPHeader header;
    THPFrameCompInfo compInfo;
    THPVideoInfo videoInfo;
    THPAudioInfo audioInfo;
    bool hasAudio;
    bool bufferSet;
    ReadBuffer readBuffer[THP_READ_BUFFER_NUM];
    int readIndex;    // the ring slot decoded next
    int writeIndex;   // the ring slot filled next
    AudioBuffer audioBuffer[THP_AUDIO_BUFFER_NUM];
    int audioDecodeIndex;
    int audioOutputIndex;
    u8* image;        // the current frame, xSize x ySize x 3 bytes
    s32 curFrame;
    // True while an asynchronous read is outstanding, which limits the chain to one read at a
    // time.
    bool readPosted;
    // Stops further reads. Frames already in the ring can still be decoded; THPSimpleDecode
    // reports the failure when it reaches a slot that was never filled.
    bool readError;
    // Place and size of the read under way or due next. They change only after that read has
    // arrived, so readCallback can still compare its result with nextReadSize.
    s32 nextReadOffset;
    u32 nextReadSize;
    u32 readFrame;    // frames read so far (counting on across loops)
    bool preLoaded;
    bool loop;
    bool audioPlaying;
};

SimpleControl control;
// The hooks and the draw function live outside control, so the memset in THPSimpleInit does not
// remove them.
THPSimpleDiscHooks discHooks;
bool hooksSet = false;
THPHostDrawFunction drawFunction = THPHostGXDraw;
// Target of the header and component table reads, aligned to 32 bytes as DVD transfers require.
// Each readAt overwrites it, so values must be taken out before the next call.
alignas(32) u8 scratch[320];

void report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void report(const char* fmt, ...) {
    // Longer messages are cut to 255 characters by vsnprintf.
    char text[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    hostDebugWrite(text);
}

// Rounds up to a multiple of 32: 1 gives 32, 32 stays 32 and 33 gives 64.
u32 roundUp32(u32 v) { return (v + 31u) & ~31u; }

// Blocking read used for the header, the component table and the pre-load. A read hook replaces
// just these reads; the asynchronous chain in postNextRead calls the DVD library directly.
s32 syncRead(void* dest, s32 length, s32 offset) {
    if (hooksSet && discHooks.read) return discHooks.read(&control.fileInfo, dest, length, offset);
    return DVDReadPrio(&control.fileInfo, dest, length, offset, 2);
}

// Reads size bytes at offset into scratch; the range must lie in the file.
bool readAt(u32 offset, u32 size) {
    u32 length = roundUp32(size);
    // size is compared with what is left after offset, not offset + size with the length, because
    // that sum could wrap around in u32.
    if (length > sizeof scratch || offset % 4 != 0 || offset > control.fileLength ||
        size > control.fileLength - offset)
        return false;
    s32 got = syncRead(scratch, static_cast<s32>(length), static_cast<s32>(offset));
    // The transfer length was rounded up and may reach past the end of the file, so a result that
    // covers the requested size is enough.
    return got >= static_cast<s32>(size);
}

// The sum cannot wrap once THPSimpleOpen has checked that the movie data lies inside the file, so
// that check has to come before the first use through frameFits.
u32 movieEnd() { return control.header.movieDataOffsets + control.header.movieDataSize; }

// A frame of size bytes at offset lies inside the movie data and fits a buffer.
bool frameFits(s32 offset, u32 size) {
    // The 8 bytes are the next and previous size words that open a frame. Sizes must be multiples
    // of 32 because they are used directly as DVD transfer lengths.
    if (offset < 0 || size < 8 || size % 32 != 0 || size > control.header.bufSize) return false;
    u32 start = static_cast<u32>(offset);
    return start >= control.header.movieDataOffsets && start <= movieEnd() && size <= movieEnd() - start;
}

// A looping movie never runs out; otherwise reading ends after numFrames frames.
bool moreToRead() { return control.loop || control.readFrame < control.header.numFrames; }

// The frame just read into slot tells the size of the next one.
void frameArrived(int slot) {
    ReadBuffer& b = control.readBuffer[slot];
    b.size = control.nextReadSize;
    // readFrame does not restart on a loop, so the remainder gives the position in the movie: with
    // 100 frames, the read made at readFrame 100 is frame 0 again.
    b.frameNumber = static_cast<s32>(control.readFrame % control.header.numFrames);
    b.valid = true;
    u32 nextSize = byteorder::readBE32(b.ptr);
    ++control.readFrame;
    control.writeIndex = (slot + 1) % THP_READ_BUFFER_NUM;
    // After the last frame the next read goes back to the first one, whose size comes from the
    // header instead of the size word in the last frame.
    if (control.readFrame % control.header.numFrames == 0) {
        control.nextReadOffset = static_cast<s32>(control.header.movieDataOffsets);
        control.nextReadSize = control.header.firstFrameSize;
    } else {
        control.nextReadOffset += static_cast<s32>(control.nextReadSize);
        control.nextReadSize = nextSize;
    }
    // The next size comes from file data, so it is checked before it can be used to read into a
    // slot. At the end of a movie that does not loop nothing more is read, and the check is
    // skipped.
    if (moreToRead() && !frameFits(control.nextReadOffset, control.nextReadSize)) {
        report("THP: frame %u: bad frame size %u at offset %d\n", control.readFrame,
               control.nextReadSize, control.nextReadOffset);
        control.readError = true;
    }
}

void readCallback(s32 result, DVDFileInfo* file);

// Starts the next asynchronous read if one is wanted and possible. readCallback calls it to keep
// the chain going, and THPSimpleDecode calls it to restart a chain that stopped because the ring
// was full.
void postNextRead() {
    SimpleControl& c = control;
    if (!c.preLoaded || c.readPosted || c.readError || !moreToRead()) return;
    ReadBuffer& b = c.readBuffer[c.writeIndex];
    // The slot to be filled still holds a frame that has not been decoded, so the ring is full.
    if (b.valid) return;
    if (!DVDReadAsyncPrio(&c.fileInfo, b.ptr, static_cast<s32>(c.nextReadSize), c.nextReadOffset,
                          readCallback, 2)) {
        report("THP: frame read refused\n");
        c.readError = true;
        return;
    }
    c.readPosted = true;
}

void readCallback(s32 result, DVDFileInfo* file) {
    (void)file;
    SimpleControl& c = control;
    // Cleared first, since postNextRead below returns at once while a read counts as posted.
    c.readPosted = false;
    // Loading was stopped in the meantime, so the data is dropped and the ring indices stay as
    // THPSimpleLoadStop set them.
    if (!c.preLoaded) return;
    // Catches negative error results as well as short reads.
    if (result < static_cast<s32>(c.nextReadSize)) {
        report("THP: frame read failed (%d)\n", result);
        c.readError = true;
        return;
    }
    frameArrived(c.writeIndex);
    postNextRead();  // the chain goes on while the ring has room
}

// --- JPEG ----------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the process, with a jump back into
// decodeJpegInScope. It must not return, as libjpeg does not expect to continue after an error.
void jpegFail(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}
// Drops warnings and trace messages; only error_exit makes a decode fail.
void jpegQuiet(j_common_ptr, int) {}

// Decodes a baseline JPEG of exactly width x height into rgb.
bool decodeJpegInScope(const u8* data, u32 size, u8* rgb, u32 width, u32 height) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // jpeg_std_error fills in the default handlers, so the two replacements have to follow it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    // Reached a second time, with a nonzero result, when jpegFail jumps; the decoder's memory is
    // then freed here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width != width ||
        cinfo.image_height != height) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3 || cinfo.output_width != width || cinfo.output_height != height) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are packed without padding: with a width of 640, row 2 starts at byte 3840.
        JSAMPROW row = rgb + static_cast<size_t>(cinfo.output_scanline) * width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// HostScope sits one call above setjmp, so a longjmp out of libjpeg never skips its destructor.
bool decodeJpeg(const u8* data, u32 size, u8* rgb, u32 width, u32 height) {
    HostScope scope;
    return decodeJpegInScope(data, size, rgb, width, height);
}

// Drops queued sound and makes both indices meet at slot 0. Interrupts are off so that an
// interrupt handler cannot see the slots half reset.
void clearAudio() {
    BOOL level = OSDisableInterrupts();
    for (AudioBuffer& a : control.audioBuffer) {
        a.curPtr = a.buffer;
        a.validSample = 0;
    }
    control.audioDecodeIndex = 0;
    control.audioOutputIndex = 0;
    OSRestoreInterrupts(level);
}

// Both sizes are rounded to 32 so that the pieces laid out by THPSimpleSetBuffer stay aligned.
u32 imageBytes() { return roundUp32(control.videoInfo.xSize * control.videoInfo.ySize * 3); }
// A stereo frame takes 4 bytes, two s16; mono sound is widened to stereo, so the size does not
// depend on the channel count.
u32 audioBytes() { return control.hasAudio ? roundUp32(control.header.audioMaxSamples * 4) : 0; }

}  // namespace

// Copies the struct, so the caller need not keep it. Null turns the hooks off, and a null member
// leaves just that hook unused.
void THPSimpleSetDiscHooks(const THPSimpleDiscHooks* hooks) {
    hooksSet = hooks != nullptr;
    if (hooks) discHooks = *hooks;
}

// Null selects the default drawing. The previous function is returned so that the caller can put
// it back later.
THPHostDrawFunction THPHostSetDrawFunction(THPHostDrawFunction draw) {
    THPHostDrawFunction old = drawFunction;
    drawFunction = draw ? draw : THPHostGXDraw;
    return old;
}

BOOL THPInit() { return TRUE; }

BOOL THPSimpleInit() {
    // An open movie is closed first, because the memset would wipe the file handle and any record
    // of a posted read.
    if (control.open) THPSimpleClose();
    memset(&control, 0, sizeof control);
    control.fileInfo.entry = -1;
    control.curFrame = -1;
    control.initialised = true;
    return THPInit();
}

void THPSimpleQuit() {
    if (control.open) THPSimpleClose();
    control.initialised = false;
}

// Opens the file and checks the header and component table before anything relies on them. The
// first failed check sets why, which skips the later ones; the single exit at the end then reports
// it and closes the file.
BOOL THPSimpleOpen(const char* path) {
    SimpleControl& c = control;
    if (!c.initialised || c.open || !path) return FALSE;
    if (!DVDOpen(path, &c.fileInfo)) {
        report("THP: %s not found\n", path);
        return FALSE;
    }
    c.open = true;
    // readAt checks its ranges against fileLength, so this has to come before the first read.
    c.fileLength = DVDGetLength(&c.fileInfo);
    const char* why = nullptr;
    THPHeader& h = c.header;
    if (!readAt(0, THP_HEADER_SIZE)) {
        why = "too short for a header";
    } else {
        // The header is big-endian and is converted field by field. In the chain of checks the
        // order matters: the movie data range and bufSize are verified before frameFits uses them.
        memcpy(h.magic, scratch, 4);
        h.version = byteorder::readBE32(scratch + 4);
        h.bufSize = byteorder::readBE32(scratch + 8);
        h.audioMaxSamples = byteorder::readBE32(scratch + 12);
        h.frameRate = byteorder::readBEFloat(scratch + 16);
        h.numFrames = byteorder::readBE32(scratch + 20);
        h.firstFrameSize = byteorder::readBE32(scratch + 24);
        h.movieDataSize = byteorder::readBE32(scratch + 28);
        h.compInfoDataOffsets = byteorder::readBE32(scratch + 32);
        h.offsetDataOffsets = byteorder::readBE32(scratch + 36);
        h.movieDataOffsets = byteorder::readBE32(scratch + 40);
        h.finalFrameDataOffsets = byteorder::readBE32(scratch + 44);
        if (memcmp(h.magic, "THP\0", 4) != 0)
            why = "no THP magic";
        else if (h.version != THP_VERSION)
            why = "not version 1.0";
        else if (h.numFrames == 0 || h.numFrames > kMaxFrames)
            why = "bad frame count";
        else if (h.bufSize == 0 || h.bufSize % 32 != 0 || h.bufSize > kMaxBufSize)
            why = "bad buffer size";
        else if (h.movieDataOffsets % 32 != 0 || h.movieDataOffsets > c.fileLength ||
                 h.movieDataSize > c.fileLength - h.movieDataOffsets)
            why = "frames past the end of the file (truncated)";
        else if (h.firstFrameSize == 0 || !frameFits(static_cast<s32>(h.movieDataOffsets), h.firstFrameSize))
            why = "bad first frame size";
        else if (h.finalFrameDataOffsets < h.movieDataOffsets || h.finalFrameDataOffsets >= movieEnd())
            why = "bad last frame offset";
        else if (!readAt(h.compInfoDataOffsets, 4 + THP_COMP_MAX))
            why = "no component table";
    }
    if (!why) {
        // The table is read twice. The first read gives the component types, from which the full
        // size follows: a video entry adds 8 bytes and an audio entry 16, so a movie with both
        // needs 24 more. The second read brings in the entries themselves.
        c.compInfo.numComponents = byteorder::readBE32(scratch);
        memcpy(c.compInfo.frameComp, scratch + 4, THP_COMP_MAX);
        u32 n = c.compInfo.numComponents;
        u32 need = 4 + THP_COMP_MAX;
        int videos = 0, audios = 0;
        if (n == 0 || n > THP_COMP_MAX) why = "bad component count";
        for (u32 i = 0; !why && i < n; ++i) {
            if (c.compInfo.frameComp[i] == THP_VIDEO_COMP) {
                need += 8;
                ++videos;
            } else if (c.compInfo.frameComp[i] == THP_AUDIO_COMP) {
                need += 16;
                ++audios;
            } else {
                why = "unknown component";
            }
        }
        if (!why && (videos != 1 || audios > 1)) why = "needs one video and at most one audio component";
        if (!why && !readAt(h.compInfoDataOffsets, need)) why = "component table cut short";
        // The entries follow the type list in component order, so at advances by the size of each
        // entry.
        u32 at = 4 + THP_COMP_MAX;
        for (u32 i = 0; !why && i < n; ++i) {
            if (c.compInfo.frameComp[i] == THP_VIDEO_COMP) {
                c.videoInfo.xSize = byteorder::readBE32(scratch + at);
                c.videoInfo.ySize = byteorder::readBE32(scratch + at + 4);
                at += 8;
                if (c.videoInfo.xSize == 0 || c.videoInfo.ySize == 0 || c.videoInfo.xSize > kMaxDimension ||
                    c.videoInfo.ySize > kMaxDimension)
                    why = "bad image size";
            } else {
                c.audioInfo.sndChannels = byteorder::readBE32(scratch + at);
                c.audioInfo.sndFrequency = byteorder::readBE32(scratch + at + 4);
                c.audioInfo.sndNumSamples = byteorder::readBE32(scratch + at + 8);
                c.audioInfo.sndNumTracks = byteorder::readBE32(scratch + at + 12);
                at += 16;
                c.hasAudio = true;
                if (c.audioInfo.sndChannels < 1 || c.audioInfo.sndChannels > 2)
                    why = "bad channel count";
                else if (c.audioInfo.sndFrequency != 48000)
                    why = "sound not at 48 kHz";
                else if (c.audioInfo.sndNumTracks != 1)
                    why = "more than one sound track";
                else if (h.audioMaxSamples == 0 || h.audioMaxSamples > kMaxAudioSamples)
                    why = "bad audio frame count";
            }
        }
    }
    if (why) {
        report("THP: %s: %s\n", path, why);
        DVDClose(&c.fileInfo);
        c.open = false;
        // The audio entry may have set this before a later check failed.
        c.hasAudio = false;
        return FALSE;
    }
    c.curFrame = -1;
    return TRUE;
}

// Loading is stopped before the file is closed, so that no read is left running on it. The buffer
// is given up too, since its layout depends on this movie's header; the next movie needs its own
// THPSimpleSetBuffer call.
BOOL THPSimpleClose() {
    SimpleControl& c = control;
    if (!c.open) return FALSE;
    THPSimpleLoadStop();
    DVDClose(&c.fileInfo);
    c.open = false;
    c.bufferSet = false;
    c.hasAudio = false;
    c.curFrame = -1;
    return TRUE;
}

// Must add up the same pieces that THPSimpleSetBuffer lays out. It returns 0 when no movie is
// open.
u32 THPSimpleCalcNeedMemory() {
    if (!control.open) return 0;
    return THP_READ_BUFFER_NUM * control.header.bufSize + imageBytes() + THP_AUDIO_BUFFER_NUM * audioBytes();
}

// Splits one block into the read ring, the image and the audio buffers, in that order. The caller
// keeps ownership and must supply at least THPSimpleCalcNeedMemory bytes, as the size cannot be
// checked here. It is refused after a pre-load, when the slots are in use.
BOOL THPSimpleSetBuffer(u8* buffer) {
    SimpleControl& c = control;
    if (!c.open || c.preLoaded || !buffer || reinterpret_cast<uintptr_t>(buffer) % 32 != 0) return FALSE;
    u8* p = buffer;
    for (ReadBuffer& b : c.readBuffer) {
        b.ptr = p;
        b.valid = false;
        // bufSize is a multiple of 32, so each slot keeps the alignment of the block.
        p += c.header.bufSize;
    }
    c.image = p;
    p += imageBytes();
    for (AudioBuffer& a : c.audioBuffer) {
        a.buffer = reinterpret_cast<s16*>(p);
        p += audioBytes();
    }
    c.bufferSet = true;
    clearAudio();
    return TRUE;
}

// Fills the ring with blocking reads, starting from the first frame. On failure preLoaded stays
// false, so THPSimpleDecode fails and no background read starts.
BOOL THPSimplePreLoad(BOOL loop) {
    SimpleControl& c = control;
    if (!c.open || !c.bufferSet || c.preLoaded) return FALSE;
    c.loop = loop != FALSE;
    c.readError = false;
    c.readPosted = false;
    c.readFrame = 0;
    c.readIndex = 0;
    c.writeIndex = 0;
    c.nextReadOffset = static_cast<s32>(c.header.movieDataOffsets);
    c.nextReadSize = c.header.firstFrameSize;
    // A movie shorter than the ring is read just once unless it loops. Looping fills the whole
    // ring, so three frames would be stored as 0, 1, 2, 0, 1 and so on.
    u32 count = c.header.numFrames < static_cast<u32>(THP_READ_BUFFER_NUM) && !c.loop
                    ? c.header.numFrames
                    : static_cast<u32>(THP_READ_BUFFER_NUM);
    for (u32 i = 0; i < count; ++i) {
        ReadBuffer& b = c.readBuffer[i];
        s32 got = syncRead(b.ptr, static_cast<s32>(c.nextReadSize), c.nextReadOffset);
        if (got < static_cast<s32>(c.nextReadSize)) {
            report("THP: pre-load of frame %u failed (%d)\n", i, got);
            return FALSE;
        }
        frameArrived(static_cast<int>(i));
        // Set when the frame just read names a bad size for the one after it.
        if (c.readError) return FALSE;
    }
    clearAudio();
    c.preLoaded = true;
    postNextRead();
    return TRUE;
}

// Returns to the state before the pre-load but keeps the file, the buffer and the decoded image,
// so the movie can be pre-loaded again from frame 0 and the last picture can still be drawn.
void THPSimpleLoadStop() {
    SimpleControl& c = control;
    // The flags are reset after the cancel, which also clears what a callback running during it
    // may have set.
    if (c.readPosted) DVDCancel(&c.fileInfo.cb);
    c.readPosted = false;
    c.preLoaded = false;
    c.readError = false;
    for (ReadBuffer& b : c.readBuffer) b.valid = false;
    c.readIndex = c.writeIndex = 0;
    if (c.bufferSet) clearAudio();
}

// Decodes the oldest frame of the ring into the image and the next audio buffer. The slot is
// released only on success; with the other results readIndex does not move, and the next call
// looks at the same slot again.
s32 THPSimpleDecode() {
    SimpleControl& c = control;
    if (hooksSet && discHooks.decodeStarted) discHooks.decodeStarted();
    if (!c.preLoaded) return THP_DECODE_FAIL;
    ReadBuffer& b = c.readBuffer[c.readIndex];
    if (!b.valid) {
        postNextRead();
        s32 state = DVDGetCommandBlockStatus(&c.fileInfo.cb);
        if (hooksSet && discHooks.dataLate) discHooks.dataLate(state);
        // A chain that broke never brings the frame; one that just arrived
        // is decoded at the next call.
        if (c.readError && !b.valid) return THP_DECODE_FAIL;
        return THP_DECODE_NO_DATA;
    }
    // The sound buffer due next still has unplayed samples. Nothing is consumed, so the picture
    // cannot run ahead of the sound; decoding resumes once THPSimpleAudioOutput has emptied the
    // buffer.
    if (c.hasAudio && c.audioBuffer[c.audioDecodeIndex].validSample != 0) return THP_DECODE_AUDIO_BUSY;

    // The frame: next and previous sizes, one size word per component, data.
    u32 n = c.compInfo.numComponents;
    // With two components the size words are at 8 and 12 and the data starts at 16.
    u32 at = 8 + 4 * n;
    if (at > b.size) return THP_DECODE_FAIL;
    const u8* video = nullptr;
    u32 videoSize = 0;
    const u8* audio = nullptr;
    u32 audioSize = 0;
    for (u32 i = 0; i < n; ++i) {
        u32 size = byteorder::readBE32(b.ptr + 8 + 4 * i);
        // at never exceeds b.size here, so the subtraction cannot wrap.
        if (size > b.size - at) return THP_DECODE_FAIL;
        if (c.compInfo.frameComp[i] == THP_VIDEO_COMP) {
            video = b.ptr + at;
            videoSize = size;
        } else {
            audio = b.ptr + at;
            audioSize = size;
        }
        at += size;
        // Component data starts on a multiple of 4: 101 bytes from 16 end at 117, and the next
        // component starts at 120.
        at += (4 - at % 4) % 4;
        if (at > b.size) at = b.size;
    }
    u32 samples = 0;
    if (c.hasAudio) {
        if (!audio || audioSize < 4) return THP_DECODE_FAIL;
        samples = byteorder::readBE32(audio);
        u32 channels = c.audioInfo.sndChannels;
        // The limit on samples is tested first and keeps the product small. For example, 1600
        // stereo samples need 6400 bytes after the 4-byte count.
        if (samples > c.header.audioMaxSamples || samples * channels * 2 > audioSize - 4) return THP_DECODE_FAIL;
    }
    // The sound has been checked by now but is stored only after the image decodes, so a failed
    // picture leaves no sound queued.
    if (!video || !decodeJpeg(video, videoSize, c.image, c.videoInfo.xSize, c.videoInfo.ySize)) {
        report("THP: frame %d: the image does not decode\n", b.frameNumber);
        return THP_DECODE_FAIL;
    }
    if (c.hasAudio) {
        AudioBuffer& a = c.audioBuffer[c.audioDecodeIndex];
        const u8* src = audio + 4;
        bool mono = c.audioInfo.sndChannels == 1;
        for (u32 i = 0; i < samples; ++i) {
            s16 l = static_cast<s16>(byteorder::readBE16(src));
            s16 r = mono ? l : static_cast<s16>(byteorder::readBE16(src + 2));
            src += mono ? 2 : 4;
            a.buffer[2 * i] = l;
            a.buffer[2 * i + 1] = r;
        }
        // The samples are already in place when validSample releases them to the output side;
        // interrupts are off so that the pointer, the count and the index change together.
        BOOL level = OSDisableInterrupts();
        a.curPtr = a.buffer;
        a.validSample = samples;
        // A frame without samples does not use up a buffer. Output stops at an empty slot without
        // stepping over it, so moving on here would leave it stuck.
        if (samples) c.audioDecodeIndex = (c.audioDecodeIndex + 1) % THP_AUDIO_BUFFER_NUM;
        OSRestoreInterrupts(level);
    }
    c.curFrame = b.frameNumber;
    // From here on the slot may be overwritten, so this follows the last use of its data. If the
    // ring was full, postNextRead now reads into this same slot.
    b.valid = false;
    c.readIndex = (c.readIndex + 1) % THP_READ_BUFFER_NUM;
    postNextRead();
    return THP_DECODE_OK;
}

// Needs a decoded frame: curFrame stays -1 until the first successful decode. Drawing does not
// consume the image, so it can be repeated.
BOOL THPSimpleDrawCurrentFrame(const GXRenderModeObj* rmode, s32 x, s32 y, u32 width, u32 height) {
    SimpleControl& c = control;
    if (!c.open || c.curFrame < 0) return FALSE;
    drawFunction(rmode, c.image, c.videoInfo.xSize, c.videoInfo.ySize, x, y, width, height);
    return TRUE;
}

// Adds sound to what dest already holds, so the caller must have filled it with silence or other
// sound. A request may span buffers: for 1000 frames with 300 and 800 queued, it takes 300 and 700
// and leaves 100. If the sound runs out, the rest of dest is untouched; TRUE means that something
// was mixed.
BOOL THPSimpleAudioOutput(s16* dest, u32 frames, s32 volume) {
    SimpleControl& c = control;
    if (!c.open || !c.hasAudio || !c.audioPlaying || !c.bufferSet || !dest) return FALSE;
    if (volume < 0) volume = 0;
    if (volume > 127) volume = 127;
    BOOL added = FALSE;
    while (frames > 0) {
        AudioBuffer& a = c.audioBuffer[c.audioOutputIndex];
        if (a.validSample == 0) break;
        u32 n = frames < a.validSample ? frames : a.validSample;
        for (u32 i = 0; i < 2 * n; ++i) {
            // Volume 127 is full level; at 64 a sample of 1000 adds 503. The sum is limited to the
            // s16 range, so 30000 + 10000 becomes 32767 instead of wrapping to a negative value.
            s32 v = dest[i] + a.curPtr[i] * volume / 127;
            dest[i] = static_cast<s16>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
        dest += 2 * n;
        a.curPtr += 2 * n;
        a.validSample -= n;
        frames -= n;
        added = TRUE;
        if (a.validSample == 0) c.audioOutputIndex = (c.audioOutputIndex + 1) % THP_AUDIO_BUFFER_NUM;
    }
    return added;
}

// Just lets THPSimpleAudioOutput take samples. With sound present but not started, the audio
// buffers fill up and THPSimpleDecode answers THP_DECODE_AUDIO_BUSY.
BOOL THPSimpleAudioStart() {
    if (!control.open || !control.hasAudio) return FALSE;
    BOOL level = OSDisableInterrupts();
    control.audioPlaying = true;
    OSRestoreInterrupts(level);
    return TRUE;
}

// Queued samples are kept, so a later start goes on where the sound stopped.
BOOL THPSimpleAudioStop() {
    BOOL level = OSDisableInterrupts();
    control.audioPlaying = false;
    OSRestoreInterrupts(level);
    return TRUE;
}

BOOL THPSimpleGetVideoInfo(THPVideoInfo* info) {
    if (!control.open || !info) return FALSE;
    *info = control.videoInfo;
    return TRUE;
}

BOOL THPSimpleGetAudioInfo(THPAudioInfo* info) {
    if (!control.open || !control.hasAudio || !info) return FALSE;
    *info = control.audioInfo;
    return TRUE;
}

u32 THPSimpleGetTotalFrame() { return control.open ? control.header.numFrames : 0; }

// Gives -1 before the first decoded frame and after a close. In a looping movie the number starts
// again at 0 with each pass.
s32 THPSimpleGetCurrentFrame() { return control.curFrame; }
