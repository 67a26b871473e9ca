// Motions for the motion and sysvar-file tests: motions of one-value
// frames, their ids, and a motion reader run on bytes with the messages it
// left.
#pragma once

#include "bodymap/ZaMotion.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <sstream>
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

// The value of one sysvar in each frame, in stored order.
inline std::vector<float> sysVarValuesOf(const ZaMotion& m, int sysVarId = 1) {
    std::vector<float> v;
    for (int i = 0; i < m.numFrames(); ++i)
        v.push_back(m.frameAt(i)->value(sysVarId));
    return v;
}

// The ids first to last.
inline std::vector<int> idRange(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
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

}  // namespace vtest
