// Bitmap fonts: an input is one ".fnt" metrics file on the scratch disc,
// loaded with its glyph page (a white texture the harness writes),
// then text is measured, fitted, wrapped and drawn into a back end that
// takes the batches and draws nothing.
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_render.h"
#include "fuzz/support/fuzz_support.h"
#include "render/font/font.h"

namespace {

constexpr size_t kMaxInput = 1 << 15;
CBitFont* bitFont;

const char kText[] =
    "The quick brown fox jumps over the lazy dog. \"Quillor\" 0123456789\n"
    "A second line\twith a tab and a long word: abcdefghijklmnopqrstuvwxyz\xe9\xff";

void useFont(const CBitFont& font) {
    char out[256];
    char lines[4][64];
    int consumed = 0;
    (void)font.getTextWidth(kText);
    (void)font.getCharWidth('W');
    (void)font.getCharHeight('g');
    (void)font.lineWidth(kText);
    for (int width : {1, 40, 200, 640})
        for (int flags : {0, FIT_SKIP_LEADING | FIT_TRIM_TRAILING, FIT_NEWLINE_ENDS | FIT_BACKUP_IF_NOT_AT_START,
                          FIT_NO_BACKUP | FIT_APPEND | FIT_SKIP_AFTER}) {
            out[0] = 0;
            (void)font.fitText(kText, out, sizeof out, width, flags, &consumed);
        }
    (void)font.wrapText(kText, &lines[0][0], 4, 64, 120);
    (void)font.wrapText2(kText, out, sizeof out, 150);
    (void)font.drawText(kText, 10, 20, 0xFFFFFFFFu, 0xFF000000u);
    (void)font.drawTextC(320, 40, 0xFF00FF00u, 0, "centred");
    (void)font.drawTextR(630, 60, 0xFF0000FFu, 0, "right");
    (void)font.drawTextF(0, 80, 0xFFFFFFFFu, 0, "%d %s", 42, "formatted");
    font.flush();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    fuzz::drawTextIntoNothing();
    fuzz::putWhiteTexture("fuzz");  // the glyph page
    bitFont = new CBitFont;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("data\\fuzz.fnt", data, size);
    fuzz::run([] {
        if (bitFont->loadFnt("fuzz.fnt")) {
            bitFont->cache();
            useFont(*bitFont);
            bitFont->setScale(2.5f);
            useFont(*bitFont);
        }
    });
    // A fresh font for the next input; one left half-loaded by a fatal too.
    delete bitFont;
    bitFont = new CBitFont;
    texTestBindStore(1);
    return 0;
}
