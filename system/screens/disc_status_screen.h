// The disc-status screen: the drive problem's text in the ROM font on a dark
// blue box over black, one frame per status poll while the problem lasts.
// The disc reads decide when it shows and with which text; this draws it.
#pragma once

// Draws and presents one frame with the text, straight into the frame
// buffer whatever the video mode, and puts back the renderer's window, blend
// flag and frame-buffer choice. Fatal when the ROM font cannot be loaded.
void showDiscStatusScreen(const char* text);
