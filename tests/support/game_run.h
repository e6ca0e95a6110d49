// Runs of the game as a program of its own, for the end-to-end tests: the
// headless game with its command line, its exit status and standard error;
// the files it dumps (a frame by its number, at quarter size) read back.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/png_frame.h"

struct GameRun {
    int status = -1;  // the exit status; -1 when the game did not exit
    std::string err;  // its standard error
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// build/quillor --headless ARGS, its standard error kept in errFile.
inline GameRun runHeadlessGame(const std::string& args, const std::string& errFile) {
    const std::string cmd = gameEnvironment() + std::string(QUILLOR_BINARY_DIR) + "/quillor --headless " + args +
                            " >/dev/null 2>" + errFile;
    GameRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readWholeFile(errFile);
    return r;
}

// DIR/frame-NNNNN.png, as --dump-frames names it.
inline std::string dumpedFrameName(const std::string& dir, int frame) {
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    return dir + name;
}

// A dumped frame at quarter size; empty when it cannot be read.
inline std::vector<unsigned char> quarterOfFrame(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return {};
    return quarterSize(rgb);
}
