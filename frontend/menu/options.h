// The options page's settings: aim speed, vibration, the two channel volumes
// through a logarithmic scale, brightness and the controller scheme.
#pragma once

// The slider step of every option.
constexpr float kOptionStep = 0.005f;

// A channel volume as the slider's share (0 to 1): 0 at or below a tenth of
// the channel's top volume (0.3 music, channel 1; 0.5 any other), 1 at or
// above the top, log10(v / bottom) between. Cannot fail.
float volumeToPct(float volume, int channel);
// The inverse: silence below 0.0025, the top at 1 or more. Cannot fail.
float pctToVolume(float pct, int channel);
// One control (1 select, 3 left, 4 right) on an option row; false for an id
// that is not an option row. Cannot fail.
bool processOptionAction(int id, int control);
// The option rows of the options page. Cannot fail.
void buildOptionsPage();
