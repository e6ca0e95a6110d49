// The surface codes of the ground types.
#include "world/ground/groundtype.h"

namespace {

// Looks up a surface code by position, so type 5 gives "mt" and an entry inserted midway would
// shift every later type.
const char* const kCodes[] = {
    "df", "no", "ct", "dt", "dt", "mt", "wt", "wd", "mb", "dt",
    "cp", "bd", "gl", "gr", "dt", "df", "dt", "sn", "ra",
};
constexpr int kCodeCount = int(sizeof kCodes / sizeof kCodes[0]);

}  // namespace

const char* getGroundTypeCode(int groundType) {
    if (groundType < 0 || groundType >= kCodeCount) return "df";
    return kCodes[groundType];
}
