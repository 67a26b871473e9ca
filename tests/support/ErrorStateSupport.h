// The one way the tests read an error state, and the one fixture for code
// that reports to the global state.
//
//     EXPECT_EQ(vtest::messagesOf(es), "File does not exist.\nUnable to open \"x\".\n");
#pragma once

#include "base/ZtErrorState.h"

#include <gtest/gtest.h>

#include <string>

namespace vtest {

// Every message oldest first, each text followed by a newline; a warning's
// text is preceded by "WARNING: ". An empty state gives "".
std::string messagesOf(const ZtErrorState& es);

// The newest message's text, "" for an empty state.
std::string newestMessage(const ZtErrorState& es);

// Each test starts and ends with the global error state empty.
class GlobalErrorsCleared : public testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override { ZtGlobalErrorState.clear(); }
};

}  // namespace vtest
