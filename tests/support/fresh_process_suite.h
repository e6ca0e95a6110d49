// A suite whose death tests start a fresh process (the "threadsafe" style):
// once the GL stand-in has run in this process its driver threads cannot be
// forked. The style in force before the suite is put back after it.
#pragma once
#include <gtest/gtest.h>

#include <string>

class FreshProcessSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        saved() = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    static void TearDownTestSuite() { GTEST_FLAG_SET(death_test_style, saved()); }

private:
    static std::string& saved() {
        static std::string style;
        return style;
    }
};
