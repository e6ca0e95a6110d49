// Scrambled message texts, the form in which the cheat entry keeps its texts
// and which decryptMessage (runtime/files/message.cpp) turns back into plain text.
//
// The scheme, all of it in printable ASCII:
//
//   "XX>>>ENCRYPTED_MESSAGE[" M C1 C2 ... Cn K "]ENCRYPTED_MESSAGE<<<"
//
// Every item between the markers is one byte written as two upper-case hex
// digits. M is the initial mask, 0x01 to 0xFE (0x00 and 0xFF are refused as
// an invalid initial mask). With m0 = M, character i (1..n) is
//
//   Pi = Ci XOR m(i-1)
//   mi = (m(i-1) * 33 + Pi + 0x5B) mod 256, and 0xA5 in place of 0
//
// so the same letter scrambles differently at every place. K is the checksum:
// (P1 + ... + Pn) mod 256 XOR mn. A plain byte of zero ends the text early
// ("premature null terminator"); a wrong checksum, an odd number of digits
// or a character that is no hex digit is an "error decrypting text". The
// plain text is written over the start of the scrambled one, followed by
// whatever came after the end marker.
#include "tools/lib/podwriter.h"

#include <cstdio>

namespace podwriter {

std::string scrambleMessage(const std::string& plain, unsigned initialMask) {
    std::string out = "XX>>>ENCRYPTED_MESSAGE[";
    char hex[3];
    unsigned mask = initialMask & 0xFF;
    snprintf(hex, sizeof(hex), "%02X", mask);
    out += hex;
    unsigned sum = 0;
    for (unsigned char p : plain) {
        snprintf(hex, sizeof(hex), "%02X", (p ^ mask) & 0xFF);
        out += hex;
        sum += p;
        mask = (mask * 33 + p + 0x5B) & 0xFF;
        if (mask == 0) mask = 0xA5;
    }
    snprintf(hex, sizeof(hex), "%02X", ((sum & 0xFF) ^ mask) & 0xFF);
    out += hex;
    return out + "]ENCRYPTED_MESSAGE<<<";
}

}  // namespace podwriter
