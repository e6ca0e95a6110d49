// The breakable props' tests' world: the machinery tests' recorder (sounds,
// events, conditions, random draws), crate models of named parts put into the
// model manager, and the props' effect calls (chunks, oil) and the world's
// debris and explosions counted.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "objects/breakable/breakable.h"
#include "world/actor/damage.h"
#include "tests/objects/machines/machines_fixture.h"

namespace breaktest {

// One explosion as the fire is asked for it.
struct Blast {
    CVector at;
    float radius, strength, third;
    int kind;
    CVector push;
};
// One throw of oil globs, or one puff of mist (count 0, no velocity).
struct Oil {
    CVector at, velocity;
    int count, kind;
};

struct Thrown {
    std::vector<CVector> chunks;  // chunk velocities
    std::vector<int> chunkFlags;
    int debris = 0;
    int splinters = 0;  // debris of kind 11
    int oil = 0;        // glob throws
    std::vector<Oil> globs, mists;
    int explosions = 0;
    std::vector<Blast> blasts;
    std::vector<std::string> effects;  // started, in order; handle = index + 1
    unsigned effectsEnded = 0;         // handles up to this one have ended
};
inline Thrown& thrown() {
    static Thrown t;
    return t;
}

// A part named name, a box from (x0, y0, z0) to (x1, y1, z1).
struct PartSpec {
    std::string name;
    float x0, y0, z0, x1, y1, z1;
};

class BreakableTest : public machinestest::MachinesTest {
    using MachinesTest = machinestest::MachinesTest;
protected:
    SPropEffects savedEffects = propEffects();
    void SetUp() override {
        MachinesTest::SetUp();
        thrown() = Thrown();
        for (int& h : CBreakable::handleList) h = 0;
        CBreakable::handleListPtr = 0;
        SPropEffects e = propEffects();
        e.createChunk = [](CVector*, CVector*, CMesh*, CMaterial*, CVector* v, float, int, int flag, unsigned) {
            thrown().chunks.push_back(*v);
            thrown().chunkFlags.push_back(flag);
        };
        e.createBloodGlobs = [](CVector* at, CVector* v, int count, int kind) {
            ++thrown().oil;
            thrown().globs.push_back({*at, v ? *v : CVector(0, 0, 0), count, kind});
        };
        e.createBloodMist = [](CVector* at, int kind) { thrown().mists.push_back({*at, CVector(0, 0, 0), 0, kind}); };
        e.cacheEffect = [](const char*) { return 1; };
        e.startEffect = [](const char* fx, const CVector&, const CVector&, float) -> unsigned {
            thrown().effects.push_back(fx);
            return unsigned(thrown().effects.size());
        };
        e.isEffectActive = [](unsigned h) { return h != 0 && h > thrown().effectsEnded; };
        e.killEffect = [](unsigned h) { thrown().effectsEnded = std::max(thrown().effectsEnded, h); };
        e.setEffectPosition = [](unsigned, const CVector&) {};
        setPropEffects(e);
        SWorldImports w = worldImports();
        w.createDebris = [](CVector*, const CVector&, int kind, float, int, float, unsigned, float, int) {
            ++(kind == 11 ? thrown().splinters : thrown().debris);
        };
        w.createExplosion = [](CVector* at, float radius, float strength, float third, int kind, CVector push) {
            ++thrown().explosions;
            thrown().blasts.push_back({*at, radius, strength, third, kind, push});
        };
        setWorldImports(w);
        // A crate 2 wide: its three looks and three chunks along x.
        provideParts("crate.smf", {{"crate_intact", -1, 0, -1, 1, 2, 1},
                                   {"crate_damaged", -1, 0, -1, 1, 2, 1},
                                   {"crate_broken", -1, 0, -1, 1, 0.5f, 1},
                                   {"plank1", -1, 0, -1, -0.5f, 2, 1},
                                   {"plank2", -0.25f, 0, -1, 0.25f, 2, 1},
                                   {"plank3", 0.5f, 0, -1, 1, 2, 1}});
    }
    void TearDown() override {
        setPropEffects(savedEffects);
        MachinesTest::TearDown();
    }
    static void provideParts(const char* model, const std::vector<PartSpec>& parts) {
        smb::Model m;
        m.materials.resize(1);
        m.materials[0].diffuse.clear();
        for (const PartSpec& s : parts) {
            smb::Part p;
            p.name = s.name;
            smb::addBox(p, s.x0, s.y0, s.z0, s.x1, s.y1, s.z1);
            m.parts.push_back(p);
        }
        const std::vector<uint8_t> bytes = smb::writeModel(m);
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__smf(0x5F736D66, model, in);
    }
    // A crate that breaks once, wooden (ground type 3), named "crate".
    static void makeCrate(CBreakable& b, const char* model = "crate.smf") {
        snprintf(b.name, sizeof b.name, "crate");
        b.model.setModelName(model);
        b.canBreak = 1;
        b.groundType = 3;
        snprintf(b.brokeEvent, sizeof b.brokeEvent, "CRATE_GONE");
    }
    static SDamageInfo hitOf(float amount, int kind = 101, CVorakActor* attacker = nullptr) {
        SDamageInfo d;
        d.damageType = kind;
        d.amount = amount;
        d.attacker = attacker;
        d.push = CVector(1, 0, 0);
        return d;
    }
};

}  // namespace breaktest
