// The skeletal system's entry points for the start-up and shutdown orders and
// the package loader: skeletons (anim/skeletal/skeleton.h), skinned models
// (anim/model/defmodel.h) and lip-sync tracks (anim/lipsync/lipsync.h), with
// their caches and the package chunks that fill them.
#pragma once

class CInStream;

// Fills the skeletal system's sine and cosine tables. Cannot fail.
void initSkeletalSystem();
// Does nothing; the shutdown order's counterpart of initSkeletalSystem.
void killSkeletalSystem();
// Frees every cached skinned model, then every cached skeleton. Cannot fail.
void resetSkeletonManager();
// Frees every cached skinned model; skeletons stay. Cannot fail.
void resetDeformableModelManager();
// Read '_skl', '_dfm' and '_lip' package chunks into their caches; a damaged
// chunk or a full cache is fatal, a chunk already cached is skipped.
void packageHandler__skl(int tag, const char* name, CInStream& stream);
void packageHandler__dfm(int tag, const char* name, CInStream& stream);
void packageHandler__lip(int tag, const char* name, CInStream& stream);
