// The demo disc's pods, message tables and ini file, as the build makes them.
#include <gtest/gtest.h>

#include <string>

#include "runtime/files/ini.h"
#include "runtime/files/message.h"
#include "runtime/files/pod.h"
#include "tests/support/files_fixture.h"

// Killing and re-initialising the pod list first makes the result independent of pods an earlier
// test mounted. Each language's message list must then resolve into LANGUAGE.POD twice, by
// findFile and by getFileInfo, before the French table is loaded by the same name.
TEST(FilesDemoDisc, DefaultPodsMessageTablesAndIni) {
    installLookupHooks();
    gPod->kill();
    gPod->init();
    EXPECT_GE(gPod->getVolumeCount(), 9);
    EXPECT_TRUE(gPod->isPodVolumeMounted("COMMON.POD"));
    for (const char* language : {"EN", "FR", "IT", "ES"}) {
        SCOPED_TRACE(language);
        char name[64];
        snprintf(name, sizeof(name), "%s\\msglist.txt", language);
        int index = -1;
        CPodFile* volume = gPod->findFile(nullptr, name, &index);
        ASSERT_NE(volume, nullptr);
        EXPECT_STREQ(volume->path, "LANGUAGE.POD");
        SFileInfo info;
        info.setName(nullptr, name);
        ASSERT_TRUE(gPod->getFileInfo(&info));
        EXPECT_EQ(info.inPod, 1);
    }
    // The French message table, read through the pod lookup.
    initMessage("FR\\msglist.txt");
    EXPECT_STREQ(messageLookup("Quit"), "Quitter");
    EXPECT_STREQ(messageLookup("There's a problem with the disc you're using.\nIt may be dirty or damaged."),
                 "Le disque que vous utilisez pose probl\xE8me.\nIl est peut-\xEAtre sale ou endommag\xE9.");
    killMessage();
    gPod->kill();

    char value[16];
    // GetPrivateProfileString returns the number of characters copied without the terminator, so
    // the one-character value "0" gives 1.
    EXPECT_EQ(GetPrivateProfileString("Game", "demoCounter", "", value, sizeof(value), "system\\galdrith.ini"), 1);
    EXPECT_STREQ(value, "0");
}
