// CMotionBlurStrip: a fading ribbon behind a moving limb. Each frame its owner
// adds the two ends of an edge (a claw's base and tip, say); consecutive edges
// are joined into quads and every vertex fades at the strip's rate. The ring
// holds 64 edges (128 vertices): once full, each new edge replaces the oldest.
// The newest edge and the oldest one it touches in the ring are kept
// transparent, so no quad shows between the head and the tail.
//
// A strip lives inside its owner: the owner's constructor and set-up call
// reset, its process calls process, and it draws the strip after its model.
// Nothing is allocated; every strip shares one index list of 128 triangles
// and draws in one indexed list.
#pragma once
#include "runtime/math/vector.h"

constexpr int kBlurStripVertices = 128;
constexpr int kBlurStripTriangles = 128;

class CMotionBlurStrip {
public:
    struct SVert {
        CVector position;
        float alpha;  // 0..255
        // Does nothing: the owner's constructor calls reset.
        SVert() {}
    };

    unsigned int colour = 0;  // RGB in the low 24 bits, the top byte always 0
    float fadeRate = 0;       // alpha lost per second
    int writeIndex = 0;       // slot of the next pair; always even
    int count = 0;            // vertices in use, at most 128
    SVert verts[kBlurStripVertices];

    // Empties the strip (every vertex zeroed) and keeps the colour without its
    // top byte and the fade rate. Cannot fail.
    void reset(unsigned int colour, float fadeRate);
    // Appends one edge from a to b; the alphas are fractions 0..1 (scaled by
    // 255). When full, the oldest edge is overwritten. Cannot fail.
    void addVertices(const CVector& a, float alphaA, const CVector& b, float alphaB);
    // Every vertex in use loses dt x fadeRate of alpha, down to 0. Cannot fail.
    void process(float dt);
    // Draws the strip as one indexed list of lit vertices (nothing below 4
    // vertices); leaves the blend flag and cull mode as it found them.
    void render();

    // The shared index list: 128 triangles (384 indices), built on first use.
    static const unsigned short* indexList();
    // The number of triangles render draws now (0 when it draws nothing).
    int triangleCount() const;
};
