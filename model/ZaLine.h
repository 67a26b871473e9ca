// A line element of a body: a polyline through ZaVertex corners drawn in one
// material. Lines come only from version-2 model files; they have no
// version-1 record. The body-level model owns them; bodies list them.
#pragma once

#include "base/ZtArray.h"
#include "model/ZaVertex.h"

class ZaLine {
public:
    static constexpr int kMagic = 557347;

    ZaLine() = default;
    // Body, material and corners (effects cloned).
    ZaLine(const ZaLine& other);
    // The same values; the magic word stays.
    ZaLine& operator=(const ZaLine& other);
    virtual ~ZaLine();

    // vertexCount and the corners from the array (effects cloned).
    void setVertices(const ZtArray<ZaVertex>& corners);
    // The body id only; flex2 effects stay as they are.
    void setBodyId(int id) { bodyId = id; }
    void renumberFlex2Body(int oldId, int newId);
    // bodyId becomes newId when it was oldId; flex2 effects naming oldId
    // are renumbered in any case.
    void renumberBody(int oldId, int newId);
    // Body and material 0, no corners; vertexCount stays.
    void clear();
    void reverse();

    int bodyId = -1;
    int materialId = 0;
    int magic = kMagic;            // kMagic while alive, 0 after destruction
    int vertexCount = 0;           // corners as set by setVertices
    ZtDArray<ZaVertex> vertices;   // owned
};
