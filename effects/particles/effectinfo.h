// A cached effect description: the effect file it was read from and its
// particle systems, read from "data\NAME" in either text form of an effect
// file.
//
// The current form: line 1 any text, line 2 the header version 0, 1 or 2,
// then the system count (after a label line), from version 2 the render-pass
// flag (after a label line), one more label line, and the system blocks
// (SPtclSysInfo::loadText). Any other second line makes the file legacy: a
// list of "Key=value" lines read from the start (loadLegacy).
//
// An entry holds five systems: a count above 5 keeps five in both forms, a
// negative one reads 0.
#pragma once
#include "effects/particles/ptclsysinfo.h"

class CInStream;

constexpr int kMaxEffectSystems = 5;
constexpr int kEffectNameSize = 64;

class CEffectInfo {
public:
    char name[kEffectNameSize];  // the file it was read from; empty: the entry is free
    int systemCount;
    int renderBeforeHDR;         // nonzero: drawn before the HDR pass
    SPtclSysInfo systems[kMaxEffectSystems];

    // Free: no name, no systems, five descriptions at their defaults, drawn
    // before the HDR pass. Cannot fail.
    void reset();
    // Reads the effect file fileName from folder "data" (text mode) into the
    // entry, deciding its form from the second line; the name is not stored.
    // True on success; false when a legacy file is refused (the reason on the
    // debug output). Fatal "CEffect::load - Can't open : %s" when the file
    // cannot be opened, and the fatal errors of SPtclSysInfo::loadText.
    bool load(const char* fileName);
    // Reads a whole legacy file: the five slots reset, then "version" and
    // "numSystems" (each taken once), "BEGINSYSTEM()" ... "ENDSYSTEM()"
    // blocks of keys, "/" comments and empty lines. False, with its message
    // on the debug output, when a line comes before the version or the count
    // is set, or when the file does not end with "ENDSYSTEM()". After five
    // systems it stops and succeeds. Either success clamps the systems read.
    bool loadLegacy(CInStream& in);
    // The current form after its second line, given the header version.
    // Fatal errors as for SPtclSysInfo::loadText.
    void loadCurrent(CInStream& in, int headerVersion);
};
