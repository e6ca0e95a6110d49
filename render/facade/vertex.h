// Vertex records of the polygon and line lists, the software path's
// transformed vertices and edges, and the view record of the instance stack:
// shared by the facade and the back ends.
#pragma once

#include "platform/os/types.h"

// ---------------------------------------------------------------------------
// Vertex records handed to the polygon lists (32 bytes each).

struct SD3DTLVertex {       // screen-space vertex
    float x, y;             // virtual pixels
    float z;                // view depth
    float rhw;              // 1 / w
    u32 color;              // 0xAARRGGBB
    u32 specular;           // not read
    float u, v;
};

struct SD3DLVertex {        // pre-lit vertex in the current frame
    float x, y, z;
    u32 reserved;
    u32 color;              // 0xAARRGGBB
    u32 specular;           // not read
    float u, v;
};

struct SVertex {            // unlit vertex with a unit normal
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

static_assert(sizeof(SD3DTLVertex) == 32, "SD3DTLVertex is 32 bytes");
static_assert(sizeof(SD3DLVertex) == 32, "SD3DLVertex is 32 bytes");
static_assert(sizeof(SVertex) == 32, "SVertex is 32 bytes");

// Transformed vertices of the software path.
struct STVertex {           // shadow path: position only
    float x, y, z;          // scaled view space
    float rhw;
    int outcode;
    float sx, sy;
    float spare;
};

struct STLVertex {          // clipper and rasteriser: 16 words
    float x, y, z;          // scaled view space
    float rhw;
    int outcode;
    float sx, sy;
    float u, v;
    float blue, green, red, alpha;   // 0..1
    float fog;              // fog amount, or per-vertex opacity (flag 0x100)
    float q;                // projected texturing
    float spare;
};

static_assert(sizeof(STVertex) == 32, "STVertex is 8 words");
static_assert(sizeof(STLVertex) == 64, "STLVertex is 16 words");

// One edge of the scan converter (fixed point).
struct edgeRecordStruct {
    s32 y0, y1;             // first row, last row (exclusive); y0 -1 = used
    s32 x, dx;              // 16.16, plus 0.5
    s32 red, dred;          // x 65535
    u32 u, du, v, dv;       // x 2^24, wrapping
    u32 depth, ddepth;      // rhw x 2^31, or (32767 - z) x 65536
    s32 fog, dfog;          // x 65535
    s32 green, dgreen, blue, dblue, alpha, dalpha;
};

// One entry of the instance stack: the camera expressed in the current frame.
struct SViewRecord {
    float scaled[4][4];     // rows 0..2 orientation x aspect, row 3 translation
    float pos[4];           // camera position relative to the origin
    float lightDir[3][4];   // directional lights in the current frame
    float view[4][4];       // the orientation without the aspect scaling
    float extra[16];        // carried along with the record
};
