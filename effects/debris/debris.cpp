// Typed debris: creation by type, the frame with its trails and motion, the
// impact, and the billboards; the steam jets; the water splash.
#include "effects/debris/debris.h"

#include <algorithm>
#include <cmath>

#include "effects/fire/fire.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "world/water/water.h"

// Pieces live in a fixed pool: launchDebris fills a slot by the rules of its type, process
// animates, fades and moves it, hit reacts to an impact, and render picks the look. Strip frame,
// life and fadeTime together decide when a piece ends. Trails, impacts and splashes all launch
// through launchDebris again, and a full pool may then reuse the slot of the very piece that is
// launching. Steam jets share only the particle base and the billboard drawing. The table below is
// indexed by debris type, so its order must follow the type numbers.
textureStruct debrisTexture[kDebrisTypeCount] = {
    {13, 0, "flak256.TIF", 0},      {13, 0, "WOODSTRIP1.TIF", 0},  {13, 0, "rockstrip1.tif", 0},
    {13, 0, "feathstrip1.tif", 0},  {13, 0, "METALSTRIP1.TIF", 0}, {13, 0, "GLASSSTRIP1.TIF", 0},
    {13, 0, "BRICKSTRIP1.TIF", 0},  {13, 0, "gutstrip1.tif", 0},   {13, 0, "flameball.tif", 0},
    {13, 0, "flameball2.tif", 0},   {13, 0, "explosion4.tif", 0},  {13, 0, "DUSTSTRIP1.TIF", 0},
    {13, 0, "DUSTSTRIP1.TIF", 0},   {13, 0, "sparky.TIF", 0},      {13, 0, "flameball2.tif", 0},
    {13, 0, "DUSTSTRIP1.TIF", 0},   {13, 0, "DUSTSTRIP1.TIF", 0},  {13, 0, "duststrip1.TIF", 0},
    {13, 0, "eyefx.TIF", 0},        {13, 0, "DUSTSTRIP1.TIF", 0},  {13, 0, "flamestrip3.tif", 0},
    {13, 0, "stmpfstrip1.tif", 0},  {13, 0, "flak4256.TIF", 0},    {13, 0, "flak4256.TIF", 0},
    {13, 0, "fireball.tif", 0},     {13, 0, "splash.TIF", 0},      {13, 0, "flamestrip3.TIF", 0},
    {13, 0, "flamestrip3.TIF", 0},  {0, 0, "", 0},
};
textureStruct steamJetTexture = {13, 0, "steamstrip1.TIF", 0};

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwentyDegrees = 0.349066f;
constexpr float kSixtyDegrees = 1.047198f;
// A strip texture is a grid of 4 by 4 cells, and frame counts through it from 0 up to 16.
constexpr int kStripCells = 16;
constexpr int kStripSide = 4;
const CVector kZero(0, 0, 0);

// a / b, or 0 when b is 0: a rate of a zero speed or life stays finite.
float rateOver(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Each channel is capped at 255 so that a larger value cannot spill into the channel above it.
unsigned argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}
// Clamps before converting, since a negative float has no defined unsigned value; fractions are
// cut off, so 127.5 gives 127.
unsigned alphaOf(float a) { return a <= 0.0f ? 0u : (a >= 255.0f ? 255u : unsigned(int(a))); }
}  // namespace

// Looks the ground type up by index, so ground 5 gives debris type 4 and ground 6 gives 17. A
// number outside the table gives 28.
EDebrisType getDebrisType(int groundType) {
    static const int kTypes[] = {28, 28, 2, 1, 1, 4, 17, 1, 2, 1, 28, 7, 5, 2, 1, 2, 7};
    const int count = int(sizeof kTypes / sizeof kTypes[0]);
    return static_cast<EDebrisType>(groundType >= 0 && groundType < count ? kTypes[groundType] : 28);
}

void launchDebris(CVector* position, const CVector& velocityArg, int type, float size, int emitTrail, float life,
                  unsigned colour, int variant) {
    if (type < 0 || type >= kDebrisTypeCount) return;  // no texture or rule for it
    // These types launch nothing, so a getDebrisType result of 1, 2, 4 or 5 passed on here has no
    // effect.
    if (type == 1 || type == 2 || type == 4 || type == 5 || type == 6) return;
    if (type == kDebrisSpark) size = 0.0625f;
    CVector start = *position;  // the slot taken may be the caller's own
    SDebrisPools& p = debrisPools();
    // Slots are handed out in order until the pool is full; after that a random piece is
    // overwritten, even one still in use.
    const int slot = p.debrisCount < kDebrisSlots ? p.debrisCount++ : randomDraw() % kDebrisSlots;
    CDebris& d = p.debrisList[slot];
    d = CDebris();
    CVector velocity = velocityArg;
    // Defaults for types that set nothing else: a looping strip starting at a random cell, in a
    // random direction, at 5 to 40 cells per second.
    d.debrisType = type;
    d.playForward = iRand(0, 1);
    d.loop = 1;
    d.rotation = fRand(-kPi, kPi);
    d.frame = fRand(0.0f, 15.0f);
    d.collisionMode = 0;
    d.colour = colour;
    d.spinSign = 1;
    float lo = 5.0f, hi = 40.0f;
    bool fixedFade = false;
    // Plays the strip forward a single time; process ends the piece when the strip runs out.
    auto once = [&](bool fromZero) {
        d.playForward = 1;
        d.loop = 0;
        if (fromZero) d.frame = 0.0f;
    };
    // Plays once, backward when variant is nonzero. Backward starts at 16, which process counts as
    // past the end, so the first step has to bring the frame below 16 or the piece ends at once.
    auto reversible = [&] {
        d.loop = 0;
        if (variant != 0) {
            d.playForward = 0;
            d.frame = 16.0f;
        } else {
            d.playForward = 1;
            d.frame = 0.0f;
        }
    };
    switch (type) {
    case kDebrisFlak:
    case kDebrisSmoke:
        once(true), lo = 10.0f, hi = 15.0f, d.collisionMode = 2;
        break;
    case kDebrisFeather:
        velocity = velocity * 0.25f, d.collisionMode = 2, life = 15.0f, lo = 5.0f, hi = 20.0f;
        break;
    case kDebrisGuts:
        size *= 2.5f;
        break;
    case kDebrisFlame:
        // The rate grows with life: a life of 2 gives 16 to 20 cells per second, so the strip is
        // over in 0.8 to 1 second.
        once(true), lo = 8.0f * life, hi = 10.0f * life, size *= 0.5f, d.collisionMode = 2;
        break;
    case kDebrisFlameBall:
    case kDebrisFlameJet:
    case kDebrisFlameStill: {
        once(true);
        d.collisionMode = 2;
        // The speed passed in sets only the playing time and is then dropped. Speed 3 gives 9 to
        // 10 cells per second, about 1.6 to 1.8 seconds for the strip; speed 0 gives rate 0,
        // leaving fadeTime or life to end the piece.
        const float v = velocity.length();
        lo = rateOver(27.0f, v), hi = rateOver(30.0f, v);
        velocity = kZero;
        if (type != kDebrisFlameBall) d.rotation = 0.0f;
        break;
    }
    case kDebrisExplosion:
        // The strip lasts 16/24 to 16/22.5 of life, so it ends the piece after about 0.67 to 0.71
        // of the life passed in.
        reversible(), d.collisionMode = 2, lo = rateOver(22.5f, life), hi = rateOver(24.0f, life);
        break;
    case kDebrisDust:
        once(false), lo = 10.0f, hi = 20.0f, d.collisionMode = 2;
        break;
    case kDebrisDustPuff:
    case kDebrisDustFall:
        once(false), lo = 3.0f, hi = 5.0f, d.collisionMode = 2;
        break;
    case kDebrisSpark:
        d.frame = 0.0f, d.collisionMode = 1;
        break;
    case kDebrisFlameTrail:
        once(true), lo = 8.0f, hi = 10.0f, d.collisionMode = 2;
        break;
    case kDebrisDustStill:
    case kDebrisObjective:
        once(true), lo = 5.0f, hi = 10.0f, d.collisionMode = 2;
        break;
    case kDebrisDroplet:
        // The caller's life and size are replaced here.
        d.frame = 0.0f, d.collisionMode = 1, life = fRand(1.75f, 2.5f), size = 0.05f;
        break;
    case kDebrisEye:
        // Starts at cell 4: forward it has 12 cells to play, backward only 4.
        d.playForward = variant, d.loop = 0, d.frame = 4.0f, d.collisionMode = 2;
        lo = emitTrail ? 1.0f : 5.0f, hi = emitTrail ? 5.0f : 10.0f;
        break;
    case kDebrisFlameStrip:
        once(true), size *= 0.5f, lo = 8.0f * life, hi = 10.0f * life, d.fadeTime = 0.5f, d.collisionMode = 2;
        fixedFade = true;
        break;
    case kDebrisStomp:
        reversible();
        if (randBool(0.5f)) d.spinSign = -1;
        lo = rateOver(15.5f, life), hi = rateOver(16.0f, life), d.collisionMode = 2;
        break;
    case kDebrisSmokePuff:
        once(true), lo = 10.0f, hi = 15.0f, d.collisionMode = 2;
        if (randBool(0.5f)) d.spinSign = -1;
        break;
    case kDebrisFireball:
        // The strip takes a quarter of life. A motionless piece also fades four times as fast in
        // process, so with life 2 both run out after 0.5 seconds.
        once(true), d.rotation = 0.0f, lo = hi = rateOver(64.0f, life), d.fadeTime = life;
        if (randBool(0.5f)) d.spinSign = -1;
        d.collisionMode = 2, fixedFade = true;
        break;
    case kDebrisSplash:
        reversible(), d.collisionMode = 1;
        break;
    default:
        break;
    }
    d.size = fRand(0.75f, 1.25f) * size;
    // Types with a fixed fade have set their own fadeTime above; for the others it varies by a
    // quarter around life, so pieces launched together do not vanish together.
    if (!fixedFade) d.fadeTime = fRand(0.75f, 1.25f) * life;
    d.sortGroup = type == kDebrisStomp || type == kDebrisSmokePuff ? 9 : (type == kDebrisSmoke ? 8 : type);
    d.frameRate = fRand(lo, hi);
    d.trailTimer = 0.0f;
    d.emitTrail = emitTrail;
    d.create(&start, &velocity, life);
}

// Runs in a fixed order: strip, fade, trail, the forces and growth of the type, and last the
// shared particle step. A piece whose strip or fade has run out returns early with life 0 and does
// none of the later steps.
void CDebris::process() {
    const float dt = frameSeconds;
    frame += playForward ? frameRate * dt : -frameRate * dt;
    if (frame >= float(kStripCells)) {
        if (!loop) {
            life = 0.0f;
            fadeTime = 0.0f;
            return;
        }
        // Subtracting the strip length keeps the overshoot: 16.3 continues at 0.3.
        frame -= float(kStripCells);
    } else if (frame < 0.0f) {
        if (!loop) {
            life = 0.0f;
            return;
        }
        frame += float(kStripCells);
    }
    const float speed = velocity.length();
    // Slow pieces fade faster: four times at rest, twice at speed 1, and at the normal rate from
    // speed 3 up.
    fadeTime -= dt * std::max(1.0f, 4.0f / (1.0f + speed));
    if (fadeTime < 0.0f) {
        life = 0.0f;
        return;
    }
    // The timer starts at 0, so a piece with a trail sheds on its first step and then every 0.1 to
    // 0.15 seconds.
    trailTimer -= dt;
    if (trailTimer < 0.0f) {
        trailTimer = fRand(0.1f, 0.15f);
        if (emitTrail) {
            switch (debrisType) {
            case kDebrisFlak:
            case kDebrisFlame:
            case kDebrisFlameBall:
            case kDebrisExplosion:
            case kDebrisFlameJet:
            case kDebrisFlameStill: {
                const float s = debrisType == kDebrisExplosion ? 5.0f
                                : (debrisType == kDebrisFlameJet || debrisType == kDebrisFlameStill) ? 3.5f
                                                                                                      : 0.5f * size;
                CVector at = position;
                // The flak is launched with emitTrail 0, so it sheds nothing itself.
                launchDebris(&at, kZero, kDebrisFlak, s, 0, 3.0f, colour, 0);
                break;
            }
            case kDebrisFlameTrail:
            case kDebrisEye: {
                const bool flame = debrisType == kDebrisFlameTrail;
                // One copy per 2 units of speed, up to the cap; below speed 2 there are none.
                const int n = std::min(int(speed / 2.0f), flame ? 5 : 18);
                // The copies are launched from copies of this frame's state:
                // a full pool may hand this very slot to one of them.
                const CVector at = position, v = velocity;
                const float s = size;
                const int type = debrisType;
                for (int i = 0; i < n; ++i) {
                    // Copies are spread back over the distance covered this frame. Speed 6 gives n
                    // = 3 and t = 0, 1/4 and 1/2; a copy further back keeps more of the velocity.
                    const float t = float(i) / float(n + 1);
                    CVector p = at - v * (dt * t);
                    launchDebris(&p, v * t, type, flame ? s : s * t, 0, fRand(0.1f, 0.3f),
                                 flame ? 0xFFFFFFFFu : 0x32373737u, 0);
                }
                break;
            }
            case kDebrisSpark:
            case kDebrisDroplet:
            case kDebrisSplash:
                break;
            default: {
                CVector at = position;
                // The velocity is passed as a temporary copy because launchDebris reads it after
                // resetting the slot, which may be this one. The flame has a trail of its own, but
                // sheds only flak, which ends the chain.
                launchDebris(&at, CVector(velocity), kDebrisFlame, 5.0f * size, 1, 3.0f, 0xFFFFFFFFu, 0);
                break;
            }
            }
        }
    }
    // Reads the type again from the slot, which may hold a new piece if a trail launch above has
    // reused it.
    switch (debrisType) {
    case kDebrisFeather:
        acceleration = CVector(0, -1.0f, 0);
        break;
    case kDebrisFlameBall:
        acceleration = CVector(0, 2.5f, 0);
        break;
    case kDebrisExplosion:
    case kDebrisSplash:
        // The pull against the motion grows with speed, so a fast piece slows sharply and then
        // drifts.
        acceleration = velocity * -2.75f;
        break;
    case kDebrisDust:
        acceleration = CVector(0, -15.0f, 0);
        break;
    case kDebrisDustPuff: {
        acceleration = CVector(0, 0.2f, 0);
        // Growth slows as life falls toward 3, then picks up again to the end: g is 1 at life 4, 2
        // at life 3 and 4 at life 1.
        const float g = std::max(0.0f, life > 3.0f ? life - 3.0f : 5.0f - life);
        size += 0.5f * dt * g * g;
        break;
    }
    case kDebrisSpark:
        frame = 0.0f;
        break;
    case kDebrisFlameTrail: {
        acceleration = velocity * -dt + CVector(0, 40.0f * dt, 0);
        // Growth begins once life is below 5 and speeds up with the cube: g is 1 at life 4 and 3
        // at life 2.
        const float g = std::max(0.0f, 5.0f - life);
        size += dt * g * g * g;
        break;
    }
    case kDebrisDustStill:
    case kDebrisObjective:
        velocity = kZero;
        acceleration = kZero;
        break;
    case kDebrisDustFall:
        acceleration = CVector(0, -2.0f, 0);
        break;
    case kDebrisDroplet:
        if (life < 1.0f) size += dt * (1.0f - life);
        break;
    case kDebrisEye: {
        acceleration = kZero;
        const float g = 0.8f * dt * frame;
        size += dt * g * g * g;
        break;
    }
    case kDebrisFlak:
    case kDebrisSmokePuff:
    case kDebrisSmoke: {
        // Cleared after the trail step, so a piece of these types sheds one trail piece at most.
        emitTrail = 0;
        const float p = frame / 16.0f;
        // Growth per second is the cube of the strip's progress: 12.5 percent of the size at frame
        // 8, nearly 100 percent at the end.
        size += size * p * p * p * dt;
        if (debrisType != kDebrisSmoke) position.y += size * dt * fRand(0.9f, 1.1f);
        position.x += dt * fRand(-1.0f, 1.0f);
        position.z += dt * fRand(-1.0f, 1.0f);
        position = position + velocity * dt;
        acceleration = debrisType == kDebrisSmoke ? kZero : CVector(0, 2.0f + size, 0);
        break;
    }
    case kDebrisFlameStrip:
    case kDebrisStomp:
    case kDebrisFireball:
        acceleration = kZero;
        break;
    default:
        break;
    }
    // This type skips the particle step, so it stays where it was launched and ends through the
    // strip and fade tests above.
    if (debrisType != kDebrisFlameStill) CVorakParticle::process();
}

// A first impact with the trail on only switches the trail off. For a spark this means one bounce
// survived: with the trail off, the next hit ends it.
int CDebris::hit(CVector*) {
    if (debrisType == kDebrisFeather) return 1;
    if (emitTrail) {
        emitTrail = 0;
    } else if (debrisType == kDebrisSpark) {
        life = 0.0f;
        return 1;
    } else if (debrisType == kDebrisDroplet) {
        return 1;
    }
    // Every hit that gets this far costs 15 percent of the size, so three leave about 61 percent.
    size *= 0.85f;
    if (fadeTime <= 0.0f) return 1;
    velocity = perterbVector(velocity, kTwentyDegrees);
    if (debrisType == kDebrisFlameTrail) {
        life = 0.0f;
        return 1;
    }
    if (debrisType == kDebrisSpark) return 0;
    if (debrisType == kDebrisGuts) return 1;
    const float s = velocity.length();
    // Only a fast impact throws up something new. Flak is sized by speed: an impact at 30 gives
    // 1.5.
    if (s > 20.0f) {
        CVector at = position;
        if (debrisType == kDebrisDroplet || debrisType == kDebrisSplash)
            launchDebris(&at, perterbVector(CVector(0, 2.0f, 0), kSixtyDegrees), kDebrisDustPuff, 0.5f * size, 0,
                         1.0f, colour, 0);
        else
            launchDebris(&at, kZero, kDebrisFlak, s / 20.0f, 0, 1.0f, colour, 0);
    }
    if (debrisType == kDebrisDust || debrisType == kDebrisDroplet || debrisType == kDebrisSplash) return 1;
    if (debrisType == kDebrisBrick) {
        size *= 0.5f;
        rotation *= -0.33f;
    }
    return 0;
}

// Each type adjusts the shared settings and then either breaks to the single quad at the end or
// draws its own quads and returns. The top byte of colour is not read; opacity comes from fadeTime
// and the type's own rule.
void CDebris::render() {
    const bool objective = debrisType == kDebrisObjective;
    // The objective type is tested without fog, so fog alone does not hide it.
    if (objective ? !CMini3D::checkSphereVis(&position.x, size) : !CMini3D::checkSphereVisWithFog(&position.x, size))
        return;
    if (CMini3D::rotateZ(&position.x) < 1.0f) return;
    // Opaque until the last second of fadeTime, then falling with it: 0.5 gives 127.
    float alpha = fadeTime < 1.0f ? float(int(255.0f * fadeTime)) : 255.0f;
    unsigned r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    int polyType = 64, fog = 1, blend = 0, side = kStripSide;
    int cell = int(frame);
    float angle = rotation, half = size;
    textureStruct* tex = &debrisTexture[debrisType];
    CFire& fire = *gFire;
    // Captures the settings by reference, so a case must set polyType, fog, blend and the colours
    // before it calls this. The position is copied because the strip call takes a pointer.
    auto quad = [&](const CVector& at, int c, float a, float h, unsigned al, int s) {
        CVector p = at;
        fire.setBillboardStyle(polyType, fog);
        fire.renderBillboardStrip(&p, tex, c, h, a, s, s, argb(al, r, g, b), blend, 0, 0);
    };
    const float progress = 1.0f - frame / 16.0f;
    const int n = int(frame);
    // f is the fraction between two cells, used to blend one into the next: at frame 5.25 cell 5
    // is drawn at alpha 150 and cell 6 at 50.
    const float f = std::clamp(frame - float(n), 0.0f, 1.0f);
    const int next = std::min(n + 1, kStripCells);
    static const unsigned kTrailAlpha[5] = {255, 205, 155, 105, 55};
    switch (debrisType) {
    case kDebrisFlak:
        alpha = 255.0f * progress;
        // Starts black and opaque, then turns lighter as it thins out: frame 4 gives alpha 191 and
        // grey 64.
        r = g = b = 255 - alphaOf(alpha);
        break;
    case kDebrisGlass:
        fog = 0, blend = 1, alpha = float(alphaOf(alpha) / 4);
        break;
    case kDebrisBrick:
        r = 28, g = 28, b = 10;
        break;
    case kDebrisFlame:
    case kDebrisDust:
    case kDebrisDustPuff:
        fog = 0, blend = 1;
        break;
    case kDebrisFlameBall:
    case kDebrisFlameJet:
    case kDebrisFlameStill:
        fog = 0, blend = 1, alpha = 255.0f * progress, half = size * (0.75f + 0.25f * frame / 16.0f);
        break;
    case kDebrisExplosion:
    case kDebrisSplash: {
        fog = 0, blend = 1;
        const bool crossed = debrisType == kDebrisExplosion;
        // An explosion grows with its strip, from nothing at frame 0 to 8 times size at frame 8,
        // while a splash keeps its size.
        const float h = crossed ? size * frame : size;
        const unsigned a0 = alphaOf(200.0f * (1.0f - f)), a1 = alphaOf(200.0f * f);
        quad(position, n, crossed ? 0.0f : rotation, h, a0, side);
        quad(position, next, crossed ? 0.0f : rotation, h, a1, side);
        if (crossed) {
            quad(position, n, kPi / 2.0f, h, a0, side);
            quad(position, next, kPi / 2.0f, h, a1, side);
        }
        return;
    }
    case kDebrisSpark:
        fog = 0, blend = 1, r = g = b = 255;
        quad(position, 0, angle, half, alphaOf(alpha), 1);
        // Five fainter copies trail behind along the velocity, 1/120 second apart, so the streak
        // lengthens with speed: at speed 12 the last one sits 0.5 behind.
        for (int k = 1; k <= 5; ++k) quad(position - velocity * (float(k) / 120.0f), 0, angle, half, kTrailAlpha[k - 1], 1);
        return;
    case kDebrisFlameTrail:
        // Replaces the usual last-second fade: alpha is full above a fadeTime of about 4 and only
        // falls to 128 by the end.
        fog = 0, blend = 1, alpha = std::min(255.0f, 128.0f + 255.0f * fadeTime / 8.0f);
        break;
    case kDebrisDustStill:
    case kDebrisObjective:
        // Shown only while the view's visionMode is 2; without a view nothing is drawn.
        if (!gRenderView || gRenderView->visionMode != 2) return;
        fog = 0, blend = 1;
        if (objective) polyType = 0;
        break;
    case kDebrisDustFall:
        fog = 0, blend = 1, alpha = 180.0f;
        break;
    case kDebrisDroplet:
        fog = 0, blend = 1, r = 150, g = 150, b = 180;
        for (int k = 0; k < 5; ++k) quad(position - velocity * (float(k) / 90.0f), cell, angle, half, kTrailAlpha[k], side);
        return;
    case kDebrisEye: {
        fog = 0, blend = 1;
        // White, whatever the alpha byte, stands for a tint driven by fadeTime: 4 gives (255, 207,
        // 127), cooling to (130, 80, 0) at 0. Another colour is kept as passed.
        if ((colour & 0x00FFFFFFu) == 0x00FFFFFFu) {
            const unsigned k = alphaOf(255.0f * fadeTime / 8.0f);
            r = std::min(255u, 130 + k), g = std::min(255u, 80 + k), b = std::min(255u, k);
        }
        alpha = std::min(255.0f, 300.0f - 255.0f * frame / 16.0f);
        break;
    }
    case kDebrisFlameStrip:
        // Size comes from fadeTime alone: the starting 0.5 gives a half size of 1, shrinking to
        // nothing. The size passed at launch has no effect on the drawing.
        fog = 0, blend = 1, half = 2.0f * fadeTime;
        if (fadeTime < 0.1f)
            alpha = 64.0f * fadeTime;
        else if (fadeTime < 0.35f)
            alpha = 128.0f * fadeTime;
        break;
    case kDebrisStomp: {
        fog = 0, blend = 1, r = 128, g = 90, b = 64, half = 1.25f * size * frame;
        // The turn is made here, so it advances once per draw and pauses while the piece is out of
        // view.
        rotation += float(spinSign) * fRand(0.15f, 0.3f);
        angle = rotation;
        const float speed = velocity.length();
        // A motionless piece has no direction, so its three quads fall on the same spot.
        const CVector unit = speed > 0.0f ? velocity * (1.0f / speed) : kZero;
        const unsigned a = alphaOf(alpha);
        quad(position, cell, angle, half, a, side);
        CVector at = position + unit * 1.35f;
        quad(at, cell, angle, half, a, side);
        at = at + unit * 1.25f;
        quad(at, cell, angle, half, a, side);
        return;
    }
    case kDebrisSmoke:
        alpha = 255.0f * progress, r = g = b = 255 - alphaOf(alpha), half = 0.2f * frame * size;
        break;
    case kDebrisSmokePuff:
        alpha = 255.0f * progress, r = g = b = 255 - alphaOf(alpha), half = 0.1f * frame * size;
        rotation += float(spinSign) * fRand(0.1f, 0.2f);
        angle = rotation;
        break;
    case kDebrisFireball: {
        fog = 0, blend = 1, half = 0.07f * frame * size;
        rotation += float(spinSign) * fRand(0.05f, 0.1f);
        // Both quads show the whole texture; their alphas split 255 * progress between them, so at
        // frame 4.5 each gets 91.
        quad(position, 0, rotation, half, alphaOf(255.0f * progress * (1.0f - f)), 1);
        quad(position, 0, rotation, half, alphaOf(255.0f * progress * f), 1);
        return;
    }
    default:
        break;
    }
    quad(position, cell, angle, half, alphaOf(alpha), side);
}

void CSteamJet::process() {
    frame += frameRate * frameSeconds;
    // Cells 0 to 5 play once as the jet starts; afterwards 6 to 15 repeat. The overshoot is kept:
    // 16.5 continues at 6.5.
    if (frame >= 16.0f) frame = 6.0f + (frame - 16.0f);
    velocity = kZero;
    acceleration = kZero;
    CVorakParticle::process();
}

void CSteamJet::render() {
    CVector p = position;
    // Fades over the last second of life.
    const unsigned a = life < 1.0f ? alphaOf(255.0f * life) : 255u;
    gFire->setBillboardStyle(64, 0);
    gFire->renderBillboardStrip(&p, &steamJetTexture, int(frame), size, 0.0f, kStripSide, kStripSide,
                                (a << 24) | 0x00FFFFFFu, 1, 0, 0);
}

// The position is read again for every droplet, so it must not point into a debris slot that one
// of these launches could reuse.
void launchSplash(CVector* position, float size) {
    launchDebris(position, kZero, kDebrisSplash, size, 0, 2.0f, 0xFFFFFFFFu, 0);
    CVector at = *position;
    gWater->createWake(&at, size / 2.0f);
    // The size is truncated first: 0.9 gives no droplets, 1.5 gives 10, and from 2 up it is 20.
    const int n = std::min(10 * int(size), 20);
    CVector v(0, 10.0f * size, 0);
    for (int i = 0; i < n; ++i) {
        // Each droplet's direction is turned from the previous one's, so the spray wanders away
        // from straight up.
        v = perterbVector(v, 1.0f);
        launchDebris(position, v, kDebrisDroplet, 1.0f, 0, 3.0f, 0xFF646464u, 0);
    }
}
