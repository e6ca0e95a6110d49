// The force-link routine (see system/forcelink.cpp).
#pragma once

// Names every concrete actor class that nothing else refers to, behind a
// test that never holds, and returns 1. Cannot fail.
int doesntReallyDoAnything();
