// makemission: writes a mission file from a description (tools/game/
// missiontext.h), the demo disc's "world" mission among them.
//
//     makemission DESCRIPTION OUTPUT
//
// The actors are the game's own objects, written by their own archive, so
// the tool runs the console stand-in headless (its heap serves the actors).
// A bad description is reported as "FILE:LINE: reason" and exits 1; nothing
// is written then.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/host.h"
#include "platform/os/os.h"
#include "runtime/files/stream.h"
#include "system/hooks.h"
#include "tools/game/missiontext.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makemission DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "makemission: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    const std::filesystem::path output(argv[2]);
    std::error_code ec;
    std::filesystem::path folder = output.parent_path();
    if (folder.empty()) folder = ".";
    std::filesystem::create_directories(folder, ec);
    const std::string disc = folder.string();
    const char* hostArgs[] = {"makemission", "--headless", "--disc", disc.c_str(), "--arena-mb", "16"};
    std::string error;
    if (!hostParseCommandLine(6, const_cast<char**>(hostArgs), &error)) {
        fprintf(stderr, "makemission: host set-up failed: %s\n", error.c_str());
        return 2;
    }
    installSystemHooks();
    OSInit();

    const std::string name = std::filesystem::path(argv[1]).filename().string();
    SMissionText mission;
    if (!parseMissionText(text.str(), name.c_str(), &mission, &error)) {
        fprintf(stderr, "makemission: %s\n", error.c_str());
        return 1;
    }
    COutStreamMemory out;
    if (!writeMission(mission, out, &error)) {
        fprintf(stderr, "makemission: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.getBuffer()), out.getHighWater());
    if (!file.flush()) {
        fprintf(stderr, "makemission: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
