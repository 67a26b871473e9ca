// The manipulator's picks beyond the scene's click select: the pick by
// faces that replaces the scene's own, the marker line and marker picks,
// and the rubber band of the background manipulator with the rectangle
// selection it ends in.
#include "scene/ZagSceneManip.h"

#include "drawing/ZagBody.h"
#include "graphics/ZgManipHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Compared with the whole modifier value, so Control and Shift held together match neither
// constant.
constexpr int ControlOnly = ZagSceneManip::ControlHeld;
constexpr int ShiftOnly = ZagSceneManip::ShiftHeld;
// A drag no longer than this on both axes is a click.
constexpr int ClickSlop = 3;

// Keeps infinite or NaN coordinates from degenerate rays and matrices away from the marker
// callbacks.
bool isFinite(const ZtPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The axes are tested apart: from (10, 10), a release at (13, 7) is still a click, while (14, 10)
// is a drag.
bool isClick(int x0, int y0, int x1, int y1) {
    return std::abs(x0 - x1) <= ClickSlop && std::abs(y0 - y1) <= ClickSlop;
}

// Collects a copy of each face hit; its polygon lives only during the call.
void appendFaceHit(const ZagScene::HitFaceData_t& record, void* data) {
    // data must be the ZagSceneManip that was passed as clientData, because the hit goes straight
    // into its faceHits.
    ZagScene::HitFaceData_t copy = record;
    copy.polygon = nullptr;
    static_cast<ZagSceneManip*>(data)->faceHits.append(copy);
}

// Nearest first; the stable sort leaves faces of equal depth in the order they were hit.
void sortByDepth(ZtDArray<ZagScene::HitFaceData_t>& hits) {
    std::stable_sort(hits.items, hits.items + hits.count,
                     [](const ZagScene::HitFaceData_t& a, const ZagScene::HitFaceData_t& b) {
                         return a.depth < b.depth;
                     });
}

// Only no modifiers, Control alone or Shift alone; with a region client the
// two keys only when its mask lets them through, without one only in the
// rectangle-selection mode.
bool regionGesturePasses(const ZagSceneManip& m, int modifiers) {
    if (modifiers != 0 && modifiers != ControlOnly && modifiers != ShiftOnly)
        return false;
    // An unmodified gesture passes whatever the mask is. With only ShiftHeld in the mask, a Shift
    // drag passes and a Control drag is dropped.
    if (m.regionReleased)
        return modifiers == 0 || (modifiers & m.regionModifierMask) != 0;
    return m.mouseMode == ZagSceneManip::SelectBody;
}

void backgroundDrag(ZgBkgManip* bkg, int, int, void* data) {
    auto* m = static_cast<ZagSceneManip*>(data);
    // The modifiers are tested on every drag event, so a key that does not pass stops the band
    // from following the pointer.
    if (!regionGesturePasses(*m, bkg->modifiers))
        return;
    m->updateRubberBand(bkg->pressX, bkg->pressY, bkg->currentX, bkg->currentY);
    m->notifyAndRedraw();
}

void backgroundRelease(ZgBkgManip* bkg, int, int, void* data) {
    auto* m = static_cast<ZagSceneManip*>(data);
    if (!regionGesturePasses(*m, bkg->modifiers))
        return;
    // Hidden before the client or regionSelect runs, so that a redraw they ask for finds the band
    // already off.
    m->rubberBand.hidden = true;
    // A region client replaces the built-in selection altogether. It gets the press and current
    // corners as they are, not sorted into minimum and maximum.
    if (m->regionReleased)
        m->regionReleased.fn(m->client, bkg->pressX, bkg->pressY, bkg->currentX, bkg->currentY,
                             bkg->modifiers, m->regionReleased.data);
    else
        m->regionSelect(bkg->pressX, bkg->pressY, bkg->currentX, bkg->currentY, bkg->modifiers);
}

}  // namespace

// --- Face picks

void ZagSceneManip::pickFacesInRegion(int x0, int y0, int x1, int y1, bool cullBackFaces,
                                      bool useOverlayFlag, FaceHitCallback faceCallback,
                                      VertexHitCallback vertexCallback, void* clientData) {
    // The context is bound before the viewport and matrices are read. regionPick makes the same
    // pair of calls around pick, so these calls nest.
    makeCurrent();
    int vx0, vx1, vy0, vy1;
    viewportBounds(vx0, vx1, vy0, vy1);
    ZtCoordSystem modelview, projection, matrix;
    viewMatrices(modelview, projection);
    // Concatenates in the order of use: a point goes through modelview first, then projection.
    matrix.setConcatenation(modelview, projection);
    hitTestRectThrough(matrix, vx0, vx1, vy0, vy1, x0, y0, x1, y1, cullBackFaces, useOverlayFlag,
                       faceCallback, vertexCallback, clientData);
    doneCurrent();
}

// Gathers face hits, merges them into one entry per animation and body, filters those and sorts
// them nearest first. The corners are truncated to whole pixels.
void ZagSceneManip::pick(ZtDArray<ZagPickAnimBody>& hits, bool includeOverlay, float x0, float y0,
                         float x1, float y1) {
    // faceHits is shared with markerPick, so the hits of an earlier pick must go first.
    faceHits.setSize(0);
    // The first child decides the back-face culling for the whole pick; the manipulator's own
    // setting counts only when it has no children.
    const ZagAnim* culling = children.empty() ? this : children.front();
    pickFacesInRegion(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                      static_cast<int>(y1), culling->display.backFaceCulling, includeOverlay,
                      appendFaceHit, nullptr, this);
    // One entry per pair, in first-seen order, with its nearest depth.
    ZtDArray<ZagPickAnimBody> pairs;
    // A linear search finds the pair. Hits A at 0.6, B at 0.4 and A at 0.3 end as A at 0.3
    // followed by B at 0.4.
    for (int i = 0; i < faceHits.count; ++i) {
        const HitFaceData_t& h = faceHits.items[i];
        int k = 0;
        while (k < pairs.count &&
               (pairs.items[k].animation != h.animation || pairs.items[k].body != h.body))
            ++k;
        if (k == pairs.count)
            pairs.append(ZagPickAnimBody{h.animation, h.body, h.depth});
        else if (h.depth < pairs.items[k].depth)
            pairs.items[k].depth = h.depth;
    }
    ZtDArray<ZagPickAnimBody> kept;
    ZtDArray<float> keys;
    for (int i = 0; i < pairs.count; ++i) {
        const ZagPickAnimBody& p = pairs.items[i];
        // The filter is asked once per pair rather than once per face, with -1 standing for a hit
        // without a body.
        if (!callSelectFilter(p.animation, p.body ? p.body->id() : -1))
            continue;
        kept.append(p);
        // Sort order 1 puts large keys first, so depths 0.3 and 0.4 become keys 0.7 and 0.6 and
        // the nearer pair leads.
        keys.append(1 - p.depth);
    }
    // With nothing kept the upper bound is -1 and sortHits returns at once.
    sortHits(keys, kept, 1, 0, kept.count - 1);
    hits = kept;
}

// --- Markers

bool ZagSceneManip::isMarkerShown() const { return hasDrawable(&markerBuilder); }

// Lays the line along the view ray through the pixel. An earlier line is removed first, so its
// markerCleared call comes before markerStarted, and it is gone even when the pixel yields no ray.
void ZagSceneManip::startMarker(int x, int y) {
    removeMarker();
    ZtPoint nearPoint, farPoint;
    if (!pixelRay(nearPoint, farPoint, x, y))
        return;
    markerBuilder.pointA = nearPoint;
    markerBuilder.pointB = farPoint;
    // Opens the line for finishMarker, which ignores clicks while ready is true.
    markerBuilder.ready = false;
    markerBuilder.color = 0xffffff;
    addDrawable(&markerBuilder);
    if (markerStarted)
        markerStarted.fn(client, markerStarted.data);
    notifyAndRedraw();
}

// Ends the line begun by startMarker at its point closest to the ray through this pixel. The view
// has to be turned in between, or the two rays do not cross at a usable angle.
void ZagSceneManip::finishMarker(int x, int y, bool shift) {
    if (markerBuilder.ready)
        return;
    ZtPoint p;
    if (!closestPointOnLine(p, x, y, markerBuilder.pointA, markerBuilder.pointB) || !isFinite(p)) {
        // Parallel rays: the line stays for another try.
        if (markerMissed)
            markerMissed.fn(client, markerMissed.data);
        notifyAndRedraw();
        return;
    }
    // p is a local copy, so it outlives the reset of the end points. The client hears
    // markerCleared before markerPointPicked.
    removeMarker();
    if (markerPointPicked)
        markerPointPicked.fn(client, markerPointPicked.data, p, shift);
    notifyAndRedraw();
}

// Does nothing when no line is attached, so repeated calls do not repeat markerCleared.
void ZagSceneManip::removeMarker() {
    if (!hasDrawable(&markerBuilder))
        return;
    removeDrawable(&markerBuilder);
    markerBuilder.pointA = ZtPoint();
    markerBuilder.pointB = ZtPoint();
    markerBuilder.color = 0xffffff;
    markerBuilder.ready = true;
    markerBuilder.active = false;
    if (markerCleared)
        markerCleared.fn(client, markerCleared.data);
}

// Picks a single pixel with back faces always culled, then reports the nearest face's point, with
// or without its normal, in scene coordinates.
void ZagSceneManip::markerPick(int x, int y, bool shift) {
    faceHits.setSize(0);
    pickFacesInRegion(x, y, x, y, true, highlightOverlay, appendFaceHit, nullptr, this);
    if (faceHits.count == 0)
        return;
    sortByDepth(faceHits);
    // Refers into faceHits, so it holds only until the next pick empties that list.
    const HitFaceData_t& h = faceHits.items[0];
    int kind = 0;  // 1 point, 2 point with normal
    // The kind comes from the mouse mode or from markerKind, never from both; any other value
    // gives 0 and the pick reports nothing.
    if (markerModesFromMouseMode)
        kind = mouseMode == MarkerPointMode ? 1 : (mouseMode == MarkerNormalMode ? 2 : 0);
    else
        kind = markerKind == 1 || markerKind == 2 ? markerKind : 0;
    if (kind == 0)
        return;
    // The body's frame in its animation, then the animation in the scene.
    ZtCoordSystem bodyInAnim, animInScene, m;
    h.animation->currentBodyRootMatrix(bodyInAnim, h.body);
    ZagAnim::relativeCurrentMatrix(this, animInScene, h.animation);
    // The order matters: the hit point goes from body to animation first, then from animation to
    // scene.
    m.setConcatenation(bodyInAnim, animInScene);
    ZtPoint point;
    ZtCoordSystem::transformPoint(point, h.point, m);
    if (!isFinite(point))
        return;
    if (kind == 1) {
        if (markerPointPicked)
            markerPointPicked.fn(client, markerPointPicked.data, point, shift);
        return;
    }
    if (!markerNormalPicked)
        return;
    ZtMatrix3 rotation;
    // A normal is a direction, so it takes the rotation alone; the translation would bend it.
    m.getRotation(rotation);
    ZtPoint normal = h.normal;
    normal *= rotation;
    if (isFinite(normal))
        markerNormalPicked.fn(client, markerNormalPicked.data, point, normal, shift);
}

// --- The rubber band and rectangle selection

void ZagSceneManip::updateRubberBand(int x0, int y0, int x1, int y1) {
    // A press x of -1 leaves a hidden band untouched.
    if (x0 == -1 && rubberBand.hidden)
        return;
    // The band appears once the drag leaves the click range: from x 100 it stays hidden at 103 and
    // shows at 104. After that it stays on, even if the pointer comes back.
    if (rubberBand.hidden && !isClick(x0, y0, x1, y1)) {
        showRubberBandOverlay();
        rubberBand.hidden = false;
    }
    rubberBand.x0 = static_cast<float>(x0);
    rubberBand.y0 = static_cast<float>(y0);
    rubberBand.x1 = static_cast<float>(x1);
    rubberBand.y1 = static_cast<float>(y1);
    requestRedraw();
}

void ZagSceneManip::showRubberBandOverlay() {
    // Hiding the band leaves it attached, so this flag keeps a later drag from adding it a second
    // time.
    if (rubberBand.inOverlay)
        return;
    addOverlayDrawable(&rubberBand);
    rubberBand.inOverlay = true;
}

void ZagSceneManip::regionPick(ZtDArray<ZagPickAnimBody>& hits, int x0, int y0, int x1, int y1) {
    makeCurrent();
    // The drag may run in any direction, so the corners are sorted here.
    pick(hits, true, static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(y0, y1)),
         static_cast<float>(std::max(x0, x1)), static_cast<float>(std::max(y0, y1)));
    doneCurrent();
}

void ZagSceneManip::regionPickCurrent(ZtDArray<ZagPickAnimBody>& hits) {
    regionPick(hits, backgroundManip.pressX, backgroundManip.pressY, backgroundManip.currentX,
               backgroundManip.currentY);
}

// Ends a rectangle gesture: a drag within the click range becomes a click select at the press
// point, anything longer works on all bodies the rectangle hits.
void ZagSceneManip::regionSelect(int x0, int y0, int x1, int y1, int modifiers) {
    if (isClick(x0, y0, x1, y1)) {
        // The modes of ZagScene::clickSelect: 0 replaces, 1 toggles, 2 extends a range.
        const int mode = modifiers == 0 ? 0 : (modifiers == ShiftOnly ? 2 : 1);
        makeCurrent();
        clickSelect(mode, static_cast<float>(x0), static_cast<float>(y0));
        doneCurrent();
        // A click notifies the client even when the selection came out the same; the rectangle
        // branch below tracks changes first.
        if (selectionChanged)
            selectionChanged.fn(client, selectionChanged.data);
        requestRedraw();
        return;
    }
    ZtDArray<ZagPickAnimBody> hits;
    regionPick(hits, x0, y0, x1, y1);
    bool changed = false;
    if (modifiers == 0) {
        if (hasSelection()) {
            clearSelection();
            changed = true;
        }
        for (int i = 0; i < hits.count; ++i) {
            const ZagPickAnimBody& h = hits.items[i];
            // The first hit replaces the selection and the rest are toggled on. That works because
            // pick returns each pair once; a repeated pair would be switched off again.
            selectBody(h.animation, h.body->id(), i == 0 ? 0 : 1);
            changed = true;
        }
    } else {
        // Shift adds what is not selected yet, any other key removes what is.
        const bool adding = modifiers == ShiftOnly;
        for (int i = 0; i < hits.count; ++i) {
            const ZagPickAnimBody& h = hits.items[i];
            // Skips bodies already in the wanted state, so the toggle below can only move the
            // others the right way.
            if (h.animation->isBodySelected(h.body->id()) == adding)
                continue;
            selectBody(h.animation, h.body->id(), 1);
            changed = true;
        }
    }
    if (changed && selectionChanged)
        selectionChanged.fn(client, selectionChanged.data);
    requestRedraw();
}

void ZagSceneManip::regionSelectCurrent(int modifiers) {
    rubberBand.hidden = true;
    regionSelect(backgroundManip.pressX, backgroundManip.pressY, backgroundManip.currentX,
                 backgroundManip.currentY, modifiers);
}

void ZagSceneManip::setBackgroundManipEnabled(bool on) {
    if (on) {
        // Comes before manipHandler is asked, so that there is a handler to add the manipulator
        // to.
        attachManipHandler();
        backgroundManip.dragCallback = backgroundDrag;
        backgroundManip.dragData = this;
        backgroundManip.releaseCallback = backgroundRelease;
        backgroundManip.releaseData = this;
        ZgManipHandler* handler = manipHandler();
        if (handler && !handler->contains(&backgroundManip))
            handler->add(&backgroundManip);
        return;
    }
    ZgManipHandler* handler = manipHandler();
    // The manipulator leaves the handler before the handler itself is detached.
    if (backgroundManip.isAttached && handler && handler->contains(&backgroundManip))
        handler->remove(&backgroundManip);
    detachManipHandler();
}
