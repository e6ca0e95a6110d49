// CConeOfLight: a pulsing, scrolling cone of light rays drawn from an apex
// toward a target point. The pickups own one each: they set its geometry,
// colour and speeds, step it once a frame and draw it under themselves.
#pragma once
#include "render/texture/texture.h"
#include "runtime/math/vector.h"

class CConeOfLight {
public:
    textureStruct texture = {0, 0, "temp_rays.tif", 0};  // the ray texture
    CVector apex = CVector(0, 0, 0);    // the narrow end
    CVector target = CVector(0, 0, 0);  // the cone points from apex toward it
    float baseRadius = 0;               // radius at the far end
    float apexRadius = 0;               // radius at the apex
    unsigned colour = 0;                // vertex colour, alpha in the top byte
    float pulseSpeed = 0;               // radians per second of the length pulse
    float minLength = 0;                // length factor at the pulse's centre line
    float maxLength = 1;                // length factor at the pulse's peak
    float scrollSpeed = 0;              // texture scroll per second
    float scroll = 0;                   // texture offset, kept in [0, 2]
    float lengthFactor = 0;             // current length as a fraction of apex to target
    float pulsePhase = 0;               // radians, wrapped into [-pi, pi]

    // Loads the ray texture. Cannot fail (a missing texture draws untextured).
    void cache();
    // Advances the pulse and the scroll by dt seconds. Cannot fail.
    void process(float dt);
    // Draws the cone with the renderer's current origin. Cannot fail.
    void render();
};

// Draws an open cone (a frustum of 14 sides) from apex to baseCentre with the
// radii at each end, the colour on every vertex and the texture's u shifted
// by uOffset; additive, the texture repeating. Apex and base may coincide.
void renderConeOfLight(const CVector& apex, const CVector& baseCentre, float apexRadius, float baseRadius,
                       unsigned colour, float uOffset);
