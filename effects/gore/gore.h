// Gore: blood splats and pools on the level's surfaces.
#pragma once

class CInStream;
class CVector;

// The kinds of blood a character bleeds.
enum EBloodType : int {
    kBloodNone = 0,
    kBloodRed = 1,
    kBloodGreen = 2,
    kBloodBlack = 4,
};
// The kinds of mark a splat leaves (2: a footprint).
enum ESplatType : int {
    kSplatSpray = 0,
    kSplatDrip = 1,
    kSplatFootprint = 2,
};

class CGore {
public:
    // Takes the gore vertex lists from the renderer's aligned memory; fatal
    // when it runs out.
    void init();
    // Frees them; safe without init.
    void kill();
    // Removes all gore from the level. Cannot fail.
    void reset();
    // One frame of the gore. Cannot fail.
    void process();
    // Reads the gore's part of a mission file, which holds nothing. Cannot
    // fail.
    void load(CInStream& s);
    // Removes the splats and pools on room parts that breakers or the level
    // have hidden. Cannot fail.
    void roomPartsChanged();

    // Polygons and vertices drawn by the gore's passes, added from the
    // renderer's running counters; the game clears them each drawn frame.
    int drawnPolyCount = 0;
    int drawnVertexCount = 0;
    // True when point stands in a pool of blood; the pool's blood type
    // replaces a non-zero *type. False when there is none.
    bool steppedInBlood(CVector& point, EBloodType* type);
    // One splat at point on the surface of normal (for a footprint, normal.y
    // is its heading). Cannot fail.
    void createBloodSplat(CVector* point, CVector* normal, ESplatType kind, EBloodType blood);
    // A bullet hole at point on the surface of normal. Cannot fail.
    void createBulletHole(CVector* point, CVector* normal);
    // A pool growing on the floor below point. Cannot fail.
    void createBloodPool(CVector* point, EBloodType blood);
    // count droplets (at most 20 are thrown) from point at velocity (null:
    // none). Cannot fail.
    void createBloodGlobs(CVector* point, CVector* velocity, int count, EBloodType blood);
    // One mist puff at point. Cannot fail.
    void createBloodMist(CVector* point, EBloodType blood);
};

extern CGore ourGore;
extern CGore* gGore;  // &ourGore
