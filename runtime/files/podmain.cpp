// The game's pod manager and its default mount list.
#include <cstdio>

#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/message.h"
#include "runtime/files/pod.h"

// Mounts the pods the game reads its files from and publishes the manager that holds them through
// gPod. mountDefaultPodFiles builds file names from platform and language codes and tries the
// optional pods first, where a failure just leaves a warning in the debug output. The required
// pods follow, and there a failure goes to reallyGTFO together with the reason.
CVorakPod ourFileSystem;
CPod* gPod = &ourFileSystem;

namespace {

// An optional pod in the language of the console, with English as the
// fallback. Failures only warn.
void mountLocalized(CPod* pod, const char* platform, const char* language, const char* kind,
                    const char* lastWarning) {
    char name[256];
    char reason[kPodErrorTextSize];
    snprintf(name, sizeof(name), "%s%s%s.POD", platform, language, kind);
    if (pod->mountPodVolume(name, reason)) return;
    debugPrintf("WARNING: Can't mount %s.  Trying English version\n", name);
    // With English already current this builds the same name again, so a missing pod is tried
    // twice.
    snprintf(name, sizeof(name), "%s%s%s.POD", platform, getLanguageCode(kLanguageEnglish), kind);
    if (pod->mountPodVolume(name, reason)) return;
    // lastWarning is itself the format, so it must hold exactly one %s.
    debugPrintf(lastWarning, name);
}

}  // namespace

void CVorakPod::mountDefaultPodFiles() {
    const char* platform = getPlatformCode(kPlatformConsole);
    const char* language = getLanguageCode(getCurrentLanguage());
    char name[256];
    char reason[kPodErrorTextSize];

    mountLocalized(this, platform, language, "PKG", "Can't mount %s.  Loading will be slow.\n");
    snprintf(name, sizeof(name), "%sPKG.POD", platform);
    if (!mountPodVolume(name, reason)) debugPrintf("WARNING: Can't mount %s.  Loading will be slow\n", name);
    mountLocalized(this, platform, language, "SND", "Can't mount %s.  You might audio problems\n");

    static const char* const kRequired[] = {"%sART.POD", "%sMODEL.POD", "%sSET.POD", "%sSOUND.POD",
                                            "LANGUAGE.POD", "COMMON.POD"};
    for (const char* pattern : kRequired) {
        // The last two patterns have no %s; snprintf then ignores platform.
        snprintf(name, sizeof(name), pattern, platform);
        if (!mountPodVolume(name, reason)) {
            gtfoSourceFile = "podmain";
            gtfoSourceLine = __LINE__;
            reallyGTFO("Can't mount %s: %s", name, reason);
        }
    }
}
