// Ambient rubbish: the trash that blows about a level. Until it is built
// this holds what the level asks of it.
#pragma once

class CRubbish {
public:
    // Sets how many trash pieces the level has. Cannot fail.
    void setCount(int count);
};

extern CRubbish ourRubbish;
extern CRubbish* gRubbish;  // &ourRubbish
