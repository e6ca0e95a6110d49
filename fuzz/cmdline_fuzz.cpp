// The command line: an input is the program's arguments, one after each NUL
// byte, then after the separator line the text of a controller-input or
// drive script. Every value of an option that names a file or a folder is
// replaced by the scratch disc's own (its folder, or the script written
// there), so that no input reads the host's files; the arguments are parsed
// as the program parses them at start, and the options are put back after.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "platform/host/drive_script.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"

namespace {

constexpr size_t kMaxInput = 1 << 12;
constexpr size_t kMaxArguments = 64;

bool takesFolder(const std::string& option) {
    return option == "--disc" || option == "--dump-frames" || option == "--card-a" || option == "--card-b";
}
bool takesScript(const std::string& option) { return option == "--input" || option == "--drive"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::vector<uint8_t>> parts = fuzz::split(data, size, 2);
    fuzz::putFile("fuzz_script.txt", parts[1]);
    const std::string scriptPath = fuzz::discRoot() + "/fuzz_script.txt";
    const std::string audioPath = fuzz::discRoot() + "/fuzz_audio.wav";

    std::vector<std::string> args = {"quillor"};
    std::string current;
    for (uint8_t b : parts[0]) {
        if (b == 0) {
            if (args.size() < kMaxArguments) args.push_back(current);
            current.clear();
        } else {
            current += char(b);
        }
    }
    if (!current.empty() && args.size() < kMaxArguments) args.push_back(current);
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (takesFolder(args[i])) args[i + 1] = fuzz::discRoot();
        else if (takesScript(args[i])) args[i + 1] = scriptPath;
        else if (args[i] == "--audio-out") args[i + 1] = audioPath;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const HostOptions saved = hostOptions();
    std::string error;
    (void)hostParseCommandLine(int(args.size()), argv.data(), &error);
    hostOptions() = saved;
    inputScriptClear();
    driveScriptClear();
    return 0;
}
