// The game views: one camera and its screen window each. The main view
// follows the hero; its camera is where the sound of the game is heard from
// for distance tests.
#pragma once
#include "runtime/math/vector.h"

class CGameView {
public:
    CVector position;  // the camera's position
};

extern CGameView theMainView;
extern CGameView* gMainView;  // &theMainView
