// The vision modes' own state: the position of aura vision's ring of render
// textures. The modes themselves are members of the scene (vorakset.h):
// renderAuraVision, renderZoomVision, renderSlowMo, renderBloodRage.
#pragma once

// The render texture (0 to 2) the last aura re-render drew into; each aura
// frame moves it on by one, from 2 back to 0. Starts at 0.
extern int nextAuraTexture;
