// The simulated box: the simple rigid box of placed objects, whose state
// lines (position, orientation, velocities, a scale and a flag) travel in the
// actor property archive.
#pragma once

class CInStream;
class COutStream;

class CBox {
public:
    // Reads the state lines.
    void loadState(CInStream& s);
    // Writes the state lines, each preceded by the indentation.
    void saveState(COutStream& s, const char* indentation);
};
