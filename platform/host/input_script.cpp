// The --input script: controller ports and reset switch, frame by frame.
//
// A single frame "F" sets values from that frame on; a range "F-G" sets them
// for frames F to G only. For a frame, the single-frame commands up to it are
// applied in frame order (file order within a frame), then the ranges that
// cover it in file order. Each command changes only the values it names.
#include "platform/host/input_script.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "platform/pad/pad.h"
#include "platform/host/script_parse.h"

namespace {

// Bits of Command::set, one for each group of values that a command can name. They are needed
// because zero is a real value: "buttons=none" must release the buttons, while a command that
// doesn't mention buttons must leave them as they are.
enum : u32 {
    kSetConnected = 1u << 0,
    kSetButtons = 1u << 1,
    kSetStick = 1u << 2,
    kSetCStick = 1u << 3,
    kSetTriggers = 1u << 4,
    kSetReset = 1u << 5,
};

// One parsed script line. A single frame is stored with last equal to first, so the range flag is
// what tells "5", which holds from frame 5 on, from "5-5", which covers frame 5 alone. A field in
// values counts only if its bit is in set.
struct Command {
    u64 first, last;
    bool range;
    int port;  // 0..3, or -1 for the reset switch
    u32 set;
    InputScriptPad values;
    bool resetDown;
};

struct Script {
    std::vector<Command> persistent;  // sorted by frame, file order kept
    std::vector<Command> ranges;      // file order
};

Script* loadedScript = nullptr;  // never destroyed
bool scriptActive = false;
InputScriptFrame currentFrame;
u64 frameNumber = 0;
// True while currentFrame holds the result for frameNumber. Loading or clearing a script must
// reset it, because the same frame number can then give a different state.
bool frameValid = false;

struct ButtonName {
    const char* name;
    u16 bit;
};
const ButtonName kButtons[] = {
    {"A", PAD_BUTTON_A},         {"B", PAD_BUTTON_B},         {"X", PAD_BUTTON_X},
    {"Y", PAD_BUTTON_Y},         {"START", PAD_BUTTON_START}, {"Z", PAD_TRIGGER_Z},
    {"L", PAD_TRIGGER_L},        {"R", PAD_TRIGGER_R},        {"UP", PAD_BUTTON_UP},
    {"DOWN", PAD_BUTTON_DOWN},   {"LEFT", PAD_BUTTON_LEFT},   {"RIGHT", PAD_BUTTON_RIGHT},
};

// Folds only a to upper case, so b must already be written in upper case, as the names in kButtons
// are.
bool equalsNoCase(const std::string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

// At most 19 digits are accepted: 9999999999999999999 still fits in 64 bits, so strtoull cannot
// overflow. The digit check also refuses signs and blanks, which strtoull would let through.
bool parseFrame(const std::string& text, u64* out) {
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = strtoull(text.c_str(), nullptr, 10);
    return true;
}

bool parseInt(const std::string& text, long min, long max, long* out) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // Refuses a lone sign, and caps the text at 8 characters including the sign, so the value fits
    // in a 32-bit long before the range check.
    if (i == text.size() || text.size() > 8) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    long v = strtol(text.c_str(), nullptr, 10);
    if (v < min || v > max) return false;
    *out = v;
    return true;
}

// Splits at the first comma only. With "1,2,3" the second half is "2,3", which parseInt refuses.
// If just the second half is bad, *a has already been written.
bool parsePair(const std::string& text, long min, long max, long* a, long* b) {
    size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    return parseInt(text.substr(0, comma), min, max, a) && parseInt(text.substr(comma + 1), min, max, b);
}

// Lays one command over the state built so far, so of two commands that name the same value the
// one applied later wins.
void apply(const Command& c, InputScriptFrame& f) {
    if (c.port < 0) {
        if (c.set & kSetReset) f.resetDown = c.resetDown;
        // Must return before the pad lookup, since port is -1 here and would index outside the
        // array.
        return;
    }
    InputScriptPad& p = f.pad[c.port];
    if (c.set & kSetConnected) p.connected = c.values.connected;
    if (c.set & kSetButtons) p.buttons = c.values.buttons;
    if (c.set & kSetStick) {
        p.stickX = c.values.stickX;
        p.stickY = c.values.stickY;
    }
    if (c.set & kSetCStick) {
        p.substickX = c.values.substickX;
        p.substickY = c.values.substickY;
    }
    if (c.set & kSetTriggers) {
        p.triggerLeft = c.values.triggerLeft;
        p.triggerRight = c.values.triggerRight;
    }
}

// Parses one command's words; returns an empty text or the problem.
std::string parseCommand(const std::vector<std::string>& words, Command* c) {
    // words[0] exists because ScriptLines::next() returns true only with at least one word.
    const std::string& frames = words[0];
    // A leading dash counts as the range separator, so "-5" has an empty first half and is refused
    // by parseFrame.
    size_t dash = frames.find('-');
    if (dash == std::string::npos) {
        if (!parseFrame(frames, &c->first)) return "bad frame '" + frames + "' (a frame number or FIRST-LAST)";
        c->last = c->first;
        c->range = false;
    } else {
        if (!parseFrame(frames.substr(0, dash), &c->first) || !parseFrame(frames.substr(dash + 1), &c->last))
            return "bad frame range '" + frames + "' (FIRST-LAST)";
        if (c->last < c->first) return "frame range '" + frames + "' ends before it starts";
        c->range = true;
    }
    if (words.size() < 2) return "a frame needs 'padN' or 'reset' after it";
    const std::string& target = words[1];
    c->set = 0;
    c->resetDown = false;
    if (target == "reset") {
        if (words.size() != 3 || (words[2] != "down" && words[2] != "up"))
            return "'reset' takes 'down' or 'up'";
        c->port = -1;
        c->set = kSetReset;
        c->resetDown = words[2] == "down";
        return "";
    }
    if (target.size() != 4 || target.compare(0, 3, "pad") != 0 || target[3] < '0' || target[3] > '3')
        return "unknown target '" + target + "' (pad0 to pad3 or reset)";
    c->port = target[3] - '0';
    if (words.size() < 3) return "'" + target + "' needs something to set";
    // Words are handled from left to right and a repeated key replaces the earlier value:
    // "buttons=A buttons=B" leaves B alone pressed.
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "connect" || w == "disconnect") {
            c->set |= kSetConnected;
            c->values.connected = w == "connect";
            continue;
        }
        size_t eq = w.find('=');
        if (eq == std::string::npos) return "unknown word '" + w + "'";
        std::string key = w.substr(0, eq), value = w.substr(eq + 1);
        long a = 0, b = 0;
        if (key == "buttons") {
            u16 bits = 0;
            // Both "buttons=" and "buttons=none" skip the name loop and leave bits at 0, which
            // releases every button.
            if (!value.empty() && !equalsNoCase(value, "NONE")) {
                size_t start = 0;
                // Takes one name per pass. An empty name, as after the last comma in "A,", matches
                // no table entry and is reported as unknown.
                for (;;) {
                    size_t comma = value.find(',', start);
                    std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    bool found = false;
                    for (const ButtonName& bn : kButtons)
                        if (equalsNoCase(name, bn.name)) {
                            bits |= bn.bit;
                            found = true;
                        }
                    if (!found)
                        return "unknown button '" + name +
                               "' (A, B, X, Y, START, Z, L, R, UP, DOWN, LEFT, RIGHT or none)";
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
            }
            c->set |= kSetButtons;
            // The list is the complete button state and not an addition: after "buttons=A", a
            // later "buttons=B" lets go of A.
            c->values.buttons = bits;
        } else if (key == "stick" || key == "cstick") {
            if (!parsePair(value, -128, 127, &a, &b))
                return "bad " + key + " '" + value + "' (x,y from -128 to 127)";
            if (key == "stick") {
                c->set |= kSetStick;
                // The narrowing casts keep the value, because parsePair has limited both numbers
                // to -128 to 127.
                c->values.stickX = static_cast<s8>(a);
                c->values.stickY = static_cast<s8>(b);
            } else {
                c->set |= kSetCStick;
                c->values.substickX = static_cast<s8>(a);
                c->values.substickY = static_cast<s8>(b);
            }
        } else if (key == "triggers") {
            if (!parsePair(value, 0, 255, &a, &b)) return "bad triggers '" + value + "' (l,r from 0 to 255)";
            c->set |= kSetTriggers;
            c->values.triggerLeft = static_cast<u8>(a);
            c->values.triggerRight = static_cast<u8>(b);
        } else {
            return "unknown key '" + key + "' (buttons, stick, cstick or triggers)";
        }
    }
    return "";
}

// Drops the old script first and collects the new one in a local, which is installed after the
// last line has parsed. A bad line therefore leaves no script active, neither the old one nor half
// of the new one. The host scope is declared first so that it is still open when the local vectors
// are freed.
bool parseText(const std::string& text, const char* fileName, std::string* error) {
    HostScope scope;
    inputScriptClear();
    Script script;
    ScriptLines lines(text);
    std::vector<std::string> words;
    while (lines.next(&words)) {
        Command c{};
        std::string problem = parseCommand(words, &c);
        if (!problem.empty()) {
            if (error) *error = lines.problem(fileName, problem);
            return false;
        }
        (c.range ? script.ranges : script.persistent).push_back(c);
    }
    // The sort must be stable to keep file order among commands for the same frame, and
    // inputScriptAt() relies on the order by frame to stop early.
    std::stable_sort(script.persistent.begin(), script.persistent.end(),
                     [](const Command& a, const Command& b) { return a.first < b.first; });
    if (!loadedScript) loadedScript = new Script;
    *loadedScript = std::move(script);
    scriptActive = true;
    frameValid = false;
    return true;
}

}  // namespace

bool inputScriptParse(const std::string& text, std::string* error) {
    return parseText(text, "input script", error);
}

// A file that cannot be read also clears the previous script, so a failed load has the same
// outcome whether reading or parsing failed.
bool inputScriptLoad(const char* path, std::string* error) {
    HostScope scope;
    std::string text;
    if (!scriptReadFile(path, &text, error)) {
        inputScriptClear();
        return false;
    }
    return parseText(text, path, error);
}

// Empties the vectors but keeps the Script object, which the next load reuses.
void inputScriptClear() {
    HostScope scope;
    if (loadedScript) {
        loadedScript->persistent.clear();
        loadedScript->ranges.clear();
    }
    scriptActive = false;
    frameValid = false;
}

bool inputScriptActive() { return scriptActive; }

// Rebuilds the state from the defaults (four connected, neutral pads and reset up), so frames may
// be asked for in any order. Given "10 pad0 buttons=A" and "20-29 pad0 stick=50,0", frame 25 has A
// held and the stick at 50, while frame 30 still has A but the stick back at 0. Repeated calls for
// one frame return the stored record.
const InputScriptFrame& inputScriptAt(u64 frame) {
    if (frameValid && frameNumber == frame) return currentFrame;
    InputScriptFrame f;
    if (scriptActive && loadedScript) {
        for (const Command& c : loadedScript->persistent) {
            // The list is sorted by first, so no later entry can apply either.
            if (c.first > frame) break;
            apply(c, f);
        }
        for (const Command& c : loadedScript->ranges)
            if (c.first <= frame && frame <= c.last) apply(c, f);
    }
    currentFrame = f;
    frameNumber = frame;
    frameValid = true;
    return currentFrame;
}
