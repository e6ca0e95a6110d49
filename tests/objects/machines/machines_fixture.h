// Fixtures of the level machinery's tests (spinners, pendulums, platforms,
// elevators): box models put into the model manager by name, the world
// record's conditions and sounds replaced by a recorder, random draws from a
// known sequence, and the archive's text form written and read back at a
// chosen class version.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "render/model/model.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "sound/engine/soundengine.h"
#include "tests/support/debug_text.h"
#include "tests/support/model_fixture.h"
#include "tests/support/random_draws.h"
#include "tests/world/world_imports.h"
#include "tools/lib/smbwriter.h"
#include "world/actor/actor.h"

namespace machinestest {

// A sound the recorder saw start.
struct Started {
    std::string name;
    CVector at;            // the copy of the position, or the followed one at the start
    bool follows = false;  // tracked to a position
    float playbackPos = 0; // the pending start point (relative) of the options then
    int handle = 0;
    bool positioned = true;
    float volume = 1;  // of the options then
};

struct Recorder {
    std::set<std::string> active;  // conditions that hold ("true" always does)
    std::vector<Started> started;
    std::vector<std::string> raised;  // event strings raised by actors
    std::set<int> playing;
    std::vector<int> killed;
    int nextHandle = 1;
    int draw = 16383;  // the next random draw, 0..32767; -1 steps through a sequence
    int drawIndex = 0;
};
inline Recorder& recorder() {
    static Recorder r;
    return r;
}

// On a base fixture (the model tests' own, or the level tests' with a
// portal set to query).
template <class Base>
class MachinesTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        recorder() = Recorder();
        SWorldImports r = worldImports();
        r.conditionActive = [](const char* c) {
            const std::string text = c ? c : "";
            return text == "true" || recorder().active.count(text) != 0;
        };
        r.startSfxAt = [](void*, const char* sfx, const CVector& at) { return record(sfx, at, false); };
        r.startSfxFollowing = [](void*, const char* sfx, const CVector* at) { return record(sfx, *at, true); };
        r.startSfx = [](void*, const char* sfx) { return record(sfx, CVector(0, 0, 0), false, false); };
        r.isSfxActive = [](int h) { return recorder().playing.count(h) != 0; };
        r.raiseEvent = [](const char* events) { recorder().raised.push_back(events); };
        r.killSfx = [](int h) {
            recorder().killed.push_back(h);
            recorder().playing.erase(h);
        };
        setWorldImports(r);
        useRandomDraws([] {
            Recorder& rec = recorder();
            if (rec.draw >= 0) return rec.draw;
            return (rec.drawIndex++ * 7919) & 32767;
        });
        savedBase_ = CVorakActor::fileVersion;
        CVorakActor::fileVersion = 14;
    }
    void TearDown() override {
        CVorakActor::fileVersion = savedBase_;
        Base::TearDown();
    }

    // A one-part box model under a name, drawn untextured.
    static void provideBox(const char* name, float x0, float y0, float z0, float x1, float y1, float z1) {
        smb::Model m;
        m.materials.resize(1);
        smb::Part p;
        p.name = "Body";
        smb::addBox(p, x0, y0, z0, x1, y1, z1);
        m.parts = {p};
        for (smb::Material& material : m.materials) material.diffuse.clear();
        const std::vector<uint8_t> bytes = smb::writeModel(m);
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__smf(0x5F736D66, name, in);
    }
    static void setUpActor(CVorakActor& a) {
        CStrList files;
        char error[256] = "";
        a.createStatus = kCreateStatusSetUp;
        ASSERT_TRUE(a.setup(error, files)) << error;
    }
    // The block of an actor written with the class at a version.
    static std::string save(CVorakActor& a, int* classVersion, int version) {
        const int saved = *classVersion;
        *classVersion = version;
        COutStreamMemory out;
        a.save(out);
        *classVersion = saved;
        return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    }
    static void load(CVorakActor& a, const std::string& text, int* classVersion, int version) {
        const int saved = *classVersion;
        *classVersion = version;
        CInStreamMemory in(text.data(), int(text.size()));
        a.load(in);
        *classVersion = saved;
    }
    // A text key of a record: a value filling its field reads, one a
    // character longer is the archive's fatal property error.
    template <class A>
    static void expectTextLimit(const std::string& text, const char* key, int field, int* classVersion,
                                int version) {
        SCOPED_TRACE(key);
        A fits;
        load(fits, withValue(text, key, "\"" + std::string(size_t(field - 1), 'x') + "\""), classVersion, version);
        A past;
        EXPECT_DEATH(load(past, withValue(text, key, "\"" + std::string(size_t(field), 'x') + "\""), classVersion,
                          version),
                     "Error loading actor property");
    }
    // How many sounds of the name started.
    static int startedCount(const std::string& name) {
        int n = 0;
        for (const auto& s : recorder().started) n += s.name == name;
        return n;
    }
    // The text with the value of the line described by key replaced.
    static std::string withValue(std::string text, const std::string& key, const std::string& value) {
        const size_t at = text.find("// " + key + "\n");
        if (at == std::string::npos) {
            ADD_FAILURE() << "no line " << key;
            return text;
        }
        const size_t start = text.rfind('\n', at) + 1;
        size_t end = text.find_last_not_of(' ', at - 1) + 1;
        size_t indent = text.find_first_not_of(' ', start);
        text.replace(indent, end - indent, value);
        return text;
    }

private:
    static int record(const char* sfx, const CVector& at, bool follows, bool positioned = true) {
        Recorder& r = recorder();
        const int handle = r.nextHandle++;
        const SfxOptions& o = sfxOptionsStack[sfxOptionsStackPtr];
        r.started.push_back({sfx, at, follows, o.playbackPos, handle, positioned, o.vol});
        r.playing.insert(handle);
        return handle;
    }
    ScopedWorldImports imports_;
    ScopedRuntimeImports draws_;
    int savedBase_ = 0;
};

using MachinesTest = MachinesTestOn<modeltest::ModelTest>;

}  // namespace machinestest
