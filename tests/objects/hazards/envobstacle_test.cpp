// The hazard drones: path points kept and bounded, the lightning strike's
// rhythm, the laser's sweep, hold and cooldown (and a drone without speed),
// the scorch mark's heat, the stun, the blade's spin and reach, the flamer's
// jets, the 4.0 colour thresholds, the samples kept loaded and the kinds'
// shared materials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "objects/envobstacle/envobstacle.h"
#include "tests/objects/hazards/hazards_fixture.h"
#include "tests/support/debug_text.h"
#include "world/imports/worldimports.h"

namespace {

using hazardtest::Figure;
using hazardtest::HazardsTest;
using hazardtest::log;
using machinestest::recorder;

constexpr float kPi = 3.14159265f;

// The pointers here are borrowed: point() adds them, the fixture's `points` owns the actors, and
// the list is emptied before and after each test so that no test finds the actors of an earlier
// one.
std::vector<CVorakActor*>& named() {
    static std::vector<CVorakActor*> actors;
    return actors;
}

// Actor references as the mission writes them: a quoted name or "(none)".
bool loadReference(CInStream& s, const char*, const char*, CVorakActor** out) {
    // Takes exactly one line from the stream: blanks are skipped, the text between the quotes is
    // kept and the rest, description included, is read away. The next field therefore starts on
    // its own line.
    std::string text;
    int c;
    do c = s.getChar();
    while (c == ' ' || c == '\t');
    // Without an opening quote the name stays empty. A negative character ends both this loop and
    // the next, so a record cut short does not hang the read.
    if (c == '"')
        while ((c = s.getChar()) >= 0 && c != '"') text += char(c);
    while (c >= 0 && c != '\n') c = s.getChar();
    *out = nullptr;
    // A name that is not in the list, "(none)" among them, leaves the null set above. With two
    // actors of one name the later one would win, as the search does not stop at a match.
    for (CVorakActor* a : named())
        if (text == a->name) *out = a;
    return true;
}
// Writes what loadReference reads back. The name is the only link, so an actor has to be in
// named() under the same name when the record is loaded.
void saveReference(CVorakActor* actor, COutStream& s, const char*, const char* description) {
    s.printf("\"%s\"    // %s\n", actor ? actor->name : "(none)", description);
}

class EnvObstacleTest : public HazardsTest {
protected:
    // Held by pointer, so that the addresses given to named() and to the drones' pathPoint stay
    // good when the vector grows.
    std::vector<std::unique_ptr<Figure>> points;
    void SetUp() override {
        HazardsTest::SetUp();
        named().clear();
        // The base fixture has already filled the imports; a copy is changed in two places and put
        // back, which leaves its other functions at work.
        SWorldImports r = worldImports();
        r.loadActorPtr = loadReference;
        r.saveActorPtr = saveReference;
        setWorldImports(r);
        for (const char* m : {"drone.smf", "drone_blades.smf", "drone_flamer.smf", "laserdrone.smf"})
            provideBox(m, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    }
    void TearDown() override {
        named().clear();
        HazardsTest::TearDown();
    }
    // The name takes the count after the new point is added, so the first is "point1". The record
    // test below writes these names out by hand.
    CVorakActor* point(const CVector& at) {
        points.push_back(std::make_unique<Figure>());
        Figure* p = points.back().get();
        snprintf(p->name, sizeof p->name, "point%d", int(points.size()));
        p->put(at);
        named().push_back(p);
        return p;
    }
    // Gives a drone that is placed but not set up: a test fills in path, times or strength first
    // and then calls setUpActor. The model is the same for each kind.
    std::unique_ptr<CEnvObstacle> drone(int kind, const CVector& at = CVector(0, 10, 0)) {
        auto d = std::make_unique<CEnvObstacle>();
        snprintf(d->name, sizeof d->name, "drone");
        d->ObstacleType = kind;
        d->model.setModelName("laserdrone.smf");
        place(*d, at);
        return d;
    }
};

TEST_F(EnvObstacleTest, ARecordOfMoreThanTenPathPointsKeepsTenAndReadsOnPastTheRest) {
    auto source = drone(CEnvObstacle::kLightning);
    source->numPoints = 10;
    for (int i = 0; i < 10; ++i) source->pathPoint[i] = point(CVector(float(i), 0, 0));
    source->speed = 7.5f;
    std::string text = save(*source, &CEnvObstacle::fileVersion, 7);
    // Two more points than the drone holds.
    text = withValue(text, "numPoints", "12");
    // Finds the start of the line that holds the speed: the last newline before its description,
    // plus one. The extra points go in there, straight after the ten that were saved.
    const size_t speedLine = text.rfind('\n', text.find("// speed\n")) + 1;
    text.insert(speedLine, "\"point1\"    // pathPoint\n\"point2\"    // pathPoint\n");
    CEnvObstacle read;
    const std::string said = debugTextOf([&] { load(read, text, &CEnvObstacle::fileVersion, 7); });
    EXPECT_NE(said.find("only the first 10 are kept"), std::string::npos);
    EXPECT_EQ(read.numPoints, 10);
    EXPECT_EQ(read.pathPoint[9], source->pathPoint[9]);
    // The speed shows that the two surplus lines were read and dropped. A reader that stopped
    // after ten points would take "point1" for the next field.
    EXPECT_FLOAT_EQ(read.speed, 7.5f);
}

TEST_F(EnvObstacleTest, WithoutPathPointsADroneNeitherPatrolsNorStartsAtARandomPoint) {
    for (int kind : {CEnvObstacle::kLightning, CEnvObstacle::kBlade}) {
        auto d = drone(kind);
        // With no points there is no index to draw, so the random start has to be passed over and
        // the drone must hover where it was placed.
        d->randomStart = true;
        setUpActor(*d);
        frames(*d, 30);
        EXPECT_EQ(d->location.pos().x, 0.0f);
        EXPECT_EQ(d->location.pos().y, 10.0f);
        EXPECT_EQ(d->pathIndex, 0);
    }
}

TEST_F(EnvObstacleTest, ALightningDronePatrolsItsLoopOfPoints) {
    auto d = drone(CEnvObstacle::kLightning);
    d->numPoints = 3;
    d->pathPoint[0] = point(CVector(0, 10, 0));
    d->pathPoint[1] = point(CVector(10, 10, 0));
    d->pathPoint[2] = point(CVector(10, 10, 10));
    setUpActor(*d);
    hero.put(CVector(0, 10, 40));  // within hearing, out of reach
    std::vector<int> visited;
    // Twelve seconds for a loop of about 34 units (10, 10 and 14.1). Only changes of pathIndex are
    // noted, so the list is the order of the points headed for.
    for (int i = 0; i < 30 * 12; ++i) {
        d->process(kFrame);
        if (visited.empty() || visited.back() != d->pathIndex) visited.push_back(d->pathIndex);
    }
    ASSERT_GE(visited.size(), 4u);
    // The drone starts on point 0 and so heads for point 1 at once. After point 2 the index wraps
    // to 0, and the fourth entry asked for above shows that it goes on from there.
    EXPECT_EQ(visited[0], 1);
    EXPECT_EQ(visited[1], 2);
    EXPECT_EQ(visited[2], 0);
    EXPECT_GE(startedCount("ene_drone_lightning_waypoint.wav @ 1.000000"), 1);
}

TEST_F(EnvObstacleTest, ALightningStrikeLastsAQuarterSecondAndTheNextComesTwoSecondsAfterIt) {
    auto d = drone(CEnvObstacle::kLightning);
    setUpActor(*d);
    hero.put(CVector(0, 4, 0));
    std::vector<float> starts, ends;
    int last = d->mode;
    for (int i = 0; i < 30 * 6; ++i) {
        d->process(kFrame);
        // The time at the end of the frame just processed. A change is seen only at such moments,
        // which is why the intervals below are allowed one and a half frames of error.
        const float t = float(i + 1) * kFrame;
        if (d->mode == 1 && last != 1) starts.push_back(t);
        if (d->mode != 1 && last == 1) ends.push_back(t);
        last = d->mode;
    }
    ASSERT_GE(starts.size(), 2u);
    ASSERT_GE(ends.size(), 1u);
    EXPECT_NEAR(ends[0] - starts[0], 0.25f, 1.5f * kFrame);
    // Measured from the end of the first strike, not from its start: the quarter second of the
    // strike is not part of the two seconds.
    EXPECT_NEAR(starts[1] - ends[0], 2.0f, 1.5f * kFrame);
    // The strike's damage: along the bolt to 3 units above the hero.
    ASSERT_FALSE(log().damage.empty());
    const hazardtest::Damage& hit = log().damage[0];
    EXPECT_FALSE(hit.world);
    EXPECT_EQ(hit.hit.damageType, kDamageGeneric);
    // One frame's share: four times the default strength of 30 for each second, so 120 / 30 = 4 in
    // a frame of a thirtieth of a second.
    EXPECT_NEAR(hit.hit.amount, 4.0f * 30.0f * kFrame, 1e-5f);
    EXPECT_NEAR(hit.query.rayEnd.y, 7.0f, 1e-5f);
    EXPECT_GE(log().effectCount("lightninghit.fx"), 2);
    EXPECT_GE(startedCount("ene_lightning_wpn_start.wav"), 1);
}

TEST_F(EnvObstacleTest, ALaserSweepsDownHoldsOnTheFloorAndCoolsDownOnlyWhileIdle) {
    // Each collision query meets the same floor, whatever its ray, so the length of the sweep is
    // known beforehand.
    log().collide = [](CCollisionInfo& q) {
        q.intersectT = 2.0f;  // the floor two seconds below at speed 5
        q.hitPoint = CVector(0, 0, 0.5f);
        q.hitNormal = CVector(0, 1, 0);
        return true;
    };
    auto d = drone(CEnvObstacle::kLaser);
    d->laserOnTime = 1.0f;
    d->laserOffTime = 1.5f;
    setUpActor(*d);
    // The two seconds to the floor and a hundredth more.
    EXPECT_NEAR(d->fullTravelTime, 2.01f, 1e-5f);
    hero.put(CVector(0, 4, 0));
    // Each entry is the mode entered and when. One cycle is sweep (1), hold (2), idle (0) and
    // sweep again, 2.01 + 1.0 + 1.5 = 4.51 seconds, so eight seconds hold the four changes
    // checked.
    std::vector<std::pair<int, float>> changes;
    int last = d->mode;
    for (int i = 0; i < 30 * 8; ++i) {
        d->process(kFrame);
        if (d->mode != last) changes.push_back({d->mode, float(i + 1) * kFrame});
        last = d->mode;
    }
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ(changes[0].first, 1);
    EXPECT_EQ(changes[1].first, 2);
    EXPECT_NEAR(changes[1].second - changes[0].second, 2.01f, 1.5f * kFrame);
    EXPECT_EQ(changes[2].first, 0);
    EXPECT_NEAR(changes[2].second - changes[1].second, 1.0f, 1.5f * kFrame);
    EXPECT_EQ(changes[3].first, 1);
    // The off time counts from the end of the hold. Had it run during the sweep and the hold, 3.01
    // seconds together, it would be used up already and the next sweep would follow at once.
    EXPECT_NEAR(changes[3].second - changes[2].second, 1.5f, 1.5f * kFrame);
    EXPECT_GE(log().effectCount("laserHit.fx"), 1);  // the default damage, 30, is red
    EXPECT_EQ(log().effectCount("blackSmokeGC.fx"), 1);
}

TEST_F(EnvObstacleTest, ALaserDroneWithoutSpeedKeepsItsBeamAtItselfWithoutDividingByTheSpeed) {
    // Declared outside the loop because the second drone keeps a pointer to it.
    Figure aim;
    snprintf(aim.name, sizeof aim.name, "aim");
    aim.put(CVector(5, 0, 0));
    for (bool withTarget : {false, true}) {
        SCOPED_TRACE(withTarget);
        auto d = drone(CEnvObstacle::kLaser);
        d->speed = 0.0f;
        d->targetActor = withTarget ? &aim : nullptr;
        setUpActor(*d);
        // Distance over a speed of zero would be infinite, or not a number for a distance of zero,
        // and would spread into the end point. The travel time is zero instead, with or without a
        // target.
        EXPECT_EQ(d->fullTravelTime, 0.0f);
        hero.put(CVector(0, 4, 0));
        frames(*d, 10);
        EXPECT_TRUE(std::isfinite(d->endPoint.x) && std::isfinite(d->endPoint.y));
        EXPECT_NEAR((d->endPoint - d->location.pos()).length(), 0.0f, 1e-5f);
    }
}

TEST_F(EnvObstacleTest, TheScorchMarkGlowsInAFifthOfASecondAndFadesAtTwoAndAHalfASecond) {
    auto d = drone(CEnvObstacle::kLaser);
    // A weak beam, so that the hot mark has the amber colour and not the red of the stronger ones.
    d->damageStrength = 1.0f;
    setUpActor(*d);
    d->mode = CEnvObstacle::kModeHold;
    // Far longer than the 0.2 seconds processed here, so the hold cannot end while the mark heats
    // up: three steps of 0.05 give 0.15 / 0.2 = 0.75, the fourth gives 1.
    d->actionTimer = 10.0f;
    frames(*d, 3, 0.05f);
    EXPECT_NEAR(d->charge, 0.75f, 1e-5f);
    frames(*d, 1, 0.05f);
    EXPECT_NEAR(d->charge, 1.0f, 1e-5f);
    EXPECT_EQ(d->scorchColour(), 0xFFFFA800u);
    d->mode = CEnvObstacle::kModeIdle;
    // Keeps the drone idle while the mark cools. Two steps of 0.1 at 2.5 a second take off 0.5;
    // the next three would take 0.75 from the 0.5 left, so the charge must stop at exactly 0.
    d->cooldown = 100.0f;
    frames(*d, 2, 0.1f);
    EXPECT_NEAR(d->charge, 0.5f, 1e-5f);
    frames(*d, 3, 0.1f);
    EXPECT_EQ(d->charge, 0.0f);
    EXPECT_EQ(d->scorchColour(), 0xFF333333u);  // cold: dark grey
}

TEST_F(EnvObstacleTest, FiveHitsStunForFiveSecondsAndDuringTheStunOnlySonicDamageCounts) {
    auto d = drone(CEnvObstacle::kLightning);
    setUpActor(*d);
    Figure shooter;
    for (int i = 0; i < 4; ++i) {
        SDamageInfo hit = hitOf(kDamageBullet, 1, &shooter);
        d->getHurt(hit);
    }
    EXPECT_EQ(d->stunTimer, 0.0f);
    SDamageInfo fifth = hitOf(kDamageBullet, 1, &shooter);
    d->getHurt(fifth);
    EXPECT_FLOAT_EQ(d->stunTimer, 5.0f);
    // Each of the five hits has taken one point, the fifth included: the stun begins with that hit
    // and shields only from later ones.
    EXPECT_FLOAT_EQ(d->hitpoints, 5.0f);
    EXPECT_EQ(log().effectCount("stunned.fx"), 1);
    EXPECT_EQ(startedCount("envobtcl-hurt.wav"), 1);
    SDamageInfo sixth = hitOf(kDamageBullet, 1, &shooter);
    d->getHurt(sixth);
    EXPECT_FLOAT_EQ(d->hitpoints, 5.0f);
    SDamageInfo sonic = hitOf(kDamageSonic, 1, &shooter);
    d->getHurt(sonic);
    EXPECT_FLOAT_EQ(d->hitpoints, 4.0f);
    // Another drone's hits never count.
    auto other = drone(CEnvObstacle::kBlade);
    // Sonic, so that the stun alone would let it through, and strong enough to use up the 4 points
    // left. Only the shooter being a drone can explain that nothing is lost.
    SDamageInfo friendly = hitOf(kDamageSonic, 100, other.get());
    d->getHurt(friendly);
    EXPECT_FLOAT_EQ(d->hitpoints, 4.0f);
    // Stunned, it does not strike; five seconds on it resumes.
    hero.put(CVector(0, 4, 0));
    // 148 frames are 4.93 seconds, just inside the stun; the three after them make 5.03, enough
    // for it to run out and for a strike to do its first damage.
    frames(*d, 30 * 5 - 2);
    EXPECT_GT(d->stunTimer, 0.0f);
    EXPECT_TRUE(log().damage.empty());
    frames(*d, 3);
    EXPECT_EQ(d->stunTimer, 0.0f);
    EXPECT_FALSE(log().damage.empty());
}

TEST_F(EnvObstacleTest, ABladeDroneTurnsTwoAndAHalfTimesASecondAndCutsWithinOneAndAHalfUnits) {
    auto d = drone(CEnvObstacle::kBlade);
    setUpActor(*d);
    float turned = 0.0f, last = d->orient.z;
    for (int i = 0; i < 30; ++i) {
        d->process(kFrame);
        float step = d->orient.z - last;
        // orient.z is kept within one turn, so a step across the wrap comes out negative and gets
        // a full turn back. A frame turns the blade by 5 pi / 30, a sixth of pi, so one correction
        // is enough.
        if (step < 0.0f) step += 2.0f * kPi;
        turned += step;
        last = d->orient.z;
    }
    EXPECT_NEAR(turned, 5.0f * kPi, 1e-3f);
    // The blade cuts in each of the 30 frames, with no pause, and each cut carries a thirtieth of
    // the strength of 30.
    ASSERT_EQ(log().damage.size(), 30u);
    EXPECT_EQ(log().damage[0].query.kind, kCollisionSphere);
    EXPECT_FLOAT_EQ(log().damage[0].query.radius, 1.5f);
    EXPECT_NEAR(log().damage[0].hit.amount, 30.0f * kFrame, 1e-5f);
}

TEST_F(EnvObstacleTest, AFlamerSpraysBothJetsForThreeSecondsWhileItSpins) {
    auto d = drone(CEnvObstacle::kFlamer);
    setUpActor(*d);
    // Set-up gives the flamer a default strength of its own; the lightning drone gets 30.
    EXPECT_FLOAT_EQ(d->damageStrength, 5.0f);
    hero.put(CVector(0, 4, 0));
    d->process(kFrame);
    ASSERT_EQ(log().effectCount("flameThrower.fx"), 2);
    // Counts the frames after the one that lit the jets. The limit of 200, more than six seconds,
    // ends the loop if the attack never does.
    int flaming = 0;
    while (d->mode == CEnvObstacle::kModeAttack && flaming < 200) {
        d->process(kFrame);
        ++flaming;
    }
    EXPECT_NEAR(flaming * kFrame, 3.0f, 1.5f * kFrame);
    d->process(kFrame);  // the jets are out: the tail
    // Both jets are separate effects, so each has to be killed when the attack is over.
    EXPECT_EQ(log().killed.size(), 2u);
    EXPECT_FLOAT_EQ(log().damage[0].query.radius, 10.0f);
    EXPECT_GE(startedCount("ene_drone_flamer_wpn_loop.wav @ 1.000000"), 1);
    EXPECT_GE(startedCount("ene_drone_flamer_wpn_tail.wav @ 1.000000"), 1);
}

TEST_F(EnvObstacleTest, AtFourDamageTheBeamTurnsRedButGlowEffectAndMarkStayAmber) {
    // The middle case is the edge: at exactly 4.0 both colours are still amber and they turn red
    // only above it. kindMaterial, tested further down, already gives the red material at 4.0.
    const struct Case {
        float damage;
        unsigned glow, mark;
    } cases[] = {{3.9f, 0xE7AA1Eu, 0xFFFFA800u}, {4.0f, 0xE7AA1Eu, 0xFFFFA800u}, {4.1f, 0xE71B22u, 0xFFE71B22u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        CEnvObstacle d;
        d.ObstacleType = CEnvObstacle::kLaser;
        d.damageStrength = c.damage;
        // Full heat, since scorchColour depends on the charge as well and gives dark grey for a
        // cold mark.
        d.charge = 1.0f;
        EXPECT_EQ(d.beamColour(), c.glow);
        EXPECT_EQ(d.scorchColour(), c.mark);
    }
}

TEST_F(EnvObstacleTest, SetUpKeepsLoadedTheSamplesUnderTheNamesTheDronesPlay) {
    auto d = drone(CEnvObstacle::kLightning);
    setUpActor(*d);
    ASSERT_EQ(log().touched.size(), 7u);
    // The last four characters are compared, which needs names of at least four; substr would
    // throw for a shorter one.
    for (const std::string& name : log().touched) EXPECT_EQ(name.substr(name.size() - 4), ".wav") << name;
    EXPECT_FLOAT_EQ(d->damageStrength, 30.0f);
}

TEST_F(EnvObstacleTest, SetUpResetsTheFiveSharedMaterialsAndEachKindAndModeHasItsOwn) {
    // In the same order as the texture names below, as the loop pairs the two lists by index.
    CMaterial* const all[] = {&CEnvObstacle::lightningMaterial, &CEnvObstacle::firingMaterial,
                              &CEnvObstacle::laserMaterial, &CEnvObstacle::bladeMaterial,
                              &CEnvObstacle::flamerMaterial};
    const char* const textures[] = {"bluespecgrad.tif", "redspecgrad.tif", "yellowspecgrad.tif",
                                    "silverspecgrad.tif", "greenspecgrad.tif"};
    // What an earlier level left in them goes at the next set-up.
    for (CMaterial* m : all) {
        m->blendMode = 8;
        m->flags = CMaterial::kScroll | CMaterial::kUnlit;
        snprintf(m->diffuseTexture.name, sizeof m->diffuseTexture.name, "stale.tif");
        snprintf(m->specularTexture.name, sizeof m->specularTexture.name, "stale.tif");
    }
    // One blade drone is enough: its set-up restores all five materials, not just the one of its
    // own kind.
    auto d = drone(CEnvObstacle::kBlade);
    setUpActor(*d);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(textures[i]);
        EXPECT_STREQ(all[i]->diffuseTexture.name, textures[i]);
        EXPECT_EQ(all[i]->specularTexture.name[0], 0);
        EXPECT_EQ(all[i]->blendMode, 0);
        EXPECT_EQ(all[i]->flags, 0);
    }

    // The lightning drone's material follows its mode, firing in attack and in hold; the laser's
    // follows its damage, with the step at 4.0. A kind that is none of the four, such as 7, has no
    // material and gives null.
    const struct Case {
        int kind, mode;
        float damage;
        CMaterial* material;
    } cases[] = {
        {CEnvObstacle::kLightning, CEnvObstacle::kModeIdle, 30.0f, &CEnvObstacle::lightningMaterial},
        {CEnvObstacle::kLightning, CEnvObstacle::kModeAttack, 30.0f, &CEnvObstacle::firingMaterial},
        {CEnvObstacle::kLightning, CEnvObstacle::kModeHold, 30.0f, &CEnvObstacle::firingMaterial},
        {CEnvObstacle::kLaser, CEnvObstacle::kModeAttack, 3.9f, &CEnvObstacle::laserMaterial},
        {CEnvObstacle::kLaser, CEnvObstacle::kModeIdle, 4.0f, &CEnvObstacle::firingMaterial},
        {CEnvObstacle::kBlade, CEnvObstacle::kModeAttack, 30.0f, &CEnvObstacle::bladeMaterial},
        {CEnvObstacle::kFlamer, CEnvObstacle::kModeAttack, 5.0f, &CEnvObstacle::flamerMaterial},
        {7, CEnvObstacle::kModeIdle, 30.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode << " damage " << c.damage);
        CEnvObstacle o;
        o.ObstacleType = c.kind;
        o.mode = c.mode;
        o.damageStrength = c.damage;
        EXPECT_EQ(o.kindMaterial(), c.material);
    }
}

}  // namespace
