// What the tests of the editor's DOF tree share: body maps written as a
// list of transforms, model skeletons as (id, parent, name) rows, and the
// tree written back as one line per item.
//
//     ZaMapping m = mappingOf({bodyMap(3, {S(TX, 5), C(RX, {{3, 1}, {4, 2.5f}}, -1)})});
//     treeLines(list) == {"(003)  +", "  TX: 5", "  RX: sv(3)*1 + sv(4)*2.5 + -1", ...}
//
// A body line ends in " +" when the body is mapped and " -" when not.
#pragma once

#include <gtest/gtest.h>

#include "app/DofList.h"

#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "model/ZaBodyObj.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace doftest {

enum Code { TX = 1, TY = 2, TZ = 3, RX = 4, RY = 5, RZ = 6 };

struct TransformSpec {
    int code;
    bool combination;
    int sysVarId;
    std::vector<std::pair<int, float>> terms;
    float constant;
};

inline TransformSpec S(int code, int sysVarId) { return {code, false, sysVarId, {}, 0.0f}; }
inline TransformSpec C(int code, std::vector<std::pair<int, float>> terms, float constant = 0.0f) {
    return {code, true, 0, std::move(terms), constant};
}

// The transforms in the given order, nothing added.
inline ZaUnlockedBodyMap bodyMap(int bodyId, std::initializer_list<TransformSpec> transforms) {
    ZaUnlockedBodyMap map;
    map.bodyId = bodyId;
    for (const TransformSpec& t : transforms) {
        if (!t.combination) {
            map.appendSimple(t.code, t.sysVarId);
            continue;
        }
        ZtDArray<int> ids;
        ZtDArray<float> coefficients;
        for (const auto& term : t.terms) {
            ids.append(term.first);
            coefficients.append(term.second);
        }
        map.appendCombination(t.code, ids, coefficients, t.constant);
    }
    return map;
}

// The same with the undriven kinds filled in, as a DOF file holds them.
inline ZaUnlockedBodyMap fullBodyMap(int bodyId, std::initializer_list<TransformSpec> transforms) {
    ZaUnlockedBodyMap map = bodyMap(bodyId, transforms);
    map.fillMissingDofs();
    return map;
}

inline ZaMapping mappingOf(std::initializer_list<ZaUnlockedBodyMap> maps) {
    ZaMapping mapping;
    for (const ZaUnlockedBodyMap& map : maps)
        EXPECT_TRUE(mapping.addBodyMap(map));
    return mapping;
}

struct BodySpec {
    int id;
    int parentId;
    const char* name;
};

// A skeleton in slots by id; the caller deletes the bodies (freeBodies).
inline ZtDArray<ZaBodyObj*> bodiesOf(std::initializer_list<BodySpec> specs) {
    ZtDArray<ZaBodyObj*> bodies;
    for (const BodySpec& s : specs) {
        while (bodies.count <= s.id)
            bodies.append(nullptr);
        auto* body = new ZaBodyObj;
        body->setId(s.id);
        body->setParentId(s.parentId);
        body->setName(s.name);
        bodies.items[s.id] = body;
    }
    return bodies;
}

inline void freeBodies(ZtDArray<ZaBodyObj*>& bodies) {
    for (int i = 0; i < bodies.count; ++i)
        delete bodies.items[i];
    bodies.count = 0;
}

// Bodies 0 to last, each a child of the root, named "b<id>".
inline void setFlatModel(DofList& list, int last) {
    ZtDArray<ZaBodyObj*> bodies;
    std::vector<std::string> names;
    for (int id = 0; id <= last; ++id) {
        auto* body = new ZaBodyObj;
        body->setId(id);
        body->setParentId(id == 0 ? -1 : 0);
        body->setName(ZtStr(("b" + std::to_string(id)).c_str()));
        bodies.append(body);
    }
    EXPECT_TRUE(list.setModelBodies(bodies));
    freeBodies(bodies);
}

inline void addLines(ZwHListItem* item, int depth, std::vector<std::string>& out) {
    for (ZwHListItem* child : item->children().items()) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += child->label().chars();
        if (MotifBodyItem* body = BodyItemOf(child))
            line += body->mapped ? " +" : " -";
        out.push_back(line);
        addLines(child, depth + 1, out);
    }
}

// One line per item in pre-order, two blanks per level.
inline std::vector<std::string> treeLines(const DofList& list) {
    std::vector<std::string> out;
    addLines(list.list.root(), 0, out);
    return out;
}

// The codes and sysvar ids of a body map's transforms in list order, as
// "TX:5 TY:0 ..." ("RX:c" for a combination).
inline std::string transformsOf(const ZaUnlockedBodyMap& map) {
    static const char* const names[] = {"?", "TX", "TY", "TZ", "RX", "RY", "RZ"};
    std::string out;
    for (int i = 0; i < map.count; ++i) {
        const ZaUnlockedTransform* t = map.items[i];
        if (!out.empty())
            out += ' ';
        out += names[t->code()];
        out += ':';
        out += t->isCombination() ? std::string("c") : std::to_string(t->simpleSysVarId());
    }
    return out;
}

}  // namespace doftest
