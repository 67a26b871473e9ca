// The render elements of a drawable body: what its opaque pass draws. Static
// triangle meshes and runs of polygons of one material are drawn from the
// body's client arrays (positions, normals, texture coordinates) with
// glDrawElements over index arrays built once per rebuild; an element whose
// vertices move every frame, and kinds that cannot be batched (flexible
// polygons, lines, bones), are wrapped in a basic render element that calls
// the element's own immediate-mode drawing.
//
// The body sets the array pointers and enables the client states before it
// calls a render element (its drawing loop); which elements go into which
// render element, and the arrays themselves, are the body's.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"

class ZagMaterial;
class ZagPolygon;
class ZagTMesh;
class ZagTexturedPolygon;
class ZagVertexKeyMap;
class Zag_BodyElement;

class Zag_BodyRenderElement {
public:
    static constexpr int kMagic = 16748930;
    enum Kind { Basic = 0, TriangleMesh = 1, PolyGroup = 2, TexturedPolyGroup = 3 };

    Zag_BodyRenderElement(int kindValue, bool skipValue) : kind(kindValue), skip(skipValue) {}
    Zag_BodyRenderElement(const Zag_BodyRenderElement&) = delete;
    Zag_BodyRenderElement& operator=(const Zag_BodyRenderElement&) = delete;
    // The magic word becomes 0.
    virtual ~Zag_BodyRenderElement();

    // The texture-coordinate array must be on for this render element.
    virtual bool usesTexCoords() const = 0;
    // drawFlat takes its normals from the normal array (otherwise the
    // caller turns that array off for it).
    virtual bool flatUsesNormalArray() const = 0;
    // With bindMaterial, the material is bound first unless it is current.
    virtual void drawSmooth(bool bindMaterial) = 0;
    // Binds the material unless it is current, then draws with face normals.
    virtual void drawFlat() = 0;
    virtual void drawOutline() = 0;
    virtual void drawUntextured() = 0;
    // The material drawn with (not owned).
    virtual ZagMaterial* material() const = 0;

    int magic = kMagic;  // kMagic while alive, 0 after destruction
    int kind;            // Kind
    bool skip;           // built from the transparent list: the opaque pass skips it

protected:
    // Binds m unless it is null or already the current material.
    static void bindUnlessCurrent(ZagMaterial* m);
};

// Any element, drawn by its own immediate-mode operations.
class ZagBasicRenderElement : public Zag_BodyRenderElement {
public:
    ZagBasicRenderElement(Zag_BodyElement* e, bool skipValue)
        : Zag_BodyRenderElement(Basic, skipValue), element(e) {}

    bool usesTexCoords() const override;
    bool flatUsesNormalArray() const override { return false; }
    void drawSmooth(bool bindMaterial) override;
    void drawFlat() override;
    void drawOutline() override;
    void drawUntextured() override;
    ZagMaterial* material() const override;

    Zag_BodyElement* element;  // not owned
};

// A triangle mesh (plain or textured) drawn from the client arrays: its
// strip with the vertices' own normals (smooth) or with the face normal of
// the triangle each vertex ends (flat). A mesh with swap flags is drawn as
// the separate triangles its strip makes, so that it keeps the triangles
// the strip rule gives.
class ZagTMeshRenderElement : public Zag_BodyRenderElement {
public:
    ZagTMeshRenderElement(ZagTMesh* mesh, bool skipValue)
        : Zag_BodyRenderElement(TriangleMesh, skipValue), element(mesh) {}

    // The index arrays from the mesh's keys in the map (which holds them).
    void build(const ZagVertexKeyMap& keys);
    // Kind, skip, mesh, count and copies of the index arrays.
    void assign(const ZagTMeshRenderElement& other);

    bool usesTexCoords() const override;
    bool flatUsesNormalArray() const override { return true; }
    void drawSmooth(bool bindMaterial) override;
    void drawFlat() override;
    void drawOutline() override {}
    void drawUntextured() override {}
    ZagMaterial* material() const override;

    ZagTMesh* element;                 // not owned
    ZtDArray<unsigned> smoothIndices;  // one per drawn vertex
    int count = 0;                     // entries in each index array
    ZtDArray<unsigned> flatIndices;
    bool separateTriangles = false;  // drawn as triangles, 3 indices each

private:
    void drawIndices(const ZtDArray<unsigned>& indices) const;
};

// Triangles stored contiguously, three indices each, in triangle order, so
// that one glDrawElements call draws them all.
class ZagTriangleStore {
public:
    ZagTriangleStore() = default;
    ZagTriangleStore(const ZagTriangleStore&) = default;
    ZagTriangleStore& operator=(const ZagTriangleStore&) = default;
    // The storage is kept for the next store of about its size.
    ~ZagTriangleStore();

    // Room for n triangles, none used.
    void init(int n);
    // The three indices of the next triangle, to fill.
    unsigned* addTriangle();
    const unsigned* triangle(int t) const { return indices.items + 3 * t; }
    int triangleCount() const { return used_; }

    ZtDArray<unsigned> indices;

private:
    int used_ = 0;
};

// Consecutive polygons of one material as fans from their first vertex,
// drawn from the client arrays.
class ZagPolyGroupRenderElement : public Zag_BodyRenderElement {
public:
    explicit ZagPolyGroupRenderElement(bool skipValue, int kindValue = PolyGroup)
        : Zag_BodyRenderElement(kindValue, skipValue) {}
    // The face normals' storage is kept for the next group of about its size.
    ~ZagPolyGroupRenderElement() override;

    // The triangles, their face normals and the material (the first
    // polygon's) of the n polygons (ZagPolygon elements). A polygon of
    // fewer than 3 vertices adds no triangle.
    void build(const ZagVertexKeyMap& keys, Zag_BodyElement* const* polygons, int n);

    bool usesTexCoords() const override { return false; }
    bool flatUsesNormalArray() const override { return false; }
    void drawSmooth(bool bindMaterial) override;
    // Triangle by triangle, each with its polygon's face normal.
    void drawFlat() override;
    void drawOutline() override {}
    void drawUntextured() override {}
    ZagMaterial* material() const override { return groupMaterial; }

    ZagMaterial* groupMaterial = nullptr;  // not owned
    ZagTriangleStore triangles;
    ZtDArray<ZtPoint> faceNormals;  // one per triangle

protected:
    template <class P>
    void buildFans(const ZagVertexKeyMap& keys, Zag_BodyElement* const* polygons, int n,
                   bool textured);
};

// The same for textured polygons, with each corner's texture coordinates.
class ZagTPolyGroupRenderElement : public ZagPolyGroupRenderElement {
public:
    explicit ZagTPolyGroupRenderElement(bool skipValue)
        : ZagPolyGroupRenderElement(skipValue, TexturedPolyGroup) {}

    // The same for n ZagTexturedPolygon elements.
    void build(const ZagVertexKeyMap& keys, Zag_BodyElement* const* polygons, int n);
    bool usesTexCoords() const override { return true; }
};
