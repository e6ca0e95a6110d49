// The event list: the events that actors, scripts and motions raise, the
// conditions that test them, and the event commands.
#pragma once

class CEventList {
public:
    // Splits events on ';' and records or runs each piece. Cannot fail.
    void raiseEvent(const char* events);
};

extern CEventList* gEventList;
