// Test entry: the stand-in runs headless on the demo disc of this build.
#include <gtest/gtest.h>

#include <string>

#include "platform/dvd.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string disc = std::string(QUILLOR_BINARY_DIR) + "/disc";
    const char* hostArgs[] = {"quillor_tests", "--headless", "--disc", disc.c_str()};
    std::string error;
    if (!hostParseCommandLine(4, const_cast<char**>(hostArgs), &error)) {
        fprintf(stderr, "host set-up failed: %s\n", error.c_str());
        return 2;
    }
    // The demo disc is in the drive, so a fatal report restarts (kind 0).
    DVDInit();
    return RUN_ALL_TESTS();
}
