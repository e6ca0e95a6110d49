// The virtual screen: the 640 x 480 coordinate space in which the game
// places everything it draws and points at, whatever the frame buffer's own
// size. The renderer maps it onto the frame buffer; input code that moves a
// pointer keeps it inside the same space.
#pragma once

// Width and height of the virtual screen in pixels.
extern int PIXX, PIXY;
