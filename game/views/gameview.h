// The game views: one camera and its screen window each. The main view
// follows the hero; its camera is where the sound of the game is heard from
// for distance tests. The inset view is the camera of the picture-in-picture
// window; the frame loop lists the views it processes and renders.
#pragma once
#include "runtime/math/vector.h"

class CCharacter;

class CGameView {
public:
    CVector position;  // the camera's position
    float window[4];   // left, top, right, bottom in screen pixels

    // Makes the view follow c (null: nothing) from a fresh camera. Cannot
    // fail.
    void reset(CCharacter* c);
    // Stores the window. Cannot fail.
    void setWindow(float left, float top, float right, float bottom);
};

extern CGameView theMainView;
extern CGameView* gMainView;  // &theMainView

constexpr int kMaxGameViews = 2;
// The views processed and rendered this frame: the main view, and the inset
// view while the inset window is shown. The frame loop rebuilds the list;
// it is empty before the first frame.
extern CGameView* gGameViewList[kMaxGameViews];
extern int gGameViewCount;
extern CGameView theInsetView;
extern CGameView* gInsetView;  // &theInsetView
