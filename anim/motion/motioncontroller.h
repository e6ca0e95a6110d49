// The motion controller: a skinned character's animation state, whose current
// motion (by name) and time travel in the actor property archive.
#pragma once

class CInStream;
class COutStream;

class CMotionController {
public:
    // Reads the current motion and its time.
    void load(CInStream& s);
    // Writes them, each line preceded by the indentation.
    void save(COutStream& s, const char* indentation);
};
