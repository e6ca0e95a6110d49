// The mission writer's blocks of the armed hazards: a drone's path points
// written as the count its description gives, each set by "pathPoint#N", a
// count past ten bounded, and an emplacement's and a built-in turret's
// quoted keys.
#include <gtest/gtest.h>

#include <string>

#include "objects/envobstacle/envobstacle.h"
#include "tests/objects/written_block.h"

namespace {

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The value written on the first line of a description, blanks trimmed.
std::string valueOf(const std::string& text, const std::string& key) {
    const size_t at = text.find("// " + key + "\n");
    if (at == std::string::npos) return "";
    const size_t start = text.rfind('\n', at) + 1;
    std::string v = text.substr(start, at - start);
    v.erase(0, v.find_first_not_of(" \t"));
    v.erase(v.find_last_not_of(" \t") + 1);
    return v;
}

TEST(HazardBlocks, ADronesPathPointsAreWrittenAsManyAsItsCountSaysAndSetOneByOne) {
    const std::string block = objtest::writtenActorBlock(
        "mission m\nset demo\n"
        "actor CWayPoint \"p1\"\nactor CWayPoint \"p2\"\nactor CWayPoint \"p3\"\n"
        "actor CEnvObstacle \"drone\"\n"
        "    property numPoints 3\n"
        "    property pathPoint#1 \"p1\"\n"
        "    property pathPoint#2 \"p2\"\n"
        "    property pathPoint#3 \"p3\"\n");
    const std::string drone = block.substr(block.find("CEnvObstacle"));
    EXPECT_EQ(countOf(drone, "// pathPoint\n"), 3);
    EXPECT_NE(drone.find("\"p2\""), std::string::npos);
    EXPECT_EQ(valueOf(drone, "numPoints"), "3");
}

TEST(HazardBlocks, ACountPastTenWritesTheTenPointsADroneHolds) {
    const std::string block = objtest::writtenActorBlock(
        "mission m\nset demo\nactor CEnvObstacle \"drone\"\n    property numPoints 14\n");
    EXPECT_EQ(countOf(block, "// pathPoint\n"), CEnvObstacle::kMaxPathPoints);
}

TEST(HazardBlocks, TheTurretsKeysWithBlanksAreSetQuoted) {
    const std::string block = objtest::writtenActorBlock(
        "mission m\nset demo\nactor CEnvTurret \"gun\"\n    property \"Fire Rate\" 10\n    property type 1\n"
        "actor CTurret \"sentry\"\n    property turretTargettingParam 1\n    property maxAmmoCount 6\n");
    EXPECT_EQ(std::stof(valueOf(block, "Fire Rate")), 10.0f);
    EXPECT_EQ(valueOf(block, "maxAmmoCount"), "6");
}

}  // namespace
