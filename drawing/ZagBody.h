// One body of the graphic model as it is drawn: a node of the body tree
// with its rest matrices, its vertices (owned, shared by its elements), its
// skin elements (owned), its bones (by value), the records of the vertices
// that move with effects, its materials and colours, and the per-frame
// display flags the animated model sets before each visit.
//
// Built here: the tree and its matrices, the material and bound queries,
// validity, the element list and the element factories for body-level
// model elements. The model creates the bodies and links them. The source
// is split at its sections: ZagBody.cpp (tree, materials, bounds, building,
// effects), ZagBodyRenderElements.cpp (the opaque and transparent lists,
// render elements and client arrays, material and colour overrides) and
// ZagBodyMaintenance.cpp (removing and merging, texture transparency,
// clearing, bones).
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtNameIndex.h"
#include "base/ZtOptional.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"
#include "base/ZtTreeWalk.h"
#include "bodymap/ZaGenericBody.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagVertexTree.h"
#include "drawing/Zag_ModelComponent.h"
#include "model/ZaTexture.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class ZaBodyObj;
class ZaBodyScaling;
struct ZaBone;
class ZaMDVEffects;
class ZaMDVertices;
struct ZaMDMaterialGroup;
class ZaFlexiblePolygon;
class ZaLine;
class ZaPolygon;
class ZaTMesh;
class ZaTexturedPolygon;
class ZaTexturedTMesh;
class ZtMatrix3;
class ZagLine;
class ZagMaterial;
class ZagModel;
class ZagPolygon;
class ZagRebuildBatch;
class ZagVertexKeyMap;
class ZagShadowData;
class ZagSliderGroup;
class ZagTMesh;
class ZagTexturedPolygon;
class ZagTexturedTMesh;
class Zag_BodyElement;
class Zag_BodyRenderElement;

// Called with each vertex of a body tree.
class ZagVertexVisitor {
public:
    virtual ~ZagVertexVisitor() = default;
    virtual void visit(ZagVertex& v) = 0;
};

// A vertex that moves with effects, and where it rests.
struct ZagBody_EffectVertex {
    ZtPoint basePosition;
    ZtPoint baseNormal;
    ZagVertex* vertex;
};

// One draw of the opaque skin drawn smooth: a run of consecutive render
// elements of one material and one texture-coordinate state, as triangles
// into the body's client arrays, or a render element that draws itself.
struct ZagBody_SkinBatch {
    Zag_BodyRenderElement* element;  // non-null: drawn by its own drawSmooth
    ZagMaterial* material;           // bound first (null: none of its own)
    bool texCoords;                  // the texture-coordinate array is on
    int first, count;                // the run's indices in skinBatchIndices
    unsigned minSlot, maxSlot;       // the slots the run reads
};

// A slot of the client arrays that follows a vertex of a moving element:
// its position and normal are copied in before each smooth draw.
struct ZagBody_MovingSlot {
    const ZagVertex* vertex;
    int slot;
};

class ZagBody : public ZaGenericBody, public Zag_ModelComponent {
public:
    static constexpr int kMagic = 15633055;
    // The element array grows by this many slots, or doubles when larger.
    static constexpr int ElementStep = 500;

    ZagBody();
    ZagBody(const ZagBody&) = delete;
    ZagBody& operator=(const ZagBody&) = delete;
    // Deletes the elements and the vertices; the children are the model's.
    ~ZagBody() override;

    // --- [SECTION] The body interface
    const ZtStr& name() const override { return name_; }
    // The linked parent's id, else the stored parent id.
    int parentId() const override;
    int id() const override { return id_; }
    ZaGenericBody* parent() const override { return parent_; }
    int numChildren() const override { return children.count; }
    ZaGenericBody* child(int i) const override { return children.items[i]; }
    ZtCoordSystem& getCoordSystem(ZtCoordSystem& out) const override;
    float scale() const override { return scale_; }

    ZagBody* parentBody() const { return parent_; }
    ZagBody* childBody(int i) const { return children.items[i]; }

    // --- [SECTION] Set up by the model
    void setId(int newId) { id_ = newId; }
    void setStoredParentId(int parentIdValue) { storedParentId = parentIdValue; }
    void setName(const ZtStr& newName) { name_ = newName; }
    // The rest matrix and the copy of it the body hands OpenGL.
    void setRestLocal(const ZtCoordSystem& m);
    void setScale(float s) { scale_ = s; }
    // Appends the child and links it to this body.
    void addChild(ZagBody* child);

    // --- [SECTION] Tree and matrices
    // Depth-first walks over this body and its subtree (ZtWalkTree): enter
    // answers a ZtWalkStep for each body, leave follows a body's children.
    // However deep the tree, the walk's path is never on the call stack.
    template <class Enter, class Leave>
    bool walkSubtree(Enter enter, Leave leave) {
        return ZtWalkTree(
            this, [](ZagBody* b) { return b->children.count; },
            [](ZagBody* b, int i) { return b->children.items[i]; }, enter, leave);
    }
    template <class Enter>
    bool walkSubtree(Enter enter) {
        return walkSubtree(enter, [](ZagBody*) {});
    }
    template <class Enter>
    bool walkSubtree(Enter enter) const {
        return ZtWalkTree(
            this, [](const ZagBody* b) { return b->children.count; },
            [](const ZagBody* b, int i) -> const ZagBody* { return b->children.items[i]; }, enter);
    }
    // restWorld = parent's restWorld x restLocal, scaled; the model is the
    // parent's; then the children, recursively.
    void updateRestWorld();
    // The transform from this body's frame to the root's (the root, id 0,
    // not included).
    void toRootMatrix(ZtCoordSystem& out) const;
    // drawMatrix = m x drawMatrix (through OpenGL's model-view matrix, which
    // is restored), and restLocal becomes it. A context must be current.
    void premultiplyDrawMatrix(const float m[16]);
    // Some ancestor below the root has other's id.
    bool isDescendantOf(const ZaGenericBody* other) const;
    // This body or the first of its subtree (depth first) with the id.
    ZagBody* findBody(int bodyId);
    bool hasChildWithId(int bodyId) const;
    // Detaches every direct child with the id (no parent, rest world
    // recomputed, stored parent id -1).
    void removeChildrenWithId(int bodyId);
    // The predicate over this body and its subtree, or the children's
    // subtrees; every body is asked.
    bool anyInSubtree(bool (ZagBody::*predicate)() const) const;
    bool anyInChildren(bool (ZagBody::*predicate)() const) const;
    void forEachVertexInSubtree(ZagVertexVisitor& visitor);
    // The bodies from the root down to this one.
    void ancestorPath(ZtDArray<ZagBody*>& path);
    // The deepest body both ancestor paths share; null when none.
    static ZagBody* commonAncestor(ZagBody* a, ZagBody* b);
    static ZagBody* commonAncestor(const ZtArray<ZagBody*>& bodies);
    // Stored parent id, id, name and rest matrix.
    void copyToModelBody(ZaBodyObj& out) const;
    void getRestRotation(ZtMatrix3& out) const;
    // The scaling that undoes `given` on this body: the same ids, child ids
    // and rotation, the reciprocal of each factor (1 for a factor of 0) and
    // the present rest translation as origin.
    void inverseScaling(const ZaBodyScaling& given, ZaBodyScaling& out) const;

    // --- [SECTION] Materials
    // The material most skin elements use (the first on a tie); null
    // without elements.
    void updateDominantMaterial();
    // The distinct materials of the bones, then of the elements, in order
    // of first appearance.
    void collectMaterials(ZtDArray<ZagMaterial*>& out) const;
    bool usesTransparentMaterial() const;
    bool usesMaterial(const ZagMaterial* m) const;
    // The first element without a material (its type to typeOut).
    bool findElementWithoutMaterial(int* typeOut) const;
    // The flex bookkeeping of every vertex (ZagVertex::removeFlexEffects
    // with the stored parent id; moveFlexWeight(b, d, id, a, c)).
    void removeFlexEffectsOf(int bodyId);
    void moveFlexWeights(int oldFlexId, int fromId, int newFlexId, int toId);

    // --- [SECTION] Bounds (in body coordinates)
    // Skin: the union of the elements' extents; bones only: theirs widened
    // by 0.06; neither: -1..1.
    void computeBounds();
    // The stored box with skin; else the bones' prisms of that radius (and
    // side count when 3 or more) widened by 0.06; neither: untouched
    // largest-float bounds.
    void getBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax,
                   float radius, int sides);
    float boundsExtent();
    float boundsMaxAbs();
    // "<name> (<id>): minX maxX, minY maxY, minZ maxZ\n"
    void printBounds(std::ostream& os);

    // --- [SECTION] Validity
    bool isValid() const;
    // The element part of isValid. With withMaterials false an element
    // without a material of its own passes as well: the version-2 build
    // makes such elements from a material group that names no material,
    // or one the model lacks.
    bool elementsValid(bool withMaterials = true) const;

    // --- [SECTION] Elements and vertices
    // Appends the element (owned from now on); its index.
    int addElement(Zag_BodyElement* e);
    // The element array sized to the element count, the bone array to its
    // bones and the vertex array to its vertices (room reserveElements,
    // reserveBones and reserveVertices made that no group filled goes).
    void trimElementArray();
    // Body-level model elements through the vertex tree, with the
    // material, added; the new element.
    ZagPolygon* newPolygon(const ZaPolygon& p, ZagMaterial* m,
                           const ZtArray<ZagSliderGroup*>& groups);
    ZagTexturedPolygon* newTexturedPolygon(const ZaTexturedPolygon& p, ZagMaterial* m,
                                           const ZtArray<ZagSliderGroup*>& groups);
    ZagPolygon* newPolygonFromFlexible(const ZaFlexiblePolygon& p, ZagMaterial* m,
                                       const ZtArray<ZagSliderGroup*>& groups);
    ZagTMesh* newTMesh(const ZaTMesh& mesh, ZagMaterial* m, const ZtArray<ZagSliderGroup*>& groups);
    ZagTexturedTMesh* newTexturedTMesh(const ZaTexturedTMesh& mesh, ZagMaterial* m,
                                       const ZtArray<ZagSliderGroup*>& groups);
    ZagLine* newLine(const ZaLine& line, ZagMaterial* m, const ZtArray<ZagSliderGroup*>& groups);
    // The vertices join the vertex array (owned): into the room
    // reserveVertices made when it holds them, else in one growth of it.
    void appendVertices(ZagVertex* const* from, int n);
    // The tree's vertices join the vertex array (owned), the element array
    // is trimmed and the effect-vertex records rebuilt.
    void adoptVertexTree();
    // One record per vertex with effects, in vertex order.
    void rebuildEffectVertices();
    // resetAllEffectVertices, then rebuildEffectVertices.
    void resetAndRebuildEffectVertices();
    // The vertices of the vertex tree, in position order.
    void appendTreeVertices(ZtDArray<ZagVertex*>& out) { vertexTree.appendInOrder(out); }
    // Every vertex of the vertex tree moved to m applied to its position.
    void transformTreeVertices(const ZtCoordSystem& m);
    // Builds the bones and primitives of a body's GEOMETRY record, one
    // material group after the other, from 1-based indices into the
    // vertices record (or none) and into the texture coordinates; then the
    // vertices record's flex and blend effects for the vertices each group
    // made. flexTargets holds the id of the body each FLEX record flexes
    // toward (ZaModelData::flexTargets): the parent's makes flex effects,
    // any other flex2 effects. A group's material and a BLEND record's
    // slider group are the model's first of the name (null when there is
    // none). Each group makes its own vertices. Repeated corners are
    // removed; polygons and strips need 3 corners, lines 2. An index
    // outside its table leaves its primitive (or effect) out with a
    // warning.
    void buildGeometry(const ZtArray<ZaMDMaterialGroup*>& groups, const ZaMDVertices* vertexSet,
                       const std::vector<int>& flexTargets,
                       const ZtArray<ZaTextureCoords>& texCoords,
                       const ZtNameIndex<ZagMaterial>& materials,
                       const ZtNameIndex<ZagSliderGroup>& sliderGroups);
    // Room for n more bones made in one growth of the bone array, which
    // the bones of the next material groups fill before it grows again:
    // the array holds exactly its count, so that grown bone by bone it was
    // copied whole for every bone. A model's build makes room for all of a
    // body's bones before its first GEOMETRY record.
    void reserveBones(int n);
    // Room for n more elements and n more vertices, made the same way: a
    // model's build makes room for the elements and vertices all of a
    // body's GEOMETRY records can make, so that the arrays are not grown
    // group by group (copied whole for each group of a body of many
    // material groups) and a body of few elements takes no more than it
    // needs. Until trimElementArray the vertex array ends in the room left
    // (null entries).
    void reserveElements(int n);
    void reserveVertices(int n);
    int elementCount() const { return elementCount_; }
    Zag_BodyElement* element(int i) const { return elements.items[i]; }

    // --- [SECTION] Vertex effects, normals and posing
    // posedWorld = parent's posedWorld x restLocal x m, scaled.
    void setAnimatedTransform(const ZtCoordSystem& m);
    // Vertices of the records in the range back to their base positions
    // and normals.
    void resetEffectVertices(int start, int count);
    void resetAllEffectVertices();
    // Unless effectsDone: reset, then blend, flex (with a flex matrix) and
    // flex2 effects, each from the base position, over the range.
    void applyVertexEffectsRange(int start, int count, const ZtCoordSystem* flexMatrix);
    void applyVertexEffects(const ZtCoordSystem* flexMatrix);
    // The bases become the vertices' current positions and normals.
    void captureEffectVertexBases();
    void computeFaceNormals();
    // Face normals added to the vertices (cleared first once the body has
    // computed normals before).
    void accumulateVertexNormals();
    // Unit length, or (0, 0, 0) for a zero sum.
    void normalizeVertexNormals();
    void computeNormals();
    void recomputeVertexNormals();
    void computeNormalsIfVertices();
    // The root of this body's tree. Each body keeps the root it found until
    // a body anywhere changes its parent, so that posing, which asks for
    // the roots of every body and of every flex2 effect's body each frame,
    // does not walk up the tree each time.
    ZagBody* root();
    // A scaling of the whole tree as the bodies see it, by body id: each
    // body's correction, and its rest world matrix before and after the
    // scaling moved the origins.
    struct ScalingFrames {
        ZtDArray<ZtCoordSystem> corrections;
        ZtDArray<ZtCoordSystem> worldBefore;
        ZtDArray<ZtCoordSystem> worldAfter;
    };
    // Every vertex p goes to c = correction x p, plus w x (q - c) for each
    // flex or flex2 effect of weight w toward a body T, q being p carried
    // from this body's frame before into T's, through T's correction, and
    // back through the frames after (flexedScalingMove). The bones' end
    // points take the correction and are rebuilt. undo takes every vertex
    // and end point back exactly (the frames are the scaling's own, not
    // swapped).
    void applyScalingCorrection(const ScalingFrames& frames, bool undo);

    // --- [SECTION] Shadow data (ZagBodyMaintenance.cpp)
    // The scene builds the data when its shadows are switched on and frees
    // it when they go off. buildShadowData frees what there is, then makes
    // new data (light position (0, 0, 0, -1)) from this body's polygons
    // and meshes: faces, then edges, then sets.
    void freeShadowData();
    void buildShadowData();

    // --- [SECTION] Geometry maintenance and bones (ZagBodyMaintenance.cpp)
    // Takes e out of the transparent or opaque list and the element list
    // (the last entry moves into each slot) and deletes it; false when the
    // body does not hold it.
    bool removeElement(Zag_BodyElement* e);
    // The listed elements out of all three lists (the lists keep the
    // others once each, in address order); those of this body deleted.
    void removeElements(const ZtArray<Zag_BodyElement*>& list);
    // A polygon or mesh at the index becomes its textured kind with
    // coordinates (0, 0); the element now at the index (null outside).
    Zag_BodyElement* makeElementTextured(int index);
    // A polygon or mesh of either kind converted back to a model element
    // (vertex effects through ZagVertex::toModelVertex with ownId and
    // flexId, ids mapped through idMap when given) and built again through
    // the vertex tree; the last element of the list.
    Zag_BodyElement* addElementCopy(const Zag_BodyElement& e, int ownId, int flexId,
                                    const ZtArray<int>* idMap);
    // Every texture-coordinate pair of the textured elements, in order.
    void collectTextureCoords(ZtDArray<ZaTextureCoords>& out) const;
    // Deletes the vertices no polygon, mesh or line uses (with their
    // effect records). The used ones get their normals again when the body
    // computed them, else (1, 0, 0).
    void removeUnusedVertices();
    // Polygons and meshes share one vertex per position; the flex weights
    // of the merged copies are averaged per body, their other effects
    // kept; the copies are deleted.
    void mergeCoincidentVertices();
    // Each textured element's see-through flag from the alpha of its
    // material's 2-D textures under it; a mesh partly over see-through
    // texels becomes one textured polygon per triangle.
    void splitTransparentMeshes();
    // No elements and no vertices; render elements and bounds again.
    void deleteGeometry();
    // Only the bone elements stay.
    void deleteSkinKeepBones();
    // Every bone's prism again (the bounds too when there is no skin).
    void rebuildBones();
    // The side count every prism gets at its next rebuild.
    void setBoneSides(int n);
    void addBoneCopy(const ZagBone& bone);
    // A bone of the material from the model bone.
    void addModelBone(const ZaBone& record, ZagMaterial* material);
    void removeAllBones();

    // --- [SECTION] Overrides, element lists and render elements
    // The override material becomes m (nothing when it already is), and
    // with alsoBones every bone's; unless noRebuild, the render elements
    // are rebuilt when the transparency changes with it.
    void setMaterial(ZagMaterial* m, bool alsoBones, bool noRebuild);
    // No override material on the body and its bones; the render elements
    // are rebuilt (unless noRebuild) when that changes the transparency.
    void clearMaterial(bool noRebuild);
    // A flat colour (alpha in the top byte) replaces every material of the
    // body and its bones; the render elements are rebuilt.
    void setColor(uint32_t packed);
    void clearColor();
    // An element of the transparent list: its material (the override
    // material first) is transparent by its alpha, or by its texture under
    // a textured element. Everything is opaque under an override colour.
    bool isElementTransparent(const Zag_BodyElement& e) const;
    // A bone drawn in the transparent pass; any bone of the body is.
    bool isBoneTransparent(const ZagBone& bone) const;
    bool anyBoneTransparent() const;
    // The client arrays and render elements again from the element lists
    // (unless the batch defers it).
    void rebuildRenderElements(ZagRebuildBatch& batch);
    // The opaque and transparent lists refilled, then rebuilt.
    void sortElementsByTransparency(ZagRebuildBatch& batch);
    // The same with a batch that does not defer.
    void updateRenderElements();
    // Sorts this body and its subtree; subtreeTransparent says whether
    // anything in it (elements or bones) is drawn in the transparent pass.
    bool updateTransparencyTree(ZagRebuildBatch& batch);
    bool updateTransparencyTree();
    // Elements of one material made adjacent (materials in order of first
    // use, each one's elements in the order they had), then rebuilt.
    void groupElementsByMaterial(ZagRebuildBatch& batch);
    // Bounds, then the render elements.
    void refreshGeometry(ZagRebuildBatch& batch);
    void refreshGeometry();
    int renderElementCount() const { return renderElementCount_; }
    Zag_BodyRenderElement* renderElement(int i) const { return renderElements.items[i]; }
    // The number of slots in the client arrays.
    int vertexKeyCount() const { return vertexArray.count / 3; }
    // The opaque skin's smooth draws, in render-element order.
    int skinBatchCount() const { return skinBatches.count; }
    const ZagBody_SkinBatch& skinBatch(int i) const { return skinBatches.items[i]; }
    const unsigned* skinBatchIndices() const { return skinIndices.items; }
    // The moving slots take their vertices' present positions and normals.
    void refreshMovingSlots();

    // --- [SECTION] Body scaling (ZagBodyScaling.cpp)
    // A scaling record stretches this body's skin by its factors along the
    // rows of its rotation (ZaBodyScaling::scalingMatrix), moves the listed
    // child bodies (ids into `bodies`, the model's body array) and carries
    // their skins, and gives this body the record's correction as its rest
    // translation. Undo is given the record that was applied; it divides by
    // its factors (a factor of 0 stays 1 both ways).
    // The record undoing `in` as a scaling: the same ids, child ids and
    // rotation, reciprocal factors (1 for 0), the draw matrix's translation.
    void makeInverseScaling(const ZaBodyScaling& in, ZaBodyScaling& out) const;
    // savedTranslation = the rest translation, which becomes s.correction.
    void applyScalingTranslation(const ZaBodyScaling& s);
    // The rest translation back to savedTranslation.
    void restoreTranslation();
    void scaleVerticesAndChildren(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies);
    void unscaleVerticesAndChildren(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies);
    // Each effect vertex from its base: scaled by (f1, r1), then pulled by
    // its flex weight toward where the parent's scaling (f2, r2) takes it,
    // seen from this body at rest translation t. Each flex2 effect met is
    // reported on standard error and left out.
    void scaleFlexEffects(const ZtPoint& f1, const ZtMatrix3& r1, const ZtPoint& t,
                          const ZtPoint& f2, const ZtMatrix3& r2);
    // The move every scaling path gives a vertex flexed toward other
    // bodies: the own map moved toward each other map by its weight
    // ((1 - sum of weights) x own + sum of weight x other), applied to p;
    // with undo, the blend's exact inverse (a blend that cannot be undone
    // undoes the own map alone).
    static ZtPoint flexedScalingMove(const ZtCoordSystem& own, const ZtCoordSystem* others,
                                     const float* weights, int count, const ZtPoint& p, bool undo);
    // Each ends with the effect bases taken again from the scaled vertices
    // and the geometry refreshed (the listed children's too).
    void applyScaling(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies);
    void applyScalingWithParent(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies,
                                const ZaBodyScaling& parentScaling);
    void undoScaling(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies);
    void undoScalingWithParent(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies,
                               const ZaBodyScaling& parentScaling);
    ZtPoint savedTranslation;  // the rest translation before the last scaling

    // --- [SECTION] Fields
    int magic = kMagic;       // 0 after destruction
    int storedParentId = -1;  // while no parent is linked
    // Per-frame display flags, set by the animated model, reset after the
    // body's visit.
    bool highlighted = false;
    bool pickable = true;
    bool selectionBox = false;
    int axesMode = 0;  // 0 none, 1 axes, 2 labelled axes
    bool boxMode = false;
    bool wireframe = false;
    bool flatShading = false;
    bool skinShown = false;
    bool bonesShown = false;
    bool effectsDone = false;
    bool bonesPickOnly = false;
    uint32_t selectionBoxColour = 0xffffff;
    float axesSizePercent = 100;

    float minX, maxX, minY, maxY, minZ, maxZ;  // the bounds
    bool boundsValid = false;
    ZtCoordSystem restLocal;      // relative to the parent
    ZtDArray<ZagBody*> children;  // not owned
    ZtCoordSystem drawMatrix;     // restLocal as handed to OpenGL
    ZagModel* model = nullptr;    // the owning model
    ZtCoordSystem restWorld;
    ZtCoordSystem posedWorld;
    ZagMaterial* const* defaultMaterials = nullptr;  // the model's three
    ZagMaterial* dominantMaterial = nullptr;         // not owned
    ZagMaterial* overrideMaterial = nullptr;         // not owned
    ZtOptional<uint32_t> overrideColour;             // alpha in the top byte
    ZagVertexTree vertexTree;                        // while version-1 elements are built
    ZtDArray<ZagVertex*> vertices;                   // owned
    ZtDArray<ZagBody_EffectVertex> effectVertices;
    ZtDArray<ZagBone> bones;
    bool hasDeformingEffects = false;  // flex, flex2 or blend on some vertex
    ZtDArray<Zag_BodyElement*> transparentElements;  // drawn in the transparent pass; not owned
    ZtDArray<Zag_BodyElement*> opaqueElements;       // drawn in the opaque pass; not owned
    bool subtreeTransparent = false;  // this body or a descendant draws in the transparent pass
    // The client arrays, one slot per distinct (vertex, texture coordinates,
    // normal) of the static skin, then one per distinct (vertex, texture
    // coordinates) of the moving elements the skin batches draw; empty
    // (null) when there is none.
    ZtDArray<float> vertexArray;       // 3 per slot
    ZtDArray<float> normalArray;       // 3 per slot
    ZtDArray<float> texCoordArray;     // 2 per slot (0, 0 for slots without)
    int normalsComputed = 0;           // the body computed its vertex normals
    ZagShadowData* shadowData = nullptr;  // owned; while the scene casts shadows

private:
    ZtStr name_;
    int id_ = -1;
    ZagBody* parent_ = nullptr;
    ZagBody* root_ = nullptr;  // root() found while treeChanges_ was rootFoundAt_
    uint64_t rootFoundAt_ = 0;
    // Bumped whenever a body gets or loses a parent, or goes.
    static std::atomic<uint64_t> treeChanges_;
    float scale_ = 1;
    ZtDArray<Zag_BodyElement*> elements;  // owned; elementCount_ slots used
    int elementCount_ = 0;
    int boneRoom_ = 0;    // default bones at the end of bones that reserveBones made, not filled
    int vertexRoom_ = 0;  // null entries at the end of vertices that reserveVertices made
    ZtDArray<Zag_BodyRenderElement*> renderElements;  // owned; renderElementCount_ used
    int renderElementCount_ = 0;
    ZtDArray<ZagBody_SkinBatch> skinBatches;
    ZtDArray<unsigned> skinIndices;  // the batches' triangles, three slots each
    ZtDArray<ZagBody_MovingSlot> movingSlots;
    // Builds the shadow data again when there is any.
    void shadowGeometryChanged();

    void freeRenderElements();
    // Memory refused on the way takes the render element with it.
    void addRenderElement(std::unique_ptr<Zag_BodyRenderElement> r);
    void buildRenderElementsOf(const ZtArray<Zag_BodyElement*>& list, bool skip,
                               const ZagVertexKeyMap& keys);
    // The skin batches over the opaque render elements; moving elements
    // take their slots from movingKeys, numbered from movingBase.
    void buildSkinBatches(const ZagVertexKeyMap& movingKeys, int movingBase);

    void resetBounds();
    void applyBlendEffects(int start, int count);
    void applyFlexEffects(const ZtCoordSystem& m, int start, int count);
    void applyFlex2Effects(int start, int count);
    // The body of the id that a flex2 effect follows, among top (the root
    // of this body's tree) and its subtree: the model's body of the id
    // when it hangs under top, else the first of the subtree with the id
    // (findBody). Ids are unique in a model's tree, so both answer alike;
    // the model's table answers without a search of the tree, which per
    // effect made a frame grow with the square of the bodies.
    ZagBody* flex2Target(ZagBody* top, int bodyId) const;
    // The element joins the body's elements with the material; memory
    // refused on the way takes the element with it.
    template <class E>
    E* added(std::unique_ptr<E> e, ZagMaterial* m);

    // The parts of buildGeometry, for one material group.
    class GroupBuild;
    void addGroupBones(const ZaMDMaterialGroup& group, ZagMaterial* material);
    // The bones array sized to its bones, without the room left unfilled.
    void dropBoneRoom();
    // The vertex array without the room reserveVertices made that is left.
    void dropVertexRoom();
    void addGroupPrimitives(GroupBuild& build, const ZaMDMaterialGroup& group,
                            ZagMaterial* material);
    // The vertex set's flex and blend effects on the vertices the group
    // made; warn: report indices outside the set.
    void addGroupEffects(GroupBuild& build, const ZaMDVEffects& effects, bool warn,
                         const std::vector<int>& flexTargets,
                         const ZtNameIndex<ZagSliderGroup>& sliderGroups);
};

template <class E>
E* ZagBody::added(std::unique_ptr<E> e, ZagMaterial* m) {
    e->material = m;
    addElement(e.get());
    return e.release();
}
