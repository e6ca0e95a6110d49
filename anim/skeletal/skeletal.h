// The skeletal system: skeletons, skinned (deformable) models and lip sync,
// with their caches and the package chunks that fill them.
#pragma once

class CInStream;

// Fills the skeletal system's sine and cosine tables. Cannot fail.
void initSkeletalSystem();
// Does nothing; the shutdown order's counterpart of initSkeletalSystem.
void killSkeletalSystem();
// Free every cached skeleton and every cached skinned model. Cannot fail.
void resetSkeletonManager();
void resetDeformableModelManager();
// Read '_skl', '_dfm' and '_lip' package chunks into their caches; a damaged
// chunk is fatal.
void packageHandler__skl(int tag, const char* name, CInStream& stream);
void packageHandler__dfm(int tag, const char* name, CInStream& stream);
void packageHandler__lip(int tag, const char* name, CInStream& stream);
