#include "model/ZaFlex.h"

#include "base/ZtErrorState.h"
#include "model/ZaModel.h"
#include "model/ZaModelUtil.h"

#include <algorithm>
#include <cmath>

float ZaFlexTolerance = 0.001f;

namespace {

// Snapping passes stop here even if the counts of close pairs never repeat.
const int kMaxSnapPasses = 1000;

int64_t cellCoordinate(float p) {
    float v = p / ZaFlexTolerance + 0.5f;
    if (std::isnan(v))
        return 0;
    // Beyond 2^62 every value is a whole number already; clamping keeps
    // the conversion defined.
    const float limit = 4.6116860184273879e18f;
    if (v >= limit)
        return static_cast<int64_t>(limit);
    if (v <= -limit)
        return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(v);
}

bool validTolerance(float tolerance) {
    if (tolerance > 0 && std::isfinite(tolerance))
        return true;
    ZtError("Invalid flex tolerance %g: it must be a number above 0.",
            static_cast<double>(tolerance));
    return false;
}

// One corner of the flexed sub-tree: the vertex, its body and its world
// position (which snapping may change; the vertex never moves).
struct CornerRef {
    ZaVertex* vertex;
    int bodyId;
    ZtPoint position;
    ZaFlexCell cell;
};

// The corners sorted by cell, then body id, then the order they were
// added; `cells` lists each occupied cell with its range of corners.
class CellMap {
public:
    struct Range {
        ZaFlexCell cell;
        size_t begin, end;
    };

    std::vector<CornerRef> refs;
    std::vector<Range> cells;

    // Every corner moves to the cell of its position; the sort is stable,
    // so within a cell and body the corners keep their order.
    void rebuild() {
        for (CornerRef& r : refs)
            r.cell = ZaFlexCellOf(r.position.x, r.position.y, r.position.z);
        std::stable_sort(refs.begin(), refs.end(), [](const CornerRef& a, const CornerRef& b) {
            if (a.cell == b.cell)
                return a.bodyId < b.bodyId;
            return a.cell < b.cell;
        });
        cells.clear();
        for (size_t i = 0; i < refs.size();) {
            size_t j = i + 1;
            while (j < refs.size() && refs[j].cell == refs[i].cell)
                ++j;
            cells.push_back({refs[i].cell, i, j});
            i = j;
        }
    }

    const Range* find(const ZaFlexCell& c) const {
        auto it = std::lower_bound(cells.begin(), cells.end(), c,
                                   [](const Range& r, const ZaFlexCell& k) { return r.cell < k; });
        return it != cells.end() && it->cell == c ? &*it : nullptr;
    }

    // One snapping pass: each corner of a neighbouring cell within the
    // tolerance of a corner of the cell takes that corner's position.
    // Returns the number of close pairs.
    long snap() {
        static const int kOffsets[7][3] = {{0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0},
                                           {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
        long count = 0;
        for (const Range& c : cells) {
            for (const auto& o : kOffsets) {
                const Range* n = find({c.cell.x + o[0], c.cell.y + o[1], c.cell.z + o[2]});
                if (!n)
                    continue;
                for (size_t w = c.begin; w < c.end; ++w) {
                    const ZtPoint p = refs[w].position;
                    for (size_t d = n->begin; d < n->end; ++d) {
                        if ((refs[d].position - p).length() <= ZaFlexTolerance) {
                            refs[d].position = p;
                            ++count;
                        }
                    }
                }
            }
        }
        return count;
    }
};

// The body's frame in the frame of the root of its chain: its local
// transform premultiplied by every ancestor's.
ZtCoordSystem worldOf(const ZaBody& body) {
    ZtCoordSystem m;
    int steps = ZaAncestorChainLength(&body);
    const ZaGenericBody* b = &body;
    ZtCoordSystem local;
    for (int i = 0; i < steps && b; ++i, b = b->parent())
        m.transformBy(b->getCoordSystem(local));
    return m;
}

void addBodyTree(CellMap& map, const ZaModel& model, ZaBody* start) {
    std::vector<std::vector<ZtDArray<ZaVertex>*>> corners = ZaCornerArraysByBody(model);
    size_t total = 0;
    ZaForEachInSubtree(start, [&](ZaBody* b) {
        size_t id = static_cast<size_t>(b->id());
        if (id < corners.size())
            for (const ZtDArray<ZaVertex>* a : corners[id])
                total += static_cast<size_t>(a->count);
    });
    map.refs.reserve(total);
    ZaForEachInSubtree(start, [&](ZaBody* b) {
        size_t id = static_cast<size_t>(b->id());
        if (id >= corners.size() || corners[id].empty())
            return;
        ZtCoordSystem world = worldOf(*b);
        for (ZtDArray<ZaVertex>* a : corners[id])
            for (int i = 0; i < a->count; ++i) {
                ZtPoint p;
                ZtCoordSystem::transformPoint(p, a->items[i], world);
                map.refs.push_back({&a->items[i], b->id(), p, {}});
            }
    });
}

void addEffects(const CellMap& map, const ZaModel& model, const std::set<int>& listed) {
    auto passes = [&](int a, int b) {
        return listed.empty() || listed.count(a) || listed.count(b);
    };
    std::vector<int> bodies;
    for (const CellMap::Range& c : map.cells) {
        bodies.clear();
        for (size_t i = c.begin; i < c.end; ++i)
            if (bodies.empty() || bodies.back() != map.refs[i].bodyId)
                bodies.push_back(map.refs[i].bodyId);
        if (bodies.size() < 2)
            continue;
        float w = 1.0f / static_cast<float>(bodies.size());
        for (size_t i = c.begin; i < c.end; ++i) {
            const CornerRef& r = map.refs[i];
            const ZaBody* b1 = model.body(r.bodyId);
            int parent = b1 ? b1->parentId() : -1;
            bool first = true;
            for (int b2 : bodies) {
                if (b2 == r.bodyId || !passes(r.bodyId, b2))
                    continue;
                if (first) {
                    r.vertex->effects.clear();
                    first = false;
                }
                ZaAddFlexEffect(*r.vertex, b2, parent, w);
            }
        }
    }
}

}  // namespace

ZaFlexCell ZaFlexCellOf(float x, float y, float z) {
    return {cellCoordinate(x), cellCoordinate(y), cellCoordinate(z)};
}

void ZaAddFlexEffect(ZaVertex& vertex, int targetBodyId, int parentId, float weight) {
    if (targetBodyId == parentId)
        vertex.addEffect(new ZaVertexFlexEffect(weight));
    else
        vertex.addEffect(new ZaVertexFlex2Effect(weight, targetBodyId));
}

void ZaVertex::removeFlex2Effects(int bodyId) {
    for (int i = 0; i < effects.count();) {
        const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(effects[i]);
        if (f && f->bodyId == bodyId) {
            delete effects.take(i);
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------
// Flexing

bool ZaFlexVertices(ZaModel& model, ZaBody* startBody, const ZtList<int>& bodyIds,
                    float tolerance) {
    if (!validTolerance(tolerance))
        return false;
    ZaFlexTolerance = tolerance;
    std::set<int> listed;
    for (const int& id : bodyIds.items())
        listed.insert(id);
    if (!startBody)
        return true;

    CellMap map;
    addBodyTree(map, model, startBody);
    map.rebuild();
    long previous = -1;
    for (int pass = 0;; ++pass) {
        long count = map.snap();
        if (count == 0)
            break;
        if (count == previous || pass + 1 >= kMaxSnapPasses) {
            ZtError("Unable to flex vertices, tolerance is too high.");
            return false;
        }
        ZtWarning("%ld close pairs unflexed, the tolerance is too high.", count);
        map.rebuild();
        previous = count;
    }
    addEffects(map, model, listed);
    return true;
}

// ---------------------------------------------------------------------------
// Spreading weights

ZaFlexCell ZaFlexGraph::add(ZaVertex& v) {
    ZaFlexCell c = ZaFlexCellOf(v.x, v.y, v.z);
    nodes[c].vertices.push_back(&v);
    return c;
}

void ZaFlexGraph::join(const ZaFlexCell& a, const ZaFlexCell& b) {
    nodes[a].neighbours.insert(b);
    nodes[b].neighbours.insert(a);
}

void ZaFlexGraph::addPolygon(ZtArray<ZaVertex>& vertices) {
    int n = vertices.count;
    if (n == 0)
        return;
    std::vector<ZaFlexCell> cells;
    cells.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        cells.push_back(add(vertices.items[i]));
    for (int i = 0; i < n; ++i)
        join(cells[static_cast<size_t>(i)], cells[static_cast<size_t>((i + 1) % n)]);
}

void ZaFlexGraph::addTriangleStrip(ZtArray<ZaVertex>& vertices, const ZtArray<int>& swapFlags) {
    int window[2] = {0, 1};
    int s = 0;
    for (int i = 2; i < vertices.count; ++i) {
        ZaFlexCell a = add(vertices.items[window[0]]);
        ZaFlexCell b = add(vertices.items[window[1]]);
        ZaFlexCell c = add(vertices.items[i]);
        join(a, b);
        join(b, c);
        join(c, a);
        if (i < swapFlags.count && swapFlags.items[i] != 0)
            s ^= 1;
        window[s] = i;
        s ^= 1;
    }
}

void ZaBody::propagateFlexWeights() {
    int parent = parentId();
    ZaFlexGraph graph;
    for (ZaPolygon* p : polygons)
        graph.addPolygon(p->vertices);
    for (ZaTexturedPolygon* p : texturedPolygons)
        graph.addPolygon(p->vertices);
    for (ZaTMesh* m : tmeshes)
        graph.addTriangleStrip(m->vertices, m->swapFlags);
    for (ZaTexturedTMesh* m : texturedTMeshes)
        graph.addTriangleStrip(m->vertices, m->swapFlags);

    for (auto& entry : graph.nodes) {
        ZaFlexGraph::Node& node = entry.second;
        if (node.vertices.empty())
            continue;
        const ZaVertexEffects& effects = node.vertices.front()->effects;
        for (int i = 0; i < effects.count(); ++i)
            if (ZaAsFlexEffect(effects[i]) || ZaAsFlex2Effect(effects[i]))
                node.flagged = true;
    }

    std::map<int, float> sums;
    for (auto& entry : graph.nodes) {
        ZaFlexGraph::Node& node = entry.second;
        float neighbours = static_cast<float>(node.neighbours.size());
        for (ZaVertex* v : node.vertices) {
            if (v->effects.count() != 0)
                continue;
            sums.clear();
            for (const ZaFlexCell& c : node.neighbours) {
                const ZaFlexGraph::Node& other = graph.nodes[c];
                if (!other.flagged)
                    continue;
                const ZaVertexEffects& effects = other.vertices.front()->effects;
                for (int i = 0; i < effects.count(); ++i) {
                    const Za_VertexEffect* e = effects[i];
                    if (const ZaVertexFlex2Effect* f2 = ZaAsFlex2Effect(e))
                        sums[f2->bodyId] += f2->weight;
                    else if (const ZaVertexFlexEffect* f = ZaAsFlexEffect(e))
                        sums[parent] += f->weight;
                }
            }
            for (const auto& s : sums)
                ZaAddFlexEffect(*v, s.first, parent, s.second / neighbours);
        }
    }
}

bool ZaModel::propagateFlexWeights(const ZtList<int>& bodyIds, float tolerance) {
    if (!validTolerance(tolerance))
        return false;
    ZaFlexTolerance = tolerance;
    std::set<int> listed;
    for (const int& id : bodyIds.items())
        listed.insert(id);
    ZtErrorMark mark;
    for (ZaBody* b : bodies) {
        if (!b || b->parentId() < 0 || (!listed.empty() && !listed.count(b->id())))
            continue;
        b->propagateFlexWeights();
        if (mark.errorAdded())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Dominant bodies

int ZaDominantBody(const ZtArray<ZaVertex>& vertices, const ZaBody& body, float& weight) {
    const int own = body.id();
    const int parent = body.parentId();
    std::map<int, float> sums;
    for (int i = 0; i < vertices.count; ++i) {
        const ZaVertex& v = vertices.items[i];
        if (v.effects.count() == 0) {
            sums[own] += 1;
            continue;
        }
        float counted = 0;
        for (int k = 0; k < v.effects.count(); ++k) {
            const Za_VertexEffect* e = v.effects[k];
            int target;
            float w;
            if (const ZaVertexFlex2Effect* f2 = ZaAsFlex2Effect(e)) {
                target = f2->bodyId;
                w = f2->weight;
            } else if (const ZaVertexFlexEffect* f = ZaAsFlexEffect(e)) {
                target = parent;
                w = f->weight;
            } else {
                continue;
            }
            if (target == -1 || target == own)
                continue;
            sums[target] += w;
            counted += w;
        }
        sums[own] += 1 - counted;
    }
    int best = -1;
    weight = 0;
    for (const auto& s : sums)
        if (s.second > weight) {
            best = s.first;
            weight = s.second;
        }
    if (best == -1)
        weight = 0;
    return best;
}

// ---------------------------------------------------------------------------
// Moving polygons to their dominant body

namespace {

// The polygons (or textured polygons) of each body, from the last to the
// first: one whose dominant body d is another existing body is copied to d
// (taking the removed one's place in the model's list), its corners
// re-expressed in d's frame, repeated corners dropped and flex2 effects
// toward d deleted; a copy left with two corners or fewer is removed again.
template <class T, class Add, class Remove, class Dedupe>
void rehome(ZaModel& model, std::vector<T*>& list, Add add, Remove remove, Dedupe dedupe) {
    ZaElementMapIndexer<T> indexer(list);
    for (size_t id = 0; id < model.bodies.size(); ++id) {
        ZaBody* b = model.bodies[id];
        if (!b)
            continue;
        ZaElementList<T>& listed = ZaBodyElements<T>(*b);
        for (int i = listed.count() - 1; i >= 0; --i) {
            T* element = listed[i];
            if (element->vertices.count == 0)
                continue;
            float weight;
            int d = ZaDominantBody(element->vertices, *b, weight);
            ZaBody* target = model.body(d);
            if (d == -1 || d == b->id() || !target)
                continue;
            T copy(*element);
            copy.bodyId = d;
            T* added = add(d, copy);
            if (!added)
                continue;
            indexer.setIndex(added, static_cast<int>(list.size()) - 1);
            remove(b->id(), i, indexer);

            ZtCoordSystem from, to, m;
            ZaRestGlobalTransform(from, *b);
            ZaRestGlobalTransform(to, *target);
            m.setScaledInverse(to);
            m.setConcatenation(from, m);
            for (int k = 0; k < added->vertices.count; ++k)
                added->vertices.items[k].transform(m.s);
            dedupe(*added);
            for (int k = 0; k < added->vertices.count; ++k)
                added->vertices.items[k].removeFlex2Effects(d);
            if (added->vertices.count <= 2)
                remove(d, ZaBodyElements<T>(*target).count() - 1, indexer);
        }
    }
}

}  // namespace

void ZaModel::rehomePolygons() {
    rehome<ZaPolygon>(
        *this, polygons, [this](int d, const ZaPolygon& p) { return addPolygon(d, p); },
        [this](int body, int i, ZaElementIndexer<ZaPolygon>& x) { removePolygon(body, i, x); },
        [](ZaPolygon& p) { ZaRemoveDuplicateVertices(p.vertices); });
    rehome<ZaTexturedPolygon>(
        *this, texturedPolygons,
        [this](int d, const ZaTexturedPolygon& p) { return addTexturedPolygon(d, p); },
        [this](int body, int i, ZaElementIndexer<ZaTexturedPolygon>& x) {
            removeTexturedPolygon(body, i, x);
        },
        [](ZaTexturedPolygon& p) { ZaRemoveDuplicateVertices(p.vertices, &p.textureCoords); });
}
