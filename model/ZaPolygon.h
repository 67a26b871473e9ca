// The polygon elements of a body: a planar face of one material over
// ZaVertex corners (flat or smooth shaded), the same face with one texture
// coordinate pair per corner, and the flexible polygon, whose corners carry
// a mode and which names a second body. The body-level model owns every
// element; bodies only list them. Also their version-1 records ("F", "P",
// "f"; the file frame reads the letter) and the removal of repeated corners.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtBlockPool.h"
#include "base/ZtPoint.h"
#include "model/ZaTexture.h"
#include "model/ZaVertex.h"

#include <iosfwd>

// --- [SECTION] Polygon

class ZaPolygon {
public:
    static constexpr int kMagic = 622883;

    ZaPolygon() = default;
    // Body, material, corners (effects cloned) and smooth flag.
    ZaPolygon(const ZaPolygon& other);
    // The same values; the magic word stays.
    ZaPolygon& operator=(const ZaPolygon& other);
    virtual ~ZaPolygon();

    // Polygons (and textured polygons) live in the block pool: a large
    // model holds about one per vertex.
    static void* operator new(size_t size) { return ZtBlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) { ZtBlockPool::release(block, size); }

    // How the record reader and writer handle one corner; a textured
    // polygon adds its texture pair. False after a message.
    virtual bool readVertex(ZaVertex& v, int index, std::istream& is);
    virtual void writeTypeId(std::ostream& os) const;
    virtual bool writeVertex(const ZaVertex& v, int index, std::ostream& os) const;

    // vertexCount and the corners from the array (effects cloned).
    void setVertices(const ZtArray<ZaVertex>& corners);
    // The body id only; flex2 effects naming the old id stay as they are.
    void setBodyId(int id) { bodyId = id; }
    void renumberFlex2Body(int oldId, int newId);
    // bodyId becomes newId when it was oldId; flex2 effects naming oldId
    // are renumbered in any case.
    void renumberBody(int oldId, int newId);
    // Body and material 0, no corners; vertexCount and smooth stay.
    void clear();
    virtual void reverse();

    // The body of an "F" or "P" record (the letter and an "S" before it are
    // read by the file frame); repeated corners are dropped with warnings.
    // False after an error on the global error state.
    bool readV1(std::istream& is);
    // The whole record, letter included; turns on fixed notation.
    bool writeV1(std::ostream& os) const;

    int bodyId = -1;
    int materialId = 0;
    int magic = kMagic;            // kMagic while alive, 0 after destruction
    int vertexCount = 0;           // corners as read or set; sizes the texture pairs
    int smooth = 0;                // non-zero: smooth shaded ("S" before the letter)
    ZaCornerArray vertices;        // owned; a triangle's or quad's inside the polygon

protected:
    // Takes corner `from` into place `to` (to < from), with its texture pair.
    virtual void moveCorner(int to, int from);
    // Cuts the corners (and pairs) to n.
    virtual void truncateCorners(int n);
};

// --- [SECTION] Textured polygon

class ZaTexturedPolygon : public ZaPolygon {
public:
    static constexpr int kTexturedMagic = 16733314;

    ZaTexturedPolygon() = default;
    ZaTexturedPolygon(const ZaTexturedPolygon& other) = default;
    ZaTexturedPolygon(const ZaPolygon& polygon, const ZtArray<ZaTextureCoords>& pairs);
    // The polygon part and the pairs; the magic words stay.
    ZaTexturedPolygon& operator=(const ZaTexturedPolygon& other);
    ~ZaTexturedPolygon() override;

    bool readVertex(ZaVertex& v, int index, std::istream& is) override;
    void writeTypeId(std::ostream& os) const override;
    bool writeVertex(const ZaVertex& v, int index, std::ostream& os) const override;

    // The pairs become a copy of the array.
    void setTextureCoords(const ZtArray<ZaTextureCoords>& pairs) { textureCoords = pairs; }
    // vertexCount pairs copied from consecutive pairs at `pairs`, which must
    // hold that many.
    void setTextureCoords(const ZaTextureCoords* pairs);
    // The corners and their pairs in reverse order.
    void reverse() override;

    ZtDArray<ZaTextureCoords> textureCoords;   // pair i belongs to corner i; owned
    int texturedMagic = kTexturedMagic;        // kTexturedMagic while alive

protected:
    void moveCorner(int to, int from) override;
    void truncateCorners(int n) override;
};

// --- [SECTION] Flexible polygon

class ZaFlexiblePolygon {
public:
    ZaFlexiblePolygon() = default;
    ZaFlexiblePolygon(const ZaFlexiblePolygon& other) = default;
    ZaFlexiblePolygon& operator=(const ZaFlexiblePolygon& other) = default;

    // The body of an "f" record; false after an error.
    bool readV1(std::istream& is);
    // The whole record; turns on fixed notation.
    bool writeV1(std::ostream& os) const;

    int bodyId = 0;
    int materialId = 0;
    ZtDArray<ZaFlexibleVertex> vertices;   // owned
    int otherBodyId = 0;                   // the second body the polygon names
};

// --- [SECTION] Corners and normals

// Drops each corner equal in x, y and z to the one before it (the corner
// after a dropped one is not compared again, so a run of three loses one),
// then a last corner equal to the first; pairs, when given, follow their
// corners. True when a corner was dropped.
bool ZaRemoveDuplicateVertices(ZtArray<ZaVertex>& vertices, ZtArray<ZaTextureCoords>* pairs = nullptr);

// The unit normal of a flexible polygon: the sum over the corner triples
// (v[i+2] - v[i+1]) x (v[i] - v[i+1]) normalised; the zero vector when that
// sum has no length.
ZtPoint ZaFlexibleVertexArrayNormal(const ZtArray<ZaFlexibleVertex>& vertices);
