// Ambient rubbish: scraps of newspaper on the ground around the camera, up
// to 250 flat textured quads kept within 50 units of the view horizontally,
// dropped onto the floor by a downward ray whenever they move and blown
// along by small gusts. One object, theRubbish, reached through gRubbish;
// its state is the file's own. The level sets how many pieces it uses; the
// game steps it before the scripts and the scene draws it in the opaque
// pass after the fire.
#pragma once
#include "runtime/math/vector.h"

constexpr int kMaxTrash = 250;
constexpr float kTrashRad = 50.0f;     // half width of the square kept around the view
constexpr float kTrashNoFloor = -999.9f;  // y of a piece whose drop found no floor

// One piece of rubbish.
struct STrash {
    CVector position;  // y: the floor under it (drawn 0.1 above), kTrashNoFloor none
    float angle;       // about the vertical axis, 0 .. 2 pi
    float velocityX;   // the gust's velocity along x
    float velocityZ;   // and along z
    float spin;        // the gust's turn rate, radians per second
    float gustTime;    // seconds of gust left
    float u, v;        // half extents of the quad and the texture range shown
    unsigned colour;   // alpha in the top byte
    int visible;       // 1 when drawn in the last frame
    STrash() {}
};

class CRubbish {
public:
    // How many pieces are in use: a count above 250 is held at 250 with a
    // warning, a negative one is 0. 0 turns the rubbish off. Cannot fail.
    void setCount(int count);
    // Scatters the pieces (as init) and loads "newspapr.tif". Cannot fail.
    void cache();
    // Scatters the pieces in use over the square of 50 about the origin.
    void init();
    // One frame: a gust every quarter second, the gusts' drift, the wrap
    // around the view and the drop of every moved piece. Cannot fail.
    void process(float dt);
    // The visible pieces in one polygon list. Cannot fail.
    void render();

    // The pool and the count in use, for the game's tests.
    static STrash* pieces();
    static int count();
};

extern CRubbish theRubbish;
extern CRubbish* gRubbish;  // &theRubbish
