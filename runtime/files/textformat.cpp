// The streams' own formatted input and output.
//
// Input differs from the C library's scanf in two ways that every text file
// of the program relies on: a line feed in the format skips the rest of the
// input line, and reading stops at the first literal mismatch. A conversion
// that finds nothing of its kind stores nothing and the scan goes on with the
// next format character.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/files/stream.h"

namespace {

// The largest field width a directive keeps (far past any stream's length).
constexpr int kMaxWidth = 1 << 30;

// vscanf removes the same six characters from the set it uses for %s. The two lists must agree, or
// %s could stop at a character that skipSpace did not skip.
inline bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 99 exceeds every base in use, so the caller's single test d >= base rejects letters outside the
// alphabet of digits as well as digits too large for the base.
inline int digitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

// Anything but SCAN_GOING ends the loop in vscanf. SCAN_STOP is a literal mismatch and keeps the
// count stored so far; SCAN_END and SCAN_ERROR come from next and can turn the result into -1.
enum ScanState { SCAN_GOING, SCAN_STOP, SCAN_END, SCAN_ERROR };

// Reading side of one vscanf call.
struct Scanner {
    CInStream* in;
    // White space that is skipped is not added, so for "5 7;" the format "%d %d%n" yields 2.
    int counted = 0;  // characters matched so far (for %n)
    ScanState state = SCAN_GOING;

    // Next character; -1 or -2 set the end or error state.
    int next() {
        int c = in->getChar();
        if (c == STREAM_END) state = SCAN_END;
        else if (c < 0) state = SCAN_ERROR;
        return c;
    }
    void unget(int c) {
        // Negative values are end, error or width markers, not characters, and have nothing to put
        // back.
        if (c >= 0) in->ungetChar(c);
    }
    // Matches the character fc of the format: counted when it comes next,
    // otherwise put back and the scan stops. False when the scan is over.
    bool matchLiteral(int fc) {
        int c = next();
        if (c < 0) return false;
        if (c == fc) {
            ++counted;
            return true;
        }
        // The mismatching character stays in the stream for whoever reads next.
        unget(c);
        state = SCAN_STOP;
        return false;
    }
    // Skips input white space; false at the end of the data or on an error.
    bool skipSpace() {
        for (;;) {
            int c = next();
            if (c < 0) return false;
            if (!isSpace(c)) {
                unget(c);
                return true;
            }
        }
    }
};

// Integer conversions. base 0 is "%i": the prefix picks the base.
bool scanInteger(Scanner& s, int base, bool allowSign, bool allowPrefix, int width, u32* out) {
    // A width of 0 means none was given. Sign, prefix and digits all count against left.
    int left = width > 0 ? width : 0x7FFFFFFF;
    bool negative = false;
    bool matched = false;
    u32 value = 0;
    int c = s.next();
    if (c < 0) return false;
    if (allowSign && (c == '-' || c == '+')) {
        negative = c == '-';
        ++s.counted;
        // A sign that uses up the width leaves no room for a digit: "%1d" on "-5" consumes the
        // minus and fails.
        if (--left == 0) {
            *out = 0;
            return false;
        }
        c = s.next();
        if (c < 0) return false;
    }
    if ((allowPrefix || base == 0) && c == '0') {
        // The zero is already a complete number, so whatever follows, the conversion has matched.
        matched = true;
        ++s.counted;
        --left;
        // With %i a leading zero means octal unless an x follows: "017" gives 15 and "0x1F" gives
        // 31.
        if (base == 0) base = 8;
        if (left > 0) {
            int x = s.next();
            if (x == 'x' || x == 'X') {
                ++s.counted;
                --left;
                base = 16;
            } else if (x >= 0) {
                // Not part of a prefix, so it goes back and is read again below as a possible
                // digit.
                s.unget(x);
            } else {
                *out = 0;
                return matched;
            }
        }
        // The width ended with the zero: "%1x" on "012" gives 0 and leaves "12".
        if (left == 0) {
            *out = 0;
            return matched;
        }
        c = s.next();
        if (c < 0) {
            *out = 0;
            return matched;
        }
    }
    if (base == 0) base = 10;
    for (;;) {
        int d = digitValue(c);
        if (d >= base) {
            // The first character that is no digit of this base stays in the stream: "12abc" gives
            // 12 and leaves "abc". After "0x" without digits the value is 0 and still a match.
            s.unget(c);
            break;
        }
        // Arithmetic is modulo 2 to the 32nd, so long inputs wrap without an error. A minus is
        // applied at the end by subtracting from 0, which makes "-5" 0xFFFFFFFB, or -5 once stored
        // as int.
        value = value * (u32)base + (u32)d;
        matched = true;
        ++s.counted;
        if (--left == 0) break;
        c = s.next();
        // The end of the data after a digit is still a match; the state set by next ends the scan
        // once the value is stored.
        if (c < 0) break;
    }
    *out = negative ? (u32)(0u - value) : value;
    return matched;
}

// Float conversion: at most 99 characters, converted with atof.
bool scanFloat(Scanner& s, int width, double* out) {
    // Room for 99 characters and the terminator; left keeps n within that.
    char text[100];
    int n = 0;
    int left = width > 0 && width < 99 ? width : 99;
    bool digits = false;
    int c = s.next();
    auto take = [&](int ch) {
        text[n++] = (char)ch;
        ++s.counted;
        --left;
    };
    if (c >= 0 && (c == '-' || c == '+') && left > 0) {
        take(c);
        // -3 says that the width is used up. No character is read in that case, and being negative
        // it matches none of the tests below and is not put back.
        c = left > 0 ? s.next() : -3;
    }
    while (c >= '0' && c <= '9' && left > 0) {
        take(c);
        // Needed because a sign or a point alone is no number; "-." is consumed but reported as
        // unmatched.
        digits = true;
        c = left > 0 ? s.next() : -3;
    }
    if (c == '.' && left > 0) {
        take(c);
        c = left > 0 ? s.next() : -3;
        while (c >= '0' && c <= '9' && left > 0) {
            take(c);
            digits = true;
            c = left > 0 ? s.next() : -3;
        }
    }
    // An exponent must follow at least one digit. Once taken, the letter is not returned even if
    // no digits come after it: "2ex" gives 2 and leaves "x".
    if (digits && (c == 'e' || c == 'E') && left > 0) {
        take(c);
        c = left > 0 ? s.next() : -3;
        if ((c == '-' || c == '+') && left > 0) {
            take(c);
            c = left > 0 ? s.next() : -3;
        }
        while (c >= '0' && c <= '9' && left > 0) {
            take(c);
            c = left > 0 ? s.next() : -3;
        }
    }
    if (c >= 0) s.unget(c);
    text[n] = 0;
    *out = digits ? atof(text) : 0.0;
    return digits;
}

// Parses a scan set after "["; returns the format position after "]".
const char* parseScanSet(const char* f, u8 set[32]) {
    bool invert = false;
    // One bit per character value, 256 in all: character c is bit c & 7 of byte c >> 3, so 'A',
    // 65, is bit 1 of byte 8.
    memset(set, 0, 32);
    if (*f == '^') {
        invert = true;
        ++f;
    }
    // Taken after the '^', so a ']' that comes first is a member of the set with or without
    // inversion: "[]a]" accepts ']' and 'a'.
    const char* start = f;
    int prev = -1;
    while (*f && (*f != ']' || f == start)) {
        int c = (u8)*f;
        // A minus forms a range when it stands between two characters; at the start or right
        // before ']' it is an ordinary member.
        if (c == '-' && prev >= 0 && f[1] && f[1] != ']') {
            int hi = (u8)f[1];
            int lo = prev;
            // Swapping the ends makes "z-a" mean the same as "a-z".
            if (lo > hi) {
                int t = lo;
                lo = hi;
                hi = t;
            }
            for (int i = lo; i <= hi; ++i) set[i >> 3] |= (u8)(1 << (i & 7));
            // The end of a range cannot begin another, so "a-c-e" holds a, b, c, the minus and e.
            prev = -1;
            f += 2;
            continue;
        }
        set[c >> 3] |= (u8)(1 << (c & 7));
        prev = c;
        ++f;
    }
    // With no closing bracket f stays on the terminator, which ends the loop in vscanf.
    if (*f == ']') ++f;
    // The inverted set includes the line feed unless it was listed, so "%[^,]" reads on across
    // lines.
    if (invert)
        for (int i = 0; i < 32; ++i) set[i] = (u8)~set[i];
    return f;
}

// c must be 0 to 255; the caller leaves its loop on negative values before asking.
inline bool inSet(const u8 set[32], int c) { return (set[c >> 3] >> (c & 7)) & 1; }

}  // namespace

int CInStream::scanf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = vscanf(format, args);
    va_end(args);
    return result;
}

// Walks through the format once, treating each piece as a line feed, white space, a conversion or
// a literal. Scanner carries the input, the count for %n and the state that ends the loop. Returns
// the number of values stored, or -1 on a stream error or if the data ended before anything
// matched.
int CInStream::vscanf(const char* format, va_list args) {
    Scanner s;
    s.in = this;
    int stored = 0;
    // Also set by suppressed conversions: "%*d" on "5" stores nothing, yet returns 0 and not -1.
    bool anyMatched = false;
    const char* f = format;

    while (*f && s.state == SCAN_GOING) {
        int fc = (u8)*f;
        // Must be tested before isSpace, which accepts a line feed as well. The format "%d\n%d" on
        // "1 abc", line feed, "2" stores 1 and 2, because the rest of the first line is dropped.
        if (fc == '\n') {
            ++f;
            for (;;) {
                int c = s.next();
                if (c < 0) break;
                if (c == '\n') {
                    ++s.counted;
                    break;
                }
            }
            continue;
        }
        if (isSpace(fc)) {
            ++f;
            // At the very end of the data the scan is over. If some white space came first, the
            // state is set back, so that a %n after it is still carried out.
            int c = s.next();
            if (c < 0) break;
            while (c >= 0 && isSpace(c)) c = s.next();
            if (c >= 0) s.unget(c);
            else if (s.state == SCAN_END) s.state = SCAN_GOING;  // after some white space
            continue;
        }
        if (fc == '%') {
            const char* directive = f + 1;
            bool suppress = false;
            int width = 0;
            char size = 0;
            for (;;) {
                // Star, width digits and size letters are accepted in any order. F and N are
                // passed over without effect.
                char m = *directive;
                if (m == '*') suppress = true;
                else if (m >= '0' && m <= '9') {
                    // A width past any text a stream can hold stays at that
                    // bound instead of overflowing.
                    width = width < kMaxWidth / 10 ? width * 10 + (m - '0') : kMaxWidth;
                }
                else if (m == 'h' || m == 'l' || m == 'L' || m == 'F' || m == 'N') {
                    if (m == 'l' && size == 'l') size = 'q';  // "ll"
                    else if (m != 'F' && m != 'N') size = m;
                } else break;
                ++directive;
            }
            char conv = *directive;
            // The format ended inside a directive. This has to come before strchr, which would
            // find the terminator of its own string for a 0.
            if (!conv) break;
            bool isConversion = strchr("dDuUoOxXpPieEfgGcs[n", conv) != nullptr;
            if (!isConversion) {
                // Not a conversion: the letter (or "%" of "%%") is matched as it stands.
                f = directive + 1;
                if (!s.matchLiteral((u8)conv)) break;
                continue;
            }
            f = directive + 1;
            switch (conv) {
                case 'd': case 'D': case 'u': case 'U': case 'o': case 'O':
                case 'x': case 'X': case 'p': case 'P': case 'i': {
                    // This leaves the switch alone, but skipSpace has set the end or error state,
                    // so the outer loop stops as well and no later conversion runs.
                    if (!s.skipSpace()) break;
                    int base = 10;
                    bool sign = true, prefix = false;
                    switch (conv) {
                        // Without a sign allowed, "-3" matches nothing and the minus stays in the
                        // stream.
                        case 'u': case 'U': sign = false; break;
                        case 'o': case 'O': base = 8; break;
                        case 'x': case 'X': base = 16; prefix = true; break;
                        case 'p': case 'P': base = 16; sign = false; break;
                        case 'i': base = 0; break;
                        default: break;
                    }
                    u32 value = 0;
                    bool matched = scanInteger(s, base, sign, prefix, width, &value);
                    // A conversion that fails still takes its pointer from args, so the next one
                    // finds its own: "%d%s" on "abc" leaves the int alone, stores "abc" and
                    // returns 1.
                    if (matched) {
                        anyMatched = true;
                        if (!suppress) {
                            // The size letter decides the type written, so it must fit the
                            // caller's variable. Parsing is done in 32 bits, and ll widens that
                            // result with its sign.
                            if (size == 'h') *va_arg(args, short*) = (short)value;
                            else if (size == 'l') *va_arg(args, long*) = (long)(s32)value;
                            else if (size == 'q') *va_arg(args, long long*) = (long long)(s32)value;
                            else *va_arg(args, int*) = (int)value;
                            ++stored;
                        }
                    } else if (!suppress) {
                        (void)va_arg(args, void*);
                    }
                    break;
                }
                case 'e': case 'E': case 'f': case 'g': case 'G': {
                    if (!s.skipSpace()) break;
                    double value = 0;
                    bool matched = scanFloat(s, width, &value);
                    if (matched) {
                        anyMatched = true;
                        if (!suppress) {
                            // Here a plain %f writes a float and needs the l for a double, unlike
                            // in printf.
                            if (size == 'l') *va_arg(args, double*) = value;
                            else if (size == 'L') *va_arg(args, long double*) = value;
                            else *va_arg(args, float*) = (float)value;
                            ++stored;
                        }
                    } else if (!suppress) {
                        (void)va_arg(args, void*);
                    }
                    break;
                }
                case 'c': {
                    char* out = suppress ? nullptr : va_arg(args, char*);
                    // White space is not skipped for %c and no terminator is added; the caller
                    // provides exactly width characters, or one. If the data ends early, what was
                    // read still counts as stored.
                    int want = width > 0 ? width : 1;
                    int got = 0;
                    while (got < want) {
                        int c = s.next();
                        if (c < 0) break;
                        if (out) out[got] = (char)c;
                        ++got;
                        ++s.counted;
                    }
                    if (got > 0) {
                        anyMatched = true;
                        if (out) ++stored;
                    }
                    break;
                }
                case 's':
                case '[': {
                    u8 set[32];
                    if (conv == '[') {
                        // Moves f past the closing bracket, replacing the position set before the
                        // switch. White space before the field is not skipped for a set.
                        f = parseScanSet(directive + 1, set);
                    } else {
                        // %s is treated as a set of everything except white space, so both
                        // conversions share the loop below.
                        memset(set, 0xFF, sizeof(set));
                        static const char kSpace[] = " \t\n\v\f\r";
                        for (const char* w = kSpace; *w; ++w) set[(u8)*w >> 3] &= (u8)~(1 << (*w & 7));
                        if (!s.skipSpace()) {
                            if (!suppress) (void)va_arg(args, char*);
                            break;
                        }
                    }
                    char* out = suppress ? nullptr : va_arg(args, char*);
                    // Without a width nothing bounds the copy. With one, out needs width + 1 bytes
                    // because of the terminator.
                    int left = width > 0 ? width : 0x7FFFFFFF;
                    int got = 0;
                    while (left > 0) {
                        int c = s.next();
                        if (c < 0) break;
                        if (!inSet(set, c)) {
                            s.unget(c);
                            break;
                        }
                        if (out) out[got] = (char)c;
                        ++got;
                        ++s.counted;
                        --left;
                    }
                    // An empty field leaves out untouched, without even a terminator.
                    if (got > 0) {
                        anyMatched = true;
                        if (out) {
                            out[got] = 0;
                            ++stored;
                        }
                    }
                    break;
                }
                case 'n':
                    // Takes an argument but is not included in the returned count.
                    if (!suppress) *va_arg(args, int*) = s.counted;
                    break;
                default:
                    break;
            }
            continue;
        }
        // An ordinary character must match exactly.
        ++f;
        if (!s.matchLiteral(fc)) break;
    }

    if (s.state == SCAN_ERROR) return -1;
    // Data that ends after a match still returns the count, so a last line without a line feed is
    // not lost.
    if (s.state == SCAN_END && !anyMatched && stored == 0) return -1;
    return stored;
}

// ---------------------------------------------------------------------------
// Output: each conversion is formatted on its own by the C library.

int COutStream::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = vprintf(format, args);
    va_end(args);
    return result;
}

// Sends plain characters through putChar and each formatted directive through write, so any output
// stream works with it. Returns the number of characters written, or the first failing result;
// text sent before a failure stays written.
int COutStream::vprintf(const char* format, va_list args) {
    int total = 0;
    const char* f = format;
    char directive[256];
    char out[2048];
    while (*f) {
        if (*f != '%') {
            int r = putChar((u8)*f);
            // putChar returns 0 on success, so any other value ends the output.
            if (r != 0) return r;
            ++total;
            ++f;
            continue;
        }
        // Copy the directive up to and including its conversion letter.
        // Only flags, digits, "." and size modifiers may stand in between, so
        // the C library sees exactly one conversion and its one argument.
        int n = 0;
        directive[n++] = *f++;
        int longs = 0;
        bool wide = false;      // j, z, t, q: a 64-bit integer on the host
        bool longDouble = false;
        char conv = 0;
        bool bad = false;
        while (*f) {
            char c = *f++;
            if (c == '*') {
                // A width or precision taken from the arguments: written as digits.
                int value = va_arg(args, int);
                int w = snprintf(directive + n, sizeof(directive) - n, "%d", value);
                if (w > 0) n += w;
                // snprintf returns the length it wanted, even if cut. The bound keeps two bytes
                // for the conversion letter and the terminator.
                if (n > (int)sizeof(directive) - 2) n = (int)sizeof(directive) - 2;
                continue;
            }
            if (strchr("diouxXDOcCsefgEFGpn%", c)) {
                conv = c;
                break;
            }
            if (n < (int)sizeof(directive) - 2) directive[n++] = c;
            // The modifiers are copied for snprintf and also noted here, because va_arg must take
            // an argument of the very type that the directive announces.
            if (c == 'l') ++longs;
            else if (c == 'j' || c == 'z' || c == 't' || c == 'q') wide = true;
            else if (c == 'L') longDouble = true;
            else if (!strchr("-+ #0123456789.h'", c)) {
                bad = true;
                break;
            }
        }
        int len = 0;
        if (!conv || bad) {
            // An unfinished or unknown directive is written as it stands.
            len = n;
            // No argument is taken for such a directive.
            memcpy(out, directive, n);
        } else {
            // D, O and C are turned into the standard lower-case letters, since the C library may
            // not know the first two and reads C as a wide character.
            char letter = conv == 'D' ? 'd' : conv == 'O' ? 'o' : conv == 'C' ? 'c' : conv;
            directive[n++] = letter;
            directive[n] = 0;
            switch (conv) {
                case 'd': case 'D': case 'i': case 'o': case 'O': case 'u': case 'x': case 'X':
                    if (longs >= 2 || wide) len = snprintf(out, sizeof(out), directive, va_arg(args, long long));
                    else if (longs == 1) len = snprintf(out, sizeof(out), directive, va_arg(args, long));
                    else len = snprintf(out, sizeof(out), directive, va_arg(args, int));
                    break;
                case 'c': case 'C':
                    len = snprintf(out, sizeof(out), directive, va_arg(args, int));
                    break;
                case 'p':
                    len = snprintf(out, sizeof(out), directive, va_arg(args, void*));
                    break;
                case 's': {
                    const char* text = va_arg(args, const char*);
                    // A null string prints as "(null)" instead of being handed to the C library.
                    len = snprintf(out, sizeof(out), directive, text ? text : "(null)");
                    break;
                }
                case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
                    if (longDouble) len = snprintf(out, sizeof(out), directive, va_arg(args, long double));
                    else len = snprintf(out, sizeof(out), directive, va_arg(args, double));
                    break;
                case 'n':
                    *va_arg(args, int*) = total;
                    // Goes on with the outer loop, since %n produces no text.
                    continue;
                default:  // '%'
                    out[0] = '%';
                    len = 1;
                    break;
            }
            if (len < 0) return len;
            // snprintf reports the full length even when it had to cut, so one conversion yields
            // at most 2047 characters.
            if (len > (int)sizeof(out) - 1) len = (int)sizeof(out) - 1;
        }
        if (len > 0) {
            int r = write(out, len);
            if (r < 0) return r;
            // write may take fewer bytes than asked, as a fixed COutStreamMemory does when nearly
            // full; the total counts what was accepted.
            total += r;
        }
    }
    return total;
}
