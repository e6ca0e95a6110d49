// The camera-facing ribbon that the built-in laser turrets and the hazard
// drones draw their beams and bolts with: four pre-lit vertices around the
// segment from a to b, half width h, turned to face the camera.
#pragma once
#include "render/facade/vertex.h"
#include "runtime/math/vector.h"

// The ribbon's four vertices b + h.s, a + h.s, a - h.s, b - h.s (s the side
// of the segment as seen from the camera at eye), texture coordinates
// (0, 0), (1, 0), (1, 1), (0, 1), colour 0xAARRGGBB. A segment without
// length, or one the eye looks straight along, gets a zero side (all four
// corners on the segment). Cannot fail.
void buildBeamRibbon(const CVector& a, const CVector& b, const CVector& eye, float halfWidth, unsigned colour,
                     SD3DLVertex out[4]);
// Draws a ribbon of buildBeamRibbon from the renderer's view position with
// the render state the caller set (triangles 3, 2, 1 and 3, 1, 0).
void drawBeamRibbon(const CVector& a, const CVector& b, float halfWidth, unsigned colour);
