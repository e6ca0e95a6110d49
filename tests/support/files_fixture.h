// Test fixture of the file modules: a scratch disc folder that the DVD
// stand-in indexes in place of the demo disc while a test runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "runtime/files/pod.h"

class ScratchDisc {
public:
    ScratchDisc() {
        OSInit();  // stream buffers come from the game heap
        char pattern[] = "/tmp/quillor-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "/tmp/quillor-files-failed";
        savedDisc = hostOptions().discDir;
        hostOptions().discDir = root;
        DVDInit();
    }
    ~ScratchDisc() {
        hostOptions().discDir = savedDisc;
        DVDInit();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ScratchDisc(const ScratchDisc&) = delete;
    ScratchDisc& operator=(const ScratchDisc&) = delete;

    // Writes a file (folders made as needed; "\" and "/" both separate) and
    // indexes the disc again.
    void put(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::string rel = name;
        for (char& c : rel)
            if (c == '\\') c = '/';
        std::filesystem::path path = std::filesystem::path(root) / rel;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        DVDInit();
    }
    void put(const std::string& name, const std::string& text) {
        put(name, std::vector<unsigned char>(text.begin(), text.end()));
    }
    void remove(const std::string& name) {
        std::string rel = name;
        for (char& c : rel)
            if (c == '\\') c = '/';
        std::filesystem::remove(std::filesystem::path(root) / rel);
        DVDInit();
    }

    std::string root;

private:
    std::string savedDisc;
};

// The lookup hooks of the start-up order: pods first, then loose disc files.
// Installed once per test process (with no pod mounted the lookup is that of
// the loose files alone).
inline void installLookupHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    addGetFileInfoHook(getFileInfoPod);
    addGetFileInfoHook(getLocalFileInfo);
}
