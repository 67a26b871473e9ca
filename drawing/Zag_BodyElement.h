// The base of a drawable body's geometry: polygons, triangle meshes, lines
// and bones. An element refers to vertices its body owns and to one
// material (not owned), reports its extent along each axis, says whether a
// vertex of it moves with effects, and draws itself in OpenGL immediate
// mode: smooth (vertex normals), flat (face normals), as an outline, and
// without texture coordinates. The caller binds the material and sets the
// shade model first.
#pragma once

#include "base/ZtBlockPool.h"

#include <cstddef>

class ZagMaterial;
class ZagVertex;

class Zag_BodyElement {
public:
    static constexpr int kMagic = 16748930;
    enum Type {
        Polygon = 0,
        FlexiblePolygon = 1,
        TexturedPolygon = 4,
        TMesh = 5,
        TexturedTMesh = 6,
        Bone = 7,
        Line = 8,
    };

    explicit Zag_BodyElement(int typeValue) : type(typeValue) {}
    // The other element's material, with the given type.
    Zag_BodyElement(const Zag_BodyElement& other, int typeValue)
        : type(typeValue), material(other.material) {}
    Zag_BodyElement& operator=(const Zag_BodyElement&) = delete;
    virtual ~Zag_BodyElement();

    // Elements live in the block pool: a large body holds about one per
    // vertex, built again whenever its model is read again.
    static void* operator new(size_t size) { return ZtBlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) { ZtBlockPool::release(block, size); }
    // Construction in place (arrays of bones by value) stays as it is.
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // The smallest or largest vertex coordinate on an axis; without
    // vertices the largest float for the minima and its negative for the
    // maxima.
    virtual float minX() const = 0;
    virtual float maxX() const = 0;
    virtual float minY() const = 0;
    virtual float maxY() const = 0;
    virtual float minZ() const = 0;
    virtual float maxZ() const = 0;
    // Some vertex of the element has effects.
    virtual bool hasEffects() const = 0;
    virtual void drawSmooth() = 0;
    virtual void drawFlat() = 0;
    virtual void drawOutline() = 0;
    // Smooth without texture coordinates.
    virtual void drawUntextured() { drawSmooth(); }
    // The vertex order reversed (and the normals with it).
    virtual void reverse() = 0;

    // Alive, with no material or a live one.
    bool isValid() const;
    // The vertex pointers of a polygon or a mesh (count set); null for
    // other elements (count untouched).
    ZagVertex* const* vertexArray(int& count) const;

    int type;                         // Type
    int magic = kMagic;               // kMagic while alive, 0 after destruction
    ZagMaterial* material = nullptr;  // not owned; null: none of its own

protected:
    Zag_BodyElement(const Zag_BodyElement& other) = default;
    // The extent of vertices on axis 0..2: the maximum when wantMax, else
    // the minimum.
    static float extent(ZagVertex* const* vertices, int count, int axis, bool wantMax);
    // Some vertex has effects.
    static bool anyHasEffects(ZagVertex* const* vertices, int count);
    // Flex2 effects toward oldId turn to newId on every vertex.
    static void remapFlex2Targets(ZagVertex* const* vertices, int count, int oldId, int newId);
};
