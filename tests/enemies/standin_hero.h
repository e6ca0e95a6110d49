// A stand-in hero for the crabs' and crawlers' tests: a character of the
// hero's class with a box of its own that takes every hit aimed at it and
// records each one's attack id, type and amount, so that a test sees what a
// blow, a sweep or a pool hands over. The tests' world owns it.
#pragma once
#include <cstdio>
#include <memory>
#include <vector>

#include "characters/mainchar/mainchar.h"

class CStandInHero : public CMainCharacter {
public:
    std::vector<int> ids, types;
    std::vector<float> amounts;
    void getHurt(SDamageInfo& d) override {
        ids.push_back(d.attackId);
        types.push_back(d.damageType);
        amounts.push_back(d.amount);
        d.appliedAmount = d.amount;
    }
};

// A stand-in at a world point, facing +x, filed in the level.
inline CStandInHero* standInHero(std::vector<std::unique_ptr<CVorakActor>>& owned, const CVector& where) {
    auto* t = new CStandInHero;
    snprintf(t->name, sizeof t->name, "standin%d", int(owned.size()));
    owned.emplace_back(t);
    t->warpTo(where, CVector(0, 1.5707963f, 0));
    CBoundingBox3D box;
    box.min = CVector(-1, 0, -1);
    box.max = CVector(1, 5.5f, 1);
    t->setBoundingBox(box);
    t->removeFromBsp();
    t->insertIntoBsp();
    return t;
}
