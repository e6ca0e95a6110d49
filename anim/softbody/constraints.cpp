// The soft body's records and constraints: construction and reset, the
// projections of every constraint kind, pins with the maximum distances
// they bring, impulses from shots and blasts, and the pose springs' aim.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "anim/model/instance.h"
#include "anim/softbody/sbmath_internal.h"
#include "anim/softbody/softbody.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"

using sbmath::limitLength;
using sbmath::unit;

// ---------------------------------------------------------------------------
// Tables.

SConeConConfig coneConfigBip01[] = {
    {"Bip01 L Thigh", nullptr, "Bip01 L Thigh", nullptr, "Bip01 R Thigh", nullptr, 40, -60, -140},
    {"Bip01 R Thigh", nullptr, "Bip01 L Thigh", nullptr, "Bip01 R Thigh", nullptr, 40, -60, 140},
    {"Bip01 L Calf", nullptr, "Bip01 L Thigh", nullptr, "Bip01 R Thigh", nullptr, 75, 160, -10},
    {"Bip01 R Calf", nullptr, "Bip01 L Thigh", nullptr, "Bip01 R Thigh", nullptr, 75, 160, 10},
    {"Bip01 L Clavicle", nullptr, "Bip01 L Clavicle", nullptr, "Bip01 R Clavicle", nullptr, 30, -20, -90},
    {"Bip01 R Clavicle", nullptr, "Bip01 L Clavicle", nullptr, "Bip01 R Clavicle", nullptr, 30, -20, 90},
    // The upper arms are not mirror images of each other.
    {"Bip01 L UpperArm", nullptr, "Bip01 Spine1", nullptr, "Bip01 Neck", nullptr, 90, 20, 180},
    {"Bip01 R UpperArm", nullptr, "Bip01 Spine1", nullptr, "Bip01 Neck", nullptr, 90, 30, 10},
    {"Bip01 Spine", nullptr, "Bip01 L Thigh", nullptr, "Bip01 R Thigh", nullptr, 30, 90, 0},
    {"", nullptr, "", nullptr, "", nullptr, 0, 0, 0},
};

// The order matters: chained limits pair each row with the rows before it.
const SRotConConfig rotConConfigBugs[] = {
    {"Bip01 Spine", 25}, {"Bip01 Spine1", 20}, {"Bip01 Neck", 25}, {"Bip01 Head", 25},
    {"Hip_Fore", 20},    {"Thorax_Fore", 20},  {"Hip_Mid", 20},    {"", 0},
};

namespace {

constexpr float kDefaultSpringGain = 200.0f;
constexpr float kDefaultDampGain = 10.0f;
constexpr float kDefaultGravity = 32.0f;
constexpr float kDefaultAirDamping = 1.0f;
constexpr float kDefaultContactRadius = 0.1f;
constexpr float kDefaultFriction = 0.8f;
constexpr float kDefaultBodyDrag = 4.0f;
constexpr float kDefaultMass = 2.0f;
// Makes a pinned end all but immovable through the mass weights: against a partner of mass 2, an
// end raised from 2 to 131072 takes about 0.000015 of a correction. As a power of two it can be
// divided out again without rounding.
constexpr float kPinMassFactor = 65536.0f;
constexpr float kMaxShotSpeed = 300.0f;
constexpr float kMaxBlastSpeed = 150.0f;

// Moves a and b along their difference: a by -d wa k, b by +d wb k.
inline void project(CVector& a, CVector& b, const CVector& d, float wa, float wb, float k) {
    // d is a - b, so a positive k draws the points together and a negative one drives them apart.
    // With weights that add up to 1, the distance changes by k times its length.
    a -= d * (wa * k);
    b += d * (wb * k);
}

}  // namespace

// ---------------------------------------------------------------------------
// Projections.

float CCon::relax(float f) {
    const CVector d = a->pos - b->pos;
    const float l = d.length();
    // Coinciding points give no direction to move in. The negated test also turns away NaN.
    if (!(l > 0.0f)) return 0.0f;
    const float stretch = (l - rest) / l;
    project(a->pos, b->pos, d, weightA, weightB, f * stretch);
    return stretch * stretch;
}

// One-sided: acts only beyond the maximum and then brings the pair back to it in one go.
void CMaxCon::relax() {
    const CVector d = a->pos - b->pos;
    const float l = d.length();
    if (!(l > maximum) || !(l > 0.0f)) return;
    project(a->pos, b->pos, d, weightA, weightB, 1.0f - maximum / l);
}

void CRotCon::relax() {
    const CVector d = a->pos - *b;
    const float l = d.length();
    if (!(l < minimum) || !(l > 0.0f)) return;
    // Pushes ten percent too far on purpose of k: with minimum 2 and length 1 it is -1.1, and the
    // pair ends 2.1 apart.
    project(a->pos, *b, d, weightA, weightB, 1.1f * (1.0f - minimum / l));
}

void CConList::clear() {
    count = 0;
    for (int i = 0; i < capacity; ++i) {
        CCon& c = cons[i];
        memset(&c, 0, sizeof c);
        c.rest = -1.0f;
    }
}

CCon* CConList::add() {
    if (count >= capacity) GTFO("CSoftBSimList::setup - invalid bone config.");
    CCon* c = &cons[count++];
    // A reused record must not keep anything from its last use. The caller fills in ends, bones
    // and rest length.
    memset(c, 0, sizeof *c);
    c->rest = -1.0f;
    return c;
}

// Works out each constraint's weights again from the present masses. It has to run whenever a
// point's mass changes, as adding and removing pins does, or the constraints would go on with the
// old shares.
void CConList::updateMassCon() {
    for (int i = 0; i < count; ++i) {
        CCon& c = cons[i];
        const SSoftBsim* A = c.boneA;
        const SSoftBsim* B = c.boneB;
        if (!A || !B) continue;
        float ma;
        if (c.a == &A->end) ma = A->end.mass;
        else if (c.a == A->anchor) ma = A->anchor->mass;
        else if (A->jointKind == 0) ma = 0.0f;
        else ma = A->anchor->mass;
        float mb;
        if (c.b == &B->end) mb = B->end.mass;
        else if (c.b == &B->joint) mb = B->joint.mass;
        else if (B->jointKind == 0) mb = 0.0f;
        else mb = B->anchor->mass;
        c.massA = ma;
        c.massB = mb;
        // Without mass b is held and a takes the whole correction. The formula below would do the
        // reverse, and divide 0 by 0 if both were zero.
        if (mb == 0.0f) {
            c.weightA = 1.0f;
            c.weightB = 0.0f;
        } else {
            // Each point moves by the other's share: masses 2 and 6 give 0.75 to a and 0.25 to b.
            c.weightA = mb / (ma + mb);
            c.weightB = ma / (ma + mb);
        }
    }
}

// Keeps a's end at a set signed height over the plane through its anchor and the joints of c and
// b. Swapping b and c flips the normal and with it the sign of the height.
void CTetra::fixTetra() {
    SLoc& o = *a->anchor;
    const CVector n = unit((c->joint.pos - o.pos).crossProduct(b->joint.pos - o.pos));
    const float e = height - n * (a->end.pos - o.pos);
    // The plane moves as a whole, its anchor with the two side joints.
    // Tilting it about a fixed anchor would, where the anchor lies between
    // the end and the side joints (a pelvis whose end is the spine's joint),
    // carry the plane past an end that the level holds still: each fix would
    // leave a larger violation than it found.
    const float total = a->end.mass + c->joint.mass + b->joint.mass + o.mass;
    if (!(total > 0.0f)) return;
    // The end takes 1 - w of the error and the plane w the other way, which together close it.
    // With four equal masses and an error of 1 the end rises 0.75 and the plane sinks 0.25.
    const float w = a->end.mass / total;
    a->end.pos += n * (e * (1.0f - w));
    b->joint.pos -= n * (e * w);
    c->joint.pos -= n * (e * w);
    o.pos -= n * (e * w);
}

void CTetraList::fixTetras() {
    for (int i = 0; i < count; ++i) tetras[i].fixTetra();
}

// In hip mode 2 the pelvis joint is held at the midpoint of the thigh joints instead of using the
// tetra list. That mode reads both thighs and the pelvis without a test, so all three must exist.
void CSoftBsimList::fixTetra() {
    if (hipMode != 2) {
        tetras.fixTetras();
        return;
    }
    SLoc& l = lThigh->joint;
    SLoc& r = rThigh->joint;
    SLoc& p = pelvis->joint;
    const float mlr = l.mass + r.mass;
    const float total = mlr + p.mass;
    if (total > 0.0f && mlr > 0.0f) {
        const float w = mlr / total;
        // The midpoint moves by half of what the two thighs move together, hence the factor 2.
        // With three equal masses the pelvis goes 2/3 of the gap and each thigh 1/3, and they
        // meet. The lighter thigh takes the larger share.
        const float k = 2.0f * (1.0f - w);
        const float share = k * r.mass / mlr;
        const CVector e = p.pos - (l.pos + r.pos) * 0.5f;
        p.pos -= e * w;
        l.pos += e * share;
        r.pos += e * (k - share);
    }
    if (spine1 && lClavicle && rClavicle) {
        // The chest's height was measured against the normal of (left -
        // anchor) x (right - anchor), which the fix takes as (c - O) x (b -
        // O): the right clavicle is b.
        CTetra chest{spine1, rClavicle, lClavicle, chestHeight};
        chest.fixTetra();
    }
}

// Keeps a bone within an angle of an axis that travels with the body. The excess angle is turned
// back about one rotation axis and shared between the bone and what it hangs from, in one of three
// ways depending on which masses are there.
void CConeCon::coneRelax() {
    const CVector u = unit(refB->pos - refA->pos);
    const CVector n = unit(u.crossProduct(parentBone->anchor->pos - parentBone->end.pos));
    const CVector w = n.crossProduct(u);
    // axis is fixed in a frame made of the reference line, the normal to it and the parent bone,
    // and their cross product. Built anew on each call, it follows the body's present pose.
    const CVector worldAxis = u * axis.x + w * axis.y + n * axis.z;
    const CVector d = end->pos - anchor->pos;
    const float dl = d.length();
    if (!(dl > 0.0f)) return;
    const float c = (worldAxis * d) / dl;
    if (!(c < cosLimit)) return;
    float excess = std::acos(c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c)) - limit;
    // At most one radian is corrected per call; the rest is left to later ones.
    if (excess > 1.0f) excess = 1.0f;
    const CVector r = unit(d.crossProduct(worldAxis));
    // Rodrigues: d turned by the excess about r.
    const float ce = std::cos(excess), se = std::sin(excess);
    const CVector target = d * ce + r.crossProduct(d) * se + r * ((r * d) * (1.0f - ce));
    const float mE = endMass, mA = anchorMass, mP = parentMass;
    const float rEA = rEndAnchor;

    // The anchor, the parent and one or two side points turn as one rigid group against the bone.
    // For that rGroup has to be the inverse of the members' total mass.
    if (mP > 0.0f && side1) {
        SLoc* group[4] = {anchor, parent, side1, side2};
        const float masses[4] = {mA, mP, side1Mass, side2Mass};
        const int members = side2 ? 4 : 3;
        CVector centre = vzero;
        for (int i = 0; i < members; ++i) centre += group[i]->pos * masses[i];
        centre = centre * rGroup;
        float iB = 0.0f;
        for (int i = 0; i < members; ++i) {
            // The distance from the turning axis through the centre, so iB is the group's moment
            // of inertia about it.
            const float l = r.crossProduct(group[i]->pos - centre).length();
            iB += masses[i] * l * l;
        }
        // The bone's own moment of inertia about its centre of mass, given that rEndAnchor is one
        // over the sum of both masses.
        const float iA = mE * mA * (d * d) * rEA;
        if (!(iA > 0.0f) || !(iB > 0.0f)) return;
        // Splits the excess in inverse proportion to the inertias. With iA 1, iB 3 and an excess
        // of 0.4, l is 0.3: the bone turns back by 0.3 and the group by 0.1 the other way.
        const float l = excess * iA * iB / (iA + iB);
        const CVector spin = r * (-l / iB);
        for (int i = 0; i < members; ++i) group[i]->pos += spin.crossProduct(group[i]->pos - centre);
        const CVector turn = (r * l).crossProduct(d) / iA;
        // The end moves by the anchor's mass share and the anchor by the end's, so this turn
        // leaves their common centre of mass in place.
        end->pos += turn * (mA * rEA);
        anchor->pos -= turn * (mE * rEA);
    } else if (mP > 0.0f) {
        // With a parent but no side points, the bone and the segment from parent to anchor fold
        // against each other. They share the anchor, so turning one disturbs the other; a and b
        // bring that into the impulse l.
        const CVector d2 = anchor->pos - parent->pos;
        const float d2l = d2.length();
        if (!(d2l > 0.0f)) return;
        const CVector e2 = d2 / d2l;
        const float rAP = 1.0f / (mA + mP);
        const float i1 = mE * mA * (d * d) * rEA;
        const float i2 = mP * mA * (d2 * d2) * rAP;
        if (!(i1 > 0.0f) || !(i2 > 0.0f)) return;
        const float dd = d * d2;
        const float a = dd * mP * rAP / (d * d);
        const float b = dd * mE * rEA / (d2 * d2);
        const float l = excess / ((1.0f + b) / i1 + (1.0f + a) * r.crossProduct(e2).length() / i2);
        const CVector w1 = (r * l).crossProduct(d) / i1;
        const CVector w2 = (r * l).crossProduct(d2) / i2;
        end->pos += w1 * (mA * rEA);
        anchor->pos -= w1 * (mE * rEA) + w2 * (mP * rAP);
        parent->pos += w2 * (mA * rAP);
    } else {
        // Nothing behind the anchor can give way, so d simply becomes the exactly rotated target.
        // An anchor without mass stays fixed and the end moves alone.
        const CVector delta = target - d;
        if (mA > 0.0f) {
            end->pos += delta * (mA * rEA);
            anchor->pos -= delta * (mE * rEA);
        } else {
            end->pos += delta;
        }
    }
}

// ---------------------------------------------------------------------------
// Construction and reset.

CSoftBsimList::CSoftBsimList() {
    // Has to come first: all counts and pointers start from zero, and whatever needs another value
    // is set after it. reset comes last because it walks the bone array.
    memset(static_cast<void*>(this), 0, sizeof *this);
    boneCapacity = kSoftBsimMaxBones;
    bones = static_cast<SSoftBsim*>(ourMalloc(int(sizeof(SSoftBsim)) * kSoftBsimMaxBones));
    cons.capacity = kSoftBsimMaxCons;
    cons.cons = static_cast<CCon*>(ourMalloc(int(sizeof(CCon)) * kSoftBsimMaxCons));
    spheres.capacity = kSoftBsimMaxSpheres;
    spheres.spheres = static_cast<CSBSCollision*>(ourMalloc(int(sizeof(CSBSCollision)) * kSoftBsimMaxSpheres));
    if (!bones || !cons.cons || !spheres.spheres) GTFO("CSoftBsimList - Out of memory");
    rotCons = static_cast<CRotConList*>(ourMalloc(int(sizeof(CRotConList))));
    memset(static_cast<void*>(bones), 0, sizeof(SSoftBsim) * kSoftBsimMaxBones);
    memset(static_cast<void*>(spheres.spheres), 0, sizeof(CSBSCollision) * kSoftBsimMaxSpheres);
    // Unlike the three arrays above, this block may be missing; reset tests for it too.
    if (rotCons) memset(static_cast<void*>(rotCons), 0, sizeof *rotCons);
    cons.clear();
    prevOrientation.identity();
    reach = -1.0f;
    rootBone = -1;
    pelvisIndex = spineIndex = lThighIndex = rThighIndex = -1;
    floorHeight = -65536.0f;
    rollFactor = 0.6f;
    reset();
}

// The list owns these four blocks from construction to here; reset empties them but keeps them.
CSoftBsimList::~CSoftBsimList() {
    ourFree(bones);
    ourFree(cons.cons);
    ourFree(spheres.spheres);
    ourFree(rotCons);
}

void CSoftBsimList::reset() {
    boneCount = 0;
    isSetup = 0;
    // Covers the whole capacity and not just the bones in use, so a bone taken later starts from
    // the defaults.
    for (int i = 0; i < boneCapacity; ++i) {
        SSoftBsim& b = bones[i];
        b.springGain = kDefaultSpringGain;
        b.dampGain = kDefaultDampGain;
        b.gravity = kDefaultGravity;
        b.airDamping = kDefaultAirDamping;
        b.contactRadius = kDefaultContactRadius;
        b.friction = kDefaultFriction;
        b.bodyDrag = kDefaultBodyDrag;
        b.inertialGain = 0.0f;
        b.end.mass = kDefaultMass;
        b.joint.mass = kDefaultMass;
    }
    spheres.limbCount = spheres.bodyCount = 0;
    cons.clear();
    if (rotCons) rotCons->count = 0;
    coneCons.count = 0;
    // Pins are dropped without delSlamCon. That works because the loop above has already put the
    // masses, gravity and gains that a pin changes back to their defaults.
    slamCons.count = 0;
    for (int c = 0; c < kSoftBsimBoneCodes; ++c) {
        slamCons.candidate[c] = nullptr;
        slamCons.byCode[c] = nullptr;
    }
    positions.count = 0;
    initDynamic();
}

// Forgets the motion but keeps bones and constraints. Clearing prevCollision makes the next
// setCollision seed its remembered centres afresh, and a step time above zero keeps the
// reciprocals finite until a real one is set.
void CSoftBsimList::initDynamic() {
    atRest = 1;
    motionMeasure = 10.0f;
    restartMode = 1;
    prevCollision = 0;
    rootDisplacement = prevPosition = bodyVelocity = vzero;
    inertialOffset = inertialOffsetFiltered = vzero;
    shoulderGain = 0.0f;
    shoulderLine = vzero;
    dt = prevDt = 0.016666f;
    rdt = rPrevDt = 1.0f / 0.016666f;
    for (int i = 0; i < boneCapacity; ++i) {
        bones[i].end.force = vzero;
        bones[i].joint.force = vzero;
    }
}

// Null when that skeleton bone is not simulated.
SSoftBsim* CSoftBsimList::findBone(int skeletonIndex) {
    for (int i = 0; i < boneCount; ++i)
        if (bones[i].boneIndex == skeletonIndex) return &bones[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Spheres.

bool CSBSCollisionList::addSphere(SLoc* point, SSoftBsim* bone, CSoftBsimList& list) {
    if (count() >= capacity) return false;
    const bool limb = (point == &bone->joint && (bone == list.lThigh || bone == list.rThigh)) ||
                      bone == list.lClavicle || bone == list.rClavicle;
    int at;
    if (limb) {
        at = count();
        ++limbCount;
    } else {
        at = bodyCount;
        // Opens a gap at the end of the body run; the limb spheres each move up by one index.
        memmove(&spheres[at + 1], &spheres[at], sizeof(CSBSCollision) * size_t(limbCount));
        ++bodyCount;
    }
    CSBSCollision& s = spheres[at];
    s.point = point;
    s.bone = bone;
    // Stored in level space, as setCollision expects, with the last known body position added.
    s.prevCentre = s.goodCentre = point->pos + list.prevPosition;
    s.goodAnchor = bone->anchor ? bone->anchor->pos + list.prevPosition : s.goodCentre;
    s.stuck = 0;
    s.rayTest = 0;
    // Only spheres on the end of an arm, hand, thigh or calf bone get the segment test against
    // walls. The forearm names are compared without regard to case, the others exactly.
    if (point == &bone->end && bone->values) {
        static const char* const kExact[] = {"Bip01 L Hand",  "Bip01 R Hand",  "Bip01 L UpperArm", "Bip01 R UpperArm",
                                             "Bip01 L Thigh", "Bip01 R Thigh", "Bip01 L Calf",     "Bip01 R Calf"};
        const char* name = bone->values->name;
        for (const char* k : kExact)
            if (strcmp(name, k) == 0) s.rayTest = 1;
        if (stricmp(name, "Bip01 L Forearm") == 0 || stricmp(name, "Bip01 R Forearm") == 0) s.rayTest = 1;
    }
    return true;
}

// Takes out the first sphere on the point and returns its bone, so that the caller can put it back
// later. Several spheres may sit on one point; addSlamCon calls until null comes back.
SSoftBsim* CSBSCollisionList::removeSphereOn(const SLoc* point) {
    const int n = count();
    for (int i = 0; i < n; ++i) {
        if (spheres[i].point != point) continue;
        SSoftBsim* bone = spheres[i].bone;
        memmove(&spheres[i], &spheres[i + 1], sizeof(CSBSCollision) * size_t(n - i - 1));
        if (i < bodyCount) --bodyCount;
        else --limbCount;
        return bone;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Pins.

bool CSoftBsimList::addMaxCon(SSoftBsim* a, SSoftBsim* b, float slack) {
    if (!a || !b) return false;
    // The path from a's end up its chain to b's end.
    float length = 0.0f;
    const SSoftBsim* k = a;
    for (;;) {
        if (!k->simParent) return false;  // b is not an ancestor of a
        length += (k->end.pos - k->joint.pos).length() + (k->joint.pos - k->simParent->end.pos).length();
        if (k->simParent == b) break;
        k = k->simParent;
    }
    if (maxCons.count >= kSoftBsimMaxMaxCons) return false;
    CMaxCon& c = maxCons.cons[maxCons.count++];
    const float ma = a->end.mass, mb = b->end.mass;
    c.a = &a->end;
    c.b = &b->end;
    c.weightA = mb / (ma + mb);
    c.weightB = ma / (ma + mb);
    // slack is a percentage taken off the path: a path of 40 with slack 25 allows 30, and a slack
    // of -5 allows 42.
    c.maximum = length * (1.0f - slack / 100.0f);
    return true;
}

namespace {

struct SMaxConPlan {
    SSoftBsim* a;
    SSoftBsim* b;
    float slack;
};

// The maximum distances a pin of code brings (only those whose second bone
// is simulated).
int maxConPlan(const CSoftBsimList& list, EboneCode code, SSoftBsim* bone, SMaxConPlan* out) {
    // Collects the pairs without adding them, so addSlamCon can check for room before it changes
    // anything. At most two are written, and codes not listed bring none.
    int n = 0;
    auto plan = [&](SSoftBsim* b, float slack) {
        if (b) out[n++] = {bone, b, slack};
    };
    switch (code) {
        case BONECODE_LHAND:
        case BONECODE_RHAND:
            plan(list.spine1, 25.0f);
            if (list.pelvis) plan(list.pelvis, 7.0f);
            break;
        case BONECODE_HEAD:
            plan(list.spine1, 0.0f);
            plan(list.pelvis, -5.0f);
            break;
        case BONECODE_SPINE1:
            plan(list.pelvis, 0.0f);
            break;
    }
    return n;
}

}  // namespace

// byCode points into cons, so it has to be rebuilt whenever records are added or shifted.
void CSlamConList::rebuildCodes() {
    for (int c = 0; c < kSoftBsimBoneCodes; ++c) byCode[c] = nullptr;
    for (int i = 0; i < count; ++i) byCode[cons[i].code] = &cons[i];
}

void CSoftBsimList::shoulderReference() {
    // Only a single pin, with both clavicles present, gets a shoulder line: the horizontal
    // direction from left to right at the moment the pins changed.
    if (slamCons.count == 1 && lClavicle && rClavicle) {
        shoulderGain = -200.0f;
        shoulderLine = rClavicle->joint.pos - lClavicle->joint.pos;
        shoulderLine.y = 0.0f;
        // Keeps the line from becoming a zero vector when one shoulder is straight above the
        // other.
        if (shoulderLine.x == 0.0f) shoulderLine.x = 0.01f;
    } else {
        shoulderGain = 0.0f;
    }
}

// Pins the end of a code's bone. Every refusal comes before the first change, so a return of 0
// leaves the list as it was. The target is kept as a pointer and must outlive the pin.
int CSlamConList::addSlamCon(CSoftBsimList* list, EboneCode code, const CVector* target) {
    if (int(code) < 0 || int(code) >= kSoftBsimBoneCodes || !target) return 0;
    SSoftBsim* bone = candidate[code];
    if (!bone || byCode[code]) return 0;
    if (count >= kSoftBsimMaxSlamCons) return 0;
    SMaxConPlan plan[4];
    const int planned = maxConPlan(*list, code, bone, plan);
    if (list->maxCons.count + planned > kSoftBsimMaxMaxCons) return 0;

    CSlamCon& pin = cons[count++];
    pin.point = &bone->end;
    pin.target = target;
    pin.code = code;
    pin.bone = bone;
    // Comes before updateMassCon and addMaxCon below, which both turn masses into weights.
    bone->end.mass *= kPinMassFactor;
    // With gravity and gains at zero nothing but the pin drives this bone; the old values wait in
    // the pin for delSlamCon.
    pin.savedGravity = bone->gravity;
    pin.savedSpringGain = bone->springGain;
    pin.savedDampGain = bone->dampGain;
    bone->gravity = bone->springGain = bone->dampGain = 0.0f;

    pin.removedSphereCount = 0;
    // The pinned end and the parent's end lose their spheres, so the level cannot push against the
    // pin. The pin records what was removed, up to its own limit; spheres beyond that stay.
    const SLoc* points[2] = {&bone->end, bone->simParent ? &bone->simParent->end : nullptr};
    for (const SLoc* p : points) {
        if (!p) continue;
        while (pin.removedSphereCount < CSlamCon::kMaxRemovedSpheres) {
            SSoftBsim* owner = list->spheres.removeSphereOn(p);
            if (!owner) break;
            pin.removedPoint[pin.removedSphereCount] = const_cast<SLoc*>(p);
            pin.removedBone[pin.removedSphereCount] = owner;
            ++pin.removedSphereCount;
        }
    }

    list->cons.updateMassCon();
    // The pin owns the maximum distances from firstMaxCon up to, but not including, endMaxCon.
    // Pins are added in order, so these ranges follow one another.
    pin.firstMaxCon = list->maxCons.count;
    for (int i = 0; i < planned; ++i) list->addMaxCon(plan[i].a, plan[i].b, plan[i].slack);
    pin.endMaxCon = list->maxCons.count;
    rebuildCodes();
    list->bothHandsPinned = byCode[BONECODE_LHAND] && byCode[BONECODE_RHAND];
    list->shoulderReference();
    return 1;
}

// Undoes addSlamCon: mass, gravity, gains, spheres and maximum distances. Returns 0 when the code
// has no pin.
int CSlamConList::delSlamCon(CSoftBsimList* list, EboneCode code) {
    if (int(code) < 0 || int(code) >= kSoftBsimBoneCodes) return 0;
    CSlamCon* pin = byCode[code];
    if (!pin) return 0;
    SSoftBsim* bone = pin->bone;
    bone->end.mass /= kPinMassFactor;
    bone->gravity = pin->savedGravity;
    bone->springGain = pin->savedSpringGain;
    bone->dampGain = pin->savedDampGain;
    // The spheres come back at the end of their run, with their remembered centres taken from
    // where the points are now.
    for (int i = 0; i < pin->removedSphereCount; ++i)
        list->spheres.addSphere(pin->removedPoint[i], pin->removedBone[i], *list);

    // The pin's maximum distances go; a later pin's move down with them.
    const int first = pin->firstMaxCon, end = pin->endMaxCon, removed = end - first;
    CMaxConList& m = list->maxCons;
    for (int i = end; i < m.count; ++i) m.cons[i - removed] = m.cons[i];
    m.count -= removed;
    // If this pin owned 0 to 2 and the next one 2 to 4, the next now owns 0 to 2. Pins that start
    // before the end of the removed range keep theirs.
    for (int i = 0; i < count; ++i) {
        if (&cons[i] == pin || cons[i].firstMaxCon < end) continue;
        cons[i].firstMaxCon -= removed;
        cons[i].endMaxCon -= removed;
    }

    const int at = int(pin - cons);
    // After this shift pin refers to a different record, so everything needed from it has been
    // read by now.
    for (int i = at + 1; i < count; ++i) cons[i - 1] = cons[i];
    --count;
    rebuildCodes();
    list->cons.updateMassCon();
    if (code == BONECODE_LHAND || code == BONECODE_RHAND) list->bothHandsPinned = 0;
    list->shoulderReference();
    return 1;
}

// ---------------------------------------------------------------------------
// Impulses and the pose springs' aim.

void CSoftBsimList::projectile(const CVector& point, const CVector& impulse) {
    const float strength = impulse.length();
    if (!(strength >= 0.1f)) return;
    SLoc* best = nullptr;
    float bestDistance = 9999.0f;
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        SLoc* candidates[2] = {&b.end, b.jointKind == 1 ? &b.joint : nullptr};
        for (SLoc* l : candidates) {
            if (!l) continue;
            const float d = (l->pos - point).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = l;
            }
        }
    }
    if (!best) return;
    // Speed is impulse over mass: 500 on a mass of 2 gives 250, while 1000 is cut to 300. A pinned
    // end, with its raised mass, hardly reacts.
    const float gain = sbmath::minf(strength / best->mass, kMaxShotSpeed);
    if (!std::isfinite(gain)) return;
    best->vel += impulse * (gain / strength);
    best->vel = limitLength(best->vel, kMaxShotSpeed);
}

// Pushes each point straight away from the centre, falling off with the square of the distance.
// Mass plays no part.
void CSoftBsimList::explosion(const CVector& centre, float strength) {
    auto isFinite = [](float f) { return f >= -FLT_MAX && f <= FLT_MAX; };
    if (!isFinite(centre.x) || !isFinite(centre.y) || !isFinite(centre.z) || !isFinite(strength)) return;
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        SLoc* points[2] = {&b.end, b.jointKind == 1 ? &b.joint : nullptr};
        for (SLoc* l : points) {
            if (!l) continue;
            const CVector d = l->pos - centre;
            const float d2 = sbmath::maxf(d * d, 1.0f);
            // With strength 50, distance 10 and air damping 1, the point gains 200 * 0.5 = 100.
            // Within a distance of 1 the divisor stays 1, so the push fades to nothing at the
            // centre instead of growing without bound.
            const float scale = 200.0f * sbmath::minf(strength / d2, 1.0f) * b.airDamping /
                                sbmath::maxf(d.length(), 1.0f);
            l->vel += d * scale;
            l->vel = limitLength(l->vel, kMaxBlastSpeed);
        }
    }
}

// Gives each bone's spring its goal: the bone vector turned by the animated orientation relative
// to the parent bone. A bone without a skeleton parent has no such frame and keeps its old vector.
void CSoftBsimList::setSpringPos(CDeformableModelInstance* instance) {
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        if (b.skelParent < 0) continue;
        b.springVector = quat2xform(instance->getBoneOrientInParentBoneSpace(b.boneIndex)).rotate(b.boneVector);
    }
}
