// Test entry: the stand-in runs headless on the demo disc of this build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "system/hooks.h"
#include "tests/support/tex_store.h"

namespace {

// After every test: the texture system as the test found it (see
// tex_store.h), so that a test run after another in one process does not
// inherit its texture store.
class RestoreSharedState : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { texTestRestoreStore(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string disc = std::string(QUILLOR_BINARY_DIR) + "/disc";
    // Test code allocates through the game heap too: a roomier arena.
    const char* hostArgs[] = {"quillor_tests", "--headless", "--disc", disc.c_str(), "--arena-mb", "256"};
    std::string error;
    if (!hostParseCommandLine(6, const_cast<char**>(hostArgs), &error)) {
        fprintf(stderr, "host set-up failed: %s\n", error.c_str());
        return 2;
    }
    // The layers are wired as the program wires them.
    installSystemHooks();
    // The console is up, as at the program's entry (a test that needs the bare
    // stand-in sets QUILLOR_TEST_BARE_OS for the fresh process it starts),
    // and the demo disc is in the drive, so a fatal report restarts (kind 0).
    if (!getenv("QUILLOR_TEST_BARE_OS")) OSInit();
    DVDInit();
    testing::UnitTest::GetInstance()->listeners().Append(new RestoreSharedState);
    return RUN_ALL_TESTS();
}
