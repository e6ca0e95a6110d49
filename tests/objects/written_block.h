// The placed objects' archive tests: the first actor block of the mission
// file that the mission writer makes of a description, as the game's reader
// takes it (the text after "// actor data list"); every class the blocks use
// is left at its current file version, as the writer sets them.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/files/stream.h"
#include "tools/game/missiontext.h"

namespace objtest {

// Fails the test (and answers "") when the description does not parse or
// write.
inline std::string writtenActorBlock(const std::string& description) {
    SMissionText text;
    std::string error;
    EXPECT_TRUE(parseMissionText(description, "m.txt", &text, &error)) << error;
    COutStreamMemory file;
    EXPECT_TRUE(writeMission(text, file, &error)) << error;
    const std::string written(reinterpret_cast<const char*>(file.getBuffer()), size_t(file.tell()));
    const std::string marker = "// actor data list\n";
    const size_t at = written.find(marker);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? std::string() : written.substr(at + marker.size());
}

// The actor's record written at a version of its class and read back into
// the other actor at that version; the class's version is put back.
template <class T>
void roundTripAtVersion(T& source, T& read, int version) {
    const int saved = T::fileVersion;
    T::fileVersion = version;
    COutStreamMemory out;
    source.save(out);
    CInStreamMemory in(out.getBuffer(), out.tell());
    read.load(in);
    T::fileVersion = saved;
}

}  // namespace objtest
