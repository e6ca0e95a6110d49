// CMini3D: the polygon and line lists and the point and sphere tests.
#include <cmath>
#include <cstdint>

#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/base/gtfo.h"

using namespace mini3d_detail;

namespace {

// Common prologue of the polygon lists: statistics, the shadow map, the
// transform hand-over and the polygon flags. Returns false when the list has
// gone to the shadow rasteriser.
bool listPrologue(const void* v, int vertexCount, unsigned short* indices, int triangleCount) {
    // A list in the scratch buffer must lie within it: the callers fill it.
    if (CMini3D::tempVertexBuffer) {
        // Only a pointer that falls inside the scratch buffer is measured; lists held elsewhere
        // pass by without this test. The room left is counted from the pointer, not from the
        // buffer's start, at 32 bytes a vertex: a list starting 64 bytes before the end has room
        // for 2, so a count of 3 is reported.
        uintptr_t base = reinterpret_cast<uintptr_t>(CMini3D::tempVertexBuffer);
        uintptr_t end = base + (uintptr_t)kScratchVertices * 32;
        uintptr_t p = reinterpret_cast<uintptr_t>(v);
        if (p >= base && p < end && vertexCount > (int)((end - p) / 32))
            GTFO("CMini3D::polyList - %d vertices overflow the scratch buffer of %d", vertexCount, kScratchVertices);
    }
    // Counting comes before the shadow test, so lists that go to the shadow rasteriser are in the
    // statistics too.
    CMini3D::countList(vertexCount, triangleCount);
    if (CMini3D::shadowFlag) {
        CMini3D::shadowPolyList(static_cast<const SVertex*>(v), vertexCount, indices, triangleCount);
        return false;
    }
    // Past this point the list will be drawn. The callers pass gPolyFlag on to the dispatch
    // entries, so it has to be set before this returns true.
    CMini3D::loadMatrix();
    gPolyFlag = CMini3D::currentPolyFlags();
    gDestBlendFunction = CMini3D::destBlendFlag;
    return true;
}

// Software path: checks the counts and the indices before any vertex is read.
void checkSoftwareList(int vertexCount, const unsigned short* indices, int triangleCount) {
    // The vertices are written to vertexList one for one, so the count must fit the workspace
    // before the caller's loop starts.
    if (vertexCount > kWorkspaceVertices) GTFO("CMini3D::polyList - Too many verticies : %d", vertexCount);
    if (vertexCount < 0 || triangleCount < 0)
        GTFO("CMini3D::polyList - bad list (%d vertices, %d triangles)", vertexCount, triangleCount);
    if (triangleCount > 0 && !indices) GTFO("CMini3D::polyList - %d triangles without indices", triangleCount);
    // softwareDraw looks vertices up by these indices with no test of its own. With a vertex count
    // of 0 every index is out of range.
    for (int i = 0; i < triangleCount * 3; ++i)
        if (indices[i] >= vertexCount)
            GTFO("CMini3D::polyList - index %d out of range (%d vertices)", (int)indices[i], vertexCount);
    CMini3D::allocVertexList();
}

// Linear fog weight for a view depth, 0 at fogMin and 1 at fogMax, held to that range. With fogMin
// 100 and fogMax 300, a depth of 150 gives 0.25. It relies on invFogMaxMin, which setFog derives
// from the same two limits.
float fogAmount(float z) {
    if (!CMini3D::fogFlag) return 0.0f;
    float f = (z - CMini3D::fogMin) * CMini3D::invFogMaxMin;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return f;
}

// Splits a packed colour with alpha in the top byte into floats from 0 to 1: 0x80FF0000 gives red
// 1, green and blue 0, and alpha about 0.502.
void colourOf(STLVertex* o, u32 argb) {
    const float k = 1.0f / 255.0f;
    o->blue = (float)(argb & 0xFF) * k;
    o->green = (float)((argb >> 8) & 0xFF) * k;
    o->red = (float)((argb >> 16) & 0xFF) * k;
    o->alpha = (float)(argb >> 24) * k;
}

// Outcode bits for the four side planes: 1 and 2 for x too large or too small, 4 and 8 for y. The
// near bit, 16, is left to the callers because their depth tests differ. In perspective the scaled
// matrix has already turned the side planes into x = +-z and y = +-z, so no field of view appears
// here.
int sideBits(float x, float y, float z) {
    int code = 0;
    if (CMini3D::projectionMode == 0) {
        float az = std::fabs(z);
        if (x > az) code |= 1;
        if (x < -az) code |= 2;
        if (y > az) code |= 4;
        if (y < -az) code |= 8;
    } else {
        // Here view units are pixels from the window centre. screenSizeY is stored negative by
        // setWindow, so -screenSizeY is the upper limit: a 640 x 480 window gives limits of +-320
        // and +-240.
        if (x > CMini3D::screenSizeX) code |= 1;
        if (x < -CMini3D::screenSizeX) code |= 2;
        if (y > -CMini3D::screenSizeY) code |= 4;
        if (y < CMini3D::screenSizeY) code |= 8;
    }
    return code;
}

// The end of a software list: the quad of two screen-space triangles goes
// to the scan converter whole; everything else through polyListTL.
void softwareDraw(int vertexCount, unsigned short* indices, int triangleCount, int orCode, bool screenSpace) {
    STLVertex* w = CMini3D::vertexList;
    if (screenSpace && APImode == 0 && vertexCount == 4 && triangleCount == 2) {
        STLVertex quad[4];
        quad[0] = w[indices[0]];
        quad[1] = w[indices[1]];
        quad[2] = w[indices[2]];
        // Finds the corner that the second triangle adds to the first. Indices 0 1 2, 0 2 3 give
        // vertex 3. If the second triangle only repeats corners of the first, the fourth corner
        // stays at indices[3].
        int other = indices[3];
        for (int k = 3; k < 6; ++k) {
            int idx = indices[k];
            if (idx != indices[0] && idx != indices[1] && idx != indices[2]) {
                other = idx;
                break;
            }
        }
        quad[3] = w[other];
        // An orCode of 0 means that no vertex is outside any plane, so the quad can skip the
        // clipper.
        if (orCode == 0)
            CMini3D::drawPolyN(quad, 4);
        else
            CMini3D::clipPolyN(quad, 4);
        return;
    }
    CMini3D::polyListTL(w, vertexCount, indices, triangleCount, orCode);
}

}  // namespace

void CMini3D::polyList(const SD3DTLVertex* v, int count, unsigned short* indices, int triangles) {
    if (!listPrologue(v, count, indices, triangles)) return;
    // The dispatch entry gets the caller's vertices untouched. When the entry is missing or
    // another API mode is set, the list falls through to the software path, which needs its own
    // checks and workspace.
    if (pAPIDLLpolyListD3DTL && APImode == 1) {
        pAPIDLLpolyListD3DTL(v, count, indices, triangles, gPolyFlag);
        return;
    }
    checkSoftwareList(count, indices, triangles);
    int orCode = 0;
    for (int i = 0; i < count; ++i) {
        const SD3DTLVertex& s = v[i];
        STLVertex* o = &vertexList[i];
        float z = s.z;
        // Runs the projection backwards, from a screen position and a depth to scaled view space,
        // so that screen-space vertices can be clipped against x = +-z like transformed ones. In a
        // window 640 wide, a column of 480 at depth 2 gives x = 2 * (480 - 320) / 320 = 1, which
        // is inside. The input is multiplied by scale2D first because setWindow scaled the window
        // the same way.
        o->x = z * (s.x * scale2D - screenCenterX) / screenSizeX;
        o->y = z * (s.y * scale2D - screenCenterY) / screenSizeY;
        o->z = z;
        o->rhw = s.rhw;
        float az = std::fabs(z);
        // sideBits is not used here: the positions were rebuilt with the perspective formula, so
        // the perspective planes apply whatever projectionMode says.
        int code = 0;
        if (o->x > az) code |= 1;
        if (o->x < -az) code |= 2;
        if (o->y > az) code |= 4;
        if (o->y < -az) code |= 8;
        if (z <= 0.0f) code |= 16;
        o->outcode = code;
        o->sx = s.x * scale2D;
        o->sy = s.y * scale2D;
        o->u = s.u;
        o->v = s.v;
        colourOf(o, s.color);
        // Vertices given in screen space take no fog on the software path, even with fogFlag set.
        o->fog = 0.0f;
        o->q = 0.0f;
        o->spare = 0.0f;
        orCode |= code;
    }
    softwareDraw(count, indices, triangles, orCode, true);
}

void CMini3D::polyList(const SD3DLVertex* v, int count, unsigned short* indices, int triangles) {
    if (!listPrologue(v, count, indices, triangles)) return;
    if (pAPIDLLpolyListD3DL && APImode == 1) {
        pAPIDLLpolyListD3DL(v, count, indices, triangles, gPolyFlag);
        return;
    }
    checkSoftwareList(count, indices, triangles);
    int orCode = 0;
    for (int i = 0; i < count; ++i) {
        const SD3DLVertex& s = v[i];
        STLVertex* o = &vertexList[i];
        // Reads x, y and z as three consecutive floats starting at s.x. It also sets the outcode
        // that is gathered below.
        rotatePoint(&s.x, o);
        o->u = s.u;
        o->v = s.v;
        colourOf(o, s.color);
        // Must follow rotatePoint, which supplies the view depth used here.
        o->fog = fogAmount(o->z);
        o->q = 0.0f;
        o->spare = 0.0f;
        orCode |= o->outcode;
    }
    softwareDraw(count, indices, triangles, orCode, false);
}

void CMini3D::polyList(const SVertex* v, int count, unsigned short* indices, int triangles) {
    if (!listPrologue(v, count, indices, triangles)) return;
    // Runs for both the dispatch and the software path, but not for shadow lists, which have
    // already returned.
    computeObjectToWorldMatrix(0);
    if (pAPIDLLpolyList && APImode == 1) {
        pAPIDLLpolyList(v, count, indices, triangles, gPolyFlag);
        return;
    }
    checkSoftwareList(count, indices, triangles);
    int orCode = 0;
    const SViewRecord* r = vptr;
    for (int i = 0; i < count; ++i) {
        const SVertex& s = v[i];
        STLVertex* o = &vertexList[i];
        rotatePoint(&s.x, o);
        o->u = s.u;
        o->v = s.v;
        if (useLighting) {
            // Sums the ambient term and three directional lights per vertex, using the normal as
            // given, so its length scales the result.
            float red = ambientRed, green = ambientGreen, blue = ambientBlue;
            for (int l = 0; l < 3; ++l) {
                const float* d = r->lightDir[l];
                float dot = s.nx * d[0] + s.ny * d[1] + s.nz * d[2];
                // Light directions point the way the light travels, so a surface facing the light
                // has a negative dot product, and subtracting it adds light. A normal of (0, 1, 0)
                // under a light along (0, -1, 0) gives -1 and receives the full light colour.
                // Surfaces turned away add nothing.
                if (dot < 0.0f) {
                    red -= dot * lightRed[l];
                    green -= dot * lightGreen[l];
                    blue -= dot * lightBlue[l];
                }
            }
            // Several lights together can exceed 1, so the sum is capped for each channel.
            o->red = red > 1.0f ? 1.0f : red;
            o->green = green > 1.0f ? 1.0f : green;
            o->blue = blue > 1.0f ? 1.0f : blue;
            o->alpha = opacity;
        } else {
            // Without lighting the vertex is opaque white; opacity is applied only in the lit
            // branch.
            o->red = o->green = o->blue = o->alpha = 1.0f;
        }
        o->fog = fogAmount(o->z);
        o->q = 0.0f;
        o->spare = 0.0f;
        orCode |= o->outcode;
    }
    softwareDraw(count, indices, triangles, orCode, false);
}

// Draws separate segments (vertex pairs) or a connected strip. The first dispatch entry takes the
// whole untransformed list. Otherwise each segment is transformed, clipped to the four sides here
// and handed on as a pair of screen-space vertices.
void CMini3D::lineList(const SD3DLVertex* v, int count, bool strip) {
    loadMatrix();
    int flags = currentPolyFlags();
    gPolyFlag = flags;
    gDestBlendFunction = destBlendFlag;
    if (pAPIDLLlineListD3DL && APImode == 1) {
        pAPIDLLlineListD3DL(v, count, flags, strip ? 1 : 0);
        return;
    }
    if (count < 2) return;

    STLVertex prevEnd = {};
    int step = strip ? 1 : 2;
    // The bound i + 1 < count leaves out an unpaired last vertex when the list is not a strip.
    for (int i = 0; i + 1 < count; i += step) {
        STLVertex e[2] = {};
        if (strip && i > 0) {
            e[0] = prevEnd;
        } else {
            rotatePoint(&v[i].x, &e[0]);
        }
        rotatePoint(&v[i + 1].x, &e[1]);
        // Saved before the clipping below moves e[1]. The next strip segment has to start at the
        // true vertex, not at the point where this one was cut.
        prevEnd = e[1];
        // A shared outcode bit means that both ends lie outside the same plane, so the segment
        // cannot be seen.
        if (e[0].outcode & e[1].outcode) continue;

        // Move each end that is outside a side plane onto it.
        for (int plane = 0; plane < 4; ++plane) {
            for (int k = 0; k < 2; ++k) {
                STLVertex& a = e[k];
                STLVertex& b = e[1 - k];
                float da, db;
                // da and db are signed distances past the plane, positive outside. For the plane x
                // = z they are x - z.
                switch (plane) {
                    case 0: da = a.x - a.z; db = b.x - b.z; break;
                    case 1: da = -a.x - a.z; db = -b.x - b.z; break;
                    case 2: da = a.y - a.z; db = b.y - b.z; break;
                    default: da = -a.y - a.z; db = -b.y - b.z; break;
                }
                // An end on or inside the plane stays put. If the other end is at least as far
                // out, moving towards it cannot help; this also keeps da - db above zero for the
                // division.
                if (da <= 0.0f || db >= da) continue;
                // With a at x 3, z 1 and b at x 0, z 1, da is 2 and db is -1, so t = 2/3 and a
                // moves to x = 1, exactly on the plane.
                float t = da / (da - db);
                a.x += t * (b.x - a.x);
                a.y += t * (b.y - a.y);
                a.z += t * (b.z - a.z);
                // Puts the moved end exactly on the plane, removing the rounding error of the
                // interpolation.
                switch (plane) {
                    case 0: a.x = a.z; break;
                    case 1: a.x = -a.z; break;
                    case 2: a.y = a.z; break;
                    default: a.y = -a.z; break;
                }
            }
        }
        bool skip = false;
        for (int k = 0; k < 2; ++k) {
            const STLVertex& a = e[k];
            // Clipping to a later plane can disturb an earlier one by rounding, so the final test
            // allows a slack proportional to depth. A segment that passes outside a corner of the
            // view, or has an end at or behind the eye, is dropped here, which also keeps 1 / z
            // below defined.
            const float eps = 1e-4f * std::fabs(a.z);
            if (a.z <= 0.0f || a.x > a.z + eps || a.x < -a.z - eps || a.y > a.z + eps || a.y < -a.z - eps) skip = true;
        }
        if (skip) continue;

        SD3DTLVertex out[2];
        for (int k = 0; k < 2; ++k) {
            // Only the position follows the clipping; colour and texture coordinates come from the
            // source vertex even when its end was moved.
            const SD3DLVertex& src = v[i + k];
            float rhw = 1.0f / e[k].z;
            float sx = screenCenterX + screenSizeX * e[k].x * rhw;
            float sy = screenCenterY + screenSizeY * e[k].y * rhw;
            // A point on the right or bottom plane projects exactly onto winX2 or winY2, one past
            // the last pixel. In a window 640 wide, column 640 becomes 639.
            if (sx >= winX2 - 1.0f) sx = winX2 - 1.0f;
            if (sy >= winY2 - 1.0f) sy = winY2 - 1.0f;
            out[k].x = sx;
            out[k].y = sy;
            out[k].z = e[k].z;
            out[k].rhw = rhw;
            out[k].color = src.color;
            out[k].specular = src.specular;
            out[k].u = src.u;
            out[k].v = src.v;
        }
        if (pAPIDLLlineListD3DTL && APImode == 1) pAPIDLLlineListD3DTL(out, 2, flags, 0);
    }
}

// Transforms and projects one point. In perspective every point beyond nearClip gets a screen
// position, even one outside the sides, unlike the STLVertex form. When bit 16 is set, rhw, sx and
// sy are left as they were, so test the outcode before reading them.
void CMini3D::rotatePoint(const float* p, STVertex* out) {
    float x, y, z;
    toView(vptr, p, &x, &y, &z);
    out->x = x;
    out->y = y;
    out->z = z;
    int code = sideBits(x, y, z);
    if (projectionMode == 0) {
        if (z > nearClip) {
            float rhw = 1.0f / z;
            out->rhw = rhw;
            out->sx = screenCenterX + screenSizeX * x * rhw;
            out->sy = screenCenterY + screenSizeY * y * rhw;
        } else {
            code |= 16;
        }
    } else if (z >= nearClip) {
        if (code == 0) {
            out->rhw = 1.0f / z;
            out->sx = screenCenterX + x;
            // View y grows upwards and screen rows grow downwards, hence the minus. The
            // perspective branch gets the same flip from the negative screenSizeY.
            out->sy = screenCenterY - y;
        }
    } else {
        code |= 16;
    }
    out->outcode = code;
}

// Software list form: rhw, sx and sy are written only when the outcode is 0. For any other vertex
// they keep their old contents and only x, y and z can be used.
void CMini3D::rotatePoint(const float* p, STLVertex* out) {
    float x, y, z;
    toView(vptr, p, &x, &y, &z);
    out->x = x;
    out->y = y;
    out->z = z;
    int code = sideBits(x, y, z);
    if (projectionMode == 0) {
        if (z <= nearClip) code |= 16;
        if (code == 0) {
            float rhw = 1.0f / z;
            out->rhw = rhw;
            out->sx = screenCenterX + screenSizeX * x * rhw;
            out->sy = screenCenterY + screenSizeY * y * rhw;
        }
    } else if (z >= nearClip) {
        if (code == 0) {
            out->rhw = 1.0f / z;
            out->sx = screenCenterX + x;
            out->sy = screenCenterY - y;
        }
    } else {
        code |= 16;
    }
    out->outcode = code;
}

// The depth column of the scaled matrix carries no zoom or aspect factor, so this is the plain
// distance along the view axis, comparable with fogMin, fogMax and nearClip.
float CMini3D::rotateZ(const float* p) {
    float x, y, z;
    toView(vptr, p, &x, &y, &z);
    return z;
}

// Unlike fogAmount, this ignores fogFlag. Testing both limits first means that invFogMaxMin is not
// used when fogMin equals fogMax.
float CMini3D::returnFog(const float* p) {
    float z = rotateZ(p);
    if (z <= fogMin) return 0.0f;
    if (z >= fogMax) return 1.0f;
    return invFogMaxMin * (z - fogMin);
}

// Outcode of a point with an extra bit, 32, for depths at or past the end of the fog. All six bits
// together make 63, so the result fits the byte.
unsigned char CMini3D::returnCodeWithFog(const float* p) {
    float x, y, z;
    toViewAffine(vptr, p, &x, &y, &z);
    int code = sideBits(x, y, z);
    if (z <= nearClip) code |= 16;
    if (z >= fogMax) code |= 32;
    return (unsigned char)code;
}

// Tests the sphere's centre against each plane, with the radius turned into a margin in scaled
// view units. At zoom 1 in a 640 x 480 window aspectMod2 is 1.333, so a radius of 3 gives a margin
// of 4.
bool CMini3D::checkSphereVis(float* centre, float radius) {
    float x, y, z;
    toView(vptr, centre, &x, &y, &z);
    float m = zoom * radius * aspectMod2;
    float az = std::fabs(z);
    // Rejects only when the centre is behind the eye by more than the margin. A centre slightly
    // behind may still pass, which is why the side tests use the absolute depth.
    if (z + m < 0.0f) return false;
    if (x - m > az || x + m < -az) return false;
    if (y - m > az || y + m < -az) return false;
    return true;
}

bool CMini3D::checkSphereVisWithFog(float* centre, float radius) {
    float x, y, z;
    toView(vptr, centre, &x, &y, &z);
    float a = radius * zoom;
    float b = zoom * radius * aspectMod2;
    float az = std::fabs(z);
    // The second test drops a sphere whose near side is already past the end of the fog: at zoom 1
    // with fogMax 1000 and radius 50, that is beyond depth 1050. It applies whether or not fog is
    // enabled.
    if (z + a < 0.0f || z - a > fogMax) return false;
    if (x - b > az || x + b < -az) return false;
    if (y - a > az || y + a < -az) return false;
    return true;
}
