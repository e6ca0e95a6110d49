// The loading screen: a full-screen picture chosen by the mission's name,
// "Loading..." in the top-left corner of the safe area and a bar along the
// bottom of the safe area that advances one step per stage the loading code
// reports. Each report presents ten frames, so that every display buffer
// shows the new state. After a disc problem has covered the screen, the next
// report shows the picture again.
//
// Pictures are looked up in "art": "loadscreen_NAME.tif", then
// "loadscreen_NAME.tex" (NAME the mission file's base name); with neither,
// or no mission name, "menu_background_ingame.tif".
#pragma once

constexpr int kLoadingImageNameSize = 64;

class CLevelIndicator {
public:
    int count = 0;   // stages reported, never above total
    int total = 0;   // stages expected
    int active = 0;  // 1 between start and done

    // Reports one finished stage with its (localized) text; the second
    // argument is not used. Ignored while no loading screen is shown.
    void update(const char* stage, int unused);
    // Shows the loading screen for a mission loaded in that many stages (the
    // mission may be null), and takes it down. Neither can fail.
    void start(int stages, const char* mission);
    void done();

    // The picture start chose.
    static const char* imageFilename();
    // The picture of a mission (see above) into out (64 characters).
    static void chooseImage(const char* mission, char* out);
};

extern CLevelIndicator ourLevelIndicator;
extern CLevelIndicator* gLevelIndicator;  // &ourLevelIndicator
