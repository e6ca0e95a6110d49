// The blood that flies: droplets thrown from wounds, body parts and
// breakables, which leave a splat where they land; mist puffs that swell and
// fade where a hit lands; life-force particles that circle a point. All are
// physical particles (effects/fire/particle.h) living in the gore's fixed
// pools (gore.h), which launch, step and draw them. Each adds its
// camera-facing quads to its pool's shared vertex and triangle lists, which
// the gore draws in one call per pool.
//
// Quads lie on the gore's billboard basis (A, B = its first two columns): a
// quad of half size h at c has the corners c + h(A + B), c + h(B - A),
// c - h(A + B), c + h(A - B), the texture corners (right, top), (left, top),
// (left, bottom), (right, bottom), and the triangles (0, 2, 1), (0, 3, 2).
// A frame n picks the cell (column n mod 4, row (n / 4) mod 4) of a 4 x 4
// atlas, each cell running from 1/64 + 0.25 k to 0.234375 + 0.25 k.
#pragma once
#include "effects/fire/particle.h"
#include "render/facade/vertex.h"
#include "runtime/math/matrix.h"

// A pool's vertex and triangle lists while they are filled. A quad that
// does not fit is dropped.
struct SGoreQuadList {
    SD3DLVertex* vertices = nullptr;
    unsigned short* faces = nullptr;
    int maxVertices = 0;
    int vertexCount = 0;
    int faceCount = 0;  // triangles

    // Adds one quad of half size h at c on the basis m, of colour and frame
    // cell; false when the lists are full.
    bool addQuad(const CVector& c, float h, const CMatrix& m, unsigned colour, int frame);
};

class CBloodParticle : public CVorakParticle {
public:
    int bloodType = 0;
    float frame = 0.0f;    // 0 up to 16, the atlas cell
    unsigned colour = 0;

    // frame advances 30 a second, wrapping into 0..16; then the base motion.
    void process() override;
    // A splat where the droplet lands (floor for a normal y above 0.9, else
    // wall), of its blood type; the droplet ends.
    int hit(CVector* normal) override;
    // Four quads of half size 0.125 along the droplet's last 1/100 s of
    // path, 1/300 s apart.
    void addToPolyList(SGoreQuadList& list, const CMatrix& face) const;
};

class CBloodMist : public CVorakParticle {
public:
    int bloodType = 0;
    float age = 0.0f;      // frames, 0 up to 16
    unsigned colour = 0;

    // age advances 30 a second; at 16 the puff ends; it stays where it
    // started.
    void process() override;
    int hit(CVector* normal) override;
    // One quad of half size 0.25 x age (truncated), fading out as it swells.
    void addToPolyList(SGoreQuadList& list, const CMatrix& face) const;
};

class CLifeForceParticle : public CVorakParticle {
public:
    float radius = 0.0f;      // of the orbit
    float angle = 0.0f;       // of the orbit, radians
    float totalLife = 1.0f;
    float halfSize = 0.125f;
    CVector centre;
    int frame = 0;
    unsigned colour = 0;

    // Circles the centre, spiralling in and toward its height as its life
    // runs out; no gravity, no impact.
    void process() override;
    // One quad at full opacity.
    void addToPolyList(SGoreQuadList& list, const CMatrix& face) const;
};
