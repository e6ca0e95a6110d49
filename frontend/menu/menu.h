// The front end: the program's outer loop of menus.
#pragma once

// Runs the front end; returns only when quitting is requested.
void vorakMenu();
