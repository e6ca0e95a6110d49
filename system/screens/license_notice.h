// The legal notice: the program's copyright and licence, shown in the ROM
// font for three seconds during start-up, before the pods are mounted (so it
// needs nothing from the disc).
#pragma once

// The notice's text, lines separated by '\n'.
extern const char kLicenseText[];
// Shows the notice centred (kept 100 pixels from the top-left corner) until
// three seconds have passed, running the idle check every frame; a stall
// shortens it by at most a quarter second per frame. Without a ROM font the
// frames stay blank. Fatal when the font cannot be loaded.
void displayLicenseMessage();
