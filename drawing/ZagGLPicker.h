// OpenGL selection picking of drawn bodies: between begin and end every
// body drawn asks for a selection name (nameFor), the picker remembers
// which owner (the group of bodies drawing then, such as a posed model of
// the scene) and body each name stands for, and end turns OpenGL's
// selection buffer into hit records with depths from 0 to 1. One picker
// serves the process (ZagGlobalGLPicker); a pick needs a current context.
#pragma once

#include "base/ZtArray.h"

#include <cstdint>
#include <vector>

class ZagBody;

// What draws a group of bodies and wants its hits told apart from the
// rest: the scene's posed models derive from it. The picker only hands it
// back with each hit; what it is, the layer above knows.
class ZagPickOwner {
protected:
    ZagPickOwner() = default;
    ZagPickOwner(const ZagPickOwner&) = default;
    ZagPickOwner& operator=(const ZagPickOwner&) = default;
    ~ZagPickOwner() = default;
};

// One body drawn during a pick.
struct ZagPickRecord {
    ZagPickOwner* owner = nullptr;  // not owned; null outside an owner's bodies
    ZagBody* body = nullptr;        // not owned
    float depth = 3.4028235e38f;    // the nearest depth hit, 0..1; FLT_MAX until hit
};
ZT_BITWISE_MOVABLE(ZagPickRecord);

class ZagGLPicker {
public:
    static constexpr int RecordStep = 25;  // records grow by this many
    static constexpr int InitialRecords = 250;
    static constexpr int SelectBufferSize = 50000;  // 32-bit entries

    ZagGLPicker();
    ZagGLPicker(const ZagGLPicker&) = delete;
    ZagGLPicker& operator=(const ZagGLPicker&) = delete;
    ~ZagGLPicker();

    // The pick region in pixels (4 x 4 at start).
    void setRegion(float width, float height);
    // No names handed out; the records back to 250 empty ones.
    void reset();
    bool isPicking() const { return !selectBuffer_.empty(); }
    // Starts a pick at window point (x, y), y counted from the bottom: the
    // projection narrowed to the region around it, selection mode on.
    void begin(int x, int y);
    // Brackets the bodies of one owner (null: none).
    void pushAnimation(ZagPickOwner* owner);
    void popAnimation();
    // The selection name of a body about to be drawn.
    int nameFor(ZagBody* body);
    // Ends the pick: render mode and projection restored, the hits recorded.
    // A full selection buffer or a GL error gives no hits.
    void end();
    // The records hit by the last pick, in name order, with their depths.
    ZtDArray<ZagPickRecord> hits() const;

    // Records the buffer's hit records: count of them, then for each the
    // name count, the minimum and maximum depth and the names. A negative
    // count (an overflow) gives no hits.
    void recordHits(const uint32_t* buffer, int hitRecords, int bufferSize);

    float regionWidth = 4;
    float regionHeight = 4;
    ZtDArray<ZagPickOwner*> animationStack;
    ZtDArray<ZagPickRecord> records;
    ZtDArray<int> hitFlags;
    int used = 0;      // names handed out since the last reset
    int hitCount = 0;  // records hit by the last pick
    float savedProjection[16];

private:
    std::vector<uint32_t> selectBuffer_;  // present while a pick is under way
};

// The picker of the process.
extern ZagGLPicker ZagGlobalGLPicker;
