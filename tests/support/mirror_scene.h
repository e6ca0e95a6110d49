// The demo level's hall set up for the mirror and shadow passes, shared by
// their frame test and their benchmark: the GX back end started, the demo
// set loaded into the scene from the demo disc, a figure standing in the
// hall as the hero (a lit box that casts a shadow map from the hall light),
// and a mirror pane on the hall's east wall. The world's import record names
// the figure as the hero and the pane as a mirror while mirrorsOn is set
// (the scene's other calls upward at their defaults); the caller restores
// nothing (each user runs in a process of its own).
#pragma once
#include "characters/mainchar/mainchar.h"
#include "objects/glass/glass.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"
#include "tests/world/world_imports.h"
#include "world/actor/actortype.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace mirrorscene {

// A box figure 1.2 wide, 5 tall and 0.8 deep standing on its position, drawn
// lit with the white texture (grey in a shadow map, through the ambient).
class Figure : public CMainCharacter {
    ACTOR_TYPE_DECLARE()
public:
    bool render() override {
        static const float x = 0.6f, y = 5.0f, z = 0.4f;
        static const float faces[6][4][3] = {
            {{-x, 0, -z}, {-x, y, -z}, {x, y, -z}, {x, 0, -z}},  // -z
            {{x, 0, z}, {x, y, z}, {-x, y, z}, {-x, 0, z}},      // +z
            {{-x, 0, z}, {-x, y, z}, {-x, y, -z}, {-x, 0, -z}},  // -x
            {{x, 0, -z}, {x, y, -z}, {x, y, z}, {x, 0, z}},      // +x
            {{-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}},    // top
            {{-x, 0, z}, {-x, 0, -z}, {x, 0, -z}, {x, 0, z}},    // bottom
        };
        static const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        SVertex v[24];
        unsigned short idx[36];
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k)
                v[f * 4 + k] = SVertex{faces[f][k][0], faces[f][k][1], faces[f][k][2], normals[f][0], normals[f][1],
                                       normals[f][2],  float(k == 1 || k == 2), float(k >= 2)};
            const unsigned short b = static_cast<unsigned short>(f * 4);
            const unsigned short quad[6] = {b, static_cast<unsigned short>(b + 1), static_cast<unsigned short>(b + 2),
                                            b, static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 3)};
            for (int k = 0; k < 6; ++k) idx[f * 6 + k] = quad[k];
        }
        instance();
        const int cull = CMini3D::cullMode;
        CMini3D::setCullMode(2);
        CMini3D::selectWhiteTexture(0);
        CMini3D::polyList(v, 24, idx, 12);
        CMini3D::setCullMode(cull);
        instanceRestore();
        return true;
    }
};
ACTOR_TYPE_DEFINE(Figure, CMainCharacter, 1);

class Pane : public CGlass {
    ACTOR_TYPE_DECLARE()
};
ACTOR_TYPE_DEFINE(Pane, CGlass, 1);

struct Scene {
    Figure hero;
    Pane mirror;
};

inline bool mirrorsOn = true;
inline Scene* theScene = nullptr;

template <class A>
void place(A& actor, const char* name, const CVector& pos, const CVector& orient, const CBoundingBox3D& box) {
    snprintf(actor.name, sizeof actor.name, "%s", name);
    actor.createStatus = kCreateStatusSetUp;
    actor.setPos(&pos, &orient);
    actor.setBoundingBox(box);
    gPortalSet->putActorIntoBsp(&actor);
    gSet->actorList[gSet->actorCount++] = &actor;
}

// Starts the back end, loads the demo set and places the figure and the
// pane; false when the back end does not start.
inline bool setUp(Scene* scene) {
    OSInit();
    DVDInit();
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    if (!CMini3D::init() || CMini3D::setAcceleration() != 1) return false;
    char error[256] = "";
    gSet->load("demo", error);
    gSet->initScene();
    gSet->actorCount = 0;

    CBoundingBox3D figureBox;
    figureBox.min = CVector(-0.6f, 0.0f, -0.4f);
    figureBox.max = CVector(0.6f, 5.0f, 0.4f);
    place(scene->hero, "hero", CVector(-2.0f, 0.0f, 1.0f), CVector(0.0f, 0.4f, 0.0f), figureBox);
    scene->mirror.mirrorFlag = 1;
    CBoundingBox3D paneBox;
    paneBox.min = CVector(-3.0f, -2.5f, -0.05f);
    paneBox.max = CVector(3.0f, 2.5f, 0.05f);
    // On the east wall, facing west into the hall.
    place(scene->mirror, "mirror", CVector(9.9f, 4.0f, -1.0f), CVector(0.0f, -1.5707963f, 0.0f), paneBox);
    gSet->buildCharacterList();

    theScene = scene;
    SWorldImports imports = sceneCallsAtDefaults();
    imports.heroes = [](CVorakActor** out, int max) {
        if (max < 1 || !theScene) return 0;
        out[0] = &theScene->hero;
        return 1;
    };
    imports.deadState = [](CVorakActor*) { return 0; };
    imports.mirrorToDraw = [](CVorakActor* glass) { return mirrorsOn && theScene && glass == &theScene->mirror; };
    setWorldImports(imports);
    return true;
}

// The camera of the frames: in the hall's south-west corner, looking
// north-east at the figure and the pane.
inline void setCamera() {
    gSet->setWindow(0, 0, 640, 480);
    gSet->setView(CVector(-7.0f, 8.0f, -8.0f), CVector(0.45f, 0.75f, 0.0f), 18.0f, nullptr);
}

// One frame of the plain scene, ended (the caller presents it).
inline void drawFrame() {
    setCamera();
    gSet->renderScene();
    CMini3D::endScene();
}

}  // namespace mirrorscene
