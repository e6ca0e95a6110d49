// The menu background: the veil over the game, or the front end's picture.
#include "frontend/menu/background.h"

#include "frontend/hud/hudpoly.h"
#include "render/facade/mini3d.h"
#include "runtime/base/screen.h"

// Fills the screen behind a menu page: one translucent black quad during play, or opaque black
// with the picture added on top in the front end.
textureStruct menuBackgroundTexture_inGame = {13, 0, "menu_background_ingame.tif", 0};

namespace {

CHUDPoly fullScreen(textureStruct* texture, unsigned int colour) {
    CHUDPoly p;
    p.x = float(PIXX / 2);
    p.y = float(PIXY / 2);
    p.width = float(PIXX);
    p.height = float(PIXY);
    p.texture = texture;
    p.color = colour;
    return p;
}

}  // namespace

void renderBackground() {
    // White must be selected before getCurrentTexture reads it, so that the first quad shows its
    // plain colour.
    CMini3D::selectWhiteTexture(0);
    CHUDPoly first = fullScreen(getCurrentTexture(0), inTheGame ? 0xBE000000u : 0xFF000000u);
    if (inTheGame) {
        first.draw(kPolyBlendAlpha);
        return;
    }
    // The additive picture needs black beneath it, or older pixels would brighten it.
    first.draw(kPolyBlendOpaque);
    fullScreen(&menuBackgroundTexture_inGame, 0xFFFFFFFFu).draw(kPolyBlendAdditive);
}

void freeMenuBackground() { CMini3D::removeTextureFromCache(&menuBackgroundTexture_inGame); }
