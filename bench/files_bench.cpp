// File modules: pod lookup, the stream's scanf dialect against the C
// library's sscanf, and stream read throughput.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "tools/lib/podwriter.h"

namespace {

// A scratch disc folder in place of the demo disc for one benchmark.
struct BenchDisc {
    // The constructor only redirects the disc folder option; DVDInit is left to put, which runs it
    // once there is a file to find.
    BenchDisc() {
        // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quillor-bench-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        saved = hostOptions().discDir;
        hostOptions().discDir = root;
    }
    ~BenchDisc() {
        // The option goes back before DVDInit, so that the call runs with the saved folder. The
        // error_code overload keeps remove_all from throwing on a file system error, which would
        // end the program inside a destructor.
        hostOptions().discDir = saved;
        DVDInit();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Writes one file into the scratch folder and starts the DVD layer again after fclose has
    // flushed it. A failed fopen is not reported here; it shows later, when the caller mounts or
    // opens the file.
    void put(const std::string& name, const void* data, size_t n) {
        FILE* f = fopen((root + "/" + name).c_str(), "wb");
        if (f) {
            fwrite(data, 1, n, f);
            fclose(f);
        }
        DVDInit();
    }
    std::string root, saved;
};

// The index is part of the name, so no two entries share one, while the folders repeat every 37.
// Entry 7919 becomes textures\level01\tex07919.tga, as 7919 % 37 is 1.
std::string entryName(int i) {
    char name[64];
    snprintf(name, sizeof(name), "textures\\level%02d\\tex%05d.tga", i % 37, i);
    return name;
}

// The pod lookup and its peer, std::unordered_map, on the same 10,000 names
// and the same 256 queries in the same order: BM_PodLookup10000 is the whole
// lookup hook (the record filled), BM_PodFind10000 the volume's name search
// alone, BM_UnorderedMapFind10000 the peer's find.
constexpr int kPodBenchNames = 10000;
// Has to stay a power of two: the loops wrap their index with & (kPodBenchQueries - 1), so 255 + 1
// gives 0.
constexpr int kPodBenchQueries = 256;
// 7919 shares no factor with 10,000, so the 256 queries are all different and jump about the list:
// 0, 7919, 5838, 3757. The remainder stays below 10,000, so each query names an existing entry.
std::string queryName(int i) { return entryName((i * 7919) % kPodBenchNames); }

bool mountBenchPod(BenchDisc& disc, CPod& pods) {
    std::vector<podwriter::PodEntry> entries;
    for (int i = 0; i < kPodBenchNames; ++i) entries.push_back({entryName(i), {(uint8_t)i}, 0, 0});
    std::vector<uint8_t> bytes;
    std::string error;
    podwriter::writePod(podwriter::PodFormat::Pod3, entries, "bench", &bytes, &error);
    disc.put("BIG.POD", bytes.data(), bytes.size());
    return pods.mountPodVolume("BIG.POD", nullptr) == 1;
}

void BM_PodLookup10000(benchmark::State& state) {
    // The disc is declared before the pods, so it is destroyed after them and the folder outlives
    // the mounted volume.
    BenchDisc disc;
    CPod pods;
    if (!mountBenchPod(disc, pods)) {
        state.SkipWithError("mount failed");
        return;
    }
    std::vector<SFileInfo> queries(kPodBenchQueries);
    // The names are formatted and set before the loop, which leaves only the lookup in the timing.
    for (int i = 0; i < kPodBenchQueries; ++i) queries[i].setName(nullptr, queryName(i).c_str());
    int hits = 0;
    size_t q = 0;
    for (auto _ : state) {
        hits += pods.getFileInfo(&queries[q]) ? 1 : 0;
        q = (q + 1) & (kPodBenchQueries - 1);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PodLookup10000);

void BM_PodFind10000(benchmark::State& state) {
    BenchDisc disc;
    CPod pods;
    if (!mountBenchPod(disc, pods)) {
        state.SkipWithError("mount failed");
        return;
    }
    const CPodFile* volume = pods.getVolume(0);
    std::vector<std::string> queries;
    for (int i = 0; i < kPodBenchQueries; ++i) queries.push_back(queryName(i));
    int sum = 0;
    size_t q = 0;
    for (auto _ : state) {
        sum += volume->find(queries[q].c_str());
        q = (q + 1) & (kPodBenchQueries - 1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PodFind10000);

void BM_UnorderedMapFind10000(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kPodBenchNames; ++i) map.emplace(entryName(i), i);
    std::vector<std::string> queries;
    for (int i = 0; i < kPodBenchQueries; ++i) queries.push_back(queryName(i));
    int sum = 0;
    size_t q = 0;
    for (auto _ : state) {
        // The key is a ready std::string, so no temporary is built in the timed loop.
        auto it = map.find(queries[q]);
        sum += it != map.end() ? it->second : -1;
        q = (q + 1) & (kPodBenchQueries - 1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapFind10000);

std::string textFile() {
    std::string text;
    char line[96];
    for (int i = 0; text.size() < (1 << 20); ++i) {
        snprintf(line, sizeof(line), "%d %d.%03d name_%d\n", i, i % 1000, i % 997, i * 13);
        text += line;
    }
    return text;
}

void BM_ScanfDialect1MB(benchmark::State& state) {
    const std::string text = textFile();
    for (auto _ : state) {
        // A new stream for each iteration starts again at the head of the text.
        CInStreamMemory in(text.data(), (int)text.size());
        int a = 0, sum = 0;
        float f = 0;
        char word[64];
        while (in.scanf("%d %f %63s\n", &a, &f, word) == 3) sum += a;
        benchmark::DoNotOptimize(sum);
    }
    // The whole text is counted for each iteration, so the rate holds only if the scan reaches the
    // end; a line that did not give three fields would stop it early.
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ScanfDialect1MB)->Unit(benchmark::kMillisecond);

// The peer reads one line a call, as the dialect does: the line copied out
// of the text, ended, and scanned (sscanf measures its whole input first, so
// handing it the rest of the megabyte at each call would rescan it all).
void BM_CLibrarySscanf1MB(benchmark::State& state) {
    const std::string text = textFile();
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        int a = 0, sum = 0;
        float f = 0;
        char word[64], line[128];
        while (p < end) {
            const char* eol = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            const size_t n = size_t((eol ? eol : end) - p);
            // Leaves room for the terminator, so 127 characters is the longest line accepted. The
            // generated lines are far shorter.
            if (n >= sizeof line) break;
            memcpy(line, p, n);
            line[n] = '\0';
            if (sscanf(line, "%d %f %63s", &a, &f, word) != 3) break;
            sum += a;
            // Steps over the newline as well; after the last line p equals end and the loop stops.
            p += n + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_CLibrarySscanf1MB)->Unit(benchmark::kMillisecond);

// Opening the file is inside the timed loop, so both figures include it, spread over 8 MiB of
// reading.
void streamRead(benchmark::State& state, bool byChar) {
    BenchDisc disc;
    std::vector<uint8_t> bytes(8 << 20);
    // The low eight bits of i * 131 run through all 256 values before repeating, so the file holds
    // zero bytes as well as high ones.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)(i * 131);
    disc.put("big.bin", bytes.data(), bytes.size());
    std::vector<uint8_t> chunk(4096);
    for (auto _ : state) {
        CInStreamFile in;
        if (!in.open("big.bin", FILE_MODE_BINARY)) {
            state.SkipWithError("open failed");
            return;
        }
        unsigned sum = 0;
        if (byChar) {
            // Zero is data here, and only a negative value ends the loop, hence the int and the >=
            // 0 test.
            for (int c; (c = in.getChar()) >= 0;) sum += (unsigned)c;
        } else {
            // Adds just the last byte of each chunk, so the figure is that of the reads and not of
            // a summing loop. n > 0 keeps the index valid, also after a short read.
            for (int n; (n = in.read(chunk.data(), (int)chunk.size())) > 0;) sum += chunk[n - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
void BM_StreamRead4K(benchmark::State& state) { streamRead(state, false); }
void BM_StreamGetChar(benchmark::State& state) { streamRead(state, true); }
BENCHMARK(BM_StreamRead4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamGetChar)->Unit(benchmark::kMillisecond);

}  // namespace
