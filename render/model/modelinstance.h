// Model instances: an actor's handle on a shared static model. The instance
// names the model, resolves the name through the model manager when the actor
// caches its resources, and keeps what is per actor: which parts are shown
// (render parts, then collision parts), the keyframe position of an animated
// model with the part transforms there, and the box of the shown parts.
// Transforms and box are computed lazily, after the frame or a part changed;
// drawing allocates nothing and hands the shown parts to the scene's mesh
// renderer (the renderer's import record, render/imports/renderimports.h).
#pragma once
#include "render/model/model.h"
#include "runtime/files/strlist.h"
#include "runtime/math/bbox.h"
#include "runtime/math/xform.h"

class CMaterial;

// Render parts an instance hands to the mesh renderer at most per draw; the
// parts past it are not drawn.
constexpr int kModelInstanceMaxDrawnParts = 100;
constexpr int kModelInstanceNameSize = 64;

class CModelInstance {
public:
    bool* partStatus;  // per part (render, then collision); null until cached
    bool boxDirty;
    CBoundingBox3D boundingBox;  // of the shown parts at the frame, model space
    bool matricesInvalid;
    float frame;       // 0..frameCount
    CXForm* matrices;  // per part; only for an animated model
    char modelName[kModelInstanceNameSize];
    CModel* modelPtr;  // null until cached and after every rename

    CModelInstance();
    ~CModelInstance();
    CModelInstance(const CModelInstance&) = delete;
    CModelInstance& operator=(const CModelInstance&) = delete;

    // Copies the name (63 characters at most) and forgets the model.
    void setModelName(const char* name);
    // Resolves the name through the model manager, every part shown. False
    // with a message in errorText (the instance otherwise unchanged) when
    // there is no name, the manager is full or the model does not load.
    bool cache(char* errorText, CStrList& list);
    // The same; failure is fatal "Can't cache model %s.  %s".
    void cache();
    CModel* getModelPtr() const;
    // Fatal without a status list ("Part status list not yet allocated.") or
    // for a part outside the model ("Invalid part index %d.\n Model only has
    // %d parts.").
    void setPartStatus(int part, bool shown);
    bool getPartStatus(int part) const;
    // The part's combined index, or -1; with mustFind a missing name is fatal
    // "Can't find part %s in model %s".
    int findPartByName(const char* name, int mustFind) const;
    int findCollisionPartByName(const char* name, int mustFind) const;
    // The keyframe position, clamped to 0..frameCount; nothing for a model
    // without keyframes. setToPercent takes a fraction 0..1.
    void setToFrame(float f);
    void setToPercent(float p);
    void invalidateMatrices() { matricesInvalid = true; }
    void cacheAllMatrices() const;
    // The part transforms at the frame; null for a model without keyframes.
    CXForm* getCurrentMatrixList() const;
    // The box of the shown parts (-1..1 when none is shown).
    CBoundingBox3D* getBoundingBox() const;
    // Draws the shown render parts, with replacement in place of every part's
    // own material when it is not null.
    void render(CMaterial* replacement) const;

private:
    // Fatal "Tried to do something with model %s, but modelPtr not set.
    // (CModelInstance::cache not called.)" without a model.
    void requireModel() const;
    int totalParts() const;
};
