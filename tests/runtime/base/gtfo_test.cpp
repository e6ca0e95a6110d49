// The fatal report and the debug output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>


#include "platform/aram/ar.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/aram.h"
#include "runtime/imports/runtimeimports.h"
#include "render/font/font.h"
#include "render/gx/gx_backend.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "tests/support/png_frame.h"

namespace {

struct ChildResult {
    int exitCode;  // -1 when it did not exit normally
    std::string err;
};

// Runs body in a child process and collects its exit status and standard error.
ChildResult runChild(void (*body)()) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {-1, "pipe failed"};
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
        body();
        _exit(0);
    }
    close(pipeFds[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, (size_t)n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

class GtfoTest : public testing::Test {
protected:
    void SetUp() override {
        DVDInit();  // a disc in the drive: kind 0 resets
        saved = hostOptions();
        gtfoCalled = 0;
        assumeGtfoIsBadDisk = 0;
    }
    void TearDown() override {
        hostOptions() = saved;
        assumeGtfoIsBadDisk = 0;
    }
    HostOptions saved;
};

TEST_F(GtfoTest, ReportsMessageBareFileAndLineThenResets) {
    hostOptions().debugOutput = false;  // the report shows regardless
    EXPECT_EXIT(GTFO("Too many %s: %d", "widgets", 42), testing::ExitedWithCode(10),
                "\n\\*\\*\\*\\*\\*\nGTFO:\n\\*\\*\\*\\*\\*\nToo many widgets: 42\n\nFile: gtfo_test line "
                "[0-9]+\n\n(.|\n)*RESET kind=0");
}

TEST_F(GtfoTest, BackslashFoldersAreStrippedFromTheSourceName) {
    EXPECT_EXIT(
        {
            gtfoSourceFile = "C:\\src\\engine\\remheap";
            gtfoSourceLine = 77;
            reallyGTFO("out of memory");
        },
        testing::ExitedWithCode(10), "File: remheap line 77\n");
}

TEST_F(GtfoTest, AMessageLongerThanTheBufferIsCutAndStillResets) {
    const std::string longText(10000, 'x');
    EXPECT_EXIT(GTFO("%s", longText.c_str()), testing::ExitedWithCode(10),
                "GTFO:\n\\*\\*\\*\\*\\*\nx{4095}\n\nFile: gtfo_test line [0-9]+(.|\n)*RESET kind=0");
}

TEST_F(GtfoTest, AFatalErrorDuringTheReportAborts) {
    EXPECT_EXIT(
        {
            gtfoCalled = 1;
            GTFO("second");
        },
        testing::KilledBySignal(SIGABRT), "");
}

// The report hands the screen the formatted message, the bare source name,
// the line and whether start-up assumed a bad disc; the reset follows.
TEST_F(GtfoTest, TheScreenGetsWhatTheReportShowsThenTheResetFollows) {
    for (const bool badDisk : {false, true}) {
        SCOPED_TRACE(badDisk ? "during start-up" : "after start-up");
        assumeGtfoIsBadDisk = badDisk;
        EXPECT_EXIT(
            {
                SRuntimeImports imports = runtimeImports();
                imports.showFatalScreen = [](const char* message, const char* file, int line, bool bad) {
                    fprintf(stderr, "screen: [%s] [%s] %d %d\n", message, file, line, bad ? 1 : 0);
                };
                setRuntimeImports(imports);
                gtfoSourceFile = "C:\\src\\engine\\remheap";
                gtfoSourceLine = 77;
                reallyGTFO("out of %s", "memory");
            },
            testing::ExitedWithCode(10),
            std::string("GTFO:(.|\n)*screen: \\[out of memory\\] \\[remheap\\] 77 ") + (badDisk ? "1" : "0") +
                "\n(.|\n)*RESET kind=0");
    }
}

TEST_F(GtfoTest, WithoutAScreenTheReportStillResets) {
    EXPECT_EXIT(
        {
            SRuntimeImports imports = runtimeImports();
            imports.showFatalScreen = SRuntimeImports().showFatalScreen;
            setRuntimeImports(imports);
            GTFO("no screen");
        },
        testing::ExitedWithCode(10), "GTFO:\n\\*\\*\\*\\*\\*\nno screen\n(.|\n)*RESET kind=0");
}

// The report's screens, as the frames it presents show them: the child brings
// the display, the texture cache, the renderer and the fonts up as start-up
// does, dumps its frames, and reports.
struct ReportScreens {
    ChildResult child;
    int frames = 0;
    int leftmostLit = 640, rightmostLit = -1;  // columns with text on the last frame
};

ReportScreens reportScreens(void (*report)()) {
    static std::string dir;
    char pattern[] = "/tmp/quillor-gtfo-XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "/tmp";
    static void (*body)();
    body = report;
    ReportScreens r;
    r.child = runChild([] {
        hostOptions().dumpFramesDir = dir;
        setupScreen();
        initTexture(1024);
        CMini3D::init();
        init2d();
        CMini3D::setAcceleration();
        initFonts();
        body();
    });
    for (int n = 1;; ++n) {
        char name[64];
        snprintf(name, sizeof name, "/frame-%05d.png", n);
        std::vector<unsigned char> rgb;
        unsigned width = 0, height = 0;
        if (!readPngRgb(dir + name, &rgb, &width, &height)) break;
        r.frames = n;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                if (rgb[(y * width + x) * 3 + 1] > 128) {
                    r.leftmostLit = std::min<int>(r.leftmostLit, (int)x);
                    r.rightmostLit = std::max<int>(r.rightmostLit, (int)x);
                }
        unlink((dir + name).c_str());
    }
    rmdir(dir.c_str());
    return r;
}

TEST_F(GtfoTest, DuringStartUpTheScreenShowsOnlyTheDiscProblem) {
    const ReportScreens r = reportScreens([] {
        assumeGtfoIsBadDisk = 1;
        GTFO("Can't open %s", "secret.txt");
    });
    EXPECT_EQ(r.child.exitCode, 10) << r.child.err;
    EXPECT_NE(r.child.err.find("GTFO:\n*****\nCan't open secret.txt\n"), std::string::npos);
    EXPECT_NE(r.child.err.find("RESET kind=0\n"), std::string::npos);
    // The screen set-up's first frame, the frame in progress, then the three
    // frames of the report.
    EXPECT_EQ(r.frames, 5);
    // The disc text is centred on the screen: lit on both sides of the middle,
    // nowhere near the left margin where the fatal text starts.
    ASSERT_GE(r.rightmostLit, 0) << "nothing drawn";
    EXPECT_GT(r.leftmostLit, 60);
    EXPECT_LT(r.leftmostLit, 320);
    EXPECT_GT(r.rightmostLit, 320);
    EXPECT_NEAR((r.leftmostLit + r.rightmostLit) / 2.0, 320.0, 24.0);
}

TEST_F(GtfoTest, AfterStartUpTheScreenShowsMessageFileAndLine) {
    const ReportScreens r = reportScreens([] { GTFO("Bad version number : %d", 7); });
    EXPECT_EQ(r.child.exitCode, 10) << r.child.err;
    EXPECT_NE(r.child.err.find("GTFO:\n*****\nBad version number : 7\n"), std::string::npos);
    EXPECT_EQ(r.frames, 5);
    // "FATAL ERROR:" and the message start at x = 30.
    ASSERT_GE(r.rightmostLit, 0) << "nothing drawn";
    EXPECT_GE(r.leftmostLit, 26);
    EXPECT_LE(r.leftmostLit, 40);
}

// When the screen's own font page is damaged, drawing the report raises a
// second fatal error: the screen is given up, both reports reach standard
// error and the console still resets.
TEST_F(GtfoTest, AFatalErrorWhileTheScreenIsDrawnStillResets) {
    for (const bool badDisk : {false, true}) {
        SCOPED_TRACE(badDisk ? "during start-up" : "after start-up");
        static bool bad;
        bad = badDisk;
        const ReportScreens r = reportScreens([] {
            assumeGtfoIsBadDisk = bad;
            snprintf(gMediumFont->page.name, sizeof gMediumFont->page.name, "%s", "damaged.tif");
            gMediumFont->page.slot = 0;
            GTFO("Bad version number : %d", 7);
        });
        EXPECT_EQ(r.child.exitCode, 10) << r.child.err;
        const size_t first = r.child.err.find("GTFO:\n*****\nBad version number : 7\n");
        const size_t second = r.child.err.find("GTFO:\n*****\nCan't load texture damaged.tif");
        const size_t reset = r.child.err.find("RESET kind=0\n");
        ASSERT_NE(first, std::string::npos) << r.child.err;
        ASSERT_NE(second, std::string::npos) << r.child.err;
        ASSERT_NE(reset, std::string::npos) << r.child.err;
        EXPECT_LT(first, second);
        EXPECT_LT(second, reset);
        // The screen set-up's first frame and the frame in progress; the
        // report's own frames are given up.
        EXPECT_EQ(r.frames, 2);
    }
}

// A fatal error raised inside a completion callback (the heap's report on
// the release of an upload buffer comes from an ARAM completion) ends in the
// reset: the screen, whose textures come through ARAM copies that cannot
// complete inside a callback, is skipped; and a synchronous copy asked for
// there is a fatal error of its own instead of a wait without end. The child
// gives itself ten seconds; a hang is killed by the alarm and fails.
TEST_F(GtfoTest, AFatalErrorInsideACompletionCallbackStillResets) {
    struct Case {
        const char* what;
        void (*callback)(ARQRequest*);
        const char* report;
    };
    static const Case cases[] = {
        {"a fatal error", [](ARQRequest*) { GTFO("heap block %d damaged", 7); }, "heap block 7 damaged"},
        {"a copy that waits",
         [](ARQRequest*) {
             alignas(32) static unsigned char buffer[32];
             aramToMainMemSync(buffer, aramZeroBuffer, sizeof buffer);
         },
         "aramToMainMemSync - can't wait for a transfer with interrupts off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static const Case* current;
        current = &c;
        const ChildResult r = runChild([] {
            alarm(10);
            SRuntimeImports imports = runtimeImports();
            // The screen as the real one fetches its font page: through a
            // copy from ARAM.
            imports.showFatalScreen = [](const char*, const char*, int, bool) {
                fprintf(stderr, "screen drawn\n");
                alignas(32) static unsigned char page[64];
                aramToMainMemSync(page, aramZeroBuffer, sizeof page);
            };
            imports.initAudioHeap = imports.initTextureHeap = [] {};
            setRuntimeImports(imports);
            aramInit();
            static ARQRequest request;
            alignas(32) static unsigned char source[32];
            ARQPostRequest(&request, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, reinterpret_cast<uintptr_t>(source),
                           aramZeroBuffer, sizeof source, current->callback);
            while (ARGetDMAStatus()) {
            }
            fprintf(stderr, "callback returned\n");
        });
        EXPECT_EQ(r.exitCode, 10) << r.err;
        EXPECT_NE(r.err.find(std::string("GTFO:\n*****\n") + c.report + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("RESET kind=0\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("screen drawn"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("callback returned"), std::string::npos) << r.err;
    }
}

TEST_F(GtfoTest, DebugOutputOnlyWithTheOption) {
    hostOptions().debugOutput = false;
    testing::internal::CaptureStderr();
    debugPrintf("hidden %d\n", 1);
    debugPrint("hidden too\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    hostOptions().debugOutput = true;
    testing::internal::CaptureStderr();
    debugPrintf("shown %d\n", 2);
    debugPrint("shown too\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 2\nshown too\n");
}

}  // namespace
