// Editor tools: debug shapes drawn through the runtime's import record, the
// memory size formatter, the colour scheme of the level editor's interface
// and its error, warning and message entry points.
#pragma once
#include "platform/os/types.h"

class CVector;

// Room that formatMemorySizeStringApprox needs in its output, terminator included.
constexpr int kMemorySizeStringSize = 32;
// Characters an error, warning or message keeps; longer texts are cut.
constexpr int kEditorMessageSize = 1024;

class CEditorTools {
public:
    CEditorTools();
    ~CEditorTools();

    // The interface colours, 0xAARRGGBB.
    static u32 windowBackgroundColor, windowBorderLightColor, windowBorderDarkColor, windowTitleColor,
        windowTitleBarColor, messageTextColor, warningTextColor, errorTextColor, inputStringHiliteColor,
        inputStringTextColor, inputStringCursorColor, fullScreenStatusMessageTextColor, statusWindowTextColor,
        inputPromptColor, inputConfirmedColor, percentageBarBackgroundColor, percentageBarColor,
        percentageBarBorderLightColor, percentageBarBorderDarkColor, axisLabelColor, pickListTextColor,
        pickListDisabledTextColor, pickListHiliteColor, pickListConfirmedColor, pickListColumSeparatorColor,
        scrollBarTrackColor, scrollBarTrackBorderColor, buttonColor, buttonTextColor, buttonArrowColor,
        buttonBorderLightColor, buttonBorderDarkColor;
    // The editor's clipboard text (game heap); freed by the destructor.
    static char* clipboard;

    // Black windows with light grey borders, white texts, yellow window titles.
    static void defaultColors();

    // Solid shapes in the current instance space, white texture, the
    // renderer's constant colour. segments is clamped to 3..64.
    void drawCone(const CVector& a, const CVector& b, float radiusA, float radiusB, bool capA, bool capB,
                  int segments);
    void drawCylinder(const CVector& a, const CVector& b, float radius, bool capA, bool capB, int segments);
    // Around the instance origin; segments below 2 picks a count from the
    // sphere's size on screen; the count is clamped to 8..32.
    void drawSphere(float radius, int segments);
    void drawBoxSolid(const CVector& min, const CVector& max);
    // One solid triangle (both faces unless the cull mode hides one) and one
    // line, in the current instance space, white texture, constant colour.
    void drawTriangleSolid(const CVector& a, const CVector& b, const CVector& c);
    void drawLine(const CVector& a, const CVector& b);
    void drawAnX3D(const CVector& where, int size);
    void drawMouse();

    // "0", "%db", "%.1lfKB", "%.1lfMB" or "%.1lfGB"; out holds
    // kMemorySizeStringSize characters.
    static void formatMemorySizeStringApprox(double bytes, char* out);
    // out holds at least 64 characters.
    void getMemUsageInfo(char* out);

    // Format the text (cut at kEditorMessageSize - 1 characters); the console
    // shows nothing, the host sends it to the debug output.
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void message(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

extern CEditorTools mrEditToolsThingy;
extern CEditorTools* gEd;
