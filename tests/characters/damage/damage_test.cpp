// The character base's damage step on the demo mission: what it refuses,
// what the gore types throw off (watched through the effect record), the
// shared body-hit sounds, dismembering the speaking part, the scene queries
// a character answers, bone fires and the aura of aura vision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/damage/damage.h"
#include "effects/bodypart/bodypart.h"
#include "effects/particles/particles.h"
#include "game/views/gameview.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/support/debug_view.h"
#include "tests/support/imports_fixture.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {

// One call of the cut hook. The velocity is copied because the hook gets only a pointer, and
// withVelocity tells a null pointer from a velocity of zero, which would otherwise be stored
// alike.
struct SCut {
    bool withVelocity;
    CVector velocity;
};
// The hooks that fill these records are a plain function and lambdas without captures, which
// cannot reach the fixture's members, so the records live at namespace scope. SetUp empties them
// before each test, and tests that loop over cases clear what they count themselves.
std::vector<SCut> cuts;
int finalized = 0;
std::vector<int> attached;
std::vector<int> globCounts;
int mists = 0;
std::vector<unsigned> puffColours;
std::vector<float> puffSizes;
std::vector<std::string> events;

// Stands in for the creation of a body piece. It returns the same static piece each time, so a
// piece's contents last only until the next cut; the tests look at the recorded velocity instead.
CBodyPart* recordCut(const CVector&, const CVector&, const CVector* v, const CVorakActor*, int) {
    // A real, empty piece: the model's cut goes through its own record into it.
    static CBodyPart piece;
    // Without this the model's cut would add to what the previous cut left in the shared piece.
    piece.clear();
    cuts.push_back({v != nullptr, v ? *v : CVector(0, 0, 0)});
    return &piece;
}

class CharacterDamage : public CharacterWorld {
protected:
    ScopedImports<SCharacterEffectCalls, characterEffectCalls, setCharacterEffectCalls> effectCalls;
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    // These two initialisers run when the fixture is constructed, before SetUp and the test body,
    // so they hold the values from before the test for TearDown to write back.
    float savedAura = auraTimer;
    CGameView* savedView = gRenderView;

    void SetUp() override {
        CharacterWorld::SetUp();
        cuts.clear();
        finalized = mists = 0;
        attached.clear();
        globCounts.clear();
        puffColours.clear();
        puffSizes.clear();
        events.clear();
        // Starts from the table in force, so entries that are not replaced below keep their
        // functions.
        SCharacterEffectCalls c = characterEffectCalls();
        c.createBodyPart = recordCut;
        c.finalizeBodyPart = [](CBodyPart*) { ++finalized; };
        c.attachSound = [](CBodyPart*, int h) { attached.push_back(h); };
        c.bloodGlobs = [](CVector*, CVector*, int n, EBloodType) { globCounts.push_back(n); };
        c.bloodMist = [](CVector*, EBloodType) { ++mists; };
        c.explosion = [](CVector*, float, float, float, int, CVector) {};
        // The debris type is ignored, so debris of whatever type counts as a puff. Colour and size
        // are pushed together and share an index.
        c.debris = [](CVector*, const CVector&, EDebrisType, float size, int, float, unsigned colour, float, int) {
            puffColours.push_back(colour);
            puffSizes.push_back(size);
        };
        setCharacterEffectCalls(c);
        SWorldImports w = worldImports();
        w.raiseEvent = [](const char* e) { events.emplace_back(e); };
        setWorldImports(w);
    }
    // The view must be put back here: the aura vision test points gRenderView at a local
    // CGameView, which is gone once the test body returns.
    void TearDown() override {
        auraTimer = savedAura;
        gRenderView = savedView;
        CharacterWorld::TearDown();
    }
    // A test character beside the hero with the hero's skinned model.
    CTestCharacter* body(float dx = 6.0f) {
        // A character from character() alone has no model, and dismember refuses it. Tests that
        // cut parts or cast rays at the body need the model set here.
        CTestCharacter* c = character(at(dx));
        c->model.setModelName("tarn.dfm");
        c->model.preCache();
        return c;
    }
    // Fields not set here keep their defaults. The tests rely on two calls being two separate
    // attacks, while a copy of one result keeps its attackId and counts as the same attack.
    static SDamageInfo bullet(float amount) {
        SDamageInfo d;
        d.damageType = kDamageBullet;
        d.amount = amount;
        return d;
    }
};

TEST_F(CharacterDamage, RefusedHitsComeBackAsType127AndLandNothing) {
    struct Case {
        const char* what;
        // Runs just before the hit and may change the character, the hit or both, so a case can
        // copy the hit's own attackId into the character.
        void (*prepare)(CCharacter* c, SDamageInfo& d);
        bool refused;
        bool amountCleared;  // amount and amount taken zeroed
        bool shotInvulnerable;
    };
    // There are two kinds of refusal. A repeated attack or an invulnerable character also zeroes
    // the amounts; a hit with an amount of zero or less is refused with its amount left as it was.
    const Case cases[] = {
        {"an ordinary hit", [](CCharacter*, SDamageInfo&) {}, false, false, false},
        {"the same attack again", [](CCharacter* c, SDamageInfo& d) { c->lastAttackId = d.attackId; }, true, true,
         false},
        {"an invulnerable character", [](CCharacter* c, SDamageInfo&) { c->invulnerableFlag = 1; }, true, true,
         true},
        {"nothing to take", [](CCharacter*, SDamageInfo& d) { d.amount = 0.0f; }, true, false, false},
        {"a negative amount", [](CCharacter*, SDamageInfo& d) { d.amount = -3.0f; }, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new character for each case, so that a lastAttackId or invulnerableFlag set by one
        // case cannot refuse the next.
        CTestCharacter* c = character(at(6.0f));
        events.clear();
        SDamageInfo d = bullet(10.0f);
        // Starts away from zero so that clearing it can be seen.
        d.appliedAmount = 7.0f;
        k.prepare(c, d);
        // Read after prepare, because prepare itself may change lastAttackId or the amount; the
        // checks below are about what getHurt does.
        const int before = c->lastAttackId;
        const float amount = d.amount;
        c->getHurt(d);
        EXPECT_EQ(d.damageType == kDamageRefused, k.refused);
        if (k.amountCleared) {
            EXPECT_EQ(d.amount, 0.0f);
            EXPECT_EQ(d.appliedAmount, 0.0f);
        } else {
            EXPECT_EQ(d.amount, amount);
        }
        // Only a hit that lands is remembered. A refused one leaves lastAttackId alone, so it does
        // not replace the last attack that counted.
        EXPECT_EQ(c->lastAttackId, k.refused ? before : d.attackId);
        const bool raised = !events.empty() && events[0] == "ShotInvulnerable";
        EXPECT_EQ(raised, k.shotInvulnerable);
        EXPECT_EQ(c->hitPoints, 100.0f) << "the base step takes no health";
    }

    // One bullet's two queries: only the first lands.
    CTestCharacter* c = character(at(8.0f));
    // The copy carries the same attackId, as when one bullet finds the character twice. The first
    // call stores the id and the second is refused by it.
    SDamageInfo first = bullet(10.0f), second = first;
    c->getHurt(first);
    c->getHurt(second);
    EXPECT_EQ(first.damageType, kDamageBullet);
    EXPECT_EQ(second.damageType, kDamageRefused);
    EXPECT_EQ(second.amount, 0.0f);
    EXPECT_EQ(second.appliedAmount, 0.0f);

    // The god-mode cheat shields the hero only.
    const int savedCheat = gGame->heroInvulnerable;
    gGame->heroInvulnerable = 1;
    SDamageInfo onHero = bullet(10.0f), onOther = bullet(10.0f);
    // The qualified call runs the base step directly, past any override in the hero's own class.
    hero->CCharacter::getHurt(onHero);
    character(at(10.0f))->getHurt(onOther);
    gGame->heroInvulnerable = savedCheat;
    EXPECT_EQ(onHero.damageType, kDamageRefused);
    EXPECT_EQ(onOther.damageType, kDamageBullet);
}

TEST_F(CharacterDamage, AHitBlamesACharacterAttackerThatIsNoFullAlly) {
    CTestCharacter* victim = character(at(6.0f));
    CTestCharacter* friendOf = character(at(8.0f));  // alliance 100 toward test characters
    SDamageInfo d = bullet(5.0f);
    d.attacker = friendOf;
    victim->getHurt(d);
    EXPECT_EQ(victim->lastAttacker, nullptr) << "a full ally is not blamed";
    // Blame and alarm are separate: the hit from a full ally leaves lastAttacker null but still
    // puts the victim on alert.
    EXPECT_GE(victim->aiTimers[kAlertTimer], 10.0f);

    SDamageInfo h = bullet(5.0f);
    h.inflictor = hero;  // no attacker: the source is blamed
    victim->getHurt(h);
    EXPECT_EQ(victim->lastAttacker, hero);
    EXPECT_LE(victim->aiTimers[11], 5.0f);
}

TEST_F(CharacterDamage, KillMeLaunchesEveryPieceAsItsSpreadSays) {
    const CVector v(3.0f, 4.0f, 0.0f);  // speed 5
    struct Case {
        const char* what;
        const CVector* velocity;
        float spread;
    };
    // A negative spread asks for the default and 0 for none. A null velocity must reach the cut
    // hook as null, whatever the spread.
    const Case cases[] = {
        {"the spread default of 20 radians", &v, -1.0f},
        {"no spread", &v, 0.0f},
        {"no velocity", nullptr, -1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CTestCharacter* c = body();
        cuts.clear();
        finalized = 0;
        globCounts.clear();
        // Read before killMe, which takes the parts off. More than one part is needed for the
        // scatter check below to mean anything.
        const int parts = c->getPartCount();
        ASSERT_GT(parts, 1);
        c->killMe(kDeathFallApart, k.velocity, k.spread);
        ASSERT_EQ(int(cuts.size()), parts);
        EXPECT_EQ(finalized, parts);
        for (int p = 0; p < parts; ++p) EXPECT_FALSE(c->model.getPartStatus(p)) << "part " << p;
        int alongV = 0;
        for (const SCut& cut : cuts) {
            EXPECT_EQ(cut.withVelocity, k.velocity != nullptr);
            if (!k.velocity) continue;
            // Spread turns the direction but keeps the speed: (3, 4, 0) has length 5, and so must
            // each piece's velocity.
            EXPECT_NEAR(cut.velocity.length(), 5.0f, 1e-3f);
            if ((cut.velocity - v).length() < 1e-3f) ++alongV;
        }
        if (k.velocity && k.spread == 0.0f) {
            EXPECT_EQ(alongV, parts);
        }
        if (k.velocity && k.spread < 0.0f) {
            // A scattered piece may by chance still fly along v, so the check is only that not all
            // of them do.
            EXPECT_LT(alongV, parts) << "scattered directions";
        }
        ASSERT_FALSE(globCounts.empty());
        // Only the last throw of globs is checked, since cutting the parts may throw some of its
        // own first.
        EXPECT_EQ(globCounts.back(), 100);
    }
}

TEST_F(CharacterDamage, DismemberRefusesWhatIsNotThere) {
    CTestCharacter* bare = character(at(6.0f));
    EXPECT_FALSE(bare->dismember(0, nullptr, 0, false)) << "no model";
    CTestCharacter* c = body(8.0f);
    EXPECT_FALSE(c->dismember(-1, nullptr, 0, false));
    EXPECT_TRUE(c->dismember(3, nullptr, 0, false));
    EXPECT_FALSE(c->dismember(3, nullptr, 0, false)) << "already gone";
    // The refused calls must stop before the cut hook, so the single accepted cut is the only one
    // recorded.
    EXPECT_EQ(cuts.size(), 1u);
    // Index 0 of this body, a negative index and one far past the end are all answered with the
    // zero vector, which a caller cannot tell from a real position at the origin.
    EXPECT_EQ(c->getBoneWorldPos(0), CVector(0, 0, 0));
    EXPECT_EQ(c->getBoneWorldPos(-4), CVector(0, 0, 0));
    EXPECT_EQ(c->getBoneWorldPos(100000), CVector(0, 0, 0));
}

TEST_F(CharacterDamage, SeveringTheSpeakingPartCarriesTheLineAway) {
    CTestCharacter* c = body();
    const int head = 3;
    // The line moves to the piece only when the severed part equals talkPart and the line is
    // positional. The handle is a made-up number: the attachSound hook just records it, so no
    // sound has to play.
    c->talkPart = head;
    c->talkHandle = 4242;
    c->talkPositional = 1;
    c->talkTimeout = 2.0f;
    events.clear();
    ASSERT_TRUE(c->dismember(head, nullptr, 0, false));
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], 4242);
    EXPECT_EQ(c->talkHandle, 0);
    EXPECT_FALSE(c->isTalking());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "StartShowoff");

    // Another part leaves a line alone, and so does a line that is not positional.
    c->talkHandle = 77;
    // Each cut needs a part that is still there, hence 3, 4 and 5 in turn. Part 4 is not the
    // speaking part; part 5 is, but its line is not positional.
    ASSERT_TRUE(c->dismember(4, nullptr, 0, false));
    c->talkPart = 5;
    c->talkPositional = 0;
    ASSERT_TRUE(c->dismember(5, nullptr, 0, false));
    EXPECT_EQ(c->talkHandle, 77);
    EXPECT_EQ(attached.size(), 1u);
}

TEST_F(CharacterDamage, SprayBloodThrowsGlobsByTheDamage) {
    CTestCharacter* c = character(at(6.0f));
    SDamageInfo d = bullet(10.0f);
    d.bloodSpray = 0.4f;
    c->sprayBlood(d);
    // The same hit with no spray must add neither globs nor mist, so both counts below stay at
    // one.
    d.bloodSpray = 0.0f;
    c->sprayBlood(d);
    ASSERT_EQ(globCounts.size(), 1u);
    EXPECT_EQ(globCounts[0], 5);
    EXPECT_EQ(mists, 1);
}

TEST_F(CharacterDamage, QueriesTouchACharacterByPurposeAndState) {
    struct Case {
        int purpose;
        int deadState;
        int invulnerable;
        bool touches;
    };
    // Read in groups: purpose 0 touches a live character but not a disabled one; 1, 4 and 9 miss
    // even a live one; 2 passes over the invulnerable but takes the disabled, while 5 takes both.
    const Case cases[] = {
        {0, 0, 0, true},  {0, 2, 0, false}, {1, 0, 0, false}, {4, 0, 0, false}, {9, 0, 0, false},
        {2, 0, 0, true},  {2, 2, 0, true},  {2, 0, 1, false}, {5, 2, 0, true},  {5, 0, 1, true},
        {7, 2, 0, true},  {3, 2, 0, false},
    };
    CTestCharacter* c = body();
    c->model.setToMotion();
    const CVector mid = c->location.pos() + CVector(0, 3.0f, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "purpose " << k.purpose << " dead " << k.deadState << " invulnerable "
                                          << k.invulnerable);
        c->deadState = k.deadState;
        c->invulnerableFlag = k.invulnerable;
        CCollisionInfo q;
        // The ray runs 20 units along z through the body's middle, 3 above its location, in each
        // case. The geometry stays the same, so only purpose and state decide the answer.
        q.setupRay(mid + CVector(0, 0, -10), mid + CVector(0, 0, 10));
        q.purpose = k.purpose;
        // Cleared first, so that the 16 expected after a touch can only have been written by the
        // query.
        q.hitGroundType = 0;
        EXPECT_EQ(c->collideWithMe(q), k.touches);
        if (k.touches) {
            EXPECT_EQ(q.hitGroundType, 16);
        }
    }
}

TEST_F(CharacterDamage, ASeventhBoneFireIsRefused) {
    CTestCharacter* c = body();
    // Bone i + 1 goes into slot i, so the last slot must hold the number kMaxBurningBones. A
    // further bone that overwrote it would show there.
    for (int i = 0; i < 7; ++i) c->addBoneToBoneFireList(i + 1);
    EXPECT_EQ(c->boneFireCount, kMaxBurningBones);
    EXPECT_EQ(c->burningBones[kMaxBurningBones - 1][0], kMaxBurningBones);
    c->setOnFire(10.0f);
    EXPECT_EQ(c->burning, 1);
    EXPECT_EQ(c->onFire, 1);
    // One step clears burning, which has to be set again to last, while onFire outlives the step.
    c->processGoreParts(1.0f / 30.0f);
    EXPECT_EQ(c->burning, 0) << "burning lasts until the next gore step";
    EXPECT_EQ(c->onFire, 1);
}

TEST_F(CharacterDamage, TheAuraShowsHealthHeldInRange) {
    struct Case {
        float hp, max, ratio;
    };
    // The ratio stays within 0 to 1: 150 of 100 gives 1 and -5 of 100 gives 0. With a maximum of
    // zero or less, 50 health counts as full and 0 health as none.
    const Case cases[] = {{150, 100, 1}, {0, 0, 0}, {-5, 100, 0}, {50, 100, 0.5f}, {50, 0, 1}, {50, -3, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.hp << "/" << k.max);
        EXPECT_FLOAT_EQ(auraHealthRatio(k.hp, k.max), k.ratio);
        CTestCharacter* c = character(at(6.0f));
        c->hitPoints = k.hp;
        c->maxHitPoints = k.max;
        // The victim selects the health colouring. Without one the puff is plain red, as the next
        // test shows.
        c->victimInfo.victim = hero;
        puffColours.clear();
        puffSizes.clear();
        // A timer below zero makes createAura emit its puff at once.
        auraTimer = -1.0f;
        c->createAura();
        ASSERT_EQ(puffColours.size(), 1u);
        // Health is the green byte, cut down to a whole number: a ratio of 0.5 gives 127.5, so
        // 127, and the whole colour is 0x37C87F01. The mask on the next line leaves that byte out.
        EXPECT_EQ((puffColours[0] >> 8) & 0xFFu, unsigned(255.0f * k.ratio));
        EXPECT_EQ(puffColours[0] & 0xFFFF00FFu, 0x37C80001u) << "alpha 55, red 200, blue 1";
        EXPECT_GE(puffSizes[0], 0.0f);
    }
}

TEST_F(CharacterDamage, TwoCharactersInAuraVisionShareOneTimer) {
    CTestCharacter* a = character(at(6.0f));
    CTestCharacter* b = character(at(8.0f));
    CGameView auraView;
    auraView.visionMode = 2;
    gRenderView = &auraView;
    // Less than two frames of 1/30 s: the first character's draw leaves about 0.017 and the
    // second's about -0.017. The puff comes only with the draw after that, which finds the timer
    // below zero.
    auraTimer = 0.05f;
    a->renderModelInstance(nullptr);
    b->renderModelInstance(nullptr);
    EXPECT_NEAR(auraTimer, 0.05f - 2.0f / 30.0f, 1e-5f) << "run down twice in the frame";
    EXPECT_TRUE(puffColours.empty());
    a->renderModelInstance(nullptr);  // below zero now: a puff, the timer set again
    ASSERT_EQ(puffColours.size(), 1u);
    EXPECT_EQ(puffColours[0], 0x64FF0000u) << "no victim: alpha 100, red";
    EXPECT_GE(auraTimer, 0.3f);
    EXPECT_LE(auraTimer, 0.8f);
    a->deadState = 1;
    // The timer has run out again, so only the dead state can hold the puff back.
    auraTimer = -1.0f;
    a->renderModelInstance(nullptr);
    EXPECT_EQ(puffColours.size(), 1u) << "no aura for the dead";
}

}  // namespace

namespace {

// The game's collision-debug switch and debug character, put back however
// the test ends.
struct SScopedDebugSwitches {
    // Both values are read at construction, so an object of this type must be declared before the
    // test changes the switches. The destructor also runs when a failed ASSERT leaves the test
    // early.
    int showCollision = gGame->showCollision;
    CVorakActor* debugActor = gGame->debugActor;
    ~SScopedDebugSwitches() {
        gGame->showCollision = showCollision;
        gGame->debugActor = debugActor;
    }
};

// The smallest box around a shape's corners.
void bounds(const SDrawnShape& s, CVector* lo, CVector* hi) {
    *lo = *hi = s.corners.at(0);
    // Both ends start from the first corner, not from zero, which would stretch the box to the
    // origin. A shape without corners makes at(0) throw.
    for (const CVector& c : s.corners) {
        lo->x = std::fmin(lo->x, c.x), lo->y = std::fmin(lo->y, c.y), lo->z = std::fmin(lo->z, c.z);
        hi->x = std::fmax(hi->x, c.x), hi->y = std::fmax(hi->y, c.y), hi->z = std::fmax(hi->z, c.z);
    }
}

}  // namespace

// The collision debug view: the capsule's two end spheres in translucent
// green (faint blue with collision off), each contact triangle of the last
// step lifted 0.1 along its normal and the normal as a line from its
// centre; nothing in the shadow pass or with the switch off.
TEST_F(CharacterDamage, TheCollisionDebugViewDrawsTheCapsuleEndsAndTheContacts) {
    CTestCharacter* c = character(at(6.0f));
    SScopedDebugSwitches switches;
    CScopedDebugView view(c->location.pos());
    const CVector t[3] = {c->location.pos() + CVector(-1, 0, -1), c->location.pos() + CVector(2, 0, -1),
                          c->location.pos() + CVector(-1, 0, 2)};
    const CVector n(0, 1, 0);
    // The contact is written in by hand; no collision step runs, so what is drawn can be compared
    // with known corners.
    c->contactCount = 1;
    for (int i = 0; i < 3; ++i) c->contactTriangles[i] = t[i];
    c->contactNormals[0] = n;
    CVector bottom, top;
    float radius = 0.0f;
    c->getCapsule(&bottom, &top, &radius);
    ASSERT_GT(radius, 0.0f);
    // Taken before any drawing, to check that render puts the shared colour back even in cases
    // that draw nothing.
    const u32 colour = CMini3D::constantColorARGB;
    struct SCase {
        const char* what;
        int showCollision, shadowPass, collisionOff;
        u32 colour;  // 0: nothing drawn
    };
    const SCase cases[] = {{"the switch off", 0, 0, 0, 0},
                           {"the shadow pass", 1, 1, 0, 0},
                           {"collision on", 1, 0, 0, 0x4000FF00u},
                           {"collision off", 1, 0, 1, 0x100000FFu}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        drawnShapes().clear();
        gGame->showCollision = k.showCollision;
        gSet->shadowRenderMode = k.shadowPass;
        c->collisionOff = k.collisionOff;
        EXPECT_TRUE(c->render());
        EXPECT_EQ(CMini3D::constantColorARGB, colour) << "the colour is put back";
        if (!k.colour) {
            EXPECT_TRUE(drawnShapes().empty());
            continue;
        }
        ASSERT_EQ(drawnShapes().size(), 4u) << "two spheres, a triangle and its normal";
        const std::vector<SDrawnShape>& d = drawnShapes();
        for (const SDrawnShape& s : d) EXPECT_EQ(s.colour, k.colour);
        // The checks rely on the order of drawing: the bottom sphere, the top sphere, the
        // triangle, then the normal's line.
        const CVector ends[2] = {bottom, top};
        for (int e = 0; e < 2; ++e) {
            EXPECT_FALSE(d[size_t(e)].line);
            EXPECT_NEAR(d[size_t(e)].reach, radius, 1e-4f);
            EXPECT_LT((d[size_t(e)].centre - ends[e]).length(), 1e-3f) << "end " << e;
        }
        ASSERT_EQ(d[2].corners.size(), 3u);
        EXPECT_FALSE(d[2].line);
        for (int i = 0; i < 3; ++i) EXPECT_LT((d[2].corners[size_t(i)] - (t[i] + n * 0.1f)).length(), 1e-3f) << i;
        ASSERT_EQ(d[3].corners.size(), 2u);
        EXPECT_TRUE(d[3].line);
        // The corner offsets cancel out, (-1 + 2 - 1) / 3 = 0 in x and likewise in z, so the
        // centre lies 0.1 above the character's location and the line ends at 1.1.
        const CVector centre = (t[0] + t[1] + t[2]) * (1.0f / 3.0f) + n * 0.1f;
        EXPECT_LT((d[3].corners[0] - centre).length(), 1e-3f);
        EXPECT_LT((d[3].corners[1] - (centre + n)).length(), 1e-3f);
    }
}

// The debug character's destination marker: a thin solid box 8 high on its
// destination in the transparent pass, coloured by its goal; other
// characters draw none.
TEST_F(CharacterDamage, TheDebugCharacterMarksItsDestinationInItsGoalsColour) {
    CTestCharacter* c = character(at(6.0f));
    CTestCharacter* other = character(at(9.0f));
    SScopedDebugSwitches switches;
    CScopedDebugView view(c->location.pos());
    const CVector destination = c->location.pos() + CVector(3, 0, 1);
    c->setDesiredDestination(destination);
    gGame->debugActor = c;
    other->renderTransparent();
    EXPECT_TRUE(drawnShapes().empty()) << "not the debug character";
    const struct {
        int goal;
        u32 colour;
    } cases[] = {{kGoalSearch, 0x78C805F0u},   {kGoalRelaxed, 0x78143714u},      {kGoalPatrol, 0x781437C8u},
                 {kGoalSearchArea, 0x786405F0u}, {kGoalChase, 0x78FF0505u},      {kGoalEvading, 0x7814FF19u},
                 {kGoalUnEvading, 0x7828377Du},  {kGoalPickupWeapon, 0x78143737u}, {kGoalFindWeapon, 0x7814379Bu},
                 {kGoalAttack, 0x78000502u}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.goal);
        drawnShapes().clear();
        // The goal is set directly and no AI step runs in between, so the marker's colour depends
        // on this value alone.
        c->goal = EGoal(k.goal);
        c->renderTransparent();
        ASSERT_EQ(drawnShapes().size(), 1u);
        const SDrawnShape& box = drawnShapes()[0];
        EXPECT_EQ(box.colour, k.colour);
        CVector lo, hi;
        bounds(box, &lo, &hi);
        // The box is compared by its bounds, so the number and order of its corners do not matter.
        // It is 0.25 wide, centred on the destination in x and z, and stands on it rather than
        // being centred in height.
        EXPECT_LT((lo - (destination + CVector(-0.125f, 0, -0.125f))).length(), 1e-3f);
        EXPECT_LT((hi - (destination + CVector(0.125f, 8, 0.125f))).length(), 1e-3f);
    }
}
