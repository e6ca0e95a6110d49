// A debug view for the characters' developer drawings: the camera 10 in
// front of a point looking along +z, the meshes dropped, every sphere taken
// as in view, and each debug shape, triangle and line the editor tools hand
// the renderer recorded (world positions, reach from the shape's centre,
// colour). Everything it changes is put back, the motion debug switch and
// the shadow pass among them.
#pragma once
#include <cmath>
#include <vector>

#include "anim/motion/motionctrl.h"
#include "render/facade/mini3d.h"
#include "runtime/imports/runtimeimports.h"
#include "tests/support/random_draws.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

struct SDrawnShape {
    float reach;                   // the largest distance of a corner from the centre
    CVector centre;                // the instance origin, in the world
    u32 colour;                    // the renderer's constant colour
    std::vector<CVector> corners;  // in the world (no turn is applied by the drawings)
    bool line;                     // a line list rather than triangles
};

inline std::vector<SDrawnShape>& drawnShapes() {
    static std::vector<SDrawnShape> shapes;
    return shapes;
}

inline SDrawnShape drawnShape(const CVector* positions, int count, bool line) {
    SDrawnShape s{0.0f, CVector(CMini3D::vx, CMini3D::vy, CMini3D::vz) - CMini3D::getViewVector(),
                  CMini3D::constantColorARGB, {}, line};
    for (int i = 0; i < count; ++i) {
        s.reach = std::fmax(s.reach, positions[i].length());
        s.corners.push_back(s.centre + positions[i]);
    }
    return s;
}

class CScopedDebugView {
public:
    explicit CScopedDebugView(const CVector& at)
        : flag(motionDebugFlag), shadow(gSet->shadowRenderMode), fog(CMini3D::fogMax),
          eye(CMini3D::getViewPosition()), look(CMini3D::getViewOrientation()) {
        CMini3D::fogMax = 1000.0f;
        CMini3D::setViewPosition(at - CVector(0, 0, 10));
        CMini3D::setViewOrientation(CVector(0, 0, 0));
        SWorldImports w = worldImports();
        w.drawMesh = [](CMesh*) {};
        setWorldImports(w);
        SRuntimeImports r = runtimeImports();
        r.drawSolidTriangles = [](const CVector* p, int n, unsigned short*, int) {
            drawnShapes().push_back(drawnShape(p, n, false));
        };
        r.drawSolidLines = [](const CVector* p, int n) { drawnShapes().push_back(drawnShape(p, n, true)); };
        r.sphereVisible = [](float*, float) { return true; };
        setRuntimeImports(r);
        drawnShapes().clear();
    }
    ~CScopedDebugView() {
        motionDebugFlag = flag;
        gSet->shadowRenderMode = shadow;
        CMini3D::fogMax = fog;
        CMini3D::setViewPosition(eye);
        CMini3D::setViewOrientation(look);
        drawnShapes().clear();
    }
    CScopedDebugView(const CScopedDebugView&) = delete;
    CScopedDebugView& operator=(const CScopedDebugView&) = delete;

private:
    ScopedImports<SWorldImports, worldImports, setWorldImports> worldRecord;
    ScopedRuntimeImports runtimeRecord;
    int flag, shadow;
    float fog;
    CVector eye, look;
};
