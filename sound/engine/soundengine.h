// The sound engine's per-frame service and its package chunk handler.
#pragma once

class CInStream;

// Applies deferred changes and feeds streamed sounds; called once per
// presented frame while no disc problem is shown. Cannot fail.
void pollSound();
// Reads a 'smpl' package chunk into the sample cache; a damaged chunk is
// fatal.
void packageHandler_smpl(int tag, const char* name, CInStream& stream);
