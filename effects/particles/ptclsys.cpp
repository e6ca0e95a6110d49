// Particle systems: the pool, the systems' steps and emissions, and the
// particles' steps (see ptclsys.h). Their drawing is ptclsysdraw.cpp.
#include "effects/particles/ptclsys.h"

#include <cmath>
#include <new>

#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/aram.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs emitters and their particles out of one shared pool of records. An emission pops a record
// off the free stack and links it at the front of its system's list; a death, a reset or the
// system's destructor pushes it back. CParticleSystem::process drives the rest: it moves the
// system, steps the list, then emits, in sub-steps cut at the emission times so that births are
// spread over a long frame. Particles read colours, attraction and displacement through their
// system pointer, which must be valid while they are stepped. create comes before preCharge and
// process, which work from the description it copies.
CParticle masterParticleList[kMaxParticles];
CParticle* masterParticleFreeList[kMaxParticles];
int masterParticleListFreeCount = 0;

namespace {

// A system whose Rate is 0 or below waits this long after its first
// emission: it never emits again.
constexpr float kNever = HUGE_VALF;

// The pool is ready before any system runs.
struct SPoolAtStart {
    // The arrays are defined above poolAtStart in the same source file, so they are constructed
    // before this runs. Without the call the free count would stay 0 and takeParticle would answer
    // null.
    SPoolAtStart() { resetMasterParticleList(); }
} poolAtStart;

// Pops the top of the stack, so the record given back last is reused first. It still holds its old
// values; emitOneParticle overwrites it whole.
CParticle* takeParticle() {
    if (masterParticleListFreeCount <= 0) return nullptr;
    return masterParticleFreeList[--masterParticleListFreeCount];
}

// Clears next, so a caller walking a list must read p->next first. The count check keeps the push
// inside the array.
void giveBack(CParticle* p) {
    p->system = nullptr;
    p->next = nullptr;
    if (masterParticleListFreeCount < kMaxParticles) masterParticleFreeList[masterParticleListFreeCount++] = p;
}

// Random in -v .. v.
float either(float v) { return fRand(-v, v); }

// The frames of a texture strip: at least one.
int frameCount(const SPtclSysInfo& info) { return info.NumFrames > 1 ? info.NumFrames : 1; }

// A frame past the strip's end: the looping modes start again at 0, the
// others hold at the last frame.
void settleFrame(CParticle& p, const SPtclSysInfo& info) {
    // With 4 frames, frame 4 becomes 0 in a looping mode and 3 in the others.
    const int frames = frameCount(info);
    if (p.frame < frames && p.frame >= 0) return;
    const bool loops = info.AnimatedTex == kAnimLoop || info.AnimatedTex == kAnimLoopRandom;
    p.frame = loops || p.frame < 0 ? 0 : frames - 1;
}

// One channel of the colour between two words at fraction f (0 .. 1),
// truncated toward zero.
uint32_t channel(uint32_t from, uint32_t to, int shift, float f) {
    // At f 0.25 a channel going from 255 to 0 gives 191.25, stored as 191. With f in 0 .. 1 the
    // result stays within 8 bits and cannot spill into the neighbouring channel.
    const float a = float(from >> shift & 255u), b = float(to >> shift & 255u);
    return uint32_t(int(a + f * (b - a))) << shift;
}

CVector unitToward(const CVector& from, const CVector& to) {
    CVector d = to - from;
    d.normalize();
    return d;
}

}  // namespace

// Systems' lists are not touched: one that still held particles would go on pointing at records
// that are now free, so the lists must be released first.
void resetMasterParticleList() {
    for (int i = 0; i < kMaxParticles; ++i) {
        CParticle& p = masterParticleList[i];
        p.position = p.force = p.velocity = CVector(0.0f, 0.0f, 0.0f);
        p.age = p.life = p.ageFraction = 0.0f;
        p.size = p.sizeRate = 0.0f;
        p.rotation = p.spin = 0.0f;
        p.color = 0;
        p.frame = 0;
        p.frameTimer = 0.0f;
        p.next = nullptr;
        p.system = nullptr;
        masterParticleFreeList[i] = &p;
    }
    masterParticleListFreeCount = kMaxParticles;
}

// --- a particle ----------------------------------------------------------------------

bool CParticle::process(float dt) {
    // On either kind of death the record stays in its system's list; CParticleSystem::process
    // unlinks it on the false answer and gives it back.
    age += dt;
    if (age > life) {
        system = nullptr;
        return false;
    }
    const SPtclSysInfo& info = system->info;
    // After predictCollision has shortened the life, the whole fade to EndColor is squeezed into
    // what is left. A life of 0 counts as fully aged, which avoids the division.
    ageFraction = life > 0.0f ? limit(0.0f, age / life, 1.0f) : 1.0f;
    color = channel(info.StartColor, info.EndColor, 24, ageFraction) |
            channel(info.StartColor, info.EndColor, 16, ageFraction) |
            channel(info.StartColor, info.EndColor, 8, ageFraction) |
            channel(info.StartColor, info.EndColor, 0, ageFraction);
    size += sizeRate * dt;
    if (size < 0.0f) {
        system = nullptr;
        return false;
    }
    rotation = wrap2Pi(rotation);
    rotation += spin * dt;
    // Moves by the velocity from before this step's force: velocity 10, force 2 and dt 0.5 give a
    // move of 5 and a new velocity of 11.
    position += velocity * dt;
    velocity += force * dt;
    // Not scaled by dt. The system clears displacement after its first sub-step, so a particle
    // gets it once however many sub-steps follow.
    position += system->displacement;
    // The pull does not depend on the distance. For an attached system AttractPoint is taken in
    // the system's frame, as position is.
    if (info.AttractFlag) velocity += unitToward(position, info.AttractPoint) * (info.AttractStrength * dt);
    if (info.AnimatedTex > 0) {
        frameTimer += dt;
        // At most one frame a step, and the time beyond the interval is dropped: at 10 frames a
        // second and steps of 0.06 the frame changes every 0.12 seconds.
        if (info.FramesPerSec > 0.0f && frameTimer > 1.0f / info.FramesPerSec) {
            ++frame;
            frameTimer = 0.0f;
            settleFrame(*this, info);
        }
    }
    return true;
}

void CParticle::predictCollision() {
    // Particles of an attached system are kept relative to it; a free
    // system's are where they are.
    const CVector start = system->info.AttachFlag ? position + system->position : position;
    // The query is built in scratch memory, so its destructor is called by hand, and the pop must
    // name the same size as the push.
    void* block = pushScratchMemory(int(sizeof(CCollisionInfo)));
    CCollisionInfo* q = new (block) CCollisionInfo;
    q->setupParticle(start, velocity, force, 999.0f);
    q->ignoreAllActors();
    // The hit time can be compared with life directly because the path is tested at birth, when
    // age is 0.
    if (gSet->collisionDetection(*q) && q->intersectT < life) life = q->intersectT;
    q->~CCollisionInfo();
    popScratchMemory(int(sizeof(CCollisionInfo)));
}

// --- a system ------------------------------------------------------------------------

CParticleSystem::CParticleSystem() : particles(nullptr) { reset(); }

CParticleSystem::~CParticleSystem() { releaseParticles(); }

void CParticleSystem::releaseParticles() {
    while (particles) {
        CParticle* p = particles;
        particles = p->next;
        giveBack(p);
    }
    liveCount = 0;
}

void CParticleSystem::reset() {
    // Walks the particle list, which is why the constructor sets particles to null before it calls
    // reset.
    releaseParticles();
    state = kPtclSysOff;
    position = velocity = displacement = acceleration = orientation = CVector(0.0f, 0.0f, 0.0f);
    direction = CVector(0.0f, 0.0f, 1.0f);
    emitTimer = pulseTimer = pulsePeriod = 0.0f;
    pendingPulseCount = 0;
    info.reset();
}

void CParticleSystem::create(const SPtclSysInfo* description, int startState) {
    // Clears info before the copy below, so description must not point at this system's own info.
    reset();
    if (description) {
        info = *description;
        position = info.Origin;
        velocity = info.Velocity;
        direction = info.Direction;
        if (direction.length() != 1.0f) direction.normalize();
        acceleration = info.Acceleration;
        pulsePeriod = info.PulseFlag ? info.PulseTimer : 0.0f;
        if (info.ShapeType == kShapeBox) info.AttachFlag = true;
    }
    // startState is not an EPtclSysState: 1 asks for emission, whose state value is 0.
    if (startState == 1) state = kPtclSysEmitting;
}

void CParticleSystem::cache() {
    if (info.texture.name[0]) CMini3D::texture(&info.texture, 0);
}

void CParticleSystem::preCharge() {
    if (!(pulsePeriod > 0.0f)) return;
    // Truncated: a period of 0.25 at Rate 30 gives 7 particles. A negative Rate gives none, yet
    // the timer still starts.
    const int count = int(pulsePeriod * info.Rate);
    for (int i = 0; i < count; ++i) emitOneParticle();
    pulseTimer = pulsePeriod;
}

void CParticleSystem::process(float dt) {
    // Rate 100 with emitTimer 0 and dt 0.025 gives sub-steps of 0, 0.01, 0.01 and 0.005: the first
    // three end in an emission, and 0.005 is left on the timer.
    float left = dt > 0.0f ? dt : 0.0f;
    while (left > 0.0f && state != kPtclSysOff) {
        float step;
        const bool endsInside = state == kPtclSysEmitting && emitTimer < left;
        if (endsInside) {
            step = emitTimer > 0.0f ? emitTimer : 0.0f;
            // A step too small to shorten the time left (a frame many
            // orders above the emission interval) takes all of it.
            if (step > 0.0f && left - step >= left) step = left;
            left -= step;
        } else {
            step = left;
            left = 0.0f;
        }
        position += velocity * step;
        velocity += acceleration * step;
        orientation += info.Frequency * step;

        liveCount = 0;
        // link is the address of the pointer that leads to p, so a dead particle, even the first,
        // is cut out without tracking its predecessor.
        for (CParticle** link = &particles; *link;) {
            CParticle* p = *link;
            if (p->process(step)) {
                ++liveCount;
                link = &p->next;
            } else {
                *link = p->next;
                giveBack(p);
            }
        }
        displacement = CVector(0.0f, 0.0f, 0.0f);

        // A dying system takes the whole frame in one step and leaves here, so emissions still
        // pending for a pulse are not released.
        if (state == kPtclSysDying) {
            if (liveCount == 0) state = kPtclSysOff;
            break;
        }
        // An emission due at the very end of the frame waits for the start
        // of the next one, whose first sub-step is then of length 0.
        emitTimer -= step;
        if (endsInside && emitTimer <= 0.0f) {
            // Pulsed emissions are counted and let out together when the pulse timer ends: at Rate
            // 20 and a period of 0.5, about 10 at a time.
            if (pulsePeriod > 0.0f) ++pendingPulseCount;
            else emitOneParticle();
            emitTimer = info.Rate > 0.0f ? 1.0f / info.Rate : kNever;
        }
        if (pulsePeriod > 0.0f) {
            pulseTimer -= step;
            if (pulseTimer <= 0.0f) {
                for (; pendingPulseCount > 0; --pendingPulseCount) emitOneParticle();
                pulseTimer = pulsePeriod;
            }
        }
    }
}

void CParticleSystem::emitOneParticle() {
    CParticle* p = takeParticle();
    if (!p) {
        debugPrint("No free particles in master list\n");
        return;
    }
    const auto spread = [this] {
        const CVector& a = info.EmitAngles;
        if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f) return direction;
        return perterbVector(direction, a.x, a.y);
    };
    const CVector& s = info.ShapeSize;
    CVector offset(0.0f, 0.0f, 0.0f), launch;
    switch (info.ShapeType) {
    case kShapeSphereShell:
    case kShapeEllipsoidShell:
    case kShapeHemisphereShell: {
        const float r = either(info.ShapeRadiusVar);
        CVector d = randomDirectionVector();
        if (info.ShapeType == kShapeHemisphereShell) d.y = std::fabs(d.y);
        offset = CVector(d.x * (s.x + r), d.y * (s.y + r), d.z * (s.z + r));
        launch = d;
        break;
    }
    case kShapePlane: {
        // Drawn before the constructor call because C++ leaves the order of argument evaluation
        // open; this fixes which random number goes to x. The box and ring cases do the same.
        const float x = either(s.x);
        offset = CVector(x, 0.0f, either(s.z));
        launch = direction;
        break;
    }
    case kShapeDisc:
    case kShapeEllipse: {
        const float a = fRand(0.0f, kPtclSysTwoPi);
        const float t = fRand0To1();
        // Pushes points toward the rim: t 0.5 gives k 0.75, so half of them land in the outer
        // quarter of the radius.
        const float k = t * (2.0f - t);
        offset = CVector(k * std::sin(a) * s.x, 0.0f, k * std::cos(a) * s.z);
        launch = spread();
        break;
    }
    case kShapeBox: {
        const float x = either(s.x), y = either(s.y);
        offset = CVector(x, y, either(s.z));
        launch = spread();
        break;
    }
    case kShapeRing:
    case kShapeEllipticRing: {
        const float r = either(info.ShapeRadiusVar);
        const float a = fRand(0.0f, kPtclSysTwoPi);
        // A second draw for the height gives the ring a square section: radius 10 and variance 1
        // fill 9 .. 11 across and -1 .. 1 in y.
        const float y = either(info.ShapeRadiusVar);
        offset = CVector((s.x + r) * std::sin(a), y, (s.z + r) * std::cos(a));
        launch = CVector(std::sin(a), 0.0f, std::cos(a));
        break;
    }
    case kShapeSphereVolume:
    case kShapeEllipsoidVolume: {
        const CVector u = randomPointInUnitSphere();
        offset = CVector(u.x * s.x, u.y * s.y, u.z * s.z);
        launch = offset;
        launch.normalize();
        break;
    }
    default:
        launch = spread();
        break;
    }
    if (!info.AttachFlag) offset += position;
    const float speed = info.Speed + either(info.SpeedVar);
    const float size = info.StartSize + either(info.SizeVar);
    const float life = info.Life + either(info.LifeVar);

    *p = CParticle{};
    p->position = offset;
    p->velocity = launch * speed;
    p->force = info.Force;
    p->color = info.StartColor;
    p->age = 0.0f;
    p->life = life;
    p->size = size;
    // The rate comes from the nominal sizes, not the varied one. From StartSize 1 to EndSize 0
    // over 2 seconds it is -0.5, so a particle born at 0.5 shrinks away after about 1 second.
    p->sizeRate = life > 0.0f ? (info.EndSize - info.StartSize) / life : 0.0f;
    p->spin = info.Spin + either(info.SpinVar);
    p->system = this;
    p->rotation = info.Rotation + either(info.RotationVar);
    p->next = particles;
    particles = p;
    // Needs position, velocity, force, life and system, so it comes after they are set.
    if (info.UseCollision) p->predictCollision();
    if (info.AnimatedTex == kAnimOnceRandom || info.AnimatedTex == kAnimLoopRandom ||
        info.AnimatedTex == kAnimRandomStart) {
        p->frame = iRand(0, info.NumFrames);
        settleFrame(*p, info);
    }
}
