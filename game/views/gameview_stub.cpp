// Stand-in of the game views, until they are built: the main view's camera
// stays at the origin.
#include "game/views/gameview.h"

// TODO: placeholder
CGameView theMainView = {CVector(0.0f, 0.0f, 0.0f)};
CGameView* gMainView = &theMainView;

// TODO: placeholder
CGameView* gGameViewList[kMaxGameViews] = {nullptr, nullptr};
int gGameViewCount = 0;
