// Camera paths and the camera-path actor.
#include "game/views/camerapath.h"

#include <cmath>
#include <new>

#include "runtime/base/gtfo.h"
#include "runtime/math/bbox.h"
#include "runtime/math/spline.h"

// Turns a time into a camera: eval finds the segment by binary search, warps the time within it
// and blends the four keys around it. It reads startTimes and logFocal, which are derived from the
// keys, so rebuildTables has to run between a change of the keys and the next eval. The actor
// wraps one path: archive transfers the keys, setup centres the actor on them and evalCamera hands
// out the result. Keys are in world space, so moving the actor does not move the camera.
ACTOR_TYPE_DEFINE(CCameraPathActor, CVorakActor, 1);

static_assert(sizeof(CCameraPath::SKey) == 44, "a key is eleven floats");

namespace {

constexpr float kMaxEaseSlope = 10000.0f;
constexpr float kVelocityStep = 0.05f;
constexpr int kArchiveLoading = 1;

// The slope of the time warp at a segment's end: exp(-ease), at most 10000.
float easeSlope(float ease) {
    // An ease of 0 gives slope 1, and 0.69 about 0.5. Negative values steepen it, up to the cap at
    // about -9.2.
    const float e = std::exp(-ease);
    return e < kMaxEaseSlope ? e : kMaxEaseSlope;
}

}  // namespace

// --- the path ---------------------------------------------------------------------

void CCameraPath::SKey::setDefault() {
    duration = 1.0f;
    position = CVector(0, 0, 0);
    orient = CVector(0, 0, 0);
    focalLength = kCameraPathDefaultFocalLength;
    tension = 0.0f;
    easeIn = 0.0f;
    easeOut = 0.0f;
}

CCameraPath::CCameraPath() : count(0), looping(0) { rebuildTables(); }

bool CCameraPath::addDefaultKey() {
    if (count >= kCameraPathMaxKeys) return false;
    keys[count++].setDefault();
    rebuildTables();
    return true;
}

// Durations of 1, 2 and 0 give starts 0, 1 and 3 and a total of 3. The logarithm needs each focal
// length above 0.
void CCameraPath::rebuildTables() {
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        startTimes[i] = total;
        total += keys[i].duration;
        logFocal[i] = std::log(keys[i].focalLength);
    }
    startTimes[count] = total;
}

void CCameraPath::eval(float t, SKey* out) const {
    if (count <= 0) {
        out->setDefault();
        return;
    }
    const float total = startTimes[count];
    if (count == 1 || !(total > 0.0f)) {
        *out = keys[0];
        return;
    }
    if (looping) {
        // floor also brings negative times into range: with a total of 4, t = -1 becomes 3.
        // Rounding can still land on total itself, and the next line sends that, or a time that is
        // not a number, to the start.
        t -= std::floor(t / total) * total;
        if (!(t >= 0.0f && t < total)) t = 0.0f;
    } else if (t > total) {
        t = total;
    } else if (!(t >= 0.0f)) {
        t = 0.0f;
    }

    // The segment: the last key whose start is not after t.
    int lo = 0, hi = count;
    // Throughout, key lo starts at or before t, and hi is either count or a key starting after t.
    // Among keys with equal starts the last is chosen.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (t < startTimes[mid]) hi = mid;
        else lo = mid;
    }
    // The last key has no successor, so both ends become that key and keys[hi] stays within the
    // keys in use.
    if (hi == count) hi = count - 1;
    const SKey& k0 = keys[lo];
    const SKey& k1 = keys[hi];
    // Keeps the division below from dividing by zero. A fresh path at t = 1 ends here: lo is key
    // 1, of duration 0, and the camera is exactly that key.
    if (!(k0.duration > 0.0f)) {
        *out = k0;
        return;
    }

    const float u = (t - startTimes[lo]) / k0.duration;
    const float tension = k0.tension * (1.0f - u) + k1.tension * u;
    // The time warp: through (0, 0), (0.5, 0.5) and (1, 1) with slope 1 at
    // the middle, k0's ease-out setting the starting slope and k1's ease-in
    // the ending one.
    float warped;
    // Each half depends on one ease value only. With e = 1 both cubics reduce to u; with e = 0.5,
    // u = 0.25 gives 0.21875, a slower departure.
    if (u < 0.5f) {
        const float e = easeSlope(k0.easeOut);
        warped = (4 * e - 4) * u * u * u + (4 - 4 * e) * u * u + e * u;
    } else {
        const float e = easeSlope(k1.easeIn);
        warped = (1 - e) + (4 * e - 4) * u * u * u + (8 - 8 * e) * u * u + (5 * e - 4) * u;
    }

    // An open path repeats its end key where a neighbour is lacking; a looping one takes it from
    // the other end.
    const int before = lo > 0 ? lo - 1 : (looping ? count - 1 : lo);
    const int after = hi < count - 1 ? hi + 1 : (looping ? 0 : hi);
    const SKey& kb = keys[before];
    const SKey& ka = keys[after];
    CSpline spline;
    spline.setParameter(warped, tension);
    out->position = spline.vectorize(kb.position, k0.position, k1.position, ka.position);
    out->orient.y = spline.angleRadians(kb.orient.y, k0.orient.y, k1.orient.y, ka.orient.y);
    out->orient.x = spline.angleRadians(kb.orient.x, k0.orient.x, k1.orient.x, ka.orient.x);
    out->orient.z = spline.angleRadians(kb.orient.z, k0.orient.z, k1.orient.z, ka.orient.z);
    // Blending logarithms makes the zoom even in ratio: a straight blend halfway from 25 to 100
    // gives 50, not 62.5. The result also stays positive.
    out->focalLength = std::exp(spline.scalar(logFocal[before], logFocal[lo], logFocal[hi], logFocal[after]));
    out->tension = tension;
}

// Beyond the end of a path that does not loop, both samples are clamped to the same camera and the
// velocity is zero.
CVector CCameraPath::getVelocity(float t) const {
    SKey now, later;
    eval(t, &now);
    eval(t + kVelocityStep, &later);
    return (later.position - now.position) / kVelocityStep;
}

// --- the actor ---------------------------------------------------------------------

CCameraPathActor::CCameraPathActor() {
    path.addDefaultKey();
    path.addDefaultKey();
    path.keys[1].duration = 0.0f;
    path.keys[1].position = CVector(0, 2, 0);
    // addDefaultKey built the tables with both durations at 1; without this the total would stay
    // 2.
    path.rebuildTables();
    neverProcess = 1;
}

CCameraPathActor::~CCameraPathActor() {}

bool CCameraPathActor::collideWithMe(CCollisionInfo& q) {
    (void)q;
    return false;
}

void CCameraPathActor::archive() {
    CVorakActor::archive();
    // A local copy, so that a count from the file is checked before it becomes path.count, which
    // indexes the arrays.
    int keyCount = path.count;
    archiveInt(&keyCount, "keyCount");
    const bool loading = archiveMode == kArchiveLoading;
    if (loading) {
        if (keyCount < 0 || keyCount > kCameraPathMaxKeys)
            GTFO("CCameraPathActor::archive - Camera path %s has %d keys; a path holds 0 to %d", name, keyCount,
                 kCameraPathMaxKeys);
        while (path.count < keyCount) path.addDefaultKey();
        // Shortens the path when the file holds fewer keys than the constructor made.
        path.count = keyCount;
        path.rebuildTables();
    }
    for (int i = 0; i < path.count; ++i) {
        CCameraPath::SKey& key = path.keys[i];
        archiveFloat(&key.duration, "duration");
        archiveVector(&key.position, "position");
        archiveOrient(&key.orient, "orient");
        archiveFloat(&key.focalLength, "focalLength");
        archiveFloat(&key.tension, "tension");
        archiveFloat(&key.easeIn, "easeIn");
        archiveFloat(&key.easeOut, "easeOut");
        if (loading && !(key.focalLength > 0.0f && std::isfinite(key.focalLength)))
            GTFO("CCameraPathActor::archive - Key %d of camera path %s has focal length %g; it must be above 0", i,
                 name, double(key.focalLength));
        // Comes after the focal length check, so that when loading, the logarithm of this key is
        // taken from a checked value.
        path.rebuildTables();
    }
}

bool CCameraPathActor::setup(char* errorText, CStrList& cacheList) {
    // The keys are in world space; the box holds them in the actor's frame.
    computeDirMat();
    CBoundingBox3D box;
    if (path.count > 0) {
        box.empty();
        const CVector here = location.pos();
        for (int i = 0; i < path.count; ++i) {
            CCameraPath::SKey key;
            // Samples at the keys' start times only, so the box bounds the keys and not the curve
            // between them.
            path.eval(path.startTimes[i], &key);
            box.add(dirMat.xformI2B(key.position - here));
        }
    } else {
        box.setToCenteredBoxWithRadius(1.0f);
    }
    setBoundingBox(box);
    const CVector centre = (box.min + box.max) * 0.5f;
    // The centre is in the actor's frame and has to be turned back to world axes before it is
    // added. For an unrotated actor at the origin with keys at heights 0 and 2, the actor moves to
    // height 1 and the box then runs from -1 to 1.
    const CVector moved = location.pos() + dirMat.xformB2I(centre);
    setPos(&moved, nullptr);
    box.min = box.min - centre;
    box.max = box.max - centre;
    setBoundingBox(box);

    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // Set after the base set-up, so these values stand whatever it did to the flags.
    renderOpaque = 0;
    renderTransparentFlag = 0;
    return true;
}

// Each output may be null, so a caller can ask for just the parts it needs.
void CCameraPathActor::evalCamera(float t, CVector* position, CVector* orient, float* focalLength) {
    CCameraPath::SKey key;
    path.eval(t, &key);
    if (position) *position = key.position;
    if (orient) *orient = key.orient;
    if (focalLength) *focalLength = key.focalLength;
}
