// Stand-in of the game views, until they are built: the main view's camera
// stays at the origin.
#include "game/views/gameview.h"

// TODO: placeholder
CGameView theMainView = {CVector(0.0f, 0.0f, 0.0f), {0.0f, 0.0f, 640.0f, 480.0f}};
CGameView* gMainView = &theMainView;

// TODO: placeholder
CGameView* gGameViewList[kMaxGameViews] = {nullptr, nullptr};
int gGameViewCount = 0;
// TODO: placeholder
CGameView theInsetView = {CVector(0.0f, 0.0f, 0.0f), {0.0f, 0.0f, 640.0f, 480.0f}};
CGameView* gInsetView = &theInsetView;

void CGameView::reset(CCharacter*) {
    // TODO: placeholder (the camera comes with the game views)
}

void CGameView::setWindow(float left, float top, float right, float bottom) {
    // TODO: placeholder
    window[0] = left;
    window[1] = top;
    window[2] = right;
    window[3] = bottom;
}
