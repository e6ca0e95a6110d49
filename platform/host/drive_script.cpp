// The --drive script: disc-drive states for given reads or status polls.
//
//   read N STATE [POLLS]   the N-th read request (from 1) sees STATE for
//                          POLLS status polls (default 1), then goes on
//   poll N STATE [POLLS]   from the N-th status poll (from 1) the drive
//                          reports STATE for POLLS polls
//   always STATE           the drive reports STATE for the whole run
// STATE is no-disc, cover-open, wrong-disc, retry or fatal; fatal takes no
// poll count and stays for good.
#include "platform/host/drive_script.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/host/script_parse.h"

namespace {

// One "read" or "poll" line of the script. The number n counts from 1 and is compared for equality
// with the matching counter, and polls is at least 1; for fatal it stays 1 and activate ignores
// it.
struct Event {
    bool onRead;  // counts reads, else status polls
    u64 n;
    s32 state;
    s64 polls;
};

std::vector<Event>* scriptEvents = nullptr;  // never destroyed
// DVD_STATE_END stands for "nothing scripted" here and in activeState, so it is also what a poll
// returns when no state applies.
s32 alwaysState = DVD_STATE_END;
u64 readCount = 0, pollCount = 0;
s32 activeState = DVD_STATE_END;
// Polls that activeState still has to be seen by; it has a meaning only while activeState is not
// DVD_STATE_END.
s64 remaining = 0;
// Kept apart from activeState because it has no countdown: once set, only resetState clears it.
bool fatalSeen = false;

struct StateName {
    const char* name;
    s32 state;
};
const StateName kStates[] = {
    {"no-disc", DVD_STATE_NO_DISK},   {"cover-open", DVD_STATE_COVER_OPEN},
    {"wrong-disc", DVD_STATE_WRONG_DISK}, {"retry", DVD_STATE_RETRY},
    {"fatal", DVD_STATE_FATAL_ERROR},
};

// Leaves the events themselves alone, so callers empty scriptEvents as well. Zeroing the counters
// makes the numbers in the next script count from its own start.
void resetState() {
    alwaysState = DVD_STATE_END;
    readCount = pollCount = 0;
    activeState = DVD_STATE_END;
    remaining = 0;
    fatalSeen = false;
}

// The digits are checked first because strtoull would take leading blanks and signs, and would
// turn "-1" into a huge value. Empty text, "0", "+3" and numbers above max or out of range all
// fail, and *out is then left as it was.
bool parseCount(const char* text, u64 max, u64* out) {
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    errno = 0;
    unsigned long long v = strtoull(text, nullptr, 10);
    if (errno || v < 1 || v > max) return false;
    *out = v;
    return true;
}

// A new timed state replaces the running one together with what was left of its count; states do
// not stack. Fatal leaves the timed state in place but hides it.
void activate(s32 state, s64 polls) {
    if (state == DVD_STATE_FATAL_ERROR) {
        fatalSeen = true;
        return;
    }
    activeState = state;
    remaining = polls;
}

// Events are stored as the lines are read, and the first bad line empties everything again. The
// previous script is dropped at the start, so a failed parse leaves no scripted state at all.
bool parseLines(const std::string& text, const char* fileName, std::string* error) {
    HostScope scope;
    if (!scriptEvents) scriptEvents = new std::vector<Event>;
    scriptEvents->clear();
    resetState();
    // Held locally until the whole text is accepted; it also tells a second 'always' line from the
    // first.
    s32 always = DVD_STATE_END;
    ScriptLines lines(text);
    std::vector<std::string> words;
    while (lines.next(&words)) {
        auto fail = [&](const std::string& problem) {
            if (error) *error = lines.problem(fileName, problem);
            scriptEvents->clear();
            resetState();
            return false;
        };
        auto stateOf = [&](const std::string& name, s32* out) {
            for (const StateName& s : kStates)
                if (name == s.name) {
                    *out = s.state;
                    return true;
                }
            return false;
        };
        const char* kStateList = " (no-disc, cover-open, wrong-disc, retry or fatal)";

        // Reads words[0] unchecked, so ScriptLines::next has to deliver at least one word whenever
        // it returns true.
        const std::string& cmd = words[0];
        if (cmd == "always") {
            if (words.size() != 2) return fail("'always' takes one drive state");
            s32 state;
            if (!stateOf(words[1], &state)) return fail("unknown drive state '" + words[1] + "'" + kStateList);
            if (always != DVD_STATE_END) return fail("a second 'always' line");
            always = state;
            continue;
        }
        if (cmd != "read" && cmd != "poll")
            return fail("unknown command '" + cmd + "' (read, poll or always)");
        if (words.size() < 3 || words.size() > 4)
            return fail("'" + cmd + "' takes a count, a drive state and an optional number of polls");
        Event e;
        e.onRead = cmd == "read";
        if (!parseCount(words[1].c_str(), ~0ull, &e.n))
            return fail("bad " + std::string(e.onRead ? "read" : "poll") + " number '" + words[1] +
                        "' (a whole number from 1)");
        if (!stateOf(words[2], &e.state)) return fail("unknown drive state '" + words[2] + "'" + kStateList);
        u64 polls = 1;
        if (words.size() == 4) {
            if (e.state == DVD_STATE_FATAL_ERROR) return fail("'fatal' stays for good and takes no number of polls");
            // The maximum is the largest s64, so the cast below cannot turn the count negative.
            if (!parseCount(words[3].c_str(), 0x7FFFFFFFFFFFFFFFull, &polls))
                return fail("bad number of polls '" + words[3] + "' (a whole number from 1)");
        }
        e.polls = static_cast<s64>(polls);
        scriptEvents->push_back(e);
    }
    alwaysState = always;
    return true;
}

}  // namespace

bool driveScriptParse(const std::string& text, std::string* error) {
    return parseLines(text, "drive script", error);
}

bool driveScriptLoad(const char* path, std::string* error) {
    HostScope scope;
    std::string text;
    // An unreadable file ends like a bad script: the old one is dropped too, not kept running.
    if (!scriptReadFile(path, &text, error)) {
        driveScriptClear();
        return false;
    }
    return parseLines(text, path, error);
}

void driveScriptClear() {
    if (scriptEvents) scriptEvents->clear();
    resetState();
}

void driveScriptOnRead() {
    // Counted even without a script. With "read 2 retry 3" the second read sets remaining to 3,
    // and the next three polls see retry. If several lines name the same read, the last timed one
    // wins.
    ++readCount;
    if (!scriptEvents) return;
    for (const Event& e : *scriptEvents)
        if (e.onRead && e.n == readCount) activate(e.state, e.polls);
}

s32 driveScriptOnStatusPoll() {
    // Events start before the state is looked up, so the poll that starts a state also sees it and
    // uses up one of its polls. With "poll 5 cover-open 2", polls 5 and 6 see cover-open and poll
    // 7 is back to the 'always' state or DVD_STATE_END.
    ++pollCount;
    if (scriptEvents)
        for (const Event& e : *scriptEvents)
            if (!e.onRead && e.n == pollCount) activate(e.state, e.polls);
    s32 seen = driveScriptCurrentState();
    // The countdown comes after seen is taken, so a state with one poll left is still reported by
    // this poll.
    if (!fatalSeen && activeState != DVD_STATE_END && --remaining <= 0) activeState = DVD_STATE_END;
    return seen;
}

// Order of precedence: fatal, then the timed state, then 'always'.
s32 driveScriptCurrentState() {
    if (fatalSeen) return DVD_STATE_FATAL_ERROR;
    if (activeState != DVD_STATE_END) return activeState;
    return alwaysState;
}

bool driveScriptStateEndless() {
    // A timed state hides 'always', so the answer is false until its polls have run out.
    return fatalSeen || (activeState == DVD_STATE_END && alwaysState != DVD_STATE_END);
}
