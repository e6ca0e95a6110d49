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

constexpr int kMaxGameViews = 2;
// The views processed and rendered this frame: the main view, and the inset
// view while the inset window is shown. The frame loop rebuilds the list;
// it is empty before the first frame.
extern CGameView* gGameViewList[kMaxGameViews];
extern int gGameViewCount;
