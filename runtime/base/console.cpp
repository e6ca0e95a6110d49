// The console layer: time base, language, reset button, idle check.
#include "runtime/base/console.h"

#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/input/controls.h"

int resetPressed = 0;
int dvdErrorOccured = 0;
int cardReadWriteInProgress = 0;
int refreshLevelInd = 0;

bool interruptsMasked() {
    const BOOL enabled = OSDisableInterrupts();
    OSRestoreInterrupts(enabled);
    return !enabled;
}

u32 getTime() {
    // Both divisions are integer divisions: 162 MHz / 4 / 1,180,000 = 34.
    constexpr u32 kDivisor = OS_TIMER_CLOCK / 1180000u;
    static_assert(kDivisor == 34, "time base divisor");
    return (u32)((u64)OSGetTime() / kDivisor);
}

ELanguage getCurrentLanguage() {
    int language = (OSGetFontEncode() == OS_FONT_ENCODE_SJIS) ? 6 : (int)OSGetLanguage();
    switch (language) {
        case OS_LANG_FRENCH: return kLanguageFrench;
        case OS_LANG_ITALIAN: return kLanguageItalian;
        case OS_LANG_SPANISH: return kLanguageSpanish;
        default: return kLanguageEnglish;  // English, German, Dutch, the Japanese font
    }
}

void initInt() {}
void killInt() {}

void resetButtonPressedCallback() {
    if (OSGetResetSwitchState()) resetPressed = 1;
}

void consoleReset() {
    killControls();
    runtimeImports().shutDownDisplay();
    OSResetSystem(DVDCheckDisk() ? OS_RESET_RESTART : OS_RESET_HOTRESET, 0, FALSE);
}

void checkTheDamnResetButton() {
    if (OSGetResetSwitchState()) {
        resetPressed = 1;  // the reset happens on release
        return;
    }
    // A press during a card transfer stays latched until the transfer ends; a
    // press while the fatal drive text is up is never acted on.
    if (resetPressed && cardReadWriteInProgress == 0 && dvdErrorOccured != -1) consoleReset();
}

void idleCheck() {
    static bool discProblemReported = false;
    if (dvdErrorOccured == 0) {
        if (discProblemReported) {
            discProblemReported = false;
            refreshLevelInd = 0;
            runtimeImports().pauseAllSounds(false);
        }
        runtimeImports().pollSound();
    } else if (!discProblemReported) {
        refreshLevelInd = 1;
        discProblemReported = true;
        runtimeImports().pauseAllSounds(true);
    }
    pollControls();
    checkTheDamnResetButton();
}
