// The manipulator's face pick, marker line and marker picks, and the
// rubber band with its rectangle selection, through the window double: a
// 400 x 300 viewport, the eye 10 units in front of the scene looking down
// -z with a frustum of +-1 at the near plane 1. A unit square at scene
// depth 0 spans pixels 180..220 by 135..165.
#include "scene/ZagSceneManip.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagPolygon.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneManipDouble.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using vtest::B1;
using vtest::Ctl;
using vtest::Sh;

// The double with the manipulator's own pick, and the marker and region
// callbacks written into the log.
class PickView : public vtest::ViewDouble {
public:
    // The callbacks are lambdas without captures, so they reach the view through their first
    // argument. The cast down to PickView holds because they are installed only here, on the
    // object being built.
    PickView() {
        markerPointPicked.set(
            [](ZagSceneManip* c, void*, const ZtPoint& p, bool shift) {
                auto* v = static_cast<PickView*>(c);
                v->points.push_back(p);
                v->say(shift ? "cb:point+shift" : "cb:point");
            },
            nullptr);
        markerNormalPicked.set(
            [](ZagSceneManip* c, void*, const ZtPoint& p, const ZtPoint& n, bool shift) {
                auto* v = static_cast<PickView*>(c);
                v->points.push_back(p);
                v->normals.push_back(n);
                v->say(shift ? "cb:normal+shift" : "cb:normal");
            },
            nullptr);
        markerMissed.set([](ZagSceneManip* c, void*) { say(c, "cb:missed"); }, nullptr);
        markerStarted.set([](ZagSceneManip* c, void*) { say(c, "cb:started"); }, nullptr);
        markerCleared.set([](ZagSceneManip* c, void*) { say(c, "cb:cleared"); }, nullptr);
        selectionChanged.set([](ZagSceneManip* c, void*) { say(c, "cb:selectionChanged"); },
                             nullptr);
    }
    // Lets the callbacks above log through the base pointer they receive. Declaring this overload
    // hides the inherited say, which is why the using declaration next to it is needed for the
    // calls on v.
    static void say(ZagSceneManip* c, const char* s) { static_cast<PickView*>(c)->say(s); }
    using ViewDouble::say;
    // The qualified call runs the manipulator's own pick and skips whatever ViewDouble puts in its
    // place, so the tests here exercise the real face pick.
    void pick(ZtDArray<ZagPickAnimBody>& hits, bool includeOverlay, float x0, float y0, float x1,
              float y1) override {
        ZagSceneManip::pick(hits, includeOverlay, x0, y0, x1, y1);
    }
    // The log without the context calls.
    std::string events() {
        // Takes the log and thereby empties it, so each call returns what happened since the last
        // one. Words are split at single spaces: "makeCurrent cb:point doneCurrent" comes back as
        // "cb:point".
        std::string all = take(), out;
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find(' ', start);
            // The last word has no space after it. Setting end to the length takes the rest of the
            // string, and start then lies past the end, which stops the loop.
            if (end == std::string::npos)
                end = all.size();
            const std::string word = all.substr(start, end - start);
            if (word != "makeCurrent" && word != "doneCurrent") {
                if (!out.empty())
                    out += ' ';
                out += word;
            }
            start = end + 1;
        }
        return out;
    }

    // Both lists grow with each callback until a test clears them, so clear them before counting
    // the results of a new pick.
    std::vector<ZtPoint> points;
    std::vector<ZtPoint> normals;
};

using vtest::translation;

// Window y (from the top) of a pixel row counted from the bottom.
int fromTop(int yUp) { return 299 - yUp; }

// Sets up one animation with three squares under the view. Tests place further squares with
// square(), pick through picked(), which returns bodies in the order of the hits, and read the
// selection with selectedIds().
class ZagSceneManipPickTest : public ::testing::Test {
protected:
    void SetUp() override {
        anim.setModel(&fb.model);
        // Body 1 on the left, body 5 on the right, both at depth 0; body 2
        // (under body 1) farther away behind body 1.
        left = square(fb.b1, -2, 0, 0);
        right = square(fb.b5, 2, 0, 0);
        behind = square(fb.b2, -2, 0, -5);
        view.addChild(&anim);
        // Drops the entries logged while the scene was put together, so a test's first events()
        // starts from nothing.
        view.take();
    }
    // Clears the selection while the animation is still a child of the view, then takes it out
    // before the members are destroyed.
    void TearDown() override {
        view.clearSelection();
        view.removeChild(&anim);
    }

    // The square of half-size 1 about (x, y, z), facing the eye (or away).
    ZagPolygon* square(ZagBody* body, float x, float y, float z, bool away = false) {
        // The corners run counterclockwise as seen from +z, where the eye is, which makes the face
        // point towards it. With away set they are taken in reverse, 3, 2, 1, 0, and the same
        // square shows its back.
        ZtPoint c[4] = {{x - 1, y - 1, z}, {x + 1, y - 1, z}, {x + 1, y + 1, z}, {x - 1, y + 1, z}};
        std::vector<ZagVertex*> vs;
        for (int k = 0; k < 4; ++k) {
            vs.push_back(new ZagVertex(c[away ? 3 - k : k]));
            body->vertices.append(vs.back());
        }
        auto* p = new ZagPolygon;
        p->setVertices(vs.data(), 4);
        body->addElement(p);
        return p;
    }
    std::vector<ZagBody*> picked(float x0, float y0, float x1, float y1) {
        // The list is passed in and filled by the pick. Each hit must name the fixture's
        // animation, so a body reported under the wrong animation fails here even where the body
        // itself is right.
        ZtDArray<ZagPickAnimBody> hits;
        view.pick(hits, false, x0, y0, x1, y1);
        std::vector<ZagBody*> bodies;
        for (int i = 0; i < hits.count; ++i) {
            EXPECT_EQ(hits.items[i].animation, &anim);
            bodies.push_back(hits.items[i].body);
        }
        return bodies;
    }
    std::vector<int> selectedIds() {
        std::vector<int> ids;
        // Goes through the ids of the bodies that carry squares, in rising order. The result
        // therefore does not tell in which order they were selected, and expected lists must be
        // written in rising order too.
        for (int id : {1, 2, 5})
            if (anim.isBodySelected(id))
                ids.push_back(id);
        return ids;
    }

    // The view is declared last and so destroyed first, before the animation it showed and the
    // model that the animation uses.
    vtest::FourBodyModel fb;
    ZagAnim anim;
    PickView view;
    ZagPolygon* left = nullptr;
    ZagPolygon* right = nullptr;
    ZagPolygon* behind = nullptr;
};

using Bodies = std::vector<ZagBody*>;
using Ids = std::vector<int>;

// --- The face pick

TEST_F(ZagSceneManipPickTest, FacePickGivesEachBodyOnceNearestFirst) {
    // Pixel 160 is x = -2 at depth 10 and x = -3 at depth 15.
    EXPECT_EQ(picked(158, 148, 162, 152), Bodies({fb.b1, fb.b2}));
    // A rectangle of one pixel still picks. Pixel 240 is 40 pixels right of the middle, x = 2 at
    // depth 10, the centre of body 5's square.
    EXPECT_EQ(picked(240, 150, 240, 150), Bodies({fb.b5}));
    // The middle of the window lies in the gap between the squares: body 1's ends at pixel 180 and
    // body 5's begins at 220.
    EXPECT_EQ(picked(200, 150, 200, 150), Bodies());
    // Both squares (at one depth, so in either order) and the one behind;
    // corners in any order.
    Bodies all = picked(250, 160, 140, 140);
    // Must stop the test if the size is wrong, because the next two checks read the third entry
    // and step two places from the start.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2], fb.b2);
    EXPECT_EQ(std::set<ZagBody*>(all.begin(), all.begin() + 2), std::set<ZagBody*>({fb.b1, fb.b5}));
    // A second face of body 1 nearer than the first: still one entry.
    square(fb.b1, -2, 0, 2);
    EXPECT_EQ(picked(160, 150, 160, 150), Bodies({fb.b1, fb.b2}));
    // Corners are truncated to whole pixels: pixel 219 lies left of body
    // 5's square, pixel 220 on it.
    EXPECT_EQ(picked(219.9f, 150, 219.9f, 150), Bodies());
    // The centre of pixel 219 is at x = 19.5 / 20 = 0.975, just outside the square that begins at
    // 1; that of pixel 220 is at 1.025, inside it.
    EXPECT_EQ(picked(220, 150, 220, 150), Bodies({fb.b5}));
}

TEST_F(ZagSceneManipPickTest, FacePickPassesTheSelectFilterAndTheCullingOfTheFirstChild) {
    // Refuses body 1 by its id. Body 2, hidden behind it, then comes first, so a refused body does
    // not block the ones farther away.
    view.selectFilter = [](ZagScene*, ZagAnim*, int bodyId, void*) { return bodyId != 1; };
    EXPECT_EQ(picked(160, 150, 160, 150), Bodies({fb.b2}));
    view.selectFilter = nullptr;

    // At z = 3 the eye is 7 away, and pixel 240 passes at x = 1.4, within the square's 1 to 3. The
    // ray thus crosses this back face before it reaches the front face at depth 10.
    square(fb.b5, 2, 0, 3, true);  // nearer than body 5's square, facing away
    anim.display.backFaceCulling = false;
    ZtDArray<ZagPickAnimBody> hits;
    view.pick(hits, false, 240, 150, 240, 150);
    ASSERT_EQ(hits.count, 1);
    const float withBack = hits.items[0].depth;
    anim.display.backFaceCulling = true;
    // The same list is used again and must hold one hit, not two, so a pick replaces what the list
    // contained.
    view.pick(hits, false, 240, 150, 240, 150);
    ASSERT_EQ(hits.count, 1);
    EXPECT_LT(withBack, hits.items[0].depth);  // the back face was the nearer one
}

TEST_F(ZagSceneManipPickTest, ClickSelectionPicksByFaces) {
    view.clickSelect(0, 160, 150);
    EXPECT_EQ(selectedIds(), Ids({1}));
    view.clickSelect(0, 240, 150);
    EXPECT_EQ(selectedIds(), Ids({5}));
    // The first argument 1 keeps what is selected and adds body 1, whereas 0 in the two clicks
    // before replaced the selection.
    view.clickSelect(1, 160, 150);
    EXPECT_EQ(selectedIds(), Ids({1, 5}));
}

// --- Marker picks

TEST_F(ZagSceneManipPickTest, MarkerPickReportsPointAndNormalInSceneCoordinates) {
    // The right square turned 30 degrees about the up axis by its body and
    // moved up by one by the animation.
    const float angle = 0.5235988f;
    ZtCoordSystem turn;
    turn.rotateLocalY(angle);
    turn.setTranslation(ZtPoint(0, 0, 0));
    anim.transform = translation(0, 1, 0);
    fb.b5->setRestLocal(turn);
    // Body 5's square is centred at (2, 0, 0) in its body: turned, (2 cos,
    // 0, -2 sin); the animation lifts it to y = 1.
    const ZtPoint centre(2 * std::cos(angle), 1, -2 * std::sin(angle));
    // Projects the centre to find the pixel to click. Rounding moves the click by up to half a
    // pixel, which at depth 11 is about 0.03 across and 0.04 up; the tolerance of 0.05 on the
    // picked point allows for that.
    float wx, wy;
    ASSERT_TRUE(view.projectToWindow(wx, wy, centre));
    const int px = static_cast<int>(std::lround(wx)), py = static_cast<int>(std::lround(wy));

    struct Case {
        const char* what;
        int markerKind;
        bool fromMouseMode;
        int mouseMode;
        bool shift;
        std::string log;
    };
    // Kind 0 is the line and has nothing to pick, 1 reports a point, 2 a point with its normal.
    // When the kinds come from the mouse mode, markerKind is ignored: the last row has kind 2, but
    // the mode is Tumble and nothing is reported.
    const Case cases[] = {
        {"line kind picks nothing", 0, false, 0, false, ""},
        {"point", 1, false, 0, false, "cb:point"},
        {"point with normal, Shift", 2, false, 0, true, "cb:normal+shift"},
        {"mouse mode 9", 0, true, ZagSceneManip::MarkerPointMode, false, "cb:point"},
        {"mouse mode 10", 0, true, ZagSceneManip::MarkerNormalMode, false, "cb:normal"},
        {"another mouse mode", 2, true, ZagSceneManip::Tumble, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.markerKind = c.markerKind;
        view.markerModesFromMouseMode = c.fromMouseMode;
        view.mouseMode = c.mouseMode;
        view.points.clear();
        view.normals.clear();
        view.markerPick(px, py, c.shift);
        EXPECT_EQ(view.events(), c.log);
        if (c.log.empty())
            continue;
        ASSERT_EQ(view.points.size(), 1u);
        EXPECT_NEAR(view.points[0].x, centre.x, 0.05);
        EXPECT_NEAR(view.points[0].y, centre.y, 0.05);
        EXPECT_NEAR(view.points[0].z, centre.z, 0.05);
        if (c.log.find("normal") != std::string::npos) {
            ASSERT_EQ(view.normals.size(), 1u);
            // The square faced +z, and the body's turn of 30 degrees takes that to (0.5, 0,
            // 0.866). The animation's shift must not enter, since a normal is a direction.
            EXPECT_NEAR(view.normals[0].x, std::sin(angle), 1e-4);
            EXPECT_NEAR(view.normals[0].y, 0, 1e-4);
            EXPECT_NEAR(view.normals[0].z, std::cos(angle), 1e-4);
        }
    }
    // Nothing under the pixel: no callback.
    view.markerKind = 1;
    view.markerModesFromMouseMode = false;
    // Row 250 passes 6.7 units above the centre line at depth 10, far over all the squares, so the
    // pick ends without calling anyone.
    view.markerPick(200, 250, false);
    EXPECT_EQ(view.events(), "");
    // The nearest face counts: body 1 in front of body 2.
    view.points.clear();
    // With the animation still raised by one, body 1 covers rows 150 to 180 and body 2 behind it
    // rows 150 to 170. Row 165 crosses both, and z = 0 rather than -5 shows that the front one was
    // reported.
    view.markerPick(160, 165, false);
    ASSERT_EQ(view.points.size(), 1u);
    EXPECT_NEAR(view.points[0].z, 0, 1e-3);
}

// --- The marker line

TEST_F(ZagSceneManipPickTest, MarkerLineTakesTwoClicksWithATurnBetween) {
    // Control+left press lays the line through the view centre.
    view.buttonPress(1, Ctl, 200, fromTop(150));
    // The started callback comes before the redraw. From here on ready is false, because a line is
    // waiting for its second click, and active is true, because the button that laid it is still
    // down.
    EXPECT_EQ(view.events(), "controlLeftPress cb:started redraw recordLeftPress");
    EXPECT_TRUE(view.isMarkerShown());
    EXPECT_FALSE(view.markerBuilder.ready);
    EXPECT_TRUE(view.markerBuilder.active);
    // Its release only ends the press.
    view.buttonRelease(1, Ctl | B1, 200, fromTop(150));
    // While active is set the release belongs to the click that laid the line, so it must not try
    // to find a point. Without that flag the first click would report a miss straight away, its
    // ray being the line itself.
    EXPECT_EQ(view.events(), "controlLeftRelease leftReleased");
    EXPECT_TRUE(view.isMarkerShown());
    EXPECT_FALSE(view.markerBuilder.ready);
    EXPECT_FALSE(view.markerBuilder.active);

    // A second click without turning: the rays are parallel.
    view.buttonPress(1, Ctl, 200, fromTop(150));
    // This time the press laid no line, so the release looks for the closest point. The scene has
    // not turned, the ray runs along the line, and no point exists; the line stays for another
    // try.
    view.buttonRelease(1, Ctl | B1, 200, fromTop(150));
    EXPECT_EQ(view.events(),
              "controlLeftPress recordLeftPress controlLeftRelease cb:missed redraw "
              "leftReleased");
    EXPECT_TRUE(view.isMarkerShown());
    EXPECT_TRUE(view.points.empty());

    // Turned a quarter about the up axis, the centre ray meets the line at
    // the scene's origin.
    view.setOrientation(0, 1.5707963f, 0);
    view.buttonPress(1, Ctl, 200, fromTop(150));
    view.buttonRelease(1, Ctl | B1, 200, fromTop(150));
    EXPECT_EQ(view.events(),
              "controlLeftPress recordLeftPress controlLeftRelease cb:cleared cb:point redraw "
              "leftReleased");
    ASSERT_EQ(view.points.size(), 1u);
    EXPECT_NEAR(view.points[0].x, 0, 0.1);
    EXPECT_NEAR(view.points[0].y, 0, 0.1);
    EXPECT_NEAR(view.points[0].z, 0, 0.1);
    // A point found ends the gesture: the line is taken away, which sends cleared before the point
    // is reported, and ready is true again for the next line.
    EXPECT_FALSE(view.isMarkerShown());
    EXPECT_TRUE(view.markerBuilder.ready);

    // Nothing to remove: no callback.
    view.removeMarker();
    // Cleared is sent when a line goes away. With none shown, removing is silent and asks for no
    // redraw.
    EXPECT_EQ(view.events(), "");
}

TEST_F(ZagSceneManipPickTest, MarkerGestureTable) {
    struct Case {
        const char* what;
        int markerKind;
        bool fromMouseMode;
        int mouseMode;
        bool withPointCallback;
        int modifiers;  // of the press and the release
        bool lineShown;
        bool ready;
    };
    // Ready is false exactly in the rows where a line is shown, and true where the click laid
    // none. A line needs the point callback, as without it there is nobody to tell the result, and
    // for a Control click also the line kind, set directly and not from the mouse mode.
    const Case cases[] = {
        {"Control+Shift click starts a line at the release", 0, false, 0, true, Ctl | Sh, true,
         false},
        {"Control click without the point callback", 0, false, 0, false, Ctl, false, true},
        {"Control click with markers from the mouse mode", 0, true, 0, true, Ctl, false, true},
        {"Control click in the point kind", 1, false, 0, true, Ctl, false, true},
        {"plain click in mode 8 lays the line", 0, false, ZagSceneManip::MarkerLineMode, true, 0,
         true, false},
        {"plain click in mode 8 without the point callback", 0, false,
         ZagSceneManip::MarkerLineMode, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each row, since a line left by one click would turn the next row's click
        // into a second one.
        PickView v;
        v.markerKind = c.markerKind;
        v.markerModesFromMouseMode = c.fromMouseMode;
        v.mouseMode = c.mouseMode;
        if (!c.withPointCallback)
            v.markerPointPicked.clear();
        v.buttonPress(1, c.modifiers, 200, fromTop(150));
        // The release carries B1 on top of the modifiers, as the state sent with a release still
        // counts the button as down.
        v.buttonRelease(1, c.modifiers | B1, 200, fromTop(150));
        EXPECT_EQ(v.isMarkerShown(), c.lineShown);
        EXPECT_EQ(v.markerBuilder.ready, c.ready);
        EXPECT_FALSE(v.markerBuilder.active);
        v.removeMarker();
    }
}

TEST_F(ZagSceneManipPickTest, DegenerateProjectionLaysNoLineAndPicksNoPoint) {
    ZtCoordSystem zero;
    zero.setDiagonal(0);
    view.startMarker(200, 150);
    ASSERT_TRUE(view.isMarkerShown());
    view.take();
    // The line was laid with a valid projection and the projection is spoiled afterwards, so it is
    // the second click that finds no ray. It counts as a miss and leaves the line in place.
    view.projection = zero;
    view.finishMarker(210, 150, false);
    EXPECT_EQ(view.events(), "cb:missed redraw");
    EXPECT_TRUE(view.isMarkerShown());
    view.removeMarker();
    view.take();
    // Now the first click has no ray either, so no line may appear and the end points must keep
    // finite values.
    view.startMarker(200, 150);
    EXPECT_FALSE(view.isMarkerShown());
    view.markerKind = 1;
    view.markerPick(160, 150, false);
    EXPECT_TRUE(view.points.empty());
    for (const ZtPoint& p : {view.markerBuilder.pointA, view.markerBuilder.pointB})
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(ZagSceneManipPickTest, MarkerBuilderCopiesStartUnattached) {
    view.startMarker(200, 150);
    ZagSceneManip_MarkerBuilder& shown = view.markerBuilder;
    // Values that differ from a new builder's, so the checks below can tell a copied member from a
    // default one.
    shown.color = 0x123456;
    shown.active = true;
    ASSERT_EQ(shown.anim, &view);
    ZagSceneManip_MarkerBuilder copy(shown);
    // Built first and assigned on the next line, so that the assignment operator runs; with an
    // initialiser it would be the copy constructor a second time.
    ZagSceneManip_MarkerBuilder assigned;
    assigned = shown;
    for (const ZagSceneManip_MarkerBuilder* m : {&copy, &assigned}) {
        // A copy takes over the look and the end points but not the membership in a view. If it
        // kept the pointer it would claim to belong to a view that does not list it.
        EXPECT_EQ(m->anim, nullptr);
        EXPECT_STREQ(m->name.chars(), "Marker Builder");
        EXPECT_EQ(m->color, 0x123456u);
        EXPECT_EQ(m->pointA, shown.pointA);
        EXPECT_EQ(m->pointB, shown.pointB);
        EXPECT_FALSE(m->ready);
        EXPECT_TRUE(m->active);
        EXPECT_FALSE(m->isPickable());
    }
    EXPECT_FALSE(view.hasDrawable(&copy));
}

TEST_F(ZagSceneManipPickTest, LeavingTheViewTakesTheBackgroundManipulatorOffItsHandler) {
    // Enabling puts the background manipulator on the view's handler. Leaving the view has to undo
    // both steps, the entry in the handler and the attachment of the handler itself.
    view.setBackgroundManipEnabled(true);
    ASSERT_TRUE(view.handler.contains(&view.backgroundManip));
    view.detachFromView();
    EXPECT_FALSE(view.handler.contains(&view.backgroundManip));
    EXPECT_FALSE(view.handlerAttached);
}

// --- Rubber band and rectangle selection

TEST_F(ZagSceneManipPickTest, BackgroundDragShowsTheBandPastThreePixels) {
    view.setBackgroundManipEnabled(true);
    EXPECT_TRUE(view.handlerAttached);
    ASSERT_TRUE(view.handler.contains(&view.backgroundManip));
    view.mouseMode = ZagSceneManip::SelectBody;
    struct Case {
        const char* what;
        int modifiers;
        int dx, dy;
        bool band;
        Ids selected;
    };
    // The drags start at pixel 160, where body 2 lies behind body 1. That tells the two selections
    // apart: a click takes the nearest body and gives {1}, a rectangle takes all the bodies inside
    // and gives {1, 2}.
    const Case cases[] = {
        {"a 3-pixel drag is a click", 0, 3, -3, false, {1}},
        {"a 4-pixel drag selects by rectangle", 0, 4, 0, true, {1, 2}},
        {"Alt passes no gate", vtest::Alt, 100, 20, false, {}},
        {"Control with another button passes no gate", Ctl | B1, 100, 20, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.clearSelection();
        view.rubberBand.hidden = true;
        view.handler.press(160, 150, c.modifiers);
        view.handler.drag(160 + c.dx, 150 + c.dy);
        // Read between the drag and the release, as the release hides the band again.
        EXPECT_EQ(!view.rubberBand.hidden, c.band);
        view.handler.release();
        EXPECT_TRUE(view.rubberBand.hidden);
        EXPECT_EQ(selectedIds(), c.selected);
    }
    // The band went on the overlay list once.
    EXPECT_EQ(std::count(view.overlay.begin(), view.overlay.end(), &view.rubberBand), 1);

    // A rectangle over both front squares.
    view.handler.press(150, 140, 0);
    view.handler.drag(250, 160);
    // The band's second corner follows the pointer during the drag, not just at the release.
    EXPECT_FLOAT_EQ(view.rubberBand.x1, 250);
    view.handler.release();
    EXPECT_EQ(selectedIds(), Ids({1, 2, 5}));

    // Outside the selection mode nothing happens.
    view.clearSelection();
    view.mouseMode = ZagSceneManip::Tumble;
    view.handler.press(150, 140, 0);
    view.handler.drag(250, 160);
    view.handler.release();
    EXPECT_TRUE(view.rubberBand.hidden);
    EXPECT_EQ(selectedIds(), Ids());

    view.setBackgroundManipEnabled(false);
    EXPECT_FALSE(view.handler.contains(&view.backgroundManip));
    EXPECT_FALSE(view.backgroundManip.isAttached);
    EXPECT_FALSE(view.handlerAttached);
}

TEST_F(ZagSceneManipPickTest, RegionClientGetsTheRectangleThroughItsMask) {
    view.setBackgroundManipEnabled(true);
    std::vector<std::vector<int>> released;
    // The lambda has no captures, so the list travels through the data pointer and is cast back
    // inside. The list has to outlive the gestures below.
    view.regionReleased.set(
        [](ZagSceneManip*, int x0, int y0, int x1, int y1, int modifiers, void* data) {
            static_cast<std::vector<std::vector<int>>*>(data)->push_back(
                {x0, y0, x1, y1, modifiers});
        },
        &released);
    struct Case {
        int mask;
        int modifiers;
        bool passes;
    };
    // A mask of 0 lets through a drag without modifiers and refuses one with Control. A mask of
    // one modifier asks for that one. Equality alone is not enough: in the last row mask and
    // modifiers are both Control+Shift and the drag is refused.
    const Case cases[] = {
        {0, 0, true},     {0, Ctl, false}, {Ctl, Ctl, true},
        {Ctl, Sh, false}, {Sh, Sh, true},  {Ctl | Sh, Ctl | Sh, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.modifiers);
        released.clear();
        view.regionModifierMask = c.mask;
        view.mouseMode = ZagSceneManip::Tumble;  // the mode does not matter with a client
        view.handler.press(10, 20, c.modifiers);
        view.handler.drag(30, 40);
        view.handler.release();
        if (c.passes) {
            ASSERT_EQ(released.size(), 1u);
            // The corners come as pressed and released, followed by the modifiers of the press.
            EXPECT_EQ(released[0], std::vector<int>({10, 20, 30, 40, c.modifiers}));
        } else {
            EXPECT_TRUE(released.empty());
        }
        EXPECT_EQ(selectedIds(), Ids());
    }
    view.setBackgroundManipEnabled(false);
}

TEST_F(ZagSceneManipPickTest, RegionSelectByModifiers) {
    struct Case {
        const char* what;
        Ids before;
        int x0, y0, x1, y1;
        int modifiers;
        Ids after;
        bool reported;
    };
    // Pixels 230 to 250 hold body 5 alone, 150 to 250 all three bodies, and 0 to 20 none. The row
    // from 240 to 242 is 2 pixels wide and counts as a click. The last column is false where the
    // selection ends as it began: adding body 5 when it is selected, or removing it when it is
    // not.
    const Case cases[] = {
        {"replace", {2}, 230, 140, 250, 160, 0, {5}, true},
        {"replace with nothing inside", {2}, 0, 0, 20, 20, 0, {}, true},
        {"nothing inside, nothing selected", {}, 0, 0, 20, 20, 0, {}, false},
        {"Shift adds", {1}, 150, 140, 250, 160, Sh, {1, 2, 5}, true},
        {"Shift over what is selected", {5}, 230, 140, 250, 160, Sh, {5}, false},
        {"Control removes", {1, 5}, 230, 140, 250, 160, Ctl, {1}, true},
        {"Control over what is not selected", {1}, 230, 140, 250, 160, Ctl, {1}, false},
        {"a click replaces", {1}, 240, 150, 242, 152, 0, {5}, true},
        {"a Shift click selects a range", {}, 240, 150, 240, 150, Sh, {5}, true},
        {"a Control click toggles", {5}, 240, 150, 240, 150, Ctl, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.clearSelection();
        for (int id : c.before)
            view.selectBody(&anim, id, 1);
        // Clearing and selecting above may log events of their own; they are thrown away so that
        // the check sees those of regionSelect.
        view.take();
        view.regionSelect(c.x0, c.y0, c.x1, c.y1, c.modifiers);
        EXPECT_EQ(selectedIds(), c.after);
        // The redraw comes in all the cases, since the band has to vanish from the screen, but the
        // callback comes first and only if the selection changed.
        EXPECT_EQ(view.events(), c.reported ? "cb:selectionChanged redraw" : "redraw");
    }
}

}  // namespace
