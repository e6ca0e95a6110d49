// The fatal screen: the three frames a fatal report shows before the console
// resets. During start-up (the report then assumes a bad disc) they show the
// disc-problem text centred; afterwards "FATAL ERROR:", the message and its
// source file and line from x = 30. Before the fonts exist the frames stay
// blank.
#pragma once

// Ends the frame in progress and draws and presents the three frames. When
// its own page texture or font is damaged, the fatal error that raises ends
// the screen early and the report resets the console all the same.
void showFatalScreen(const char* message, const char* file, int line, bool badDisk);
