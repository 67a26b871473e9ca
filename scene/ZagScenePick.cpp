/*
 * Finds the bodies under a screen rectangle by drawing the scene into the GL picker, and keeps the
 * selection that clicks build from them. A click picks a small square, gets its hits filtered and
 * ordered nearest first, and hands the chosen body to the selection methods. The selection is held
 * in three places that must change together: the pairs in selection, the animations' own selected
 * flags, and the current pair in lastSelectedAnim and lastSelectedBody.
 */
#include "scene/ZagScene.h"

#include "base/ZtNumericArray.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"

#include <unistd.h>

namespace {

long systemTicksPerSecond() { return sysconf(_SC_CLK_TCK); }

// The bodies from body up to, not including, the root body (id 0).
ZtDArray<ZagBody*> pathToTop(ZagBody* body) {
    // Starts with body itself: 5 under 2 under the root gives 5, 2. The root or null gives an
    // empty path.
    ZtDArray<ZagBody*> path;
    for (ZagBody* b = body; b && b->id() != 0; b = b->parentBody())
        path.append(b);
    return path;
}

// The pair at i goes; the others keep their order.
void removeAt(ZtDArray<ZagAnimBody_t>& list, int i) {
    for (int k = i + 1; k < list.count; ++k)
        list.items[k - 1] = list.items[k];
    list.setSize(list.count - 1);
}

// Depth first, parents before their children; a itself is not visited.
template <typename F>
void forDescendants(ZagAnim* a, const F& f) {
    for (ZagAnim* child : a->children) {
        f(child);
        forDescendants(child, f);
    }
}

// Elapsed real time: a click cycles only while the user clicks again soon.
const ZagScene::Clock DefaultClock = {ZtClockTicks, systemTicksPerSecond};

}  // namespace

// --- Picking

void ZagScene::pick(ZtDArray<ZagPickAnimBody>& hits, bool includeOverlay, float x1, float y1,
                    float x2, float y2) {
    const float xmin = x1 < x2 ? x1 : x2, xmax = x1 < x2 ? x2 : x1;
    const float ymin = y1 < y2 ? y1 : y2, ymax = y1 < y2 ? y2 : y1;
    ZagGLPicker& picker = ZagGlobalGLPicker;
    // Both edge pixels count: x from 10 to 14 gives a width of 5 centred on 12.
    picker.setRegion(xmax - xmin + 1, ymax - ymin + 1);
    picker.reset();
    picker.begin(static_cast<int>((xmin + xmax) * 0.5f), static_cast<int>((ymin + ymax) * 0.5f));
    if (includeOverlay) {
        renderPasses(nullptr, nullptr, nullptr);
    } else {
        // The passes read this member, so it is switched off for the pick and put back afterwards.
        const bool overlay = highlightOverlay;
        highlightOverlay = false;
        renderPasses(nullptr, nullptr, nullptr);
        highlightOverlay = overlay;
    }
    picker.end();
    ZtDArray<ZagPickRecord> all = picker.hits();
    ZtDArray<ZagPickAnimBody> kept;
    ZtDArray<float> keys;
    for (int i = 0; i < all.count; ++i) {
        const ZagPickRecord& record = all.items[i];
        if (!record.owner)
            continue;
        // Only posed models own the bodies they draw (ZagAnim::draw).
        const ZagPickAnimBody hit{static_cast<ZagAnim*>(record.owner), record.body, record.depth};
        if (!callSelectFilter(hit.animation, hit.body ? hit.body->id() : -1))
            continue;
        kept.append(hit);
        // Nearer hits get larger keys, which sort order 1 puts first.
        keys.append(1 - hit.depth);
    }
    sortHits(keys, kept, 1, 0, kept.count - 1);
    hits = kept;
}

bool ZagScene::callSelectFilter(ZagAnim* animation, int bodyId) {
    return !selectFilter || selectFilter(this, animation, bodyId, selectFilterData);
}

// Quicksort that moves keys and hits together: order 0 ascending, 1 descending, anything else
// leaves them alone. Entries with equal keys may change places.
void ZagScene::sortHits(ZtDArray<float>& keys, ZtDArray<ZagPickAnimBody>& hits, int order, int lo,
                        int hi) {
    if (order != 0 && order != 1)
        return;
    auto exchange = [&](int i, int j) {
        std::swap(keys.items[i], keys.items[j]);
        std::swap(hits.items[i], hits.items[j]);
    };
    // Recursion takes the left part and the loop goes on with the right. An empty list arrives
    // with hi at -1 and falls through.
    while (lo < keys.count && lo < hi) {
        const int mid = (lo + hi) / 2;
        // The middle element serves as pivot, so input already in order splits evenly. In order 1,
        // keys 0.2, 0.7, 0.5 take 0.7 as pivot and end as 0.7, 0.5, 0.2.
        exchange(mid, lo);
        const float pivot = keys.items[lo];
        int last = lo;
        // The entries after lo up to last are those that belong before the pivot.
        for (int j = lo + 1; j <= hi; ++j)
            if ((order == 0 && pivot > keys.items[j]) || (order == 1 && pivot < keys.items[j]))
                exchange(++last, j);
        exchange(lo, last);
        sortHits(keys, hits, order, lo, last - 1);
        lo = last + 1;
    }
}

void ZagScene::pickForClick(ZagAnim*& animation, ZagBody*& body, bool forceNearest, float x,
                            float y) {
    animation = nullptr;
    body = nullptr;
    // With nothing selected there is nothing to step on from, so the nearest hit is taken.
    const bool cycle = selection.count > 0 && !forceNearest;
    ZtDArray<ZagPickAnimBody> hits;
    // Two pixels of slack on each side, so thin bodies can be hit.
    pick(hits, clickPickOverlay, x - 2, y - 2, x + 2, y + 2);
    if (hits.count == 0)
        return;
    int chosen = 0;
    if (cycle) {
        // Steps to the hit behind the current one and wraps: with hits A, B, C, a current B gives
        // C and a current C gives A. If the current pair is not under the pointer, the nearest
        // stays chosen.
        for (int k = 0; k < hits.count; ++k)
            if (hits.items[k].animation == lastSelectedAnim &&
                hits.items[k].body == lastSelectedBody) {
                chosen = k + 1 < hits.count ? k + 1 : 0;
                break;
            }
    }
    animation = hits.items[chosen].animation;
    body = hits.items[chosen].body;
}

// Mode 1 toggles the nearest body and neither cycles nor touches the click time. The other modes
// go through pickForClick and selectBody, and a click that finds no body clears the selection.
void ZagScene::clickSelect(int mode, float x, float y) {
    if (mode == 1) {
        ZtDArray<ZagPickAnimBody> hits;
        pick(hits, clickPickOverlay, x - 2, y - 2, x + 2, y + 2);
        // pick has already passed every hit through the filter.
        if (hits.count == 0 || !hits.items[0].body)
            return;
        ZagAnim* a = hits.items[0].animation;
        ZagBody* b = hits.items[0].body;
        if (a->isBodySelected(b->id())) {
            deselectOne(a, b);
            return;
        }
        selectOne(a, b);
        makeCurrent(a, b);
        return;
    }
    const Clock& c = clock.ticks ? clock : DefaultClock;
    const long now = static_cast<long>(c.ticks());
    const long perSecond = c.ticksPerSecond() > 0 ? c.ticksPerSecond() : 1;
    // Whole seconds are compared: at 100 ticks a second, 299 ticks divide to 2 and still cycle,
    // while 300 give 3 and go back to the nearest.
    const bool forceNearest = (now - lastClickTicks) / perSecond > 2;
    ZagAnim* a = nullptr;
    ZagBody* b = nullptr;
    pickForClick(a, b, forceNearest, x, y);
    lastClickTicks = now;
    if (a && b)
        selectBody(a, b->id(), mode);
    else
        clearSelection();
}

// --- Selection

int ZagScene::selectionIndex(const ZagAnim* animation, const ZagBody* body) const {
    for (int i = 0; i < selection.count; ++i)
        if (selection.items[i].anim == animation && selection.items[i].body == body)
            return i;
    return -1;
}

void ZagScene::forgetCurrentPair() {
    if (lastSelectedAnim)
        lastSelectedAnim->clearCurrentBody();
    lastSelectedAnim = nullptr;
    lastSelectedBody = nullptr;
}

// The old animation drops its current body first, so no two animations are left with one. Both
// arguments must be non-null.
void ZagScene::makeCurrent(ZagAnim* animation, ZagBody* body) {
    if (lastSelectedAnim)
        lastSelectedAnim->clearCurrentBody();
    animation->makeBodyCurrent(body->id());
    lastSelectedAnim = animation;
    lastSelectedBody = body;
}

void ZagScene::selectBody(ZagAnim* animation, int bodyId, int mode) {
    // An id without a body selects nothing; the filter sees only real ones.
    ZagBody* body = animation && animation->model() ? animation->model()->body(bodyId) : nullptr;
    if (!body || !callSelectFilter(animation, bodyId))
        return;
    // Without a current pair there is nothing to toggle against or extend from, so any mode acts
    // as a plain select.
    if (!lastSelectedAnim || mode == 0) {
        clearSelection();
        selectOne(animation, body);
    } else if (mode == 1) {
        if (animation->isBodySelected(bodyId)) {
            deselectOne(animation, body);
            // Returns before makeCurrent, which would make the body just deselected current again.
            return;
        }
        if (lastSelectedAnim)
            lastSelectedAnim->clearCurrentBody();
        selectOne(animation, body);
    } else if (mode == 2) {
        ZtDArray<ZagAnimBody_t> range;
        // The range includes both ends, and selectOne skips what is already selected.
        rangeBetween(range, lastSelectedAnim, lastSelectedBody, animation, body);
        for (int i = 0; i < range.count; ++i)
            selectOne(range.items[i].anim, range.items[i].body);
    }
    makeCurrent(animation, body);
}

void ZagScene::selectOne(ZagAnim* animation, ZagBody* body) {
    // Refusing selected bodies keeps the list free of duplicates; deselectOne relies on that, as
    // it removes a single entry.
    if (!animation || !body || animation->isBodySelected(body->id()))
        return;
    animation->selectBody(body->id());
    selection.append({animation, body});
}

void ZagScene::deselectOne(ZagAnim* animation, ZagBody* body) {
    const int i = selectionIndex(animation, body);
    if (i < 0)
        return;
    if (body)
        animation->deselectBody(body->id());
    removeAt(selection, i);
    // If the current pair goes, recomputeLastSelected looks for a successor among the bodies still
    // selected.
    if (animation == lastSelectedAnim && body == lastSelectedBody) {
        forgetCurrentPair();
        recomputeLastSelected();
    }
}

void ZagScene::deselectAnimation(ZagAnim* animation) {
    // Runs backwards because removeAt shifts the later pairs down.
    for (int i = selection.count - 1; i >= 0; --i) {
        const ZagAnimBody_t pair = selection.items[i];
        if (pair.anim != animation)
            continue;
        if (pair.body)
            animation->deselectBody(pair.body->id());
        removeAt(selection, i);
    }
    if (animation == lastSelectedAnim) {
        forgetCurrentPair();
        recomputeLastSelected();
    }
}

void ZagScene::dropSelectionsOf(ZagAnim* animation, bool recursive) {
    deselectAnimation(animation);
    if (recursive)
        for (ZagAnim* child : animation->children)
            dropSelectionsOf(child, true);
}

void ZagScene::childChanged(ZagAnim* child) { dropSelectionsOf(child, true); }

void ZagScene::clearSelection() {
    for (int i = 0; i < selection.count; ++i) {
        const ZagAnimBody_t& pair = selection.items[i];
        if (pair.body)
            pair.anim->deselectBody(pair.body->id());
    }
    selection.setSize(0);
    forgetCurrentPair();
}

// Unlike clearSelection, this leaves the bodies' selected flags as they are. It still calls into
// lastSelectedAnim, which must therefore be alive.
void ZagScene::resetSelection() {
    selection.setSize(0);
    forgetCurrentPair();
}

// Makes the selected body with the highest serial below the scene current. If there is none, the
// caller's cleared pair stays.
void ZagScene::recomputeLastSelected() {
    ZagAnim* bestAnim = nullptr;
    ZagBody* bestBody = nullptr;
    int64_t bestSerial = 0;
    forDescendants(this, [&](ZagAnim* a) {
        ZagBody* body = nullptr;
        int64_t serial = 0;
        a->latestSelectedBody(body, serial);
        if (body && serial > bestSerial) {
            bestAnim = a;
            bestBody = body;
            bestSerial = serial;
        }
    });
    if (bestAnim)
        makeCurrent(bestAnim, bestBody);
}

// Lists the bodies from b1 up to the deepest common ancestor and down to b2. Across animations, or
// where only the root is shared, both whole paths are listed, without the root.
void ZagScene::rangeBetween(ZtDArray<ZagAnimBody_t>& list, ZagAnim* a1, ZagBody* b1, ZagAnim* a2,
                            ZagBody* b2) {
    if (a1 == a2 && b1 == b2) {
        list.append({a1, b1});
        return;
    }
    const ZtDArray<ZagBody*> path1 = pathToTop(b1);
    const ZtDArray<ZagBody*> path2 = pathToTop(b2);
    int common1 = -1;  // position of the deepest common body in path1
    int common2 = -1;  // and in path2
    if (a1 == a2)
        for (int i = 0; i < path1.count && common1 < 0; ++i)
            for (int j = 0; j < path2.count; ++j)
                if (path1.items[i] == path2.items[j]) {
                    common1 = i;
                    common2 = j;
                    break;
                }
    // Paths 5, 4, 2 and 7, 2 meet at 2, so the list becomes 5, 4, 2, 7 with the meeting body
    // entered once.
    const int up = common1 < 0 ? path1.count : common1;
    for (int i = 0; i < up; ++i)
        list.append({a1, path1.items[i]});
    if (common1 >= 0)
        list.append({a1, path1.items[common1]});
    const int downFrom = common2 < 0 ? path2.count - 1 : common2 - 1;
    for (int j = downFrom; j >= 0; --j)
        list.append({a2, path2.items[j]});
}

// Selects the map's bodies, then body, which comes last so that it ends as the current one. With
// an empty map and no body the old selection stays.
void ZagScene::setSelection(const ZagAnimBodySets& map, ZagAnim* animation, ZagBody* body) {
    bool selectedBefore = false;
    for (const auto& entry : map)
        for (ZagBody* b : entry.second) {
            // Left for the end; selected here as well, it would be toggled off by the second call.
            if (b == body || !b)
                continue;
            selectBody(entry.first, b->id(), selectedBefore ? 1 : 0);
            selectedBefore = true;
        }
    if (animation && body)
        selectBody(animation, body->id(), selectedBefore ? 1 : 0);
}

void ZagScene::selectionMap(ZagAnimBodySets& map) const {
    map.clear();
    for (int i = 0; i < selection.count; ++i)
        map[selection.items[i].anim].insert(selection.items[i].body);
}
