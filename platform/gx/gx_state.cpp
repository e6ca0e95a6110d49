// The GX stand-in's shared state, one definition of each variable that
// gx_state.h declares: the recorded registers, the vertex batch, the GL
// objects of the EFB, the applied GL state, the texture decode cache and the
// EFB shadow. GXInit (gx_api_setup.cpp) sets them to their reset values.
#include "platform/gx/gx_state.h"

namespace gxi {

State st;
GXHostStats stats;
bool ready = false;

Immediate imm;

std::vector<Vertex> batch;
std::vector<u32> batchIndices;
PrimClass batchPrim = PRIM_TRIANGLES;

GLuint efbFbo = 0, efbColor = 0, efbDepth = 0;
GLuint vertexArray = 0, vertexBuffer = 0;
size_t vboCapacity = 0;

Program* currentProgram = nullptr;
bool shaderDirty = true;
u64 uniformVersions[U_GROUPS] = {};

Applied applied;

std::unordered_map<TexKey, TexEntry, TexKeyHash> texCache;
bool textureCopiesOnGpu = true;
u64 frameCounter = 0;
GLuint boundTex[8] = {};

std::vector<u8> shadowColor;
std::vector<u32> shadowDepth;
ShadowState colorShadow = SHADOW_NONE, depthShadow = SHADOW_NONE;

u32 lastXfbWidth = 512, lastXfbHeight = 448;

}  // namespace gxi
