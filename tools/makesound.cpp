// makesound: writes the demo disc's sounds from a source list.
//   makesound LIST OUTDIR [--localized LANG]
// LIST lines: NAME HZ SECONDS LOOP(0|1) [localized] for a tone, or
// "music NAME LOOP(0|1) HZ:SECONDS ..." for a melody streamed from the disc
// as it plays (0 Hz a rest); '#' starts a comment.
// For each sound OUTDIR/sound/NAME.gca and NAME.spt are written; the rows go
// to OUTDIR/sound/samplelist.txt, the localized ones (with --localized) to
// OUTDIR/sound/localized_samplelist.txt only.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/soundwriter.h"

namespace fs = std::filesystem;

static bool writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: makesound LIST OUTDIR [--localized]\n");
        return 2;
    }
    bool localized = argc > 3 && std::string(argv[3]) == "--localized";
    std::ifstream list(argv[1]);
    if (!list) {
        fprintf(stderr, "makesound: cannot read %s\n", argv[1]);
        return 2;
    }
    fs::path out = fs::path(argv[2]) / "sound";
    fs::create_directories(out);
    std::vector<soundwriter::SampleRow> rows;
    std::string line;
    int lineNo = 0;
    while (std::getline(list, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, kind;
        double hz = 0, seconds = 0;
        int loop = 0;
        const int rate = 32000;
        if (line.compare(0, 6, "music ") == 0) {
            // A melody, streamed: cache control 2, whole packets of 56 samples.
            std::string word;
            words >> word >> name >> loop;
            std::vector<soundwriter::Note> notes;
            while (words >> word) {
                soundwriter::Note n;
                if (sscanf(word.c_str(), "%lf:%lf", &n.hz, &n.seconds) != 2 || n.hz < 0 || n.seconds <= 0) {
                    fprintf(stderr, "%s:%d: bad note '%s' (HZ:SECONDS)\n", argv[1], lineNo, word.c_str());
                    return 2;
                }
                notes.push_back(n);
            }
            if (name.empty() || notes.empty()) {
                fprintf(stderr, "%s:%d: expected music NAME LOOP HZ:SECONDS ...\n", argv[1], lineNo);
                return 2;
            }
            if (localized) continue;
            std::vector<int16_t> pcm = soundwriter::synthMelody(notes, rate, 0.5);
            pcm.resize((pcm.size() + 55) / 56 * 56, 0);
            soundwriter::Adpcm a = soundwriter::encodeAdpcm(pcm);
            if (!writeFile(out / (name + ".gca"), soundwriter::writeGca(a, rate)) ||
                !writeFile(out / (name + ".spt"), soundwriter::writeSpt(a, rate, loop != 0))) {
                fprintf(stderr, "makesound: cannot write %s\n", name.c_str());
                return 1;
            }
            rows.push_back(soundwriter::rowFor(name, a, rate, loop != 0));
            rows.back().cacheControl = 2;
            continue;
        }
        if (!(words >> name >> hz >> seconds >> loop)) {
            fprintf(stderr, "%s:%d: expected NAME HZ SECONDS LOOP\n", argv[1], lineNo);
            return 2;
        }
        words >> kind;
        if ((kind == "localized") != localized) continue;
        // Whole ADPCM packets of 56 samples, as the sample table expects.
        long packets = long(seconds * rate / 56.0 + 0.5);
        if (packets < 1) packets = 1;
        // Half a sample over, so that the synthesiser's truncated count is
        // the whole packets however the division rounds.
        seconds = (double(packets * 56) + 0.5) / rate;
        soundwriter::Adpcm a =
            soundwriter::encodeAdpcm(soundwriter::synthTone(hz, seconds, rate, 0.5, loop ? 0.0 : 0.01, loop != 0));
        if (!writeFile(out / (name + ".gca"), soundwriter::writeGca(a, rate)) ||
            !writeFile(out / (name + ".spt"), soundwriter::writeSpt(a, rate, loop != 0))) {
            fprintf(stderr, "makesound: cannot write %s\n", name.c_str());
            return 1;
        }
        rows.push_back(soundwriter::rowFor(name, a, rate, loop != 0));
    }
    std::string text = soundwriter::writeSampleList(rows);
    std::ofstream t(out / (localized ? "localized_samplelist.txt" : "samplelist.txt"), std::ios::binary);
    t << text;
    return t ? 0 : 1;
}
