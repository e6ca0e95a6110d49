// The tests' view of the debug output: what a piece of code writes there,
// with the output switched on while it runs.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host.h"

// The debug output of body (the output switched on while it runs).
template <class F>
std::string debugTextOf(F&& body) {
    const bool saved = hostOptions().debugOutput;
    hostOptions().debugOutput = true;
    testing::internal::CaptureStderr();
    body();
    const std::string seen = testing::internal::GetCapturedStderr();
    hostOptions().debugOutput = saved;
    return seen;
}
