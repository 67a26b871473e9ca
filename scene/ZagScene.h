// The scene: the root of everything the 3-D view shows. It is an animated
// model itself, but what it displays are its child animations (the scene
// view panel adds its own animated model as one). Around them it keeps a
// floor and world axes, a table of up to eight lights and the process-wide
// lighting model, shadow and fog settings, the selection of (animation,
// body) pairs with the pair selected last, and three client callbacks.
// The 3-D view derives from it and supplies the render of the passes.
//
// It owns neither its child animations nor its light table.
//
// Index of the sources:
//   ZagScene.cpp          life cycle, lights, view axes, matrices, shadows
//   ZagSceneFrames.cpp    frame navigation over the animation tree
//   ZagSceneRender.cpp    the render passes
//   ZagScenePick.cpp      picking and the selection
//   ZagSceneHitTest.cpp   the software rectangle hit tests
//   ZagSceneHighlight.cpp highlighting the selection
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "drawing/ZagGLPicker.h"
#include "scene/ZagAnim.h"
#include "scene/ZagAxes.h"
#include "scene/ZagFloor.h"
#include "scene/ZagPickAnimBody.h"
#include "scene/ZagShadowPasses.h"

#include <cstdint>
#include <ctime>

class ZagSceneLights;
class ZagVertex;
class Zag_BodyElement;
class ZgGLConfig;
class ZtPoint;

class ZagScene : public ZagAnim {
public:
    using RenderCallback = int (*)(ZagScene* scene, void* data);
    using DrawCallback = void (*)(ZagScene* scene, void* data);
    using SelectFilter = bool (*)(ZagScene* scene, ZagAnim* animation, int bodyId, void* data);
    // Clock ticks of elapsed real time and the ticks in one second.
    struct Clock {
        clock_t (*ticks)();
        long (*ticksPerSecond)();
    };

    // --- [SECTION] Life cycle (ZagScene.cpp)
    // Named "Scene", world axes hidden. The first scene of the process sets
    // up the lighting model and the default light.
    ZagScene();
    // Shares the other's child animations (see copyFrom).
    ZagScene(const ZagScene& other);
    ZagScene& operator=(const ZagScene& other);
    // Forgets the selection (the bodies keep their selected marks); the
    // light table stays.
    ~ZagScene() override;
    // The children of other added as children here (the same animations),
    // the floor's and axes' settings, the selection list and the render
    // callbacks with their data.
    void copyFrom(const ZagScene& other);

    // --- [SECTION] Lights (slots 0..7; others are refused)
    ZagSceneLights* lights() const { return lightTable; }
    ZagLight* light(int slot) const;
    int lastLightSlot() const;
    // Empties the slot and deletes its light.
    void deleteLight(int slot);
    void setLightCastsShadows(int slot, bool on);
    void setLightShowsShadowVolume(int slot, bool on);
    // Uses another table; the default light when its slot 0 is empty.
    void setLights(ZagSceneLights* table);
    void ensureDefaultLight();
    // A white directional light along +z, world-fixed, in the first empty
    // slot; returns the slot or -1 when the table is full.
    int addDefaultLight();
    // The lighting model's ambient colour, then the table's lights of that
    // world-fixed flag (without the shadow-casting ones in a shadow pass).
    void applyLighting(bool worldFixed, bool forShadowPass);

    // --- [SECTION] Frame navigation (ZagSceneFrames.cpp)
    // Stored frames are those of the whole animation tree (a default range
    // finder); -1 stands for none. The go-to forms leave the frame as it is
    // when there is no such frame.
    void goToLastFrame();
    int firstFrameNumber() const;
    // The tree's last stored frame (the scene has no frames of its own).
    int lastFrameNumber() const override;
    int currentFrameNumber() const { return currentFrame(); }
    bool isAtFirstFrame() const { return currentFrame() == firstFrameNumber(); }
    bool isAtLastFrame() const { return currentFrame() == lastFrameNumber(); }
    // One frame number back or on, or with stepStoredFrames the stored
    // frame before or after; -1 without frames or past the first or last.
    int previousFrameNumber(int frame) const;
    int nextFrameNumber(int frame) const;
    int previousFrame() const { return previousFrameNumber(currentFrame()); }
    int nextFrame() const { return nextFrameNumber(currentFrame()); }
    void goToPreviousFrame();
    void goToNextFrame();
    void setFrame(int frame) { setCurrentFrame(frame); }
    // The scene's frame at which the descendant shows its frame.
    void setFrameFromDescendant(const ZagAnim* descendant, int frame);
    // Whether the descendant's frame lies before the start (at 0 or below)
    // at any level between it and the ancestor.
    static bool isBeforeStartIn(const ZagAnim* ancestor, const ZagAnim* descendant, int frame);

    // --- [SECTION] The scene's transform in view axes (horizontal, up,
    // depth: the floor's first, up and second axes)
    void position(float& h, float& u, float& d) const;
    void setPosition(float h, float u, float d);
    // Radians about the horizontal, up and depth axes; of the two angle
    // triples of a rotation, the one whose depth angle is smaller.
    void orientation(float& h, float& u, float& d) const;
    void setOrientation(float h, float u, float d);
    // Keeps position and orientation as read in view axes, switches the
    // floor and aims the lights from the default eye's side.
    void setZUp();
    void setYUp();
    // Moves the point (in world axes) onto the depth axis.
    void centerOnAxes(const ZtPoint& point);
    // The same for a point of the scene (mapped through its transform).
    void centerAt(const ZtPoint& point);

    // --- [SECTION] Matrices (read from the current GL matrices)
    // projection x model-view x the scene's transform.
    void clipMatrix(ZtCoordSystem& out) const;
    void inverseClipMatrix(ZtCoordSystem& out) const;
    // The two ends of the line of sight through (x, y) in normalised device
    // coordinates.
    void unproject(float x, float y, ZtPoint& nearPoint, ZtPoint& farPoint) const;
    // anim's coordinates in those of the top of its tree (whose own
    // transform is left out), each level at the frame that frame of anim
    // becomes there; without a frame, at the current frames.
    static void worldMatrixOf(ZtCoordSystem& out, const ZagAnim* anim, int frame);
    static void worldMatrixOf(ZtCoordSystem& out, const ZagAnim* anim);
    // The centre of the body at anim's current frame, in the ancestor's
    // coordinates; found false when anim has no frame there.
    static void bodyPointIn(const ZagAnim* ancestor, ZtPoint& point, const ZagAnim* anim,
                            ZagBody* body, bool& found);

    // --- [SECTION] Shadows, axes and GL resources
    void setShadowMode(int mode);
    void setShadowMode(bool on) { setShadowMode(on ? 1 : 0); }
    // Builds (shadows on) or frees every shadow-casting body's shadow data.
    void updateShadowData();
    // The world axes and the local axes of every body of the children.
    void showAxes();
    void hideAxes();
    using ZagAnim::createGLResources;
    using ZagAnim::freeGLResources;
    // In the current context: the texture environment, then the display
    // lists of the whole tree; free also deletes the world axes' lists.
    void createGLResources();
    void freeGLResources();
    void createTreeGLResources();
    void freeTreeGLResources();
    bool framesValid();

    // --- [SECTION] Rendering (ZagSceneRender.cpp)
    // Pre-render callback, picker reset, renderPasses, material unbound,
    // post-render callback; its result (0 without one).
    int render(const ZgGLConfig* camera, DrawCallback drawCallback, void* clientData);
    // The view draws the passes with its camera (drawPasses).
    virtual void renderPasses(const ZgGLConfig* camera, DrawCallback drawCallback,
                              void* clientData) = 0;
    virtual bool isOrthographic() const { return false; }
    // Every pass of one frame; the GL state is left as found.
    void drawPasses(const ZgGLConfig* camera, DrawCallback drawCallback, void* clientData);
    // The additive pass of one shadow-casting light in shadow mode 1.
    void drawLitPass();

    // --- [SECTION] Picking (ZagScenePick.cpp)
    // The pairs drawn inside the window rectangle (pixels, y up, corners in
    // any order) that the filter accepts, nearest first.
    virtual void pick(ZtDArray<ZagPickAnimBody>& hits, bool includeOverlay, float x1, float y1,
                      float x2, float y2);
    // True without a filter.
    bool callSelectFilter(ZagAnim* animation, int bodyId);
    // The pair a click at (x, y) designates: the nearest hit, or, unless
    // forceNearest, the hit behind the current pair (wrapping); both null
    // when nothing is hit.
    void pickForClick(ZagAnim*& animation, ZagBody*& body, bool forceNearest, float x, float y);
    // Mode 1 toggles the nearest accepted hit; any other mode selects what
    // pickForClick designates (a click within three seconds of the last
    // one cycles), or clears the selection on empty space.
    void clickSelect(int mode, float x, float y);
    // Sorts hits with their keys between lo and hi (order 0 ascending,
    // 1 descending).
    static void sortHits(ZtDArray<float>& keys, ZtDArray<ZagPickAnimBody>& hits, int order, int lo,
                         int hi);

    // --- [SECTION] Selection (ZagScenePick.cpp)
    // Mode 0 replace, 1 toggle, 2 range from the current pair; the body
    // becomes current (except when toggled off); any other mode only makes
    // it current. The filter may refuse.
    using ZagAnim::selectBody;
    void selectBody(ZagAnim* animation, int bodyId, int mode);
    void selectOne(ZagAnim* animation, ZagBody* body);
    void deselectOne(ZagAnim* animation, ZagBody* body);
    void deselectAnimation(ZagAnim* animation);
    void dropSelectionsOf(ZagAnim* animation, bool recursive);
    // A child animation left the tree (or is going): its pairs and those
    // of its descendants go.
    void childChanged(ZagAnim* child) override;
    void clearSelection();
    // Empties the list without touching the bodies' selected marks.
    void resetSelection();
    // The latest selected body over the children becomes current.
    void recomputeLastSelected();
    // The bodies from (a1, b1) up to their deepest common ancestor and down
    // to (a2, b2), never the root body.
    static void rangeBetween(ZtDArray<ZagAnimBody_t>& list, ZagAnim* a1, ZagBody* b1, ZagAnim* a2,
                             ZagBody* b2);
    // The pairs of the map selected, (animation, body) ending current.
    void setSelection(const ZagAnimBodySets& map, ZagAnim* animation, ZagBody* body);
    void selectionMap(ZagAnimBodySets& map) const;
    void getSelection(ZtDArray<ZagAnimBody_t>& list) const { list = selection; }
    bool hasSelection() const { return selection.count > 0; }
    bool hasCurrentPair() const { return lastSelectedAnim != nullptr; }
    ZagBody* selectedBody() const { return lastSelectedBody; }
    ZagAnim* selectedAnimation() const { return lastSelectedAnim; }

    // --- [SECTION] Rectangle hit tests (ZagSceneHitTest.cpp)
    // Every face, line, box face, bone polygon and vertex of the tree that
    // keeps a part inside a screen rectangle, found in software: posed and
    // projected as drawing places it, clipped at the near plane and to the
    // rectangle. Nothing is drawn; records come in walk order.

    // A face hit. The point is in the body's own coordinates, the depth is
    // its z in normalised device coordinates (the sort key).
    struct HitFaceData_t {
        ZagAnim* animation = nullptr;
        ZagBody* body = nullptr;
        Zag_BodyElement* element = nullptr;  // null for a box face or a bone polygon
        int elementIndex = -1;               // in the body's element list; -1 as element
        ZtPoint normal;                      // face normal; (0, 0, 0) for a line
        ZtPoint point;
        float depth = -2;
        ZtDArray<ZtPoint>* polygon = nullptr;  // clipped, device coordinates; during the call only
    };
    // A vertex inside the rectangle; its depth is not checked.
    struct HitVertexData_t {
        ZagAnim* animation;
        ZagBody* body;
        ZagVertex* vertex;
        float depth;  // projected z; -2 at or behind the eye
    };
    using FaceHitCallback = void (*)(const HitFaceData_t& record, void* clientData);
    using VertexHitCallback = void (*)(const HitVertexData_t& record, void* clientData);
    // What the walk hands down (by value).
    struct HitTestParams {
        bool checkPickable = true;                     // skip animations that are not pickable
        float xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // device coordinates
        bool cullBackFaces = false;
        bool includeHighlighted = false;
        FaceHitCallback faceCallback = nullptr;      // null: no face, box or bone tests
        VertexHitCallback vertexCallback = nullptr;  // null: no vertex test
        void* clientData = nullptr;
    };
    // One body's test: the rectangle, the near plane in the body's
    // coordinates (normal into the view volume) and the full matrix from
    // body to clip coordinates.
    struct HitRegion {
        float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        ZtPoint nearPoint;
        ZtPoint nearNormal;
        bool cullBackFaces = false;
        ZtCoordSystem matrix;
    };

    // (vx0, vx1, vy0, vy1) the viewport's pixel bounds, (rx0, ry0) and
    // (rx1, ry1) two corners of the rectangle in pixels (y up), each taken
    // at its pixel's centre. Starts from the current GL projection x
    // model-view; highlighted bodies are tested only with useOverlayFlag
    // and highlightOverlay. A context must be current.
    void hitTestRect(int vx0, int vx1, int vy0, int vy1, int rx0, int ry0, int rx1, int ry1,
                     bool cullBackFaces, bool useOverlayFlag, FaceHitCallback faceCallback,
                     VertexHitCallback vertexCallback, void* clientData);
    // The same with the starting matrix given (projection x model-view).
    void hitTestRectThrough(const ZtCoordSystem& matrix, int vx0, int vx1, int vy0, int vy1,
                            int rx0, int ry0, int rx1, int ry1, bool cullBackFaces,
                            bool useOverlayFlag, FaceHitCallback faceCallback,
                            VertexHitCallback vertexCallback, void* clientData);
    // The same walk from any animation, the rectangle in device coordinates.
    static void hitTestNdc(ZagAnim* animation, bool checkPickable, bool cullBackFaces,
                           bool includeHighlighted, const ZtCoordSystem& matrix,
                           FaceHitCallback faceCallback, float xmin, float ymin, float xmax,
                           float ymax, VertexHitCallback vertexCallback, void* clientData);
    static void hitTestAnimation(ZagAnim* animation, HitTestParams params,
                                 const ZtCoordSystem& matrix);
    static void hitTestBody(ZagAnim* animation, ZagBody* body, HitTestParams params,
                            const ZtCoordSystem& matrix);
    // The tests of the body itself in the parent's matrix; the body's matrix.
    static ZtCoordSystem hitTestOneBody(ZagAnim* animation, ZagBody* body,
                                        const HitTestParams& params, const ZtCoordSystem& matrix);
    // The first piece of the polygon above the plane; false (out unchanged)
    // when nothing is above.
    static bool clipPolygonAtNearPlane(ZtDArray<ZtPoint>& out, const ZtArray<ZtPoint>& points,
                                       const ZtPoint& planePoint, const ZtPoint& planeNormal);
    // A face: never hit with a corner at or beyond the far plane, clipped at
    // the near plane, culled when it runs clockwise on the screen (with
    // cullBackFaces), then clipped to the rectangle into out.
    static bool projectAndClipFace(ZtDArray<ZtPoint>& out, ZagVertex* const* vertices, int count,
                                   const HitRegion& region);
    // A box face or bone polygon: near-plane and rectangle clips only; out
    // is empty when nothing is inside.
    static void projectAndClipPolygon(ZtDArray<ZtPoint>& out, const ZtArray<ZtPoint>& points,
                                      const HitRegion& region);
    // --- [SECTION] Highlighting the selection (ZagSceneHighlight.cpp)
    // Each selected pair's body, in list order.
    void highlightSelection();
    void unhighlightSelection();
    void highlightSelectionWithAncestors();
    void highlightSelectionWithDescendants();
    void unhighlightSelectionWithDescendants();
    void highlightSelectionMoverChains();
    void unhighlightSelectionMoverChains();
    // Every body of the current animation but the current one.
    void highlightAllButCurrent();
    static void highlightAll(ZagAnim* animation, bool recursive);
    static void unhighlightAll(ZagAnim* animation, bool recursive);
    void unhighlightChildren();
    // Only for a child animation of the scene.
    void highlightBodyOf(ZagAnim* animation, int bodyId);
    void unhighlightBodyOf(ZagAnim* animation, int bodyId);

    // --- [SECTION] Fields
    bool stepStoredFrames = true;   // previous/next move between stored frames
    bool highlightOverlay = false;  // highlighted bodies once more, translucent
    bool clickPickOverlay = false;  // the overlay flag of click picks
    int shadowMode = 0;             // 0 none; 1 lit pass per light; 2 darkening
    bool fogEnabled = false;
    uint32_t fogColor = 0;  // packed, red in the lowest byte
    float fogDensity = 0.01f;
    float shadowDarkness = 0.5f;  // alpha of the darkening in shadow mode 2
    ZagFloor floor;
    ZagAxes axes;
    int wireframeOverlayMode = 0;  // 1: a flat wireframe over the opaque pass
    int transparentBlendMode = 1;  // 1: alpha blend without depth writes; else additive
    ZagShadowPasses shadowContext;
    // The shadow code the passes call: the scene's own state unless a test
    // puts a double in its place.
    ZagShadowPasses* shadowPasses = &shadowContext;
    RenderCallback preRenderCallback = nullptr;
    void* preRenderData = nullptr;
    RenderCallback postRenderCallback = nullptr;
    void* postRenderData = nullptr;
    SelectFilter selectFilter = nullptr;
    void* selectFilterData = nullptr;
    ZagAnim* lastSelectedAnim = nullptr;  // the current pair; not owned
    ZagBody* lastSelectedBody = nullptr;
    ZtDArray<ZagAnimBody_t> selection;  // in selection order
    long lastClickTicks = 0;            // of the previous non-toggle click
    ZagSceneLights* lightTable;         // not owned
    Clock clock = {nullptr, nullptr};   // of the click cycling; null: real time

private:
    void initLighting();
    // The passes of drawPasses, in the order it calls them.
    struct FramePlan;
    void beginFrame(const FramePlan& plan, const ZgGLConfig* camera, uint16_t& projectionDepth);
    void drawOccluderPass();
    void drawLightsFloorAndAxes(const FramePlan& plan);
    void drawOpaquePass(const FramePlan& plan);
    void drawShadowPasses(const ZgGLConfig& camera);
    void drawTransparentPass(DrawCallback drawCallback, void* clientData);
    void drawAttachmentPass();
    void drawHighlightPass();
    void endFrame(const FramePlan& plan, uint16_t projectionDepth);
    // The stencil passes of one shadow-casting light in slot.
    void drawShadowsOfLight(const ZgGLConfig& camera, ZagLight& light, int slot, int64_t w,
                            int64_t h);
    // Black at shadowDarkness over every pixel whose stencil count is not 0.
    void darkenShadowedPixels(int64_t w, int64_t h);
    int selectionIndex(const ZagAnim* animation, const ZagBody* body) const;
    void forgetCurrentPair();
    void makeCurrent(ZagAnim* animation, ZagBody* body);
    void changeUpAxis(bool zUp);
    void axisOrder(int order[3]) const;
};
