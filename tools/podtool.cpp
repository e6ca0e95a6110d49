// podtool: packs a folder into a pod archive.
//   podtool [--format pod3|pod2|plain|epd] [--comment TEXT] OUT.POD DIR
// Every file under DIR becomes an entry named by its path below DIR, folders
// joined with "\" (DIR/EN/msglist.txt -> "EN\msglist.txt"); entries are
// written in name order.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/lib/podwriter.h"

namespace fs = std::filesystem;

// Options may stand before, between or after the two plain words; whatever is not an option is
// kept in order as the output and the folder.
int main(int argc, char** argv) {
    podwriter::PodFormat format = podwriter::PodFormat::Pod3;
    std::string comment = "quillor demo disc";
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option with no word after it falls through to the plain words, so "OUT.POD DIR
        // --comment" counts three of them and ends in the usage message.
        if (a == "--format" && i + 1 < argc) {
            if (!podwriter::parsePodFormat(argv[++i], &format)) {
                fprintf(stderr, "podtool: unknown format '%s'\n", argv[i]);
                return 2;
            }
        } else if (a == "--comment" && i + 1 < argc) {
            comment = argv[++i];
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2) {
        fprintf(stderr, "usage: podtool [--format pod3|pod2|plain|epd] [--comment TEXT] OUT.POD DIR\n");
        return 2;
    }
    const fs::path root = rest[1];
    std::vector<podwriter::PodEntry> entries;
    std::error_code ec;
    // With an error code the iterator reports failure through ec instead of throwing. A folder
    // that cannot be opened gives the end iterator at once, so ec has to be looked at after the
    // loop to tell that from an empty folder.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string name = fs::relative(it->path(), root).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::ifstream in(it->path(), std::ios::binary);
        podwriter::PodEntry e;
        e.name = name;
        e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(e));
    }
    if (ec) {
        fprintf(stderr, "podtool: can't read %s: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    // Directory iteration has no fixed order, so sorting makes the entry order repeatable. The
    // comparison is by byte: "B.txt" comes before "a.txt".
    std::sort(entries.begin(), entries.end(),
              [](const podwriter::PodEntry& a, const podwriter::PodEntry& b) { return a.name < b.name; });
    std::vector<uint8_t> bytes;
    std::string error;
    if (!podwriter::writePod(format, entries, comment, &bytes, &error)) {
        fprintf(stderr, "podtool: %s\n", error.c_str());
        return 1;
    }
    // A bare file name has an empty parent path, and any error here is left for fopen to show.
    fs::create_directories(fs::path(rest[0]).parent_path(), ec);
    FILE* f = fopen(rest[0].c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "podtool: can't write %s\n", rest[0].c_str());
        return 1;
    }
    return 0;
}
