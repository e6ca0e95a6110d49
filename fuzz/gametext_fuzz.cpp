// Game text markup: an input is a text with its "@@tag@@" markup and, after
// the separator line, four setting bytes (a line width, the control mode and
// the two alignments). The text is laid out into the shared elements at that
// width and at the screen's, placed, and drawn into a back end that takes
// the batches and draws nothing; the one-call form draws it as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "game/loop/game.h"
#include "game/text/gametext.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"
#include "fuzz/support/fuzz_render.h"

namespace {

constexpr size_t kMaxInput = 1 << 12;
CBitFont* font;

// Every glyph 10 wide and 12 high.
std::string fontFile() {
    std::string s = "Version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n0,3,12,2,1\nfirst,last\n32,126\n";
    for (int c = 32; c <= 126; ++c) {
        char line[128];
        snprintf(line, sizeof line, "%d,%d, 10,12, 0, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16, (c % 16) / 16.0,
                 (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        s += line;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    fuzz::drawTextIntoNothing();
    fuzz::putWhiteTexture("gtfont");
    fuzz::putWhiteTexture("controller_icons");
    const std::string text = fontFile();
    fuzz::putFile("data\\gtfont.fnt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    font = new CBitFont;
    font->loadFnt("gtfont.fnt");
    gGame->defaultControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::vector<uint8_t>> parts = fuzz::split(data, size, 2);
    static std::string text;
    text.assign(parts[0].begin(), parts[0].end());
    text = text.c_str();  // up to the first NUL, as the game holds texts
    static uint8_t settings[4];
    for (size_t i = 0; i < 4; ++i) settings[i] = i < parts[1].size() ? parts[1][i] : 0;
    gGame->setPlayerControlMode(EPlayerControlMode(settings[1] % kControlModeCount));
    fuzz::run([] {
        CGameTextParser parser;
        parser.setFont(font);
        char error[kGameTextErrorSize] = "";
        for (const int width : {int(settings[0]) * 3, PIXX}) {
            const int count = parser.wrap(text.c_str(), width, elementList, kGameTextElementCount, error);
            if (count < 0) continue;
            parser.position(elementList, count, 10, 20, PIXX - 10, PIXY - 20, int(settings[2] % 3) - 1,
                            int(settings[3] % 3) - 1);
            for (int i = 0; i < count; ++i) elementList[i].render();
        }
        renderGameText(0, 0, font, text.c_str());
        font->flush();
    });
    return 0;
}
