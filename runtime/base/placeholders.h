// Services of later work that the start-up order, the shutdown order, the
// idle check and the fatal report call. Each is declared here under its own
// name, minimally, with a body marked "TODO: placeholder" in placeholders.cpp;
// as each real service lands it moves to its home and leaves this file.
//
// Every placeholder reports its first call to the debug output
// ("placeholder: NAME") and counts its calls, so the order in which start-up
// reaches them can be read back.
#pragma once
#include "platform/os/types.h"

struct SFileInfo;
enum ELanguage : int;

// Call bookkeeping of the placeholders.
void placeholderCalled(const char* name);
int placeholderCallCount(const char* name);
// Names in the order of their first call, separated by single spaces.
const char* placeholderCallOrder();
void placeholderResetCounts();

// --- Console SDK calls not in the stand-in yet ------------------------------
void CARDInit();

// --- Renderer facade and GX back end -----------------------------------------
#include "platform/gx/gx.h"
#include "render/gx/gx_backend.h"
#include "render/facade/mini3d.h"

#include "render/texture/texture.h"
#include "render/model/model.h"

// --- Console ROM font and its sheet selection in the GX back end -------------
#include "platform/os/romfont.h"
#include "runtime/files/discread.h"

// --- Bitmap fonts and the 2D layer -------------------------------------------
#include "render/font/font.h"

// --- Streams, pods, packages, messages, ini, asynchronous reads --------------
#include "runtime/files/ini.h"
#include "runtime/files/message.h"
#include "runtime/files/package.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
void packageHandler__skl(int tag, const char* name, CInStream& stream);
void packageHandler__dfm(int tag, const char* name, CInStream& stream);
void packageHandler__lip(int tag, const char* name, CInStream& stream);
void packageHandler_smpl(int tag, const char* name, CInStream& stream);

// --- Controller input --------------------------------------------------------
#include "runtime/input/controls.h"

// --- Editor tools: the interface colours -------------------------------------
#include "runtime/debug/edtools.h"

// --- Sound -------------------------------------------------------------------
class CSound {
public:
    void init();
    void kill();
};
extern CSound theSoundThingy;
extern CSound* gSound;
void pollSound();
void pauseAllSounds(bool pause);

// --- Animation ---------------------------------------------------------------
void initSkeletalSystem();
void killSkeletalSystem();
void resetDeformableModelManager();
void resetSkeletonManager();
void resetSoftBSimManager();

// --- Game loop, missions, recorded input -------------------------------------
class CGame {
public:
    void init();
    void installController();
    void kill();
};
extern CGame ourGame;
extern CGame* gGame;

class CVorakMission {
public:
    void init();
    void kill();
};
extern CVorakMission ourMission;
extern CVorakMission* gSit;

class CVcr {
public:
    void init();
    void kill();
};
extern CVcr theVcr;
extern CVcr* gVcr;

// --- Combat effects ----------------------------------------------------------
void resetEffectCache();
class CGore {
public:
    void init();
    void kill();
};
extern CGore ourGore;
extern CGore* gGore;

// --- Level world -------------------------------------------------------------
class CPortalSet {
public:
    void init();
    void kill();
};
extern CPortalSet thePortalSet;
extern CPortalSet* gPortalSet;

// --- Front end -----------------------------------------------------------------
// The program's outer loop; returns only when quitting is requested.
void vorakMenu();
