// The creatures' archive: an input is two version bytes (the character's
// file version, 1 to 19, and the creature class's, taken modulo its current
// version) and one actor block of the mission file's text form, read into a
// fresh creature of the class the block names (a beast boss, a crab, a crab
// boss, a crawler, a crawler boss, a parasite, a parasite boss, a dog, a dog
// boss, a piranha, a spider, a swarm, a spider boss, a swarm boss, a
// piranha boss, a roach or a roach boss; a beast otherwise). A block that
// reads is written back.
#include <cstddef>
#include <cstdint>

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
#include "enemies/spider/spider.h"
#include "enemies/swarm/swarm.h"
#include "enemies/spiderboss/spiderboss.h"
#include "enemies/swarmboss/swarmboss.h"
#include "enemies/piranhaboss/piranhaboss.h"
#include "enemies/roach/roach.h"
#include "enemies/roachboss/roachboss.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"
#include "system/hooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's own wiring: actor references and the motion state.
    fuzz::setUp(installSystemHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14)) return 0;
    const uint8_t* text = data + 2;
    const size_t length = size - 2;
    CActorType* type = &CBeast::registryEntry;
    CVorakActor* (*make)() = [] { return static_cast<CVorakActor*>(new CBeast); };
    if (fuzz::blockNames(text, length, "CBeastBoss")) {
        type = &CBeastBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CBeastBoss); };
    } else if (fuzz::blockNames(text, length, "CCrabBoss")) {
        type = &CCrabBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CCrabBoss); };
    } else if (fuzz::blockNames(text, length, "CCrab")) {
        type = &CCrab::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CCrab); };
    } else if (fuzz::blockNames(text, length, "CCrawlerBoss")) {
        type = &CCrawlerBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CCrawlerBoss); };
    } else if (fuzz::blockNames(text, length, "CCrawler")) {
        type = &CCrawler::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CCrawler); };
    } else if (fuzz::blockNames(text, length, "CParasiteBoss")) {
        type = &CParasiteBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CParasiteBoss); };
    } else if (fuzz::blockNames(text, length, "CParasite")) {
        type = &CParasite::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CParasite); };
    } else if (fuzz::blockNames(text, length, "CDogBoss")) {
        type = &CDogBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CDogBoss); };
    } else if (fuzz::blockNames(text, length, "CDog")) {
        type = &CDog::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CDog); };
    } else if (fuzz::blockNames(text, length, "CPiranha")) {
        type = &CPiranha::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CPiranha); };
    } else if (fuzz::blockNames(text, length, "CSpider")) {
        type = &CSpider::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CSpider); };
    } else if (fuzz::blockNames(text, length, "CSwarm")) {
        type = &CSwarm::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CSwarm); };
    } else if (fuzz::blockNames(text, length, "CSpiderBoss")) {
        type = &CSpiderBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CSpiderBoss); };
    } else if (fuzz::blockNames(text, length, "CSwarmBoss")) {
        type = &CSwarmBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CSwarmBoss); };
    } else if (fuzz::blockNames(text, length, "CPiranhaBoss")) {
        type = &CPiranhaBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CPiranhaBoss); };
    } else if (fuzz::blockNames(text, length, "CRoachBoss")) {
        type = &CRoachBoss::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CRoachBoss); };
    } else if (fuzz::blockNames(text, length, "CRoach")) {
        type = &CRoach::registryEntry;
        make = [] { return static_cast<CVorakActor*>(new CRoach); };
    }
    const int savedBase = CVorakActor::fileVersion, savedCharacter = CCharacter::fileVersion;
    const int savedClass = *type->fileVersion;
    CVorakActor::fileVersion = 14;
    CCharacter::fileVersion = 1 + data[0] % 19;
    *type->fileVersion = 1 + data[1] % type->currentFileVersion;
    CVorakActor* actor = make();
    const bool read = fuzz::run([&] {
        CInStreamMemory in(text, int(length));
        actor->load(in);
    });
    if (read) {
        COutStreamMemory out;
        actor->save(out);
    }
    delete actor;
    CVorakActor::fileVersion = savedBase;
    CCharacter::fileVersion = savedCharacter;
    *type->fileVersion = savedClass;
    return 0;
}
