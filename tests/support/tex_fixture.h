// Test helpers of the texture, image and font modules: a scratch disc folder
// that the disc stand-in indexes in place of the demo disc while a test runs,
// and the byte builders of tests/support/bytes.h.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "tests/support/bytes.h"

using Bytes = std::vector<unsigned char>;

class TexScratchDisc {
public:
    TexScratchDisc() {
        char pattern[] = "/tmp/quillor-tex-XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "/tmp/quillor-tex-failed";
        savedDisc = hostOptions().discDir;
        hostOptions().discDir = root;
        DVDInit();
    }
    ~TexScratchDisc() {
        hostOptions().discDir = savedDisc;
        DVDInit();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TexScratchDisc(const TexScratchDisc&) = delete;
    TexScratchDisc& operator=(const TexScratchDisc&) = delete;

    std::string path(const std::string& name) const {
        std::string rel = name;
        for (char& c : rel)
            if (c == '\\') c = '/';
        return (std::filesystem::path(root) / rel).string();
    }
    // Writes a file (folders made as needed) and indexes the disc again.
    void put(const std::string& name, const Bytes& bytes) {
        std::filesystem::path p = path(name);
        std::filesystem::create_directories(p.parent_path());
        FILE* f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        DVDInit();
    }
    void put(const std::string& name, const std::string& text) { put(name, Bytes(text.begin(), text.end())); }

    std::string root;

private:
    std::string savedDisc;
};
