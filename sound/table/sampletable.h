// Sample information and the sample table. Every sound is a named sample;
// before it is loaded or played the engine needs its description
// (`SampleInfo`): format, rate, length, loops, distance law, cache control,
// priority and the console ADPCM coefficients. Descriptions come from the
// sample table (the two text lists "samplelist.txt" and
// "localized_samplelist.txt", merged and kept sorted by name) or, when no
// table is loaded, from the sample's own ".sfx" option file and the 64-byte
// header of its ".gca" file. Table rows keep no name: a row's name is the
// name of its file in the mounted pods, so a row whose file is in no pod is
// never found.
#pragma once

class CInStream;
class CPodFile;

constexpr int kSampleNameSize = 64;    // names hold at most 63 characters
constexpr int kSampleMaxLoops = 5;
constexpr int kGcaHeaderSize = 64;
extern const char kGcaHeaderId[4];     // "GCA1"

// Sample data formats.
enum { kSampleFormatUnknown = 0, kSampleFormatVag = 4, kSampleFormatMp3 = 2, kSampleFormatGca = 6 };

struct SampleInfo {
    char name[kSampleNameSize];
    int format;
    int bits;
    int channels;
    int sampleRate;
    int length;  // samples; -1 unknown
    float volRefDist, volMinDist, volMaxDist;
    unsigned short adpcmCoef[16];
    unsigned short adpcmPredScale;
    int adpcmEndAddr;  // nibbles from the data's start; -1: use the ".spt" table
    int loopCount;
    int loopEnd[kSampleMaxLoops];
    int loopStart[kSampleMaxLoops];
    int cacheControl;  // 0 normal, 1 static, 2 stream
    int priority;
    int dataOffset;

    SampleInfo() { setDefaults(); }
    // Clears the record and sets the defaults. Cannot fail.
    void setDefaults();
    // 2 complex loops, 1 the whole sample loops, 0 plays once.
    int loopType() const;
    // Bytes of that many samples in whole packets of the format (round < 0
    // down, > 0 up, 0 as it is), truncated.
    int samplesToBytes(int samples, int round) const;
    // Samples of a packet of the format (56, 28, 64 or 1).
    int packetSamples() const;
    float lengthInSeconds() const;
    // Reads a ".sfx" option file; false with the message in error (256
    // characters) at the first bad line.
    bool loadOptionsFromSfxFile(CInStream& in, char* error);
    // Fills the record from the table row of `name`; false when absent.
    // A row of unknown loop type is fatal "Bogus loop flag for %s".
    bool fetchOptionsFromSampleTable();
    // Reads and checks a ".gca" header from the stream's current position and
    // takes format, rate, length, coefficients and data offset from it. False
    // with the message reported, naming `path`.
    bool readGcaHeader(CInStream& in, const char* path);
};

struct SampleTableEntry {
    int podIndex;
    CPodFile* pod;
    int length;
    int dataOffset;
    float volRefDist, volMinDist, volMaxDist;
    int priority;
    unsigned short adpcmCoef[16];
    unsigned short adpcmPredScale;
    int adpcmEndAddr;
    unsigned short sampleRate;
    unsigned char format, bits, channels, cacheControl, loopType;

    // Finds the sample's file in the pods (folder "sound") and copies the
    // fields. Cannot fail (no pod: `pod` null).
    void fromSampleInfo(const SampleInfo& info);
};

extern SampleTableEntry* sampleTableList;
extern int sampleTableCount;

// Reads one sample list from folder "sound" and merges it into the table. A
// missing file or a wrong version is reported; a bad row is fatal "Sample
// table %s is corrupt"; no memory is fatal "Out of memory".
void loadSampleTable(const char* fileName);
// Frees the table; the count becomes 0.
void freeSampleTable();
int getSampleTableCount();
// The row's name, or "" without a pod; valid until four more names are fetched.
const char* getSampleTableEntryName(int index);
int sampleTableCmpFunc(const void* a, const void* b);
// info.name in, the description out (from the cache, the table or the
// sample's own files). False with the reason reported.
bool getSampleInfo(SampleInfo& info);
// Copies at most 63 characters of name up to its first '.' into key
// (kSampleNameSize). False when the part before the '.' is longer.
bool sampleKeyFromName(const char* name, char* key);
