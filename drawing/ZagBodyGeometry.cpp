/*
 * Turns the material groups of a model's geometry record into a body's bones, drawing elements and
 * vertex effects. For each group buildGeometry makes a GroupBuild, whose GroupVertices creates
 * vertices as primitives ask for them and hands them to the body when it is destroyed. Effects
 * come after the primitives because they attach only to vertices that already exist. The reserve
 * methods make room ahead of building, and the drop methods cut off the bone and vertex room left
 * over.
 */
#include "drawing/ZagBody.h"

#include "base/ZtErrorState.h"
#include "base/ZtKeptStorage.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "model/ZaMDGeometry.h"
#include "model/ZaMDVertices.h"

#include <algorithm>
#include <vector>

// The bones, primitives and vertex effects of a body built from the
// GEOMETRY record of a model file.

namespace {

// The vertices one material group made, by model vertex. They join the
// body's vertex array, in the order they were made, when the group is done
// (at most one growth of the array instead of one per vertex).
class GroupVertices {
public:
    // Without a vertex set the map is empty, so each index is refused and set_ is never
    // dereferenced.
    GroupVertices(const ZaMDVertices* set, ZagBody& body) : set_(set), body_(body) {
        map_.setSizeFill(set ? set->coordinates.count : 0, nullptr);
    }
    // The body receives the vertices only here, so until the group is done they are reached
    // through this object or the primitives, not through the body's array.
    ~GroupVertices() { body_.appendVertices(made_.data(), static_cast<int>(made_.size())); }
    GroupVertices(const GroupVertices&) = delete;
    GroupVertices& operator=(const GroupVertices&) = delete;

    // The vertex of 1-based model index i, made on first use; null for an
    // index the set does not have.
    ZagVertex* at(int i) {
        if (i < 1 || i > map_.count)
            return nullptr;
        // The reference is to the map slot itself, so filling v also records the vertex for the
        // next request. Index 1 is slot 0. The map belongs to one group, so a model vertex used by
        // two groups becomes two vertices of the body.
        ZagVertex*& v = map_.items[i - 1];
        if (!v) {
            v = new ZagVertex(set_->coordinates.items[i - 1]);
            made_.push_back(v);
        }
        return v;
    }
    // Tells an index outside the set, which deserves a warning, from a valid one that no primitive
    // of the group has used, for which made returns null.
    bool holds(int i) const { return i >= 1 && i <= map_.count; }
    // The vertex already made for index i, or null.
    ZagVertex* made(int i) const { return holds(i) ? map_.items[i - 1] : nullptr; }

private:
    const ZaMDVertices* set_;
    ZagBody& body_;
    ZtDArray<ZagVertex*> map_;
    std::vector<ZagVertex*> made_;
};

// Drops each corner at the position of the one before it, then a last
// corner at the first one's; the pairs, when there are, follow.
void removeRepeatedCorners(ZtDArray<ZagVertex*>& corners, ZtDArray<ZaTextureCoords>* pairs) {
    int kept = 0;
    for (int i = 0; i < corners.count; ++i) {
        // Compares with the last corner kept, so a run of equal corners shrinks to its first,
        // which keeps its own texture pair. By position, A A B C A becomes A B C A here and A B C
        // after the closing check.
        if (kept > 0 && ZtPoint(*corners.items[i]) == ZtPoint(*corners.items[kept - 1]))
            continue;
        corners.items[kept] = corners.items[i];
        if (pairs)
            pairs->items[kept] = pairs->items[i];
        ++kept;
    }
    // One check is enough: neighbouring kept corners differ, so the corner before the dropped one
    // cannot also equal the first.
    if (kept > 1 && ZtPoint(*corners.items[kept - 1]) == ZtPoint(*corners.items[0]))
        --kept;
    corners.setSize(kept);
    if (pairs)
        pairs->setSize(kept);
}

void warnIndex(const ZtStr& body, const char* what, int index) {
    ZtWarning(
        "Body \"%s\": a %s names vertex %d, which its vertex set does not have; it is left out.",
        body.chars(), what, index);
}

}  // namespace

// One material group under construction: its vertices and the corners of
// its primitives, looked up by the group's 1-based indices.
class ZagBody::GroupBuild {
public:
    // The name and the texture coordinates are held by reference and must outlive this object.
    GroupBuild(const ZtStr& bodyName, const ZaMDVertices* vertexSet,
               const ZtArray<ZaTextureCoords>& texCoords, ZagBody& body)
        : made(vertexSet, body), bodyName_(bodyName), texCoords_(texCoords) {}

    // The corners of primitive k of a plain list; false with a warning
    // when an index is outside the vertex set.
    bool corners(const ZaMDIndexLists& list, int k, const char* what, ZtDArray<ZagVertex*>& out) {
        const int* index = list.primitive(k);
        out.setSize(list.primitiveSize(k));
        for (int n = 0; n < out.count; ++n) {
            // Vertices made for earlier corners stay in the group when a later index fails, and
            // still join the body.
            ZagVertex* v = made.at(index[n]);
            if (!v) {
                warnIndex(bodyName_, what, index[n]);
                return false;
            }
            out.items[n] = v;
        }
        return true;
    }

    // The corners and texture coordinates of primitive k of a textured
    // list; false with a warning when an index is outside its table.
    bool texturedCorners(const ZaMDTIndexLists& list, int k, const char* what,
                         ZtDArray<ZagVertex*>& out, ZtDArray<ZaTextureCoords>& pairs) {
        const ZaMDTVertexIndex* index = list.primitive(k);
        out.setSize(list.primitiveSize(k));
        pairs.setSize(out.count);
        for (int n = 0; n < out.count; ++n) {
            int t = index[n].texCoordIndex;
            // The texture index is checked before the vertex is asked for, so a bad one creates no
            // vertex for its corner. Indices count from 1: t = 1 reads item 0.
            if (t < 1 || t > texCoords_.count) {
                ZtWarning(
                    "Body \"%s\": a %s names texture coordinates %d, which its geometry "
                    "does not have; it is left out.",
                    bodyName_.chars(), what, t);
                return false;
            }
            ZagVertex* v = made.at(index[n].vertexIndex);
            if (!v) {
                warnIndex(bodyName_, what, index[n].vertexIndex);
                return false;
            }
            out.items[n] = v;
            pairs.items[n] = texCoords_.items[t - 1];
        }
        return true;
    }

    GroupVertices made;

private:
    const ZtStr& bodyName_;
    const ZtArray<ZaTextureCoords>& texCoords_;
};

void ZagBody::buildGeometry(const ZtArray<ZaMDMaterialGroup*>& groups,
                            const ZaMDVertices* vertexSet, const std::vector<int>& flexTargets,
                            const ZtArray<ZaTextureCoords>& texCoords,
                            const ZtNameIndex<ZagMaterial>& materials,
                            const ZtNameIndex<ZagSliderGroup>& sliderGroups) {
    for (int g = 0; g < groups.count; ++g) {
        const ZaMDMaterialGroup& group = *groups.items[g];
        // Lives for one pass of the loop, so its vertices reach the body after the group's effects
        // are attached and before the next group starts.
        GroupBuild build(name_, vertexSet, texCoords, *this);
        ZagMaterial* material = materials.find(group.material);
        addGroupBones(group, material);
        addGroupPrimitives(build, group, material);
        // Effects name a vertex index once for all groups: an index outside
        // the set is reported with the first group only.
        if (vertexSet)
            addGroupEffects(build, vertexSet->effects, g == 0, flexTargets, sliderGroups);
    }
}

// Adds n entries at the end of the array and counts them as room. Until they are filled or
// dropped, bones.count includes entries that are not built yet.
void ZagBody::reserveBones(int n) {
    if (n <= 0)
        return;
    bones.resize(bones.count + n);
    boneRoom_ += n;
}

void ZagBody::dropBoneRoom() {
    bones.setSize(bones.count - boneRoom_);
    boneRoom_ = 0;
}

// Makes sure that n slots are free, rather than adding n: with 10 slots, 8 of them used, a request
// for 5 grows the list to 13, and a request for 2 does nothing.
void ZagBody::reserveElements(int n) {
    if (n <= 0 || elements.count - elementCount_ >= n)
        return;
    const int old = elements.count;
    ZtKeptStorage::grow(elements, elementCount_ + n);
    std::fill(elements.items + old, elements.items + elements.count, nullptr);
}

// Unlike reserveElements, each call adds n more slots. They hold null, so room left over must go
// through dropVertexRoom before anything walks the array up to vertices.count, as the normal and
// scaling code does.
void ZagBody::reserveVertices(int n) {
    if (n <= 0)
        return;
    const int old = vertices.count;
    ZtKeptStorage::grow(vertices, old + n);
    std::fill(vertices.items + old, vertices.items + vertices.count, nullptr);
    vertexRoom_ += n;
}

void ZagBody::dropVertexRoom() {
    vertices.setSize(vertices.count - vertexRoom_);
    vertexRoom_ = 0;
}

void ZagBody::addGroupBones(const ZaMDMaterialGroup& group, ZagMaterial* material) {
    const int n = group.bones.count;
    // Only the shortfall is reserved: a group of 3 bones with room for 1 adds 2.
    if (boneRoom_ < n)
        reserveBones(n - boneRoom_);
    // The room lies at the end of the array, so its first entry follows the last built bone. With
    // 7 entries and a room of 5, a group of 3 fills entries 2 to 4 and leaves a room of 2. This
    // must be read after the reservation and before the room shrinks.
    const int first = bones.count - boneRoom_;
    boneRoom_ -= n;
    for (int i = 0; i < n; ++i) {
        ZagBone& bone = bones.items[first + i];
        bone.start = group.bones.items[i].first;
        bone.end = group.bones.items[i].second;
        bone.material = material;
        bone.rebuild();
    }
}

void ZagBody::addGroupPrimitives(GroupBuild& build, const ZaMDMaterialGroup& group,
                                 ZagMaterial* material) {
    // Both lists are reused for all primitives of the group; each corners call sets their size and
    // contents anew.
    ZtDArray<ZagVertex*> list;
    ZtDArray<ZaTextureCoords> pairs;
    for (int k = 0; k < group.polygons.primitiveCount(); ++k) {
        if (!build.corners(group.polygons, k, "polygon", list))
            continue;
        removeRepeatedCorners(list, nullptr);
        if (list.count > 2) {
            std::unique_ptr<ZagPolygon> p(new ZagPolygon);
            p->setVertices(list);
            added(std::move(p), material);
        }
    }
    for (int k = 0; k < group.texturedPolygons.primitiveCount(); ++k) {
        if (!build.texturedCorners(group.texturedPolygons, k, "textured polygon", list, pairs))
            continue;
        removeRepeatedCorners(list, &pairs);
        if (list.count > 2) {
            std::unique_ptr<ZagTexturedPolygon> p(new ZagTexturedPolygon);
            p->setVertices(list);
            p->setTextureCoords(pairs);
            added(std::move(p), material);
        }
    }
    // The strips get an empty swap list.
    ZtDArray<int> noSwaps;
    for (int k = 0; k < group.triangleStrips.primitiveCount(); ++k) {
        if (!build.corners(group.triangleStrips, k, "triangle strip", list))
            continue;
        removeRepeatedCorners(list, nullptr);
        if (list.count > 2) {
            std::unique_ptr<ZagTMesh> m(new ZagTMesh);
            m->setVertices(list, noSwaps);
            added(std::move(m), material);
        }
    }
    for (int k = 0; k < group.texturedTriangleStrips.primitiveCount(); ++k) {
        if (!build.texturedCorners(group.texturedTriangleStrips, k, "textured triangle strip", list,
                                   pairs))
            continue;
        removeRepeatedCorners(list, &pairs);
        if (list.count > 2) {
            std::unique_ptr<ZagTexturedTMesh> m(new ZagTexturedTMesh);
            m->setVertices(list, noSwaps);
            m->setTextureCoords(pairs);
            added(std::move(m), material);
        }
    }
    for (int k = 0; k < group.lines.primitiveCount(); ++k) {
        if (!build.corners(group.lines, k, "line", list))
            continue;
        removeRepeatedCorners(list, nullptr);
        if (list.count > 1) {
            std::unique_ptr<ZagLine> l(new ZagLine);
            l->setVertices(list);
            l->width = group.lineWidth;
            added(std::move(l), material);
        }
    }
}

void ZagBody::addGroupEffects(GroupBuild& build, const ZaMDVEffects& effects, bool warn,
                              const std::vector<int>& flexTargets,
                              const ZtNameIndex<ZagSliderGroup>& sliderGroups) {
    GroupVertices& made = build.made;
    // Flex targets are body ids, compared below with the parent's; a body without a parent uses
    // -1.
    const int parentId = parent_ ? parent_->id_ : -1;
    // flexTargets runs parallel to the flex effects, one target id per record, and the loop ends
    // with the shorter of the two.
    for (int f = 0; f < effects.flexEffects.count && f < static_cast<int>(flexTargets.size());
         ++f) {
        const ZaMDFlexVEffects& flex = *effects.flexEffects.items[f];
        const int target = flexTargets[static_cast<size_t>(f)];
        for (int w = 0; w < flex.weights.count; ++w) {
            const auto& pair = flex.weights.items[w];
            if (!made.holds(pair.vertexIndex)) {
                if (warn)
                    warnIndex(name_, "flex effect", pair.vertexIndex);
                continue;
            }
            ZagVertex* v = made.made(pair.vertexIndex);
            // A weight of 0 would move nothing, and a vertex that no primitive of this group uses
            // does not exist; both are passed over without a warning.
            if (pair.weight == 0 || !v)
                continue;
            // Flex to the parent is driven by the matrix passed to applyVertexEffects. For another
            // body only the id is stored, and flex2Target looks the body up when the effect is
            // applied, so that body need not exist yet.
            if (target == parentId)
                v->addEffect(new ZagVertexFlexEffect(pair.weight));
            else
                v->addEffect(new ZagVertexFlex2Effect(pair.weight, target));
        }
    }
    for (int b = 0; b < effects.blendEffects.count; ++b) {
        const ZaMDBlendVEffects& blend = *effects.blendEffects.items[b];
        // The group and slider once for the record, not once per vector.
        ZagSliderGroup* group = sliderGroups.find(blend.sliderGroup);
        // An unknown group gives slider -1. The effect is still added, and applyBlendEffects asks
        // isResolved before it uses the group or the index.
        const int slider = group ? group->sliderIndex(blend.sliderName) : -1;
        for (int k = 0; k < blend.vectors.count; ++k) {
            const auto& vector = blend.vectors.items[k];
            if (!made.holds(vector.vertexIndex)) {
                if (warn)
                    warnIndex(name_, "blend effect", vector.vertexIndex);
                continue;
            }
            ZagVertex* v = made.made(vector.vertexIndex);
            if (!v)
                continue;
            v->addEffect(
                new ZagVertexBlendEffect(ZtPoint(vector.x, vector.y, vector.z), group, slider));
        }
    }
}
