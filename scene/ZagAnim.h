// The animated model: a drawable that shows one graphic model (ZagModel)
// posed by a mapping document's body maps and a frame set of sysvar values
// at a current frame number. It keeps one entry per body of the model
// (display overrides, selection marks, attached drawables and children), a
// palette of eight materials, the slider bindings of the mapping, an index
// from frame numbers to stored frames, and child animations attached to the
// whole animation or to one of its bodies. The scene derives from it.
//
// It owns none of what it is handed: model, mapping, frame set, drawables
// and child animations stay the caller's. Destroying an animation detaches
// its drawables and frees its children of their parent; a drawable or child
// destroyed first leaves every list it was in.
//
// Index of the sources:
//   ZagAnim.cpp          life cycle, model, body maps, GL resources
//   ZagAnimBodyTable.cpp the per-body entries and the body edits
//   ZagAnimTree.cpp      attached drawables, children and the tree walks
//   ZagAnimFrames.cpp    frame index and frame numbers
//   ZagAnimFrameSearch.cpp stored frames over the tree
//   ZagAnimSliders.cpp   sliders and material texture frames
//   ZagAnimDraw.cpp      posing, the draw passes and the tree walks
//   ZagAnimQueries.cpp   posed geometry of one body
//   ZagAnimDisplay.cpp   display switches, selection marks and alpha
//   ZagAnimFirstFrame.cpp going to the first stored frame of the tree
//   ZagAnimHighlight.cpp highlight sets and the body lists they use
//   ZagAnimBodyBounds.cpp bodies of several animations in one space
//   ZagAnimCoords.cpp    body frames and coordinates, the animation's transform
//   ZagAnimMotionEdit.cpp body motion editing, solved back into the frames
//   ZagAnimMovers.cpp    movable bodies and root-motion transforms
//   ZagAnimTreeMotion.cpp motion editing over the animation tree
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtList.h"
#include "bodymap/ZaSysVarLocks.h"
#include "drawing/ZagGLPicker.h"
#include "drawing/ZagSliderGroup.h"
#include "scene/ZagAnimBodyData.h"
#include "scene/ZagDrawable.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <vector>

class ZaFrame;
class ZaLockableMapping;
class ZaMapping;
class ZaMotion;
class ZaMotionGroup;
class ZtInterpCurve;
class ZagBody;
struct ZagDrawContext;
struct ZagMotionEditRecord;
class ZagMaterial;
class ZagModel;
class ZagVertex;

// The axes along which a root-motion offset may move (the others stay
// still); all three by default.
struct ZagAxisMask {
    bool x = true;
    bool y = true;
    bool z = true;
};

class ZagAnim : public ZagDrawable, public ZagPickOwner {
public:
    static constexpr uint64_t kMagic = 9991764;
    static constexpr float MinFrameRate = 0.001f;

    // The selection look shared by every animation.
    static int selectionStyle;                     // 0 selection box, 1 selection material
    static ZagMaterial* currentSelectionMaterial;  // not owned
    static ZagMaterial* selectionMaterial;         // not owned
    static uint32_t currentSelectionBoxColour;     // packed 0x00FFFF
    static uint32_t selectionBoxColour;            // packed 0xFFFFFF

    // --- [SECTION] Life cycle (ZagAnim.cpp)
    // Named "Animation", nothing to show.
    ZagAnim();
    // The model, mapping, frame set and user value; sliders set up and, with
    // a model, the body table built. Neither palette nor frame index.
    ZagAnim(ZagModel* model, ZaLockableMapping* bodyMaps, ZaMotion* frames, int64_t userValue);
    // Shares model, mapping and frames, keeps the parent attachment and a few
    // looks; no per-body entries, children or drawables.
    ZagAnim(const ZagAnim& other);
    ZagAnim& operator=(const ZagAnim&) = delete;
    ~ZagAnim() override;

    // Compiles the override material when it has no list, then one plain
    // opaque pass (drawFull).
    void draw(bool pushMatrix) override;
    bool isPickable() const override { return pickable; }

    // --- [SECTION] Model, body maps and frames
    // Rebuilds the body table; creates the palette the first time a model
    // comes; sets up the sliders.
    virtual void setModel(ZagModel* model);
    // Rebuilds the body-map table (null: empty) and sets up the sliders.
    virtual void setBodyMaps(ZaLockableMapping* bodyMaps);
    void setFrames(ZaMotion* frames);
    ZagModel* model() const { return model_; }
    ZaLockableMapping* bodyMaps() const { return bodyMaps_; }
    virtual ZaMotion* frames() const { return frames_; }
    // The body map of an id with the mapping's locks; empty past the table.
    ZaWritableBodyMapWrapper bodyMapFor(int bodyId) const;
    virtual void setUserValue(int64_t value) { userValue_ = value; }
    int64_t userValue() const { return userValue_; }

    // --- [SECTION] GL resources (a context must be current)
    virtual void createGLResources(bool recursive);
    virtual void freeGLResources(bool recursive);
    // The model's materials (and with recursive every child's) are alive.
    bool materialsValid(bool recursive) const;
    bool framesValid() const;
    // Passes the change up to the parent; the scene acts on it.
    virtual void childChanged(ZagAnim* child);

    // --- [SECTION] Body table (ZagAnimBodyTable.cpp)
    // Fresh default entries for the model's bodies; every mark is lost.
    virtual void rebuildBodyTable();
    // The same, keeping the entries of the ids that still have a body.
    void syncBodyTable();
    // Body edits through the model, the entries kept.
    void deleteBody(int bodyId);
    ZagBody* addBody(ZagBody* parent, int bodyId);
    // Also renumbers the drawables attached to the old id.
    void changeBodyId(int oldId, int newId);
    // Looks, model, mapping, frames and current frame of the other; own
    // attachment reset, body table rebuilt.
    void copyStateFrom(const ZagAnim& other);
    // The entry of a body id; null for an id without one.
    ZagAnimBodyData_t* bodyEntry(int bodyId);
    const ZagAnimBodyData_t* bodyEntry(int bodyId) const;

    // --- [SECTION] Posing and drawing (ZagAnimDraw.cpp; a context current)
    // The body's animated local transform for the frame; false (out
    // untouched) without body maps, frame set, frame or body map.
    bool poseMatrix(ZtCoordSystem& out, const ZagBody* body, const ZaFrame* frame) const;
    // Poses the body and its subtree (identity where there is no map).
    void poseBodies(ZagBody* body, const ZaFrame* frame);
    // m = m x the body map's transform for the frame.
    static void applyBodyMap(ZtCoordSystem& m, const ZaFrame& frame,
                             const ZaWritableBodyMapWrapper& ref);
    static void bodyMapTransform(ZtCoordSystem& out, const ZaFrame& frame,
                                 const ZaWritableBodyMapWrapper& ref);
    // The transform multiplied onto the current GL matrix.
    static void multiplyBodyMap(const ZaFrame& frame, const ZaWritableBodyMapWrapper& ref);
    // Through the mapping's own index; identity without a body map.
    static void localTransform(ZtCoordSystem& out, const ZaFrame& frame, const ZaMapping& mapping,
                               const ZagBody* body);
    // The animation's own transform split (ZagDecomposeMatrix).
    void decomposeTransform(float translation[3], float angles[3], ZtPoint& scales) const;
    // Poses from the root, applies the sliders, then every body's effects.
    void evaluateAllEffects(const ZaFrame* frame);

    // --- Posed geometry of one body (ZagAnimQueries.cpp). Each poses the
    // whole model first; a null frame means the rest pose. The flex matrix
    // is the body's animated local transform when the frame gives one.
    // The effect records [start, start + count) of the body evaluated.
    void evaluateBodyEffects(ZagBody* body, const ZaFrame* frame, int start, int count);
    void evaluateAllBodyEffects(ZagBody* body, const ZaFrame* frame);
    // The vertex nearest to p after the body's effects (the first of equal
    // ones); null for a body without vertices.
    ZagVertex* nearestVertex(const ZtPoint& p, ZagBody* body, const ZaFrame* frame);
    // The nearest triangle of the body's faces to p (effects evaluated only
    // with a frame), the weights of the closest point in it and the side of
    // p along its normal. A body without faces: null corners, weights and
    // side 0.
    void closestPointWeights(ZagVertex* triangle[3], ZtPoint& weights, float& side,
                             const ZtPoint& p, ZagBody* body, const ZaFrame* frame);
    // The point the weights give in the triangle's current positions
    // (effects evaluated only with a frame); a null corner adds nothing.
    void pointFromWeights(ZtPoint& out, ZagBody* body, const ZaFrame* frame,
                          ZagVertex* const triangle[3], const ZtPoint& weights);
    // The position of effect record `index` once that record alone is
    // evaluated; false (out untouched) for an index without a record.
    bool effectVertexPosition(ZtPoint& out, const ZaFrame* frame, ZagBody* body, int index);

    // Stores the frame number, then a plain opaque pass (drawAtFrame first
    // compiles the override material as draw does).
    void drawAtFrame(bool pushMatrix, int frame);
    void drawFrame(bool pushMatrix, int frame);
    // One pass over the bodies and, in the plain opaque pass, the drawables.
    virtual void drawFull(bool pushMatrix, bool transparentPass, bool occluderPass,
                          bool highlightPass);
    // Before each body: its overrides and selection look; true with the
    // animated transform in matrix (already multiplied onto GL's).
    virtual bool drawBody(ZagBody* body, ZagDrawContext& context, ZtCoordSystem& matrix);
    // After each body: its drawables, the animation's GL state restored
    // after each.
    virtual void drawBodyDrawables(ZagBody* body, ZagDrawContext& context, bool hasChildren);
    virtual void drawAllBodyAttachments(bool pushMatrix);
    bool hasAttachmentsToDraw(bool recursive) const;
    // The walks over this animation and its children for each pass.
    void drawOccluders(bool pushMatrix);
    void drawHighlighted(bool pushMatrix);
    void drawBodiesOnly(bool pushMatrix);
    void drawTransparent(bool pushMatrix);
    void drawOpaque(bool pushMatrix) { drawFull(pushMatrix, false, false, false); }
    void drawTransparentOnly(bool pushMatrix) { drawFull(pushMatrix, true, false, false); }
    bool hasOccluders() const;
    bool needsTransparentPass() const;

    // --- [SECTION] Display switches, marks and alpha (ZagAnimDisplay.cpp)
    // Each sets its field here and, with recursive, in every descendant.
    void setSkinShown(bool on, bool recursive);
    void setBonesShown(bool on, bool recursive);
    void setWireframe(bool on, bool recursive);
    void setRecomputeNormals(bool on, bool recursive);
    void setBackFaceCulling(bool on, bool recursive);
    void setBonesInAttachmentPass(bool on, bool recursive);
    void setOverlayPass(bool on, bool recursive);
    void setDisplayMode(int mode, bool recursive);
    void setTwoSidedLighting(bool on, bool recursive);
    void setFlatShading(int on, bool recursive);
    // Off also returns every effect vertex of the model to its base.
    void setVertexEffects(bool on, bool recursive);
    // Always over the whole subtree.
    void setAxesLabels(bool on);
    void setHighlightedAxesShown(bool on);
    void setAxesSizePercent(float percent);
    void setAllBodyAxesShown(bool on);
    void setDisplaySettings(const ZagDisplaySettings& s, bool recursive);
    // With recursive also the body's descendants in the model.
    void setBodyDisplaySettings(int bodyId, const ZagDisplaySettings& s, bool recursive);
    void clearBodyOverrides(bool recursive);

    virtual void highlightBody(int bodyId);
    virtual void unhighlightBody(int bodyId);
    // Every entry through the virtual operations; allHighlighted kept.
    void highlightAllBodies(bool recursive);
    void unhighlightAllBodies(bool recursive);
    void highlightedBodyIds(ZtList<int>& out) const;
    void setBodyAxesShown(int bodyId, bool on);
    bool isBodyAxesShown(const ZagBody* body) const;
    int bodyAxesShownCount() const;
    // Selection with a process-wide serial, from 1 on.
    void selectBody(int bodyId);
    void deselectBody(int bodyId);
    bool isBodySelected(int bodyId) const;
    static void setEntrySelected(ZagAnimBodyData_t& entry, bool on);
    void makeBodyCurrent(int bodyId);
    void clearCurrentBody();
    bool isBodyCurrent(int bodyId) const;
    bool anyBodySelected() const;
    int selectedBodyCount() const;
    void latestSelectedBody(ZagBody*& body, int64_t& serial) const;
    ZagBody* activeSelectedBody() const;
    bool hasActiveSelectedBody() const { return activeSelectedBody() != nullptr; }
    // The shadow filter: false for occluders-only animations, highlighted
    // bodies and bodies drawn as wireframe.
    bool castsShadow(int bodyId) const;
    bool anyBodyHasDrawables() const;
    bool anyBodyHasChildren() const;
    int bodyChildCount() const;

    // The override material tints the palette (null removes the tint).
    void setOverrideMaterial(ZagMaterial* m, bool recursive);
    // Every reference to the material goes (before it is deleted).
    void forgetMaterial(const ZagMaterial* m, bool recursive);
    bool paletteCompiled() const;
    bool hasSkin() const;
    bool hasBones() const;
    bool anyLightOn() const;
    void enableLights();

    // Alpha over the model, the selection, override and palette materials;
    // true when anything changed.
    virtual bool setAlpha(bool recursive, float alpha);
    virtual bool clearAlpha(bool recursive);
    bool applyAlpha(float alpha, bool recursive);
    bool removeAlpha(bool recursive);
    void reapplyAlpha(bool recursive);
    virtual bool hasAlpha() const { return alpha_ != -1; }
    virtual float alpha() const { return alpha_; }
    virtual bool isTransparent(bool includeChildren) const;

    // --- [SECTION] Bodies of several animations in this one's space
    // (ZagAnimBodyBounds.cpp). One matrix and one validity flag per pair, in
    // pair order; an invalid pair keeps the identity. A pair is invalid when
    // its animation has no model, does not lie under root (or under the top
    // of this animation's tree) or has no frame to pose at, and when its
    // body is null or not of that animation's model.
    // At frame of root's numbering, each animation at its own number.
    void bodyMatricesAtFrame(ZtArray<ZtCoordSystem>& matrices, ZtDArray<bool>& valid,
                             const ZtArray<ZagAnimBody_t>& pairs, ZagAnim* root, int frame);
    // Each animation at its current frame.
    void bodyMatrices(ZtArray<ZtCoordSystem>& matrices, ZtDArray<bool>& valid,
                      const ZtArray<ZagAnimBody_t>& pairs);
    // The 8 corners of each valid pair's box (-1..1 for a body without skin
    // and bones), in pair order.
    void bodyBoxCornersAtFrame(ZtArray<ZtPoint>& corners, const ZtArray<ZagAnimBody_t>& pairs,
                               ZagAnim* root, int frame);
    void bodyBoxCorners(ZtArray<ZtPoint>& corners, const ZtArray<ZagAnimBody_t>& pairs);
    // The 8 corners of the axis-aligned box around all those corners; false
    // when there are none.
    bool bodiesBoxAtFrame(ZtArray<ZtPoint>& box, const ZtArray<ZagAnimBody_t>& pairs, ZagAnim* root,
                          int frame);

    // --- [SECTION] Highlight sets (ZagAnimHighlight.cpp)
    // Every flag changes through highlightBody / unhighlightBody. The set
    // operations end with updateAllHighlighted; the single-body adds and
    // removes update it too; the plain list operations do not.
    bool isBodyHighlighted(int bodyId) const;
    // With recursive, also asks the child animations.
    bool isAnyBodyHighlighted(bool recursive) const;
    int numHighlightedBodies() const;
    int numHighlightedBodiesInTree() const;
    // The model bodies of the selected entries in entry order.
    void selectedBodies(ZtArray<ZagBody*>& out) const;
    void addHighlight(int bodyId);
    void removeHighlight(int bodyId);
    // True, then false at the first entry that is not highlighted.
    void updateAllHighlighted();
    void highlightBodies(const ZtList<ZagBody*>& bodies);
    void unhighlightBodies(const ZtList<ZagBody*>& bodies);
    void highlightSelectedBodies();
    void highlightUnselectedBodies();
    void highlightAllBodiesExcept(int bodyId);
    void highlightBodyAndDescendants(int bodyId);
    void unhighlightBodyAndDescendants(int bodyId);
    void highlightBodyAndAncestors(int bodyId);
    // The chain that moves with the body (moverChainOf).
    void highlightMoverChain(int bodyId);
    void unhighlightMoverChain(int bodyId);
    // The descendants of each selected body, not the body itself.
    void highlightDescendantsOfSelected();
    // The root chain of each selected body; then, when this animation has a
    // selected body, the same in every child animation.
    void highlightRootChainsOfSelected();
    // The body's children's subtrees, depth first; not the body.
    static ZtList<ZagBody*> descendantsOf(ZagBody* body);
    // The body and its ancestors below the root, nearest first.
    static ZtList<ZagBody*> ancestorsOf(ZagBody* body);
    // The descendants of the body's top mover, then the top mover (the body
    // itself when it has none); empty for an id without a body.
    ZtList<ZagBody*> moverChainOf(int bodyId);
    // The subtree of the body's root mover; empty when no root mover
    // carries it.
    ZtList<ZagBody*> rootChainOf(ZagBody* body);

    // --- [SECTION] Attached drawables and children (ZagAnimTree.cpp)
    // Each add appends a record and attaches the drawable here (with the
    // model's body of the id for the body lists); each remove deletes the
    // first record of it and detaches it, returning it (null when absent).
    void addDrawable(ZagDrawable* d);
    void addTransparentDrawable(ZagDrawable* d);
    void addAttachmentDrawable(ZagDrawable* d);
    void addBodyDrawable(int bodyId, ZagDrawable* d);
    void addBodyAttachmentDrawable(int bodyId, ZagDrawable* d);
    ZagDrawable* removeDrawable(ZagDrawable* d);
    ZagDrawable* removeTransparentDrawable(ZagDrawable* d);
    ZagDrawable* removeAttachmentDrawable(ZagDrawable* d);
    ZagDrawable* removeBodyDrawable(int bodyId, ZagDrawable* d);
    ZagDrawable* removeBodyAttachmentDrawable(int bodyId, ZagDrawable* d);
    bool hasDrawable(const ZagDrawable* d) const;
    bool hasTransparentDrawable(const ZagDrawable* d) const;
    bool bodyHasDrawable(int bodyId, const ZagDrawable* d) const;

    // Inserts before the child at position (< 0: appends), attached to the
    // whole (bodyId -1) or to a body; the child takes this animation's axes
    // labels and its frame; returns the child's setCurrentFrame result.
    // A null child, this animation or one of its ancestors is refused with
    // an error, the tree unchanged.
    bool insertChild(ZagAnim* child, int position, int bodyId);
    bool addChild(ZagAnim* child) { return insertChild(child, -1, -1); }
    bool insertChildAt(ZagAnim* child, int position) { return insertChild(child, position, -1); }
    bool addChildToBody(int bodyId, ZagAnim* child) { return insertChild(child, -1, bodyId); }
    bool insertChildToBody(int bodyId, ZagAnim* child, int position) {
        return insertChild(child, position, bodyId);
    }
    // On a child: leaves its parent and is inserted into newParent. A new
    // parent that insertChild refuses leaves the tree as it was.
    bool moveTo(ZagAnim* newParent, int bodyId, int position);
    // False, with an error, when insertChild must refuse the child.
    bool canTakeChild(const ZagAnim* child) const;
    // The first record of child in the body's child list goes (no detach).
    void removeChildFromBody(int bodyId, ZagAnim* child);
    // Every occurrence goes from children; the child's parent is cleared.
    void removeChild(ZagAnim* child);
    void detachChild(ZagAnim* child);
    void detachChildFromBody(int bodyId, ZagAnim* child);
    ZtList<ZagAnim*> childrenOfBody(int bodyId) const;
    void childAnimationsOnBodies(ZtArray<ZagAnim*>& children, ZtArray<int>& bodyIds) const;

    // --- [SECTION] Tree walks and queries
    void forEachChild(void (ZagAnim::*operation)());
    void forEachChild(void (ZagAnim::*operation)(bool), bool arg);
    void forEachChildRecursive(void (ZagAnim::*operation)(bool, bool), bool arg);
    static bool isDescendantOf(const ZagAnim* a, const ZagAnim* ancestor);
    // -1 without a parent or when the parent does not hold it.
    int indexInParent() const;
    bool anyChildAttachedToBody() const;
    int descendantCount(bool recursive) const;
    bool isEmpty() const;
    bool ownsBody(const ZagBody* body) const;
    static bool chainIsPosable(const ZagAnim* ancestor, const ZagAnim* a);
    // {null, null}, then {ancestor, body carrying the next} from the top
    // down, then {a, null}.
    static void ancestorPath(ZtList<ZagAnimBody_t>& path, ZagAnim* a);
    void collectVisiblePairs(ZtList<ZagAnimBody_t>& out, bool recursive);
    bool bodyHasMappedTransforms(const ZagBody* body) const;
    // The topmost bodies of each branch that pass the filter.
    void collectBodies(ZagAnimBodySets& sets, const ZagBodyFilter& filter, bool recursive);
    void printDrawables(std::ostream& os) const;

    // --- [SECTION] Tree paths (ZagAnimBodySets.cpp)
    // Appends every child, each followed by its own descendants; not this.
    void collectDescendants(ZtList<ZagAnim*>& list);
    // out holds, in order, the pairs collectVisiblePairs lists (empty
    // without any).
    void visibleBodyPairs(ZtDArray<ZagAnimBody_t>& out, bool recursive);

    // --- [SECTION] Frame index and frame numbers (ZagAnimFrames.cpp)
    virtual void rebuildFrameIndex();
    virtual bool hasFrames() const { return frames_ != nullptr; }
    // The stored frame of exactly that number, else null.
    ZaFrame* frameByNumber(int n) const;
    bool isStoredFrame(int n) const { return frameByNumber(n) != nullptr; }
    int nextStoredFrame(int n) const;
    int previousStoredFrame(int n) const;
    virtual int firstStoredFrame() const;
    virtual int lastFrameNumber() const;
    bool hasEnoughFrames() const;
    void updateFrameRate();
    // The frame of the current number; in hold mode (and not exactOnly)
    // the last stored one before it.
    virtual ZaFrame* currentFrameValues(bool exactOnly) const;
    int currentFrame() const { return *currentFrameRef; }
    // Stores n, then every child follows.
    virtual bool setCurrentFrame(int n);
    bool followParentFrame();
    void setFrameOffset(int offset);
    // The stored frames of the tree from max(a, firstFrameNumber) to b.
    int storedFrameCount(int a, int b);

    // Frame numbers across the tree (offsets summed from a up to, not
    // including, ancestor).
    static int frameInAncestor(const ZagAnim* ancestor, const ZagAnim* a, int n);
    static int frameInDescendant(const ZagAnim* ancestor, const ZagAnim* a, int n);
    static int frameBetween(const ZagAnim* ancestor, const ZagAnim* a, int n, const ZagAnim* b);
    static float frameInAncestorF(const ZagAnim* ancestor, const ZagAnim* a, float x);
    static float frameInDescendantF(const ZagAnim* ancestor, const ZagAnim* a, float x);
    static float frameBetweenF(const ZagAnim* ancestor, const ZagAnim* a, const ZagAnim* b,
                               float x);
    static int frameInDescendantSearch(const ZagAnim* root, const ZagAnim* target, int n);

    // Motion groups: one node per animation, one sub-group per child.
    void assignFrames(const ZaMotionGroup& group);
    void restoreFrame(const ZaMotionGroup& group, int savedId, int n);
    bool frameEquals(const ZaMotionGroup& group, int savedId, int n) const;
    bool isComplete() const;

    // --- [SECTION] Stored frames over the tree (ZagAnimFrameSearch.cpp)
    // Each asks a default range finder (ZagRangeFinder.h) about this
    // animation and its descendants, in this animation's numbering.
    int firstFrameInTree() const;
    bool hasFirstFrameInTree() const { return firstFrameInTree() != -1; }
    int lastFrameInTree() const;
    bool isFrameInTree(int n) const;
    int previousFrameInTree(int n) const;
    int advanceFrames(int n, int count) const;
    // On a tie direction 0 takes the next frame, 1 the previous.
    int nearestFrameInTree(int n, int direction = 0) const;
    // Over a's own frames; -1 for a null a.
    static int nearestFrame(const ZagAnim* a, int n, int direction = 0);
    bool hasStoredFrameIn(int a, int b) const;
    // The lowest number at which the tree starts: at most 1, lowered by
    // children that start earlier, never below firstFrameNumber.
    int lowestStartInTree() const;

    // --- [SECTION] Sliders and texture frames (ZagAnimSliders.cpp)
    // Binds the mapping's blend-effect maps to the model's slider groups;
    // an unknown group leaves no slider maps at all.
    void setUpSliders();
    // Each mapped slider takes its sysvar's value (0 without a frame).
    void applySliders(const ZaFrame* frame);
    void applyCurrentSliders();
    // The material texture index maps choose each sequence's image.
    void applyTextureFrames(const ZaFrame& frame);

    // --- [SECTION] Body frames and coordinates (ZagAnimCoords.cpp)
    // Nothing here reads or changes the bodies' posed matrices: matrices
    // come from the rest matrices, the body maps and a frame. A body at a
    // frame without a body map (or without a frame) is at rest.
    void getTransform(ZtCoordSystem& out) const { out = transform; }
    void setTransform(const ZtCoordSystem& m) { transform = m; }
    // transform = m x transform.
    void transformTransformBy(const ZtCoordSystem& m);
    // Translation position, rotation, then each axis scaled.
    static void makeTransform(ZtCoordSystem& out, const ZtPoint& position,
                              const ZtMatrix3& rotation, const ZtPoint& scale);
    void setTransformFromParts(const ZtPoint& position, const ZtMatrix3& rotation,
                               const ZtPoint& scale);
    // The rotation turned about Z, then Y, then X by the angles (radians).
    static void makeTransformFromAngles(ZtCoordSystem& out, const ZtPoint& position,
                                        const ZtPoint& angles, const ZtPoint& scale);
    void setTransformFromAngles(const ZtPoint& position, const ZtPoint& angles,
                                const ZtPoint& scale);
    // m made to act about p: T(p) x m x T(-p).
    static void pivotedTransform(ZtCoordSystem& out, const ZtCoordSystem& m, const ZtPoint& p);
    // One step past b from a: rotation Rb x Ra^T x Rb, translation 2 tb - ta.
    static void reflectTransform(ZtCoordSystem& out, const ZtCoordSystem& a,
                                 const ZtCoordSystem& b);

    // The body's frame in the root's (the root, id 0, excluded): the
    // product of rest x animated x scale from the root's child down to the
    // body, the body map taken from the mapping given (null: at rest).
    static void bodyRootMatrix(ZtCoordSystem& out, const ZaFrame* f, const ZaMapping* mapping,
                               const ZagBody* b);
    static void bodyRestRootMatrix(ZtCoordSystem& out, const ZagBody* b);
    // matrices[id] for the body and first its ancestors, through this
    // animation's mapping; done marks what is computed. Ids outside the
    // arrays are left alone.
    void computeBodyMatrix(const ZagBody* b, const ZaFrame* f, ZtArray<ZtCoordSystem>& matrices,
                           ZtArray<bool>& done) const;
    // Body coordinates -> root coordinates and back.
    static void rootPointAtFrame(ZtPoint& out, const ZaFrame* f, const ZaMapping* mapping,
                                 const ZagBody* b, const ZtPoint& p);
    static void bodyPointAtFrame(ZtPoint& out, const ZaFrame* f, const ZaMapping* mapping,
                                 const ZagBody* b, const ZtPoint& p);
    // r x the inverse of the body's rotation in the root.
    static void bodyRotationAtFrame(ZtMatrix3& out, const ZaFrame* f, const ZaMapping* mapping,
                                    const ZagBody* b, const ZtMatrix3& r);
    static void restRootPoint(ZtPoint& out, const ZagBody* b, const ZtPoint& p);
    static void restBodyPoint(ZtPoint& out, const ZagBody* b, const ZtPoint& p);
    static void restBodyRotation(ZtMatrix3& out, const ZagBody* b, const ZtMatrix3& r);
    // At the current frame; ok false when the frame set has no frame there.
    void currentBodyPoint(ZtPoint& out, const ZagBody* b, const ZtPoint& p, bool& ok) const;
    void bodyPointAtFrameNumber(ZtPoint& out, const ZagBody* b, const ZtPoint& p, int n) const;
    // Frame n of motion (or, without one, of this animation); the identity
    // when there is no such frame or no such body.
    void bodyRootMatrixAt(ZtCoordSystem& out, int bodyId, int n, const ZaMotion* motion) const;
    void currentBodyRootMatrix(ZtCoordSystem& out, const ZagBody* b) const;
    void currentBodyRootMatrixById(ZtCoordSystem& out, int bodyId) const;
    void bodyRootMatrixAtFrameNumber(ZtCoordSystem& out, const ZagBody* b, int n) const;
    void rootPointAtFrameNumber(ZtPoint& out, const ZagBody* b, const ZtPoint& p, int n) const;

    // Animations nested in animations: the parent's body carrying this one
    // at parent frame n + frameOffset, then this one's own transform.
    void attachmentMatrix(ZtCoordSystem& out, int n, const ZaMotion* motion) const;
    void localToParentMatrix(ZtCoordSystem& out, int n, const ZaMotion* motion) const;
    void currentLocalToParentMatrix(ZtCoordSystem& out) const;
    void currentFrameAttachmentMatrix(ZtCoordSystem& out) const;
    // a's coordinates in the ancestor's, frame n of a (shifted by each
    // offset on the way up). The walk ends at the ancestor or at the top.
    static void relativeMatrix(const ZagAnim* ancestor, ZtCoordSystem& out, const ZagAnim* a, int n,
                               const ZaMotion* motion);
    static void ancestorPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                              const ZtPoint& p, int n);
    static void descendantPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                const ZtPoint& p, int n, const ZaMotion* motion);
    // The same with each animation at its own current frame number.
    static void relativeCurrentMatrix(const ZagAnim* ancestor, ZtCoordSystem& out,
                                      const ZagAnim* a);
    static void currentAncestorPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                     const ZtPoint& p);
    static void currentDescendantPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                       const ZtPoint& p);
    // a's coordinates in b's through the common ancestor.
    static void relativeCurrentMatrixBetween(const ZagAnim* ancestor, ZtCoordSystem& out,
                                             const ZagAnim* a, const ZagAnim* b);
    // The same with the parent's current frame values (its hold rule).
    void currentAttachmentMatrix(ZtCoordSystem& out) const;
    void currentLocalToParent(ZtCoordSystem& out) const;
    static void relativeNowMatrix(const ZagAnim* ancestor, ZtCoordSystem& out, const ZagAnim* a);
    static void nowAncestorPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                 const ZtPoint& p);
    static void nowDescendantPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                   const ZtPoint& p);
    // The body at a's frame frameId, in the ancestor's coordinates.
    static void bodyMatrixInAncestor(const ZagAnim* ancestor, ZtCoordSystem& out, int frameId,
                                     const ZagAnim* a, const ZagBody* b);
    static void bodyMatrixInAncestorById(const ZagAnim* ancestor, ZtCoordSystem& out, int frameId,
                                         const ZagAnim* a, int bodyId);
    // The value of the active rotation about each axis, 0 without one.
    static void rotationAngles(ZtPoint& out, const ZaFrame& f, const ZaWritableBodyMapWrapper& ref);

    // Centres (of the bounding box) and origins of bodies in the root's
    // coordinates.
    void bodyCentreAtFrame(ZtPoint& out, ZagBody* b, int n) const;
    void bodyOriginAtFrame(ZtPoint& out, const ZagBody* b, int n) const;
    void currentBodyCentre(ZtPoint& out, ZagBody* b, bool& ok) const;
    void currentBodyOrigin(ZtPoint& out, const ZagBody* b, bool& ok) const;
    static void restBodyCentre(ZtPoint& out, ZagBody* b);
    static void restBodyOrigin(ZtPoint& out, const ZagBody* b);
    // The mean over pairs (anims[k], bodies[k]) in this animation's
    // coordinates, each at its current frame; ok false (out untouched)
    // when no pair counts.
    void averageCurrentPoint(bool useCentre, ZtPoint& out, const ZtList<ZagAnim*>& anims,
                             const ZtList<ZagBody*>& bodies, bool& ok) const;
    void averageCurrentCentre(ZtPoint& out, const ZtList<ZagAnim*>& anims,
                              const ZtList<ZagBody*>& bodies, bool& ok) const {
        averageCurrentPoint(true, out, anims, bodies, ok);
    }
    void averageCurrentOrigin(ZtPoint& out, const ZtList<ZagAnim*>& anims,
                              const ZtList<ZagBody*>& bodies, bool& ok) const {
        averageCurrentPoint(false, out, anims, bodies, ok);
    }
    // The same at frame n of this animation (shifted into each pair's own).
    void averagePointAtFrame(bool useCentre, ZtPoint& out, const ZtList<ZagAnim*>& anims,
                             const ZtList<ZagBody*>& bodies, int n, bool& ok) const;
    void averageCentreAtFrame(ZtPoint& out, const ZtList<ZagAnim*>& anims,
                              const ZtList<ZagBody*>& bodies, int n, bool& ok) const {
        averagePointAtFrame(true, out, anims, bodies, n, ok);
    }
    void averageOriginAtFrame(ZtPoint& out, const ZtList<ZagAnim*>& anims,
                              const ZtList<ZagBody*>& bodies, int n, bool& ok) const {
        averagePointAtFrame(false, out, anims, bodies, n, ok);
    }

    // --- [SECTION] Body motion editing (ZagAnimMotionEdit.cpp)
    // Body transforms taken from the frames as matrices, changed, blended,
    // smoothed or interpolated, and solved back into sysvar values. A body
    // map is the one of the animation's own mapping; a body without one is
    // skipped, and so is a frame number that names no stored frame.
    //
    // Progress: called with the animation, the motion being written, the
    // caller's data and a frame number (or pass); false stops the operation,
    // which then returns false, keeping what it wrote.
    using MotionProgress = bool (*)(ZagAnim* anim, ZaMotion& out, void* data, int frame);
    // A caller's callback carried as the data of another: function(client
    // data, motion, extra, frame).
    struct ProgressRecord {
        bool (*function)(void* clientData, ZaMotion& motion, void* extra, int frame) = nullptr;
        void* clientData = nullptr;
        void* extra = nullptr;
    };
    // True without a function.
    static bool callProgressCallback(const ProgressRecord* record, ZaMotion& motion, int frame);

    // The walks over a range visit first (stored or not), then each next
    // stored frame not above last; they return the next stored number past
    // the range, or -1.
    void solveBodyFrame(ZagBody* body, const ZtCoordSystem& desired, int n, bool usePrevious);
    // Each local matrix becomes delta x local.
    int preMultiplyOverRange(ZagBody* body, const ZtCoordSystem& delta, int first, int last,
                             bool usePrevious);
    // A change given in root coordinates, turned into the body's parent frame
    // free of the body's own scale, then premultiplied.
    int applyWorldDeltaOverRange(ZagBody* body, const ZtCoordSystem& worldDelta, int first,
                                 int last, bool usePrevious);
    // Each local matrix becomes local x m.
    int postMultiplyOverRange(ZagBody* body, const ZtCoordSystem& m, int first, int last);

    // Frames of the motion strictly between two key frames blended from one
    // key to the other (eased when a curve is given).
    static void blendBodyMapFrames(ZaMotion& motion, int startId, int endId,
                                   const ZaWritableBodyMapWrapper& ref,
                                   const ZtInterpCurve* easing);
    void blendBodySubtree(ZagBody* body, ZaMotion& motion, const ZaMapping* mapping, int startId,
                          int endId, bool recursive, const ZtInterpCurve* easing);
    // Catmull-Rom in-betweens through the key frames.
    void splineBodySubtree(ZagBody* body, ZaMotion& motion, const ZaMapping* mapping,
                           const ZtArray<int>& keyIds, bool recursive);

    // The source motion's frames strictly between a and b, offset so that
    // they meet this animation's own motion at a and at b.
    void blendMotionOffset(const ZaMotion& source, int a, int b,
                           const ZaWritableBodyMapWrapper& ref, int type,
                           const ZtInterpCurve* easing);
    void blendMotionOffsetAllBodies(const ZaMotion& source, int a, int b, int type,
                                    const ZtInterpCurve* easing);
    // The bodies take the source motion as deltas at the key frames (sorted
    // ids), splined in between.
    void replaceBodiesMotion(const ZaMotion& source, const ZtArray<int>& frameIds,
                             const ZtArray<ZagBody*>& bodies, int type);

    // A five-frame filter on the body's matrices: frames first+2..last-2 of
    // out solved from the in-frames around them; fewer than five frames
    // change nothing.
    static void smoothBodyMotion(ZaMotion& out, const ZaMotion& in, int first, int last,
                                 const ZaWritableBodyMapWrapper& ref);
    bool smoothBodyPass(ZaMotion& out, ZagBody* body, bool recursive, int first, int last, int pass,
                        MotionProgress callback, void* data);
    // out = the frame set smoothed by that many passes, each on the result
    // of the one before; the frame set itself is left as it was.
    bool smoothBodySubtree(ZaMotion& out, ZagBody* body, bool recursive, int first, int last,
                           int passes, MotionProgress callback, void* data);
    bool smoothMotion(ZaMotion& out, int first, int last, int passes, MotionProgress callback,
                      void* data);

    // out's frames strictly between b and c interpolated from this
    // animation's frames (a null body: every sysvar).
    bool interpolateBodyFrames(ZaMotion& out, ZagBody* body, bool recursive, int b, int c,
                               const ZtInterpCurve* easing, MotionProgress callback, void* data);
    // Every number from start to end - 1 gets a frame in out: stored frames
    // copied, the others interpolated between their stored neighbours; the
    // frames before and after are copied.
    bool resampleInto(int start, int end, ZaMotion& out, const ZtInterpCurve* easing,
                      MotionProgress callback, void* data);
    bool resampleIntoLinear(int start, int end, ZaMotion& out, MotionProgress callback,
                            void* data) {
        return resampleInto(start, end, out, nullptr, callback, data);
    }
    // out = A up to a, A fading into B (paired frame by frame after a and
    // after b) until end, then the rest of B keeping its spacing.
    static bool crossFadeMotions(const ZaMotion& A, int a, int end, const ZaMotion& B, int b,
                                 const ZaMapping& mapping, ZaMotion& out, MotionProgress callback,
                                 ZagAnim* animation, void* data, const ZtInterpCurve* easing);
    static int retimeFrameCount(int a, int b, float s0, float s1);

    // --- [SECTION] Movable bodies and root motion (ZagAnimMovers.cpp)
    // A body moves when its body map has an active translation or rotation.
    // The root movers are the first moving bodies of each branch below the
    // root; the top movers are the same where a branch has one, else the
    // branch's top body (without body maps: the root's children). With
    // skipHighlighted a highlighted body gives way to the movers below it.
    // Lists hold bodies in tree order, depth first.
    bool collectFirstMovers(ZagBody* body, ZtList<ZagBody*>& list, bool skipHighlighted) const;
    void collectTopMovers(ZagBody* body, ZtList<ZagBody*>& list, bool skipHighlighted) const;
    ZtList<ZagBody*> topMovers(bool skipHighlighted) const;
    ZtList<ZagBody*> rootMovers() const;
    int numRootMovers() const;
    ZagBody* firstTopMover() const;
    // This animation's, else the first of the children's, depth first; both
    // null when there is none.
    void firstTopMoverInTree(ZagAnim*& anim, ZagBody*& body);
    bool hasTopMoversInTree() const;
    // The mover that is the body or one of its ancestors; null when none.
    ZagBody* topMoverOf(const ZagBody* body) const;
    ZagBody* rootMoverOf(const ZagBody* body) const;

    // Parallel lists over the tree (the body at k belongs to the animation
    // at k). The first form takes the animations with body maps; the second
    // also those without, with every child of their root.
    void collectTopMoversInTree(ZtList<ZagBody*>& bodies, ZtList<ZagAnim*>& anims);
    void collectTopMoversInTree(ZtList<ZagBody*>& bodies, ZtList<ZagAnim*>& anims,
                                bool skipHighlighted);
    int numTopMoversInTree();
    int numTopMoversInTree2();
    // The mean origin of the tree's top movers at the frame, in this
    // animation's space.
    void topMoversOriginAtFrame(ZtPoint& origin, int frame, bool& ok);
    // The mean current centre of the tree's top movers (but those named in
    // excludedNames), in this animation's space; false when none counts.
    bool topMoversCentre(ZtPoint& centre, ZagAnim* tree, bool skipHighlighted,
                         const std::set<ZtStr>* excludedNames) const;

    // The body's root mover has active translations along (and rotations
    // about) all three axes; false without one.
    bool rootMoverTranslatesFully(const ZagBody* body) const;
    bool rootMoverRotatesFully(const ZagBody* body) const;
    bool anyTopMoverTranslatesFully() const;
    bool anyTopMoverRotatesFully() const;
    bool anyTreeMoverTranslatesFully();
    bool anyTreeMoverRotatesFully();

    // The root movers' motion transformed by m (in this animation's space)
    // over the frames from..to. The operations on the root mover of a body
    // return the number after the last frame processed; -1 (and nothing
    // changed) for a body without a root mover.
    void transformRootMovers(const ZtCoordSystem& m, int from, int to, bool continuity);
    void transformFullRotatorsOnly(const ZtCoordSystem& m, int from, int to, bool continuity);
    // Also in every child, m carried through the child's own transform and
    // the frames shifted by its offset.
    void transformRootMoversInTree(const ZtCoordSystem& m, int from, int to);
    // The mean body-map translation of the root movers at the frame; false
    // (out untouched) without a root mover or a stored frame.
    bool rootMoversCentroid(int frame, ZtPoint& out) const;
    void transformRootMoversAboutCentroid(const ZtCoordSystem& m, int from, int to, int frame);
    // t with each axis the mask keeps still zeroed.
    static ZtPoint maskAxes(const ZtPoint& t, ZagAxisMask axes);
    // The translation the body (or, without one, the root movers' centroid)
    // makes from sourceFrame to targetFrame in this animation's frames,
    // applied, along the axes of the mask, to the root movers of another
    // frame set; this animation's own frames and frame index stay.
    void offsetRootMovers(ZaMotion* motion, int from, int to, int sourceFrame, int targetFrame,
                          ZagAxisMask axes, const ZagBody* body);
    int rotateRootMoverAboutItself(const ZagBody* body, const ZtCoordSystem& m, int from, int to,
                                   int frame);
    int transformRootMoverAbout(const ZagBody* body, const ZtCoordSystem& m, const ZtPoint& pivot,
                                int from, int to);
    // Moves the root mover so that the body's local point lands on target at
    // each frame; the frame from is processed even when after to.
    int pinPointToTarget(const ZagBody* body, const ZtPoint& localPoint, const ZtPoint& target,
                         int from, int to);
    // m given in the body's frame at frame.
    int transformRootMoverInBodyFrame(const ZagBody* body, const ZtCoordSystem& m, int frame,
                                      int from, int to);
    // Carries body at frame onto targetBody at targetFrame.
    int alignBodyToBody(const ZagBody* targetBody, int targetFrame, const ZagBody* body, int frame,
                        int from, int to);

    // --- [SECTION] Motion editing over the animation tree (ZagAnimTreeMotion.cpp)
    // This animation and every child edited in step, each child on its
    // parent's frame numbers shifted by its offset. A frame set is replaced
    // only by a finished result; a cancel (false) stops the walk, the
    // animations edited before it keeping their edits; a frame set too short
    // for the range is left alone, its children still edited.
    //
    // The frames after start become a cross-fade from the stored frames
    // between start and end into those after resume, then the rest of the
    // motion after resume, renumbered from end on.
    bool cutAndBlend(int start, int end, int resume, MotionProgress callback, void* data,
                     const ZtInterpCurve* weights, ZtList<ZagMotionEditRecord>* records);
    // The same over three trees of one shape: this tree's frames fade into
    // second's, the result goes into result's frame sets (a new one, owned
    // by result, where it has none).
    bool blendTrees(ZagAnim* result, int start, int length, ZagAnim* second, int resume,
                    MotionProgress callback, void* data, const ZtInterpCurve* weights,
                    ZtList<ZagMotionEditRecord>* records);
    // The retimings of the model library's animation record run on this
    // animation's frame set into target (which they require empty); this
    // animation is not changed. Refusals come with an error and false.
    bool retimeLinear(int start, int end, ZaMotion* target, const ZtInterpCurve* weights,
                      MotionProgress callback, float count, void* data);
    bool retime(int start, int end, int count, ZaMotion* target, const ZtInterpCurve* weights,
                MotionProgress callback, void* data);
    bool retimeWithSpeeds(int start, int end, int count, ZaMotion* target, MotionProgress callback,
                          float startSpeed, float endSpeed, void* data);
    // Copies of the tree's frame sets: one sub-group per child, in order.
    void saveMotions(ZaMotionGroup& group);
    // Only the stored frame of that number (in each animation's numbering).
    void saveFrameAt(ZaMotionGroup& group, int frame);
    // The root motion stored in group moved, over from..to, by the
    // translation the body of anim (or, without one, this tree's top
    // movers) makes from frameA to frameB, along the axes of the mask. The
    // tree's own frame sets are restored.
    void offsetGroupMotions(ZaMotionGroup& group, int from, int to, int frameA, int frameB,
                            ZagAxisMask axes, ZagAnim* anim, ZagBody* body);
    // cutAndBlend after the motion from resume on was moved to continue from
    // the position at start; the result goes into out, the tree's own frame
    // sets are left as they were.
    bool joinWithOffset(ZaMotionGroup& out, int start, int end, int resume, ZagAxisMask axes,
                        MotionProgress callback, void* data, const ZtInterpCurve* weights,
                        ZagAnim* anim, ZagBody* body, ZtList<ZagMotionEditRecord>* records);
    std::unique_ptr<ZaMotion> createdFrames;  // a frame set blendTrees made here; owned

    // --- [SECTION] Going to the first stored frame (ZagAnimFirstFrame.cpp)
    // The current frame becomes the first stored frame of the tree; left
    // as it is when the tree has none.
    void goToFirstFrame();

    // --- [SECTION] Fields
    uint64_t animMagic = kMagic;                // 0 after destruction
    ZagAnim* parentAnim = nullptr;              // null for a top-level animation
    ZagBody* parentBody = nullptr;              // body of parentAnim carrying it; null: the whole
    ZtList<ZagDrawable*> drawables;             // drawn after the bodies
    ZtList<ZagDrawable*> transparentDrawables;  // drawn in the transparent pass
    ZtList<ZagDrawable*> attachmentDrawables;   // drawn in the attachment pass
    ZtDArray<ZagAnimBodyData_t> bodyData;       // one per body, in id order
    ZtDArray<int> bodyIndex;                    // body id -> bodyData position, -1: none
    ZtDArray<ZagSliderMap> sliderMaps;          // one per blend-effect map
    bool drawAttachedDrawables = true;
    float axesSizePercent = 100;
    ZagDisplaySettings display;                      // the animation-wide settings
    ZtDArray<ZaWritableBodyMapWrapper> bodyMapById;  // {map, locks} by body id
    bool axesLabels = true;                          // local axes drawn labelled
    bool highlightedAxesShown = false;
    bool skinShown = true;
    bool bonesShown = false;
    bool depthBias = false;
    bool occluderOnly = false;  // bodies only in the occluder pass
    bool overlayPass = false;
    bool pickable = true;
    bool cullingApplied = false;
    bool allHighlighted = false;  // every entry highlighted (true with none)
    int flatShading = 0;
    bool twoSidedLighting = false;
    ZtCoordSystem transform;                  // onto the model-view before the bodies
    int frameLookupMode = 0;                  // 0 exact, 1 hold
    ZtDArray<ZagMaterial*> paletteMaterials;  // owned; eight once a model came
    bool usePalette = false;
    bool paletteNeedsCompile = false;
    int* currentFrameRef;            // every access to the current frame
    int firstFrameNumber = 1;        // the lowest number that counts
    ZtDArray<int> frameIndex;        // number n -> position of the frame shown (entry n-1)
    float frameRate = -1;            // -1 when unknown
    std::vector<ZagAnim*> children;  // in drawing order; not owned
    int frameOffset = 0;             // parent frame at which this one's frame 0 lies

protected:
    float alpha_ = -1;  // -1: none

private:
    ZagModel* model_ = nullptr;
    ZaLockableMapping* bodyMaps_ = nullptr;
    ZaMotion* frames_ = nullptr;
    int64_t userValue_ = 0;
    int currentFrame_ = 0;

    friend class ZagDrawable;
    static void forgetDrawableEverywhere(const ZagDrawable* d);
    void finishConstruction();
    void createPalette();
    void rebuildBodyMapTable();
    void markAllBodies(bool on, bool recursive);
    void drawBodies(bool transparentPass, bool highlightPass);
    void setAlphaValue(float alpha);
    // After the transform (and what beforeChildren draws), each child that
    // is not hidden with the walk; placeOnBodies puts children attached to
    // a body on that body's posed matrix.
    void visitChildren(bool pushMatrix, bool placeOnBodies, void (ZagAnim::*walk)(bool),
                       void (ZagAnim::*beforeChildren)() = nullptr);
    void drawTransparentDrawables();
    void addToBodyList(ZtList<ZagDrawable*> ZagAnimBodyData_t::*list, int bodyId, ZagDrawable* d);
    int bodyEntryIndex(int bodyId) const;
    // Every record of the drawable (or child) in this animation's lists,
    // children and body entries goes, without detaching anything.
    void forgetDrawable(const ZagDrawable* d);
    void forgetChild(const ZagAnim* child);
    void visitBodies(ZagBody* body, ZagAnimBodySets& sets, const ZagBodyFilter& filter);
    // interpolateBodyFrames for one body (null: every sysvar).
    bool interpolateOneBody(ZaMotion& out, ZagBody* body, int b, int c, const ZtInterpCurve* easing,
                            MotionProgress callback, void* data);
};
