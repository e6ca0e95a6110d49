// Stand-in bodies of the gore, until it is built. They take no memory: the
// real vertex lists are not taken here.
#include "effects/gore/gore.h"

CGore ourGore;
CGore* gGore = &ourGore;

void CGore::init() {
    // TODO: placeholder
}

void CGore::kill() {
    // TODO: placeholder
}

void CGore::reset() {
    // TODO: placeholder
}

void CGore::load(CInStream& s) {
    // TODO: placeholder
    (void)s;
}

void CGore::roomPartsChanged() {
    // TODO: placeholder
}

void CGore::process() {
    // TODO: placeholder
}

bool CGore::steppedInBlood(CVector& point, EBloodType* type) {
    // TODO: placeholder (no pools until the gore is built)
    (void)point;
    (void)type;
    return false;
}

void CGore::createBloodSplat(CVector* point, CVector* normal, ESplatType kind, EBloodType blood) {
    // TODO: placeholder
    (void)point;
    (void)normal;
    (void)kind;
    (void)blood;
}

void CGore::createBulletHole(CVector*, CVector*) {
    // TODO: placeholder
}

void CGore::createBloodPool(CVector* point, EBloodType blood) {
    // TODO: placeholder
    (void)point;
    (void)blood;
}

void CGore::createBloodGlobs(CVector* point, CVector* velocity, int count, EBloodType blood) {
    // TODO: placeholder
    (void)point;
    (void)velocity;
    (void)count;
    (void)blood;
}

void CGore::createBloodMist(CVector* point, EBloodType blood) {
    // TODO: placeholder
    (void)point;
    (void)blood;
}
