// The target marker: red corner marks around the box of a targeted actor,
// facing the camera about the vertical axis, drawn by the scene after the
// weather in the blended part of each frame. One object, theTargetFx,
// reached through gTargetFx. Nothing in the game sets a target; while none
// is set nothing is drawn.
#pragma once

class CVorakActor;

class CTargetFx {
public:
    CVorakActor* target = nullptr;  // null: no marker
    float unused0 = 0.0f;
    float unused1 = 0.0f;

    // Clears the target and caches the marker's material ("targeted.tif",
    // self-illuminated) and corner texture ("leftupperborder.tif"). Cannot
    // fail (missing textures draw untextured).
    void cache();
    // The marks around the target, unless it is the character the hero
    // holds. Fatal "You must call call BEFORE calling render." when a target
    // is set before cache.
    void render();
};

extern CTargetFx theTargetFx;
extern CTargetFx* gTargetFx;  // &theTargetFx
