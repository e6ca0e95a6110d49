// The portal set's pool of flying chunks: 200 records of pieces of level
// geometry thrown off as they fly, tumble and fade, with a per-frame process
// pass and a draw pass. Nothing in the game adds a chunk yet, so both passes
// find the pool empty; a chunk placed in it flies under gravity, spins, and
// is drawn with its mesh while its room can be seen, until its life ends.
#pragma once
#include "runtime/math/vector.h"

class CMaterial;
class CMesh;

constexpr int kMaxChunkables = 200;
constexpr float kChunkableGravity = 32.0f;  // units per second squared, downwards

class CChunkable {
public:
    bool alive = false;
    CVector position, velocity;
    CVector orientation, spin;  // (pitch, heading, bank) and its rate, radians
    float life = 0.0f;          // seconds left
    int room = -1;              // the room it flies in; -1 outside every room
    CMesh* mesh = nullptr;
    CMaterial* material = nullptr;

    // One frame of flight: velocity under gravity, position, orientation
    // (each angle kept in -pi..pi), the room that holds it; the chunk dies
    // when its life runs out. Nothing for a dead chunk. Cannot fail.
    void process(float dt);
    // Draws the mesh at the position and orientation when the chunk lives,
    // has a mesh and its room is potentially visible. Cannot fail.
    void render() const;
};

// The pool's passes: every chunk's process, every chunk's render, and the
// pool emptied (at a level's load, reset and end). None can fail.
void processChunkables(CChunkable* pool, float dt);
void renderChunkables(const CChunkable* pool);
void clearChunkables(CChunkable* pool);
