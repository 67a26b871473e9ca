// Helpers shared by the motion and sysvar-file tests: motions of one-value
// frames, their ids, reading a motion from bytes with the messages it left,
// a fixture that empties the global error state, and an output buffer that
// fails after a given number of bytes.
#pragma once

#include "bodymap/ZaMotion.h"

#include "tests/bodymap/BodymapTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace vtest {

// One-value frames with the given ids; each value is the frame's original
// id, so that renumbered frames can still be told apart.
inline ZaMotion motionOf(const std::vector<int>& ids) {
    ZaMotion m;
    for (int id : ids)
        m.appendFrame(frameOf({static_cast<float>(id)}, id));
    return m;
}

inline std::vector<int> idsOf(const ZaMotion& m) {
    std::vector<int> v;
    for (int i = 0; i < m.numFrames(); ++i)
        v.push_back(m.frameAt(i)->frameId);
    return v;
}

// Reads bytes (any, zero bytes included) with a motion reader on a clean
// global error state; gives the messages it left, oldest first, and clears
// the state again.
template <class Read>
std::string readMessages(const std::string& bytes, Read read) {
    ZtGlobalErrorState.clear();
    std::istringstream in(bytes);
    read(in);
    std::string messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return messages;
}

// A fixture for tests of code that reports to the global error state: each
// test starts and ends with it empty.
class GlobalErrorsCleared : public testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override { ZtGlobalErrorState.clear(); }
};

// Accepts `room` bytes, then fails every write.
class FailingBuf : public std::streambuf {
public:
    explicit FailingBuf(size_t room) : room_(room) {}
    std::string written;

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof())
            return 0;
        if (written.size() >= room_)
            return traits_type::eof();
        written += static_cast<char>(c);
        return c;
    }

private:
    size_t room_;
};

}  // namespace vtest
