// Stored words appended to a byte vector, for the fixtures that build files
// and blocks by hand: the tools' own appenders, each naming its order.
#pragma once
#include "tools/lib/bytevec.h"

using bytevec::putBE16;
using bytevec::putBE32;
using bytevec::putBEFloat;
using bytevec::putLE16;
using bytevec::putLE32;
using bytevec::putLEFloat;
