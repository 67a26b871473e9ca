// Triangle meshes of a body: a strip of triangles of one material over
// ZaVertex corners with one swap flag per corner, and the same strip with
// one texture coordinate pair per corner. The body-level model owns them;
// bodies list them. Also their version-1 records ("T", "t"; the file frame
// reads the letter).
//
// The strip: every corner from the third on makes a triangle with the two
// corners kept before it and then replaces the older of them; a non-zero
// swap flag on a corner exchanges the two kept corners first, so that the
// newer one is replaced instead. All flags 0 is an ordinary strip.
#pragma once

#include "base/ZtArray.h"
#include "model/ZaTexture.h"
#include "model/ZaVertex.h"

#include <iosfwd>

class ZaTMesh {
public:
    ZaTMesh() = default;
    // Body, material, corners (effects cloned) and swap flags.
    ZaTMesh(const ZaTMesh& other) = default;
    ZaTMesh& operator=(const ZaTMesh& other) = default;

    // Unlike a polygon's, the flex2 effects that named the old body id
    // follow it to the new one.
    void setBodyId(int newId);
    void renumberFlex2Body(int oldId, int newId);
    // bodyId becomes newId when it was oldId; flex2 effects naming oldId
    // are renumbered in any case.
    void renumberBody(int oldId, int newId);

    // The body of a "T" record; false after an error on the global state.
    bool readV1(std::istream& is);
    // The whole record; leaves fixed notation with six decimals on.
    bool writeV1(std::ostream& os) const;

    int bodyId = -1;
    int materialId = -1;
    ZtDArray<ZaVertex> vertices;   // in strip order; owned
    ZtDArray<int> swapFlags;       // one per corner

protected:
    // The three head values of "T" and "t"; n gets the number of corners.
    bool readHead(std::istream& is, int& n);
    bool writeHead(std::ostream& os, const char* letter) const;
    // Swap flag i, then corner i (each followed by two blanks on writing).
    bool readCorner(std::istream& is, int i);
    bool writeCorner(std::ostream& os, int i) const;
};

class ZaTexturedTMesh : public ZaTMesh {
public:
    ZaTexturedTMesh() = default;
    // The mesh part and a separate copy of the pairs.
    ZaTexturedTMesh(const ZaTexturedTMesh& other) = default;
    ZaTexturedTMesh& operator=(const ZaTexturedTMesh& other) = default;

    // As many pairs as the mesh has corners, copied from consecutive pairs
    // at `pairs`, which must hold that many.
    void setTextureCoords(const ZaTextureCoords* pairs);
    // The same from the array; pairs it lacks become (0, 0).
    void setTextureCoords(const ZtArray<ZaTextureCoords>& pairs);

    bool readV1(std::istream& is);
    bool writeV1(std::ostream& os) const;

    // Pair i belongs to corner i; empty when the mesh has no pairs. Owned.
    ZtDArray<ZaTextureCoords> textureCoords;
};
