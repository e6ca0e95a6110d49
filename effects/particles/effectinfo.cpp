// Reading an effect file in either form (see effectinfo.h).
#include "effects/particles/effectinfo.h"

#include <cstring>

#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"

namespace {

// A legacy line is read up to 80 characters; the rest of a longer one is
// dropped.
constexpr int kLegacyLineSize = 81;

// Clamps a count from a file to the array: -1 gives 0 and 7 gives 5, so loops over systemCount
// stay inside systems.
int keptSystemCount(int count) { return count < 0 ? 0 : count > kMaxEffectSystems ? kMaxEffectSystems : count; }

void openOrDie(CInStreamFile& in, const char* fileName) {
    if (!in.open("data", fileName, FILE_MODE_TEXT)) GTFO("CEffect::load - Can't open : %s", fileName);
}

}  // namespace

// The empty name is what marks the entry as free to cacheEffect.
void CEffectInfo::reset() {
    name[0] = 0;
    systemCount = 0;
    renderBeforeHDR = 1;
    for (SPtclSysInfo& s : systems) s.reset();
}

// Does not reset the entry itself; cacheEffect does so beforehand, and values the file leaves out
// rely on that.
bool CEffectInfo::load(const char* fileName) {
    CInStreamFile in;
    openOrDie(in, fileName);
    // The second line holds the header version of the current form: an
    // integer 0, 1 or 2 (blanks before it and anything after it aside).
    char line[kLegacyLineSize] = "";
    in.skipLine(1);
    in.getLine(line, sizeof line);
    const char* digits = line;
    while (*digits == ' ' || *digits == '\t') ++digits;
    if (*digits == '+' || *digits == '-') ++digits;
    // A second line such as "numSystems=2" has no leading digit and gives -1, which selects the
    // legacy form, as does a number outside 0 to 2.
    const int version = *digits >= '0' && *digits <= '9' ? ptclSysLeadingInt(line) : -1;
    if (version >= 0 && version <= 2) {
        loadCurrent(in, version);
        in.close();
        return true;
    }
    // Two lines are already consumed and a legacy file may hold keys in them, so it is opened
    // again from the start.
    in.close();
    openOrDie(in, fileName);
    const bool ok = loadLegacy(in);
    in.close();
    return ok;
}

void CEffectInfo::loadCurrent(CInStream& in, int headerVersion) {
    in.skipLine(1);
    int count = 0;
    // An unreadable count leaves systemCount as it was, 0 after a reset.
    if (in.scanf("%d\n", &count) == 1) systemCount = keptSystemCount(count);
    if (headerVersion == 2) {
        in.skipLine(1);
        int flag = 1;
        if (in.scanf("%d\n", &flag) == 1) renderBeforeHDR = flag;
    }
    in.skipLine(1);
    // The blocks follow one another in the stream; those past the fifth are not read.
    for (int i = 0; i < systemCount; ++i) systems[i].loadText(in);
}

bool CEffectInfo::loadLegacy(CInStream& in) {
    for (SPtclSysInfo& s : systems) s.reset();
    int version = 0, completed = 0;
    bool lastWasEnd = false;
    systemCount = 0;
    char line[kLegacyLineSize];
    for (;;) {
        const int n = in.getLine(line, sizeof line);
        if (n < 0) break;
        if (line[0] == '/' || line[0] == 0) continue;
        char* value = strchr(line, '=');
        // Cuts the line at the first '=': "Speed=4" becomes key "Speed" and value "4". Without '='
        // value stays null, which the two block tags require.
        if (value) *value++ = 0;
        const char* key = line;
        if (strcmp(key, "version") == 0) {
            // Zero means not yet set, so "version=0" does not count and a later version line can
            // still supply it.
            if (version == 0 && value && value[0]) version = ptclSysLeadingInt(value);
            continue;
        }
        if (strcmp(key, "numSystems") == 0) {
            if (systemCount == 0 && value && value[0]) systemCount = keptSystemCount(ptclSysLeadingInt(value));
            continue;
        }
        if (version == 0) {
            debugPrint("PARTICLE MANAGER: No version specified! Load Failed...");
            return false;
        }
        if (systemCount == 0) {
            debugPrint("PARTICLE MANAGER: Number of systems to load not specified! Load Failed...");
            return false;
        }
        // Keeps completed a valid index into systems; leaving the loop with five complete also
        // passes the end check below.
        if (completed >= kMaxEffectSystems) {
            debugPrintf("PARTICLE MANAGER: Trying to load too many systems! Stopped at %d.\n", kMaxEffectSystems);
            break;
        }
        if (!value && strcmp(key, "BEGINSYSTEM()") == 0) {
            // Keys met before this tag went into the same slot and are wiped here.
            systems[completed].reset();
            lastWasEnd = false;
        } else if (!value && strcmp(key, "ENDSYSTEM()") == 0) {
            ++completed;
            lastWasEnd = true;
        } else {
            systems[completed].storeLegacyKey(key, value, version);
        }
    }
    if (completed < kMaxEffectSystems && !lastWasEnd) {
        debugPrint("PARTICLE MANAGER: No ENDSYSTEM() tag found! Load fail...\n");
        return false;
    }
    // Goes by the declared count, not the blocks found: with numSystems=3 and two blocks, the
    // third system stays in use at its defaults.
    for (int i = 0; i < systemCount; ++i) systems[i].slam();
    return true;
}
