// Editor tools: debug shapes, size texts, interface colours and messages.
#include "runtime/debug/edtools.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/base/gtfo.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/memory/heap.h"

// The default scheme: black windows, light grey borders, white texts, yellow
// window titles.
namespace {
// Builds debug shapes as vertex and index lists in two shared static arrays and hands them to the
// renderer through the runtime's import record; a line goes out without indices. Each shape fills
// the arrays from the start, so one must be handed over before the next is built, and a sphere too
// large for them is sent in batches. Apart from the shapes there are a static colour scheme that
// can be reset, a formatter for byte counts, and three message calls that share one path to the
// debug output.
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kLightGrey = 0xFFC0C0C0u;
constexpr u32 kDarkGrey = 0xFF606060u;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kYellow = 0xFFFFFF00u;
constexpr u32 kRed = 0xFFFF0000u;
constexpr u32 kBlue = 0xFF0000C0u;
constexpr u32 kGrey = 0xFF808080u;
}  // namespace

// These starting values repeat the assignments in defaultColors, so a changed default has to be
// changed in both places, or a reset would give a different scheme from the one at start-up.
u32 CEditorTools::windowBackgroundColor = kBlack;
u32 CEditorTools::windowBorderLightColor = kLightGrey;
u32 CEditorTools::windowBorderDarkColor = kDarkGrey;
u32 CEditorTools::windowTitleColor = kYellow;
u32 CEditorTools::windowTitleBarColor = kBlack;
u32 CEditorTools::messageTextColor = kWhite;
u32 CEditorTools::warningTextColor = kYellow;
u32 CEditorTools::errorTextColor = kRed;
u32 CEditorTools::inputStringHiliteColor = kBlue;
u32 CEditorTools::inputStringTextColor = kWhite;
u32 CEditorTools::inputStringCursorColor = kWhite;
u32 CEditorTools::fullScreenStatusMessageTextColor = kWhite;
u32 CEditorTools::statusWindowTextColor = kWhite;
u32 CEditorTools::inputPromptColor = kWhite;
u32 CEditorTools::inputConfirmedColor = kWhite;
u32 CEditorTools::percentageBarBackgroundColor = kBlack;
u32 CEditorTools::percentageBarColor = kBlue;
u32 CEditorTools::percentageBarBorderLightColor = kLightGrey;
u32 CEditorTools::percentageBarBorderDarkColor = kDarkGrey;
u32 CEditorTools::axisLabelColor = kWhite;
u32 CEditorTools::pickListTextColor = kWhite;
u32 CEditorTools::pickListDisabledTextColor = kGrey;
u32 CEditorTools::pickListHiliteColor = kBlue;
u32 CEditorTools::pickListConfirmedColor = kYellow;
u32 CEditorTools::pickListColumSeparatorColor = kLightGrey;
u32 CEditorTools::scrollBarTrackColor = kDarkGrey;
u32 CEditorTools::scrollBarTrackBorderColor = kLightGrey;
u32 CEditorTools::buttonColor = kGrey;
u32 CEditorTools::buttonTextColor = kWhite;
u32 CEditorTools::buttonArrowColor = kWhite;
u32 CEditorTools::buttonBorderLightColor = kLightGrey;
u32 CEditorTools::buttonBorderDarkColor = kDarkGrey;
char* CEditorTools::clipboard = nullptr;

// Being a static object, it is destroyed at normal program exit, so a clipboard still set then is
// released to the game heap at that point.
CEditorTools mrEditToolsThingy;
CEditorTools* gEd = &mrEditToolsThingy;

namespace {

// Limits of one batch. The largest cone, 64 segments with both caps, takes 132 vertices and 256
// triangles and fits in one; only drawSphere has to split its work.
constexpr int kTempVertices = 2048;
constexpr int kTempTriangles = 1024;
// A shape's corners and triangles, handed to the renderer a batch at a time.
CVector positions[kTempVertices];
unsigned short indices[kTempTriangles * 3];

void setVertex(CVector& v, float x, float y, float z) {
    v.x = x;
    v.y = y;
    v.z = z;
}
void setVertex(CVector& v, const CVector& p) { v = p; }

// drawSphere refills both arrays straight after this call, so the renderer must be done with their
// contents when it returns.
void drawTriangles(int vertices, int triangles) {
    runtimeImports().drawSolidTriangles(positions, vertices, indices, triangles);
}

// Appends one triangle and advances the caller's count: with count at 2 it fills indices 6 to 8.
// There is no bounds check, so callers must stay within kTempTriangles.
void triangle(int& count, int a, int b, int c) {
    indices[count * 3] = static_cast<unsigned short>(a);
    indices[count * 3 + 1] = static_cast<unsigned short>(b);
    indices[count * 3 + 2] = static_cast<unsigned short>(c);
    ++count;
}

// text must have room for kEditorMessageSize characters, as the size is not passed in. The call
// uses up args; the function that started the list still has to end it.
void formatInto(char* text, const char* format, va_list args) {
    vsnprintf(text, kEditorMessageSize, format, args);
}

}  // namespace

CEditorTools::CEditorTools() {}

CEditorTools::~CEditorTools() {
    // The clipboard is static, shared by every instance, so it is cleared after the release to
    // keep a second destructor from freeing the same block again.
    if (clipboard) {
        ourFree(clipboard);
        clipboard = nullptr;
    }
}

void CEditorTools::defaultColors() {
    windowBackgroundColor = kBlack;
    windowBorderLightColor = kLightGrey;
    windowBorderDarkColor = kDarkGrey;
    windowTitleColor = kYellow;
    windowTitleBarColor = kBlack;
    messageTextColor = kWhite;
    warningTextColor = kYellow;
    errorTextColor = kRed;
    inputStringHiliteColor = kBlue;
    inputStringTextColor = kWhite;
    inputStringCursorColor = kWhite;
    fullScreenStatusMessageTextColor = kWhite;
    statusWindowTextColor = kWhite;
    inputPromptColor = kWhite;
    inputConfirmedColor = kWhite;
    percentageBarBackgroundColor = kBlack;
    percentageBarColor = kBlue;
    percentageBarBorderLightColor = kLightGrey;
    percentageBarBorderDarkColor = kDarkGrey;
    axisLabelColor = kWhite;
    pickListTextColor = kWhite;
    pickListDisabledTextColor = kGrey;
    pickListHiliteColor = kBlue;
    pickListConfirmedColor = kYellow;
    pickListColumSeparatorColor = kLightGrey;
    scrollBarTrackColor = kDarkGrey;
    scrollBarTrackBorderColor = kLightGrey;
    buttonColor = kGrey;
    buttonTextColor = kWhite;
    buttonArrowColor = kWhite;
    buttonBorderLightColor = kLightGrey;
    buttonBorderDarkColor = kDarkGrey;
}

void CEditorTools::drawCone(const CVector& a, const CVector& b, float radiusA, float radiusB, bool capA,
                            bool capB, int segments) {
    if (segments < 3) segments = 3;
    if (segments > 64) segments = 64;
    CVector axis = b - a;
    float length = axis.length();
    // With a and b at the same point there is no axis to build on, and the division below would be
    // by zero, so nothing is drawn.
    if (length == 0.0f) return;
    axis = axis * (1.0f / length);
    // side1 and side2 are unit vectors at right angles to the axis and to each other, so their
    // cosine and sine mix traces a true circle around it.
    CVector side1 = vectorPerpendicularTo(axis);
    side1.normalize();
    CVector side2 = axis.crossProduct(side1);

    CVector* v = positions;
    int vertices = 0, triangles = 0;
    // Rim pairs: 2i on the circle at a, 2i + 1 on the circle at b.
    for (int i = 0; i <= segments; ++i) {
        double angle = 2.0 * M_PI * i / segments;
        float c = static_cast<float>(cos(angle)), s = static_cast<float>(sin(angle));
        CVector dir = side1 * c + side2 * s;
        setVertex(v[vertices++], a + dir * radiusA);
        setVertex(v[vertices++], b + dir * radiusB);
    }
    for (int i = 0; i < segments; ++i) {
        triangle(triangles, 2 * i, 2 * i + 1, 2 * i + 2);
        triangle(triangles, 2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    // A cap is a fan from one extra centre vertex over the rim points already stored: even indices
    // for the circle at a, odd ones for b.
    if (capA) {
        int centre = vertices;
        setVertex(v[vertices++], a);
        for (int i = 0; i < segments; ++i) triangle(triangles, centre, 2 * i + 2, 2 * i);
    }
    if (capB) {
        int centre = vertices;
        setVertex(v[vertices++], b);
        for (int i = 0; i < segments; ++i) triangle(triangles, centre, 2 * i + 1, 2 * i + 3);
    }
    drawTriangles(vertices, triangles);
}

void CEditorTools::drawCylinder(const CVector& a, const CVector& b, float radius, bool capA, bool capB,
                                int segments) {
    drawCone(a, b, radius, radius, capA, capB, segments);
}

void CEditorTools::drawSphere(float radius, int segments) {
    float centre[3] = {0.0f, 0.0f, 0.0f};
    if (!runtimeImports().sphereVisible(centre, radius)) return;
    // A returned height of 480 gives 2 + 10 = 12 segments. The clamps apply to requested counts
    // too, so 5 becomes 8, and they keep the tables below, sized for 32 rings and 64 sectors, from
    // overflowing.
    if (segments < 2) segments = 2 + static_cast<int>(runtimeImports().screenHeightAtOrigin(radius) / 48.0f);
    if (segments < 8) segments = 8;
    if (segments > 32) segments = 32;
    const int rings = segments, sectors = 2 * segments;

    float ringSin[33], ringCos[33], sectorSin[65], sectorCos[65];
    for (int j = 0; j <= rings; ++j) {
        double t = M_PI * j / rings;
        ringSin[j] = static_cast<float>(sin(t));
        ringCos[j] = static_cast<float>(cos(t));
    }
    for (int k = 0; k <= sectors; ++k) {
        double p = 2.0 * M_PI * k / sectors;
        sectorSin[k] = static_cast<float>(sin(p));
        sectorCos[k] = static_cast<float>(cos(p));
    }

    CVector* v = positions;
    int vertices = 0, triangles = 0;
    const int rowVertices = 2 * (sectors + 1), rowTriangles = 2 * sectors;
    for (int j = 0; j < rings; ++j) {
        // Sends the batch when the next strip would not fit. At 32 segments a strip needs 130
        // vertices and 128 triangles, so eight strips fill the triangle list and the sphere goes
        // out in four draws. Strips share no vertices, so a batch can end between any two.
        if (vertices + rowVertices > kTempVertices || triangles + rowTriangles > kTempTriangles) {
            drawTriangles(vertices, triangles);
            vertices = triangles = 0;
        }
        // One strip between ring j (top) and ring j + 1.
        const int base = vertices;
        for (int k = 0; k <= sectors; ++k) {
            for (int r = j; r <= j + 1; ++r)
                setVertex(v[vertices++], radius * ringSin[r] * sectorCos[k], radius * ringCos[r],
                          radius * ringSin[r] * sectorSin[k]);
        }
        // Each step joins two neighbouring columns with two triangles. At the poles one ring
        // shrinks to a point, so one triangle of each pair has practically no area.
        for (int k = 0; k < sectors; ++k) {
            int top = base + 2 * k, bottom = top + 1;
            triangle(triangles, top, bottom, top + 2);
            triangle(triangles, bottom, bottom + 2, top + 2);
        }
    }
    // Sends the strips left since the last flush; the loop flushes only before adding a strip,
    // never after the final one.
    if (triangles) drawTriangles(vertices, triangles);
}

void CEditorTools::drawTriangleSolid(const CVector& a, const CVector& b, const CVector& c) {
    positions[0] = a;
    positions[1] = b;
    positions[2] = c;
    int triangles = 0;
    triangle(triangles, 0, 1, 2);
    drawTriangles(3, triangles);
}

void CEditorTools::drawLine(const CVector& a, const CVector& b) {
    positions[0] = a;
    positions[1] = b;
    runtimeImports().drawSolidLines(positions, 2);
}

void CEditorTools::drawBoxSolid(const CVector& min, const CVector& max) {
    // Corner numbers are bit masks: 1 selects max.x, 2 max.y and 4 max.z, so corner 5 is (max.x,
    // min.y, max.z). Each pair of triangles covers one face, and this table depends on the
    // numbering in the loop below.
    static const unsigned short kBoxTriangles[12][3] = {
        {0, 4, 2}, {4, 6, 2}, {1, 3, 5}, {3, 7, 5}, {0, 1, 4}, {1, 5, 4},
        {2, 6, 3}, {6, 7, 3}, {0, 2, 1}, {2, 3, 1}, {4, 5, 6}, {5, 7, 6},
    };
    CVector* v = positions;
    for (int i = 0; i < 8; ++i)
        setVertex(v[i], (i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    int triangles = 0;
    for (const auto& t : kBoxTriangles) triangle(triangles, t[0], t[1], t[2]);
    drawTriangles(8, triangles);
}

void CEditorTools::drawAnX3D(const CVector&, int) {}
void CEditorTools::drawMouse() {}

void CEditorTools::formatMemorySizeStringApprox(double bytes, char* out) {
    if (!out) return;
    const double kb = 1024.0, mb = kb * kb, gb = mb * kb;
    // Written as a negated test so that NaN lands here too, along with zero, negative values and
    // fractions below one byte. Further down, 1536 gives 1.5KB; units are chosen before rounding,
    // so 1048575 shows as 1024.0KB.
    if (!(bytes >= 1.0))
        snprintf(out, kMemorySizeStringSize, "0");
    else if (bytes < kb)
        snprintf(out, kMemorySizeStringSize, "%db", static_cast<int>(bytes));
    else if (bytes < mb)
        snprintf(out, kMemorySizeStringSize, "%.1lfKB", bytes / kb);
    else if (bytes < gb)
        snprintf(out, kMemorySizeStringSize, "%.1lfMB", bytes / mb);
    else
        snprintf(out, kMemorySizeStringSize, "%.1lfGB", bytes / gb);
}

void CEditorTools::getMemUsageInfo(char* out) {
    // The fixed text takes 50 characters with its terminator, within the 64 the caller provides; a
    // null out is ignored.
    if (out) snprintf(out, 64, "%s", "No memory debug info available for this compiler.");
}

namespace {
// Errors, warnings and messages of the editor tools all go to the debug output.
void debugMessage(const char* format, va_list args) {
    // The text is built on the stack for each call, even when debug output is off, and passed to
    // debugPrint rather than debugPrintf so that percent signs in the result are not read as a
    // format again.
    char text[kEditorMessageSize];
    formatInto(text, format, args);
    debugPrint(text);
}
}  // namespace

// Errors, warnings and messages come out alike: no prefix or colour is added, so the text itself
// has to say how serious it is. An error returns to its caller, unlike GTFO.
void CEditorTools::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    debugMessage(format, args);
    va_end(args);
}

void CEditorTools::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    debugMessage(format, args);
    va_end(args);
}

void CEditorTools::message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    debugMessage(format, args);
    va_end(args);
}
