// The message display: adding messages by kind, the pickup list kept packed
// in order of arrival, and the drawing of plain slots, the game message and
// the pickup list with their icons.
#include "frontend/overlay/msgdisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/hud/hudpoly.h"
#include "frontend/overlay/gauges.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"

// Keeps the HUD's short texts with their colours, places and lifetimes, and draws them with the
// fire and title fonts. addMessage fills either the slot of its kind or the next free entry of the
// pickup list; remaining starts equal to duration, and the drawing derives the fades and the
// pop-in size from the two. Pickup entries sit packed from index 0, oldest first, a non-null actor
// marking one in use. Drawing works through the shared CMini3D opacity and font scale, and message
// icons pass through the gauges' render texture on their way to the screen.
CMsgDisplay theMsgDisplay;
CMsgDisplay* gMsgDisplay = &theMsgDisplay;
FPowerupIconLookup powerupIconLookup = powerupHudIcon;

namespace {

constexpr float kPi = 3.14159265358979f;

// Copies text into a message of at most limit characters, warning when it
// is cut; a null text keeps the old one.
void copyText(char* out, const char* text, size_t limit) {
    if (!text) return;
    if (strlen(text) > limit) debugPrintf("Warning text message is too long max chars is %d.", int(limit));
    // The size counts the terminating zero, so out must hold limit + 1 bytes: a limit of 99 writes
    // at most 100.
    snprintf(out, limit + 1, "%s", text);
}

// The alpha of a message that fades out over its last fade seconds.
float fadeOutAlpha(const CTextMsg& m) {
    // The fade waits until less than fade seconds remain and the first fade seconds of the message
    // are over. A pickup of 5 s with a fade of 1 s stays at 255 until its last second and has
    // 127.5 with 0.5 s left. Testing fade first also keeps a zero out of the division.
    if (m.fade > 0.0f && m.remaining <= m.duration - m.fade && m.remaining < m.fade) return 255.0f * m.remaining / m.fade;
    return 255.0f;
}

// Message and actor are parallel arrays and must move together. The source is emptied so that it
// counts as free; from and to must differ, or the entry would be wiped.
void moveEntry(CMsgDisplay& d, int from, int to) {
    d.powerupMsgs[to] = d.powerupMsgs[from];
    d.powerupActors[to] = d.powerupActors[from];
    d.powerupMsgs[from] = CTextMsg();
    d.powerupActors[from] = nullptr;
}

}  // namespace

void CMsgDisplay::clear() {
    for (CTextMsg& m : slots) m = CTextMsg();
    for (CTextMsg& m : powerupMsgs) m = CTextMsg();
    for (CVorakActor*& a : powerupActors) a = nullptr;
}

void CMsgDisplay::addMessage(EMsgDispType kind, const char* text, CVorakActor* actor) {
    if (kind < 0 || kind >= kMsgSlots) return;
    const int w = PIXX, h = PIXY;
    if (kind == kMsgPowerup) {
        // The list is packed, so the first null actor is its end and the place for the newest
        // entry.
        int i = 0;
        while (i < kPowerupMsgs && powerupActors[i]) ++i;
        if (i == kPowerupMsgs) {
            // With all eight in use, entry 1 overwrites entry 0, then 2 goes to 1, up to 7 to 6,
            // which leaves entry 7 empty for the new message.
            for (int j = 1; j < kPowerupMsgs; ++j) moveEntry(*this, j, j - 1);
            i = kPowerupMsgs - 1;
        }
        CTextMsg& m = powerupMsgs[i];
        powerupActors[i] = actor;
        // Cut below the drawing's limit, so a pickup text never stops the game.
        copyText(m.text, text, kPowerupTextLimit - 1);
        m.colour = 0xFA508CC8u;
        m.x = w / 2;
        m.y = int(0.8f * float(h));
        m.fade = 1.0f;
        m.duration = m.remaining = 5.0f;
        return;
    }
    // A kind has a single slot, so a new message replaces the one showing and restarts its time.
    CTextMsg& m = slots[kind];
    copyText(m.text, text, kMsgTextSize - 1);
    switch (kind) {
        case kMsgCorner:
            m.colour = 0xFF6464F0u;
            m.duration = 5.0f;
            m.fade = 1.38f;
            m.x = w - 42;
            m.y = 40;
            break;
        case kMsgGame:
            m.colour = 0xFA96C8F0u;
            // 33 characters give 4 s and 34 give 6 s. The length is read from the slot after the
            // copy, so with a null text the kept text sets the time.
            m.duration = strlen(m.text) > 33 ? 6.0f : 4.0f;
            m.fade = 1.0f;
            m.x = w / 2;
            m.y = int(0.5f * float(h));
            break;
        default:
            m.colour = 0xFFFFFFFFu;
            m.duration = 3.0f;
            // A fade of 0 makes drawPlainMsg hold full alpha until the time is out.
            m.fade = 0.0f;
            m.x = w / 2;
            m.y = h / 2;
            break;
    }
    m.remaining = m.duration;
}

void CMsgDisplay::removePowerupMessage(int i) {
    if (i < 0 || i >= kPowerupMsgs) GTFO("removePowerupMessage: Bad Index");
    powerupMsgs[i] = CTextMsg();
    powerupActors[i] = nullptr;
    // Going upward, each move fills the gap left by the one before: with A, B, C in use, removing
    // entry 0 leaves B, C and an empty entry 2.
    for (int j = i + 1; j < kPowerupMsgs; ++j)
        if (powerupActors[j]) moveEntry(*this, j, j - 1);
}

void CMsgDisplay::processPowerupMsgs(float frameTime) {
    for (int i = 0; i < kPowerupMsgs; ++i) {
        CTextMsg& m = powerupMsgs[i];
        if (m.remaining > 0.0f) m.remaining -= frameTime;
        // At 0 it goes too: a time that lands exactly on 0 is no longer
        // counted down, and the entry would hold its place for ever.
        if (powerupActors[i] && m.remaining <= 0.0f) removePowerupMessage(i);
    }
}

void CMsgDisplay::drawPlainMsg(int kind) {
    if (kind < 0 || kind >= kMsgSlots || !gFireFont) return;
    const CTextMsg& m = slots[kind];
    const float elapsed = m.duration - m.remaining;
    float alpha = 255.0f;
    if (m.fade > 0.0f) {
        // Fades in over the first fade seconds and out over the last. For the corner message (5 s,
        // fade 1.38 s) alpha reaches 127.5 after 0.69 s, is full from 1.38 s and falls again once
        // less than 1.38 s remains.
        if (m.remaining > m.duration - m.fade) alpha = 255.0f * (m.duration - m.remaining) / m.fade;
        else if (m.remaining < m.fade) alpha = 255.0f * m.remaining / m.fade;
    }
    const float savedOpacity = CMini3D::opacity;
    CMini3D::setOpacity(alpha / 255.0f);
    float s = 1.0f;
    // The text pops in: it grows from 0 to full size in 0.3 s, dips to 0.9 at 0.4 s and is back at
    // 1 by 0.5 s. Squaring sharpens this, so the dip becomes 0.81 and halfway through the growth
    // the size is 0.25.
    if (elapsed < 0.5f) s = 0.9f + std::fabs(0.1f * std::cos(5.0f * kPi * (elapsed - 0.3f)));
    if (elapsed < 0.3f) s = elapsed / 0.3f;
    s = s * s;
    const float savedScale = gFireFont->scale;
    gFireFont->setScale(0.7f * s);
    gFireFont->drawTextC(m.x, m.y, m.colour, 0xFF000000u, m.text);
    gFireFont->setScale(savedScale);
    CMini3D::setOpacity(savedOpacity);
}

void CMsgDisplay::drawGameMsg() {
    if (!gTitleFont) return;
    const CTextMsg& m = slots[kMsgGame];
    char wrapped[kGameMsgWrapSize];
    // The wrap width is three quarters of the screen, 480 pixels on a screen 640 wide.
    const int lines = gTitleFont->wrapText2(m.text, wrapped, int(sizeof wrapped), int(0.75f * float(PIXX)));
    const float savedOpacity = CMini3D::opacity;
    CMini3D::setOpacity(fadeOutAlpha(m) / 255.0f);
    // Even unfaded the game message is drawn at 0.8; with its fade half done it is at 0.4.
    CMini3D::setOpacity(0.8f * CMini3D::opacity);
    const float f = float(PIXX) / 640.0f;
    const float savedScale = gTitleFont->scale;
    gTitleFont->setScale(0.65f * f);
    CMini3D::enableBlend();
    const float j = float(gTitleFont->getCharHeight('j'));
    // Each line after the first raises the start by half the height of a j, so the text grows both
    // up and down from its place: three lines start one j height higher.
    gTitleFont->drawTextC(m.x, int(float(m.y) - float(lines - 1) * 0.5f * j), 0xFFFAE6D2u, 0xFF000000u, wrapped);
    // The icons stand 30 pixels, scaled by screen width, beyond each end of the text, so they
    // follow the wrapped width.
    const float half = 0.5f * gTitleFont->getTextWidth(wrapped) + 30.0f * f;
    const float iconY = float(m.y) + 0.5f * j;
    renderMessageTexture(float(m.x) - half, iconY, &msgIconTrain, 0xFFB4503Cu, CMini3D::opacity);
    renderMessageTexture(float(m.x) + half, iconY, &msgIconTrain, 0xFFB4503Cu, CMini3D::opacity);
    gTitleFont->setScale(savedScale);
    CMini3D::setOpacity(savedOpacity);
}

void CMsgDisplay::drawPowerupMsg() {
    if (!gTitleFont) return;
    const float f = float(PIXX) / 640.0f;
    const int textX = int(90.0f * f);
    const float iconX = 60.0f * f;
    float y = 45.0f * f;
    // Runs from the last entry to the first, since the newest has the highest index and belongs at
    // the top. Entries without text take up no row.
    for (int i = kPowerupMsgs - 1; i >= 0; --i) {
        const CTextMsg& m = powerupMsgs[i];
        if (!m.text[0]) continue;
        const int length = int(strlen(m.text));
        if (length >= kPowerupTextLimit)
            GTFO("drawPowerupMsg: a text of %d characters; the limit is %d", length, kPowerupTextLimit);
        const float savedOpacity = CMini3D::opacity;
        CMini3D::setOpacity(fadeOutAlpha(m) / 255.0f);
        CMini3D::setOpacity(0.9f * CMini3D::opacity);
        gTitleFont->setScale(0.5f * f);
        CMini3D::enableBlend();
        gTitleFont->drawText(textX, int(y), m.colour, 0xFF000000u, m.text);
        const float kept = CMini3D::opacity;
        // The opacity is put back before the icon lookup, so the return on a null icon leaves it
        // as it was found; the icon gets the message's own opacity as an argument.
        CMini3D::setOpacity(savedOpacity);
        textureStruct* icon = powerupIconLookup(powerupActors[i]);
        if (!icon) {
            gTitleFont->setScale(1.0f);
            return;
        }
        renderMessageTexture(iconX, y + 0.5f * float(gTitleFont->getCharHeight('j')), icon, m.colour, kept);
        y += 45.0f;
        gTitleFont->setScale(1.0f);
    }
}

// Works in two passes. The first fills the render texture with the icon in black and then in white
// and subtracts the mask; the second puts the result on the screen as two quads, a black one
// shaped by powerupAlpha and then the tinted icon added over it.
void renderMessageTexture(float x, float y, textureStruct* icon, unsigned int colour, float opacity) {
    beginGaugeTexture();
    CHUDPoly square;
    square.x = square.y = 64.0f;
    square.width = square.height = kGaugeSize;
    square.texture = icon;
    square.color = 0xFF000000u;
    square.draw(kPolyBlendOpaque);
    square.color = 0xFFFFFFFFu;
    square.draw(kPolyBlendOpaque);
    square.texture = &powerupMask;
    square.draw(kPolyBlendSubtractive);
    // The pass ends without a flush: the text queued on the screen stays
    // there.
    CMini3D::endRenderToTexture();
    // beginGaugeTexture narrowed the window to 128 x 128; the quads below are placed in screen
    // pixels and need the whole screen again.
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));

    const float savedOpacity = CMini3D::opacity;
    CMini3D::setOpacity(opacity);
    const unsigned alpha = unsigned(int(254.0f * opacity)) << 24;
    CHUDPoly p;
    p.x = x;
    p.y = y;
    p.width = p.height = 24.0f * float(PIXX) / 640.0f;
    p.texture = &powerupAlpha;
    p.color = alpha;
    p.draw(kPolyBlendAlpha);
    // Each colour channel is scaled by the opacity, so the added light fades with the message. At
    // 0.5 the tint B4503C becomes 5A281E.
    unsigned rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        rgb |= unsigned(float((colour >> shift) & 0xFF) * opacity) << shift;
    p.texture = nullptr;
    p.renderTexture = kGaugeSlot;
    p.color = alpha | rgb;
    p.draw(kPolyBlendAdditive);
    CMini3D::setOpacity(savedOpacity);
}
