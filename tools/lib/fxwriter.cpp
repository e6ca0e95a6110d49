// Writer of effect files and reader of their descriptions (see fxwriter.h).
#include "tools/lib/fxwriter.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "tools/lib/textdesc.h"

namespace fx {

namespace {

// Converts effects between three texts: it reads the line-based description into an Effect and
// writes an Effect in the current or the legacy form. parseEffectText handles the effect-wide
// statements itself and sends other words through a table of setters, which fill the system added
// last. write picks the form; both writers walk the systems in order and share the number, vector
// and colour formatting, differing in separators, labels and the fields they include. The writers
// do not check values, while the setters check the syntax of what they read.
constexpr double kDegreesToRadians = 0.017453292;

// The shortest text that reads back as the same float.
std::string number(float f) {
    // Nine significant digits identify a float, so the loop ends with an exact text for finite
    // values. 0.1 stops at one digit; a third needs eight, 0.33333334. The %g format may choose an
    // exponent: 100 becomes 1e+02 and 150 becomes 1.5e+02. A NaN compares unequal to itself and
    // simply keeps the nine-digit attempt.
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, double(f));
        if (strtof(text, nullptr) == f) break;
    }
    return text;
}

// The separator is the caller's because the current form joins with commas and the legacy form
// with blanks.
std::string vector(const Vec& v, const char* separator) {
    return number(v.x) + separator + number(v.y) + separator + number(v.z);
}

// Alpha goes first, the order in which the description's colours are read too.
std::string colour(const Colour& c, const char* separator) {
    return std::to_string(c.a) + separator + std::to_string(c.r) + separator + std::to_string(c.g) + separator +
           std::to_string(c.b);
}

// --- the current form ---------------------------------------------------------------------

struct CurrentWriter {
    // Text gathered so far. The value overloads format by the field's type and end in the string
    // overload, so changing a field from int to float also changes how it is written, for example
    // 100 to 1e+02.
    std::string out;
    void value(const char* label, const std::string& text) {
        out += label;
        out += ":\n";
        out += text;
        out += "\n";
    }
    void value(const char* label, float f) { value(label, number(f)); }
    void value(const char* label, int i) { value(label, std::to_string(i)); }
    void value(const char* label, const Vec& v) { value(label, vector(v, ",")); }
    void value(const char* label, const Colour& c) { value(label, colour(c, ",")); }
};

// Writes one block. The order of the calls is the order of the values in the file and differs from
// the order of the members in System, so a new field has to be placed by the format and not by the
// struct.
void writeCurrentSystem(CurrentWriter& w, const System& s, size_t index) {
    w.out += "----------------------------------------\n";
    w.out += "System " + std::to_string(index) + "\n";
    // The version stands alone without a label line, unlike the values after it.
    w.out += std::to_string(s.version) + "\n";
    w.value("Name", s.Name);
    w.value("ShapeType", s.ShapeType);
    w.value("TextureFilename", s.TextureFilename);
    w.value("Origin", s.Origin);
    w.value("AttractPoint", s.AttractPoint);
    w.value("Velocity", s.Velocity);
    w.value("Force", s.Force);
    w.value("Direction", s.Direction);
    w.value("Acceleration", s.Acceleration);
    w.value("Frequency", s.Frequency);
    w.value("EmitAngles", s.EmitAngles);
    w.value("Rate", s.Rate);
    w.value("StartSize", s.StartSize);
    w.value("SizeVar", s.SizeVar);
    w.value("EndSize", s.EndSize);
    w.value("Life", s.Life);
    w.value("LifeVar", s.LifeVar);
    w.value("StartColor", s.StartColor);
    w.value("EndColor", s.EndColor);
    w.value("CeilingColor", s.CeilingColor);
    w.value("Speed", s.Speed);
    w.value("SpeedVar", s.SpeedVar);
    w.value("AttractFlag", s.AttractFlag);
    w.value("AttractStrength", s.AttractStrength);
    w.value("AttachFlag", s.AttachFlag);
    w.value("PulseFlag", s.PulseFlag);
    w.value("PulseTimer", s.PulseTimer);
    // Below version 5 the radius is a value of its own and falls back to ShapeSize.x: an unset
    // radius with a ShapeSize of 2,1,1 writes 2. From version 5 it is left out even when set, and
    // ShapeSize comes before ShapeRadiusVar.
    if (s.version < 5) {
        w.value("ShapeRadius", s.ShapeRadius.value_or(s.ShapeSize.x));
        w.value("ShapeRadiusVar", s.ShapeRadiusVar);
        w.value("ShapeSize", s.ShapeSize);
    } else {
        w.value("ShapeSize", s.ShapeSize);
        w.value("ShapeRadiusVar", s.ShapeRadiusVar);
    }
    w.value("Spin", s.Spin);
    w.value("SpinVar", s.SpinVar);
    w.value("BlendMode", s.BlendMode);
    w.value("UseCollision", s.UseCollision);
    w.value("Anchored", s.Anchored);
    w.value("Rotation", s.Rotation);
    w.value("AnimatedTex", s.AnimatedTex);
    w.value("FramesPerSec", s.FramesPerSec);
    w.value("FrameSize", s.FrameSize);
    w.value("NumFrames", s.NumFrames);
    if (s.version >= 4) w.value("RotationVar", s.RotationVar);
}

// Writes the header and then the blocks. The title and the version take the first two lines,
// without labels.
std::string writeCurrent(const Effect& e) {
    CurrentWriter w;
    w.out = e.title + "\n" + std::to_string(e.version) + "\n";
    // A given count replaces the real number in the header only; the loop below still writes all
    // systems. With count 5 and two systems the file says 5 and holds two blocks.
    w.value("Number of systems", e.count.value_or(int(e.systems.size())));
    // The test is for exactly 2, so another version number leaves the flag out.
    if (e.version == 2) w.value("Render before HDR", e.renderBeforeHDR);
    w.out += "Systems:\n";
    for (size_t i = 0; i < e.systems.size(); ++i) writeCurrentSystem(w, e.systems[i], i);
    return w.out;
}

// --- the legacy form ----------------------------------------------------------------------

struct LegacyWriter {
    // Text gathered so far, as Key=value lines; the typed overloads end in the string one.
    std::string out;
    void key(const char* k, const std::string& text) { out += std::string(k) + "=" + text + "\n"; }
    void key(const char* k, float f) { key(k, number(f)); }
    void key(const char* k, int i) { key(k, std::to_string(i)); }
    void key(const char* k, const Vec& v) { key(k, vector(v, " ")); }
    void key(const char* k, const Colour& c) { key(k, colour(c, " ")); }
    // Converts radians to degrees, dividing in double and rounding to float at the end: 1.5708
    // comes out near 90. It is meant for angle fields; the plain key overload writes a vector
    // unchanged.
    void degrees(const char* k, const Vec& v) {
        key(k, Vec{float(v.x / kDegreesToRadians), float(v.y / kDegreesToRadians), float(v.z / kDegreesToRadians)});
    }
};

// Writes the title as a comment, two header keys and one block per system. System::version plays
// no part here; the effect's version decides.
std::string writeLegacy(const Effect& e) {
    LegacyWriter w;
    w.out = "// " + e.title + "\n";
    w.key("version", e.version);
    w.key("numSystems", e.count.value_or(int(e.systems.size())));
    for (const System& s : e.systems) {
        w.out += "BEGINSYSTEM()\n";
        w.key("Name", s.Name);
        w.key("TextureFilename", s.TextureFilename);
        w.key("ShapeType", s.ShapeType);
        // Types 2 and 4 write three sizes. The others write ShapeSize.x under the radius key, and
        // the optional ShapeRadius is not consulted.
        if (s.ShapeType == 2 || s.ShapeType == 4) w.key("ShapeSize", s.ShapeSize);
        else w.key("ShapeRadius", s.ShapeSize.x);
        w.key("ShapeRadiusVar", s.ShapeRadiusVar);
        w.key("Origin", s.Origin);
        w.key("Velocity", s.Velocity);
        w.key("Force", s.Force);
        w.key("Direction", s.Direction);
        w.degrees("EmitAngles", s.EmitAngles);
        w.degrees("Frequency", s.Frequency);
        w.key("StartColor", s.StartColor);
        w.key("EndColor", s.EndColor);
        w.key("CeilingColor", s.CeilingColor);
        // The cast picks the integer overload and drops the fraction: 99.9 gives 99, and 100 is
        // written as 100 and not as 1e+02.
        w.key("Rate", int(s.Rate));
        w.key("StartSize", s.StartSize);
        w.key("EndSize", s.EndSize);
        w.key("SizeVar", s.SizeVar);
        w.key("Speed", s.Speed);
        w.key("SpeedVar", s.SpeedVar);
        w.key("Life", s.Life);
        w.key("LifeVar", s.LifeVar);
        w.key("Spin", s.Spin);
        w.key("SpinVar", s.SpinVar);
        w.key("PulseTimer", s.PulseTimer);
        w.key("AttractFlag", s.AttractFlag);
        w.key("AttractPoint", s.AttractPoint);
        w.key("AttractStrength", s.AttractStrength);
        w.key("AttachFlag", s.AttachFlag);
        w.key("BlendMode", s.BlendMode);
        w.key("UseCollision", s.UseCollision);
        w.key("Anchored", s.Anchored);
        if (e.version >= 2) {
            w.key("AnimatedTex", s.AnimatedTex);
            w.key("FramesPerSec", s.FramesPerSec);
            w.key("FrameSize", s.FrameSize);
            w.key("NumFrames", s.NumFrames);
        }
        w.out += "ENDSYSTEM()\n";
    }
    return w.out;
}

// --- the description --------------------------------------------------------------------

using Setter = std::function<bool(System&, std::istringstream&, const std::string& rest)>;

// Takes a whole blank-separated word and converts it, so that a word such as 1.5abc reaches the
// converter in one piece instead of being split by the stream.
bool readFloat(std::istringstream& in, float* v) {
    std::string word;
    return in >> word && textdesc::toFloat(word, v);
}

// v is written only after a successful conversion, so a default survives a bad word.
bool readInt(std::istringstream& in, int* v) {
    std::string word;
    int32_t n = 0;
    if (!(in >> word) || !textdesc::toInt(word, &n)) return false;
    *v = n;
    return true;
}

// Consumes a word when there is one, so it has to come after the last value has been read.
bool noMore(std::istringstream& in) {
    std::string extra;
    return !(in >> extra);
}

// An integer that may end the line: true when there is none (v unchanged) or
// it is the line's last word.
bool optionalInt(std::istringstream& in, int* v) {
    std::string word;
    if (!(in >> word)) return true;
    int32_t n = 0;
    if (!textdesc::toInt(word, &n) || !noMore(in)) return false;
    *v = n;
    return true;
}

// Returns a setter bound to one member of System. It asks for exactly one number: a missing, bad
// or extra word makes it return false.
Setter floatField(float System::*field) {
    return [field](System& s, std::istringstream& in, const std::string&) {
        return readFloat(in, &(s.*field)) && noMore(in);
    };
}

Setter intField(int System::*field) {
    return [field](System& s, std::istringstream& in, const std::string&) {
        return readInt(in, &(s.*field)) && noMore(in);
    };
}

// The three parts are stored as they are read, so a failure at the third leaves the first two
// changed; the parser then gives up with an error.
Setter vecField(Vec System::*field) {
    return [field](System& s, std::istringstream& in, const std::string&) {
        Vec& v = s.*field;
        return readFloat(in, &v.x) && readFloat(in, &v.y) && readFloat(in, &v.z) && noMore(in);
    };
}

Setter colourField(Colour System::*field) {
    return [field](System& s, std::istringstream& in, const std::string&) {
        Colour& c = s.*field;
        return readInt(in, &c.a) && readInt(in, &c.r) && readInt(in, &c.g) && readInt(in, &c.b) && noMore(in);
    };
}

// Uses the trimmed rest of the line rather than the stream, so blanks inside a name survive. It
// accepts 1 to 63 characters.
Setter textField(std::string System::*field) {
    return [field](System& s, std::istringstream&, const std::string& rest) {
        if (rest.empty() || rest.size() > 63) return false;
        s.*field = rest;
        return true;
    };
}

// Statement word to setter, built at the first call and shared afterwards. Lookup is
// case-sensitive. A new System field can be described once it has a row here, and the writers need
// their own line for it.
const std::map<std::string, Setter>& fields() {
    static const std::map<std::string, Setter> table = {
        {"Name", textField(&System::Name)},
        {"TextureFilename", textField(&System::TextureFilename)},
        {"ShapeType", intField(&System::ShapeType)},
        {"BlendMode", intField(&System::BlendMode)},
        {"ShapeSize", vecField(&System::ShapeSize)},
        {"ShapeRadius",
         [](System& s, std::istringstream& in, const std::string&) {
             // ShapeRadius is an optional, which floatField can't bind to. Reading into a local
             // first means that it becomes set only by a valid value.
             float r = 0;
             if (!readFloat(in, &r) || !noMore(in)) return false;
             s.ShapeRadius = r;
             return true;
         }},
        {"ShapeRadiusVar", floatField(&System::ShapeRadiusVar)},
        {"Origin", vecField(&System::Origin)},
        {"Velocity", vecField(&System::Velocity)},
        {"Force", vecField(&System::Force)},
        {"Direction", vecField(&System::Direction)},
        {"Acceleration", vecField(&System::Acceleration)},
        {"Frequency", vecField(&System::Frequency)},
        {"EmitAngles", vecField(&System::EmitAngles)},
        {"Rate", floatField(&System::Rate)},
        {"PulseFlag", intField(&System::PulseFlag)},
        {"PulseTimer", floatField(&System::PulseTimer)},
        {"Life", floatField(&System::Life)},
        {"LifeVar", floatField(&System::LifeVar)},
        {"StartSize", floatField(&System::StartSize)},
        {"SizeVar", floatField(&System::SizeVar)},
        {"EndSize", floatField(&System::EndSize)},
        {"StartColor", colourField(&System::StartColor)},
        {"EndColor", colourField(&System::EndColor)},
        {"CeilingColor", colourField(&System::CeilingColor)},
        {"Speed", floatField(&System::Speed)},
        {"SpeedVar", floatField(&System::SpeedVar)},
        {"AttractFlag", intField(&System::AttractFlag)},
        {"AttractPoint", vecField(&System::AttractPoint)},
        {"AttractStrength", floatField(&System::AttractStrength)},
        {"AttachFlag", intField(&System::AttachFlag)},
        {"Spin", floatField(&System::Spin)},
        {"SpinVar", floatField(&System::SpinVar)},
        {"UseCollision", intField(&System::UseCollision)},
        {"Anchored", intField(&System::Anchored)},
        {"Rotation", floatField(&System::Rotation)},
        {"RotationVar", floatField(&System::RotationVar)},
        {"AnimatedTex", intField(&System::AnimatedTex)},
        {"FramesPerSec", floatField(&System::FramesPerSec)},
        {"FrameSize", floatField(&System::FrameSize)},
        {"NumFrames", intField(&System::NumFrames)},
    };
    return table;
}

// The rest of a statement's line without the blanks around it.
std::string restOf(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    // For two blanks, "my smoke" and one blank, a is 2 and b is 9, so 8 characters are kept. A
    // blank line has no a and gives an empty string.
    const size_t a = rest.find_first_not_of(" \t\r"), b = rest.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : rest.substr(a, b - a + 1);
}

}  // namespace

std::string write(const Effect& effect) {
    return effect.form == Form::Legacy ? writeLegacy(effect) : writeCurrent(effect);
}

// Starts from a default Effect and applies the statements in order. On false, out holds what was
// read before the bad line.
bool parseEffectText(const std::string& text, Effect* out, std::string* error) {
    *out = Effect();
    textdesc::CReader reader(text);
    std::string word;
    std::istringstream rest;
    int line = 0;
    while (reader.next(&word, &rest, &line)) {
        if (word == "form") {
            std::string form;
            rest >> form;
            if (form == "current") out->form = Form::Current;
            else if (form == "legacy") out->form = Form::Legacy;
            else return textdesc::fail(error, line, "form is current or legacy");
            // Without a number the version stays as it was: 2 by default, or the value of an
            // earlier form statement.
            if (!optionalInt(rest, &out->version)) return textdesc::fail(error, line, "bad version");
        } else if (word == "count") {
            int n = 0;
            // No range is checked, so a count that disagrees with the systems passes through to
            // the writer.
            if (!readInt(rest, &n) || !noMore(rest)) return textdesc::fail(error, line, "bad count");
            out->count = n;
        } else if (word == "beforehdr") {
            if (!readInt(rest, &out->renderBeforeHDR) || !noMore(rest))
                return textdesc::fail(error, line, "beforehdr is 0 or 1");
        } else if (word == "title") {
            out->title = restOf(rest);
        } else if (word == "system") {
            // The new system starts with the defaults and becomes the target of the field
            // statements up to the next system line.
            System s;
            if (!optionalInt(rest, &s.version)) return textdesc::fail(error, line, "bad system version");
            out->systems.push_back(s);
        } else {
            const auto f = fields().find(word);
            if (f == fields().end()) return textdesc::fail(error, line, "unknown statement '" + word + "'");
            // Without this test back() below would be called on an empty vector.
            if (out->systems.empty()) return textdesc::fail(error, line, word + " before any system");
            const std::string value = restOf(rest);
            // The setter gets the same text twice, as a stream for numbers and whole for names; it
            // uses the one that suits its field.
            std::istringstream numbers(value);
            if (!f->second(out->systems.back(), numbers, value))
                return textdesc::fail(error, line, "bad value for " + word);
        }
    }
    return true;
}

}  // namespace fx
