// The force-link routine: it names the concrete actor classes that nothing
// else in the program refers to, once each behind a test that never holds, so
// that no class and its registration can be left out of the program even
// where the linker would drop an object file nothing refers to. It lives in
// the composition root, which sees every layer, and its result goes into
// CVorakActor::kludgeDelux when the program's statics are built.
//
// The classes, in this order: CDecal, CLiteBulb, CSpinner, CWaterActor,
// CEmitter, CCurtain, CBarrier, CFlame, CPendulum, CBoxActor, CPowerup,
// CBeast, CBeastBoss, CCrab, CCrabBoss, CCrawler, CCrawlerBoss, CDog,
// CDogBoss, CMine, CRoach, CRoachBoss, CPiranha, CPiranhaBoss, CSwarm,
// CSwarmBoss, CParasite, CParasiteBoss, CSpider, CSpiderBoss, CTurret,
// CEnvTurret, CEnvObstacle, CSpawnTrigger, CPipe, CWeapContainer. Each is
// named below, at its place in the order, when it is written; the test
// ForceLink.EveryConcreteActorClassIsInTheGamesLink
// (tests/system/check_forcelink.py) holds the routine to that.
#include "system/forcelink.h"

#include <new>

#include "enemies/beast/beast.h"
#include "enemies/beastboss/beastboss.h"
#include "enemies/crab/crab.h"
#include "enemies/crabboss/crabboss.h"
#include "enemies/crawler/crawler.h"
#include "enemies/crawlerboss/crawlerboss.h"
#include "enemies/dog/dog.h"
#include "enemies/dogboss/dogboss.h"
#include "enemies/parasite/parasite.h"
#include "enemies/parasiteboss/parasiteboss.h"
#include "enemies/piranha/piranha.h"
#include "enemies/piranhaboss/piranhaboss.h"
#include "enemies/roach/roach.h"
#include "enemies/roachboss/roachboss.h"
#include "enemies/spider/spider.h"
#include "enemies/spiderboss/spiderboss.h"
#include "enemies/swarm/swarm.h"
#include "enemies/swarmboss/swarmboss.h"
#include "objects/barrier/barrier.h"
#include "objects/boxactor/boxactor.h"
#include "objects/container/weapcontainer.h"
#include "objects/curtain/curtain.h"
#include "objects/decal/decal.h"
#include "objects/emitter/emitter.h"
#include "objects/envobstacle/envobstacle.h"
#include "objects/envturret/envturret.h"
#include "objects/flame/flame.h"
#include "objects/litebulb/litebulb.h"
#include "objects/mine/mine.h"
#include "objects/pendulum/pendulum.h"
#include "objects/pipe/pipe.h"
#include "objects/powerup/powerup.h"
#include "objects/spawn/spawntrigger.h"
#include "objects/spinner/spinner.h"
#include "objects/turret/turret.h"
#include "render/facade/mini3d.h"
#include "world/actor/actor.h"
#include "world/water/wateractor.h"

int doesntReallyDoAnything() {
    if (bitsPerPixel == 768767823) {
        new (std::nothrow) CDecal;
        new (std::nothrow) CLiteBulb;
        new (std::nothrow) CSpinner;
        new (std::nothrow) CWaterActor;
        new (std::nothrow) CEmitter;
        new (std::nothrow) CCurtain;
        new (std::nothrow) CBarrier;
        new (std::nothrow) CFlame;
        new (std::nothrow) CPendulum;
        new (std::nothrow) CBoxActor;
        new (std::nothrow) CPowerup;
        new (std::nothrow) CBeast;
        new (std::nothrow) CBeastBoss;
        new (std::nothrow) CCrab;
        new (std::nothrow) CCrabBoss;
        new (std::nothrow) CCrawler;
        new (std::nothrow) CCrawlerBoss;
        new (std::nothrow) CDog;
        new (std::nothrow) CDogBoss;
        new (std::nothrow) CMine;
        new (std::nothrow) CRoach;
        new (std::nothrow) CRoachBoss;
        new (std::nothrow) CPiranha;
        new (std::nothrow) CPiranhaBoss;
        new (std::nothrow) CSwarm;
        new (std::nothrow) CSwarmBoss;
        new (std::nothrow) CParasite;
        new (std::nothrow) CParasiteBoss;
        new (std::nothrow) CSpider;
        new (std::nothrow) CSpiderBoss;
        new (std::nothrow) CTurret;
        new (std::nothrow) CEnvTurret;
        new (std::nothrow) CEnvObstacle;
        new (std::nothrow) CSpawnTrigger;
        new (std::nothrow) CPipe;
        new (std::nothrow) CWeapContainer;
    }
    return 1;
}

namespace {
// Runs with the program's other statics; the order among them does not
// matter, since the routine constructs nothing.
[[maybe_unused]] const int forceLinked = (CVorakActor::kludgeDelux = doesntReallyDoAnything());
}  // namespace
