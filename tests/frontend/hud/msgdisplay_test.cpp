// The message display: what each kind stores, long texts cut with their
// warning, the pickup list's order and overflow, fades and growth as the
// glyphs are queued, and the game message's wrap of a long text.
#include "frontend/overlay/msgdisplay.h"

#include <cstring>
#include <map>
#include <string>

#include "tests/frontend/hud/hud_fixture.h"

namespace {

using hudtest::rec;

class MsgDisplay : public hudtest::HudTest {
protected:
    // The glyph quads in a colour (alpha left out) that reached the back
    // end since the record was last cleared, the queue flushed: their
    // widths and alphas.
    struct Glyph {
        float x, y, width;
        unsigned alpha;
    };
    std::vector<Glyph> glyphsIn(unsigned rgb) {
        flushAllFonts();
        std::vector<Glyph> out;
        for (const hudtest::SDrawn& d : rec().drawn)
            for (size_t i = 0; i + 3 < d.tl.size(); i += 4)
                if ((d.tl[i].color & 0xFFFFFFu) == rgb)
                    out.push_back({d.tl[i].x, d.tl[i].y, d.tl[i + 1].x - d.tl[i].x, d.tl[i].color >> 24});
        return out;
    }
    CCharacter actors[9];
};

TEST_F(MsgDisplay, EachKindStoresItsColourTimesAndPlace) {
    struct Case {
        int kind;
        const char* text;
        unsigned colour;
        float duration, fade;
        int x, y;
    } cases[] = {
        {0, "zero", 0xFFFFFFFF, 3, 0, 320, 240},
        {2, "two", 0xFF6464F0, 5, 1.38f, 598, 40},
        {3, "three", 0xFFFFFFFF, 3, 0, 320, 240},
        {4, "exactly thirty-three characters..", 0xFA96C8F0, 4, 1, 320, 240},
        {4, "thirty-four characters make it six", 0xFA96C8F0, 6, 1, 320, 240},
        {5, "five", 0xFFFFFFFF, 3, 0, 320, 240},
    };
    for (const Case& c : cases) {
        theMsgDisplay.addMessage(EMsgDispType(c.kind), c.text, nullptr);
        const CTextMsg& m = theMsgDisplay.slots[c.kind];
        EXPECT_STREQ(m.text, c.text);
        EXPECT_EQ(m.colour, c.colour) << c.kind;
        EXPECT_FLOAT_EQ(m.duration, c.duration) << c.text;
        EXPECT_FLOAT_EQ(m.remaining, c.duration) << c.text;
        EXPECT_FLOAT_EQ(m.fade, c.fade) << c.kind;
        EXPECT_EQ(m.x, c.x) << c.kind;
        EXPECT_EQ(m.y, c.y) << c.kind;
    }
    theMsgDisplay.addMessage(kMsgPowerup, "pickup", &actors[0]);
    EXPECT_EQ(theMsgDisplay.powerupMsgs[0].colour, 0xFA508CC8u);
    EXPECT_EQ(theMsgDisplay.powerupMsgs[0].y, 384);
    // A kind still showing restarts with the new text; a null text keeps it.
    theMsgDisplay.slots[0].remaining = 0.5f;
    theMsgDisplay.addMessage(kMsgCentre, "again", nullptr);
    EXPECT_STREQ(theMsgDisplay.slots[0].text, "again");
    EXPECT_FLOAT_EQ(theMsgDisplay.slots[0].remaining, 3.0f);
    theMsgDisplay.addMessage(kMsgCentre, nullptr, nullptr);
    EXPECT_STREQ(theMsgDisplay.slots[0].text, "again");
    const CMsgDisplay before = theMsgDisplay;
    theMsgDisplay.addMessage(EMsgDispType(6), "six", nullptr);
    theMsgDisplay.addMessage(EMsgDispType(-1), "minus", nullptr);
    EXPECT_EQ(memcmp(&before, &theMsgDisplay, sizeof before), 0);
}

TEST_F(MsgDisplay, LongTextsAreCutWithAWarningAndPickupsBelowTheDrawingLimit) {
    const std::string long300(300, 'a');
    std::string warned = debugOutputOf([&] { theMsgDisplay.addMessage(kMsgCentre, long300.c_str(), nullptr); });
    EXPECT_EQ(warned, "Warning text message is too long max chars is 255.");
    EXPECT_EQ(strlen(theMsgDisplay.slots[0].text), 255u);
    const std::string long120(120, 'b');
    warned = debugOutputOf([&] { theMsgDisplay.addMessage(kMsgPowerup, long120.c_str(), &actors[0]); });
    EXPECT_EQ(warned, "Warning text message is too long max chars is 99.");
    EXPECT_EQ(strlen(theMsgDisplay.powerupMsgs[0].text), 99u);
    // The cut entry draws: the 100-character fatal is never met.
    theMsgDisplay.drawPowerupMsg();
    EXPECT_EQ(glyphsIn(0x508CC8).size(), 99u);
    const std::string exactly99(99, 'c');
    warned = debugOutputOf([&] { theMsgDisplay.addMessage(kMsgPowerup, exactly99.c_str(), &actors[1]); });
    EXPECT_EQ(warned, "");
}

TEST_F(MsgDisplay, NinePickupsKeepTheLastEightNewestAtTheTop) {
    std::map<const CVorakActor*, textureStruct*> icons;
    for (int i = 0; i < 8; ++i) icons[&actors[i + 1]] = &HUDWpnTex[i];
    static std::map<const CVorakActor*, textureStruct*>* lookup;
    lookup = &icons;
    powerupIconLookup = [](CVorakActor* a) -> textureStruct* {
        auto it = lookup->find(a);
        return it == lookup->end() ? nullptr : it->second;
    };
    for (int i = 0; i < 9; ++i) {
        const std::string text = "pickup " + std::to_string(i);
        theMsgDisplay.addMessage(kMsgPowerup, text.c_str(), &actors[i]);
    }
    EXPECT_STREQ(theMsgDisplay.powerupMsgs[0].text, "pickup 1");
    EXPECT_STREQ(theMsgDisplay.powerupMsgs[7].text, "pickup 8");
    EXPECT_EQ(theMsgDisplay.powerupActors[7], &actors[8]);
    theMsgDisplay.drawPowerupMsg();
    // Each icon is composed from its own texture, newest first, one row of
    // 45 pixels lower each.
    std::vector<std::string> order;
    std::vector<float> rows;
    for (const hudtest::SDrawn& d : rec().drawn) {
        if (d.intoTexture && d.texture.rfind(".tif") != std::string::npos && d.texture != "powerupMask.tif" &&
            (order.empty() || order.back() != d.texture))
            order.push_back(d.texture);
        if (!d.intoTexture && d.texture == "powerupAlpha.tif") rows.push_back(d.tl[0].y);
    }
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order.front(), "sonic_gun.tif");     // pickup 8
    EXPECT_EQ(order.back(), "machine_gun.tif");    // pickup 1
    ASSERT_EQ(rows.size(), 8u);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_FLOAT_EQ(rows[i] - rows[i - 1], 45.0f);
    // An actor that is no powerup stops the list for the frame.
    theMsgDisplay.powerupActors[5] = &actors[0];
    flushAllFonts();
    rec().drawn.clear();
    theMsgDisplay.drawPowerupMsg();
    EXPECT_EQ(glyphsIn(0x508CC8).size(), 3u * 7u);  // rows 7, 6 and 5's text
}

TEST_F(MsgDisplay, PlainMessagesFadeAndGrowAsTheyAreQueued) {
    struct Case {
        int kind;
        float elapsed;
        unsigned alpha;
        float glyphWidth;  // 10 pixels at scale 1
    } cases[] = {
        {2, 0.69f, 127, 7.0f},      // halfway through the fade in
        {2, 2.5f, 255, 7.0f},
        {2, 5.0f - 0.69f, 127, 7.0f},  // halfway through the fade out
        {0, 0.0f, 255, 0.0f},       // fully opaque, no size yet
        {0, 0.15f, 255, 1.75f},     // (0.15 / 0.3) squared of 0.7
        {0, 1.0f, 255, 7.0f},
    };
    for (const Case& c : cases) {
        theMsgDisplay.addMessage(EMsgDispType(c.kind), "W", nullptr);
        CTextMsg& m = theMsgDisplay.slots[c.kind];
        m.remaining = m.duration - c.elapsed;
        rec().drawn.clear();
        theMsgDisplay.drawPlainMsg(c.kind);
        const std::vector<Glyph> g = glyphsIn(m.colour & 0xFFFFFF);
        if (c.glyphWidth == 0.0f) {
            EXPECT_TRUE(g.empty() || g[0].width < 0.01f) << c.elapsed;
            continue;
        }
        ASSERT_EQ(g.size(), 1u) << c.kind << " " << c.elapsed;
        EXPECT_NEAR(float(g[0].alpha), float(c.alpha), 2.0f) << c.kind << " " << c.elapsed;
        EXPECT_NEAR(g[0].width, c.glyphWidth, 0.3f) << c.kind << " " << c.elapsed;
        EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);  // put back
    }
}

TEST_F(MsgDisplay, TheGameMessageWrapsAFullLengthTextWhole) {
    std::string text;
    while (text.size() < 250) text += "word" + std::to_string(text.size() % 10) + " ";
    text.resize(255);
    theMsgDisplay.addMessage(kMsgGame, text.c_str(), nullptr);
    theMsgDisplay.drawGameMsg();
    // Two icons, one either side of the text, composed from the train icon
    // (black, then white, each).
    int trains = 0;
    for (const hudtest::SDrawn& d : rec().drawn) trains += d.intoTexture && d.texture == "Msg_Icon_Train.tif";
    EXPECT_EQ(trains, 4);
    size_t letters = 0;
    for (char ch : std::string(theMsgDisplay.slots[kMsgGame].text)) letters += ch != ' ';
    EXPECT_EQ(glyphsIn(0xFAE6D2).size(), letters);
    EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);
}

}  // namespace
