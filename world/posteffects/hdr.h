// The HDR glow and the film grain: full-screen effects drawn over the scene
// after the world, the actors and the live effects, and before what draws
// after them. The glow takes a 128 x 128 copy of the frame, keeps only what
// is brighter than a threshold, smears it in two off-screen passes (a soft
// blur, or one of three star shapes) and adds the result over the whole
// screen. The grain lays two layers of a randomly shifted noise texture over
// the picture, one adding and one subtracting, so that it both lightens and
// darkens.
//
// Everything is drawn through the facade's render textures (slots 0 and 1
// for the glow, slot 2 for the back-buffer copy); the frame's glow is built
// from scratch every frame, overwriting whatever other effects left in them.
// Its randomness (streak brightness, grain offsets) comes from the game's
// seeded generator. One instance exists, ourHDR, reached through gHDR; the
// scene calls it through hdrRender and hdrCache (world/scene/levelpasses.h).
#pragma once
#include "render/texture/texture.h"

// Glow shapes of hdrType.
enum EHDRType : int { kHDRSoftBlur = 0, kHDRCrossStar = 1, kHDRDiagonalStar = 2, kHDREightStar = 3 };

class CHDR {
public:
    unsigned char enableHDR = 1;        // draw the glow
    unsigned char enableFilmGrain = 0;  // draw the grain
    float exposure = 0.7f;              // bright-pass threshold, a fraction of full brightness
    float grainSize = 1.0f;             // grain tiles: 8 x size across, 6 x size down
    float grainValue = 0.3f;            // grain strength
    float darkFilter = 0.0f;            // subtracted from the whole screen before the glow
    int hdrType = kHDRSoftBlur;         // an EHDRType
    int streakLength = 4;               // blur half-width of the soft blur

    // Draws the glow (when enableHDR) and the grain (when enableFilmGrain)
    // over the frame drawn so far; the rectangle (the view's window) is not
    // used. The bump-map flag is cleared meanwhile and restored. Cannot fail;
    // an hdrType outside 0..3, or a renderer without render textures, draws
    // no glow at all.
    void render(float x, float y, float width, float height);
    // One grain layer with the facade destination blend given (1 additive,
    // 5 subtractive). Cannot fail.
    void renderFilmGrain(int destBlend);
    // Loads and caches the grain texture. A missing texture is the texture
    // system's own error.
    void cache();
};

extern CHDR ourHDR;
extern CHDR* gHDR;  // &ourHDR
// The grain texture, "grain.tif".
extern textureStruct grainTexture;

// One shifted copy of the selected render texture into the current render
// target, drawn over (x, y)-(128 + x, 128 + y) in the grey given (its random
// part already added); the first copy of a pass replaces the target, the
// others add to it. streak: x = 1.333 q, grey from the weight w; streak2:
// y = 1.5 q; streak3: offset (dx, dy) with the star's fall-off over divisor.
void streak(int offset, float weight);
void streak2(int offset, float weight);
void streak3(int dx, int dy, int divisor);
