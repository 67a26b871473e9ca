// Drawing a body tree: the context passed down the tree for one pass
// (opaque, transparent or highlight), the visit of a body and its subtree,
// the drawing of the body itself (bones, skin, local axes, selection box),
// and the local axes and boxes. Everything is drawn in the current GL
// context, in the body's own coordinates once its matrix and scale are
// applied; the per-frame flags of the bodies are reset after their visit.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"

class ZagBody;
class ZagMaterial;
struct ZagDrawContext;
class Zag_BodyElement;

// Called once per visited body with a matrix preset to identity; true when
// it filled the matrix with the body's animated local transform.
using ZagDrawCallback = bool (*)(ZagBody* body, ZagDrawContext& context, ZtCoordSystem& matrix,
                                 void* clientData);
// Called after a body is drawn and before its children.
using ZagAfterDrawHook = void (*)(ZagBody* body, ZagDrawContext& context, bool hasChildren,
                                  void* hookData);

struct ZagDrawContext {
    ZagDrawCallback callback = nullptr;
    void* clientData = nullptr;
    ZagAfterDrawHook afterDrawHook = nullptr;
    void* hookData = nullptr;
    bool transparentPass = false;    // draws the transparent elements and bones
    bool recomputeNormals = false;   // after the vertex effects
    bool axesOnHighlighted = false;  // highlighted bodies draw their axes too
    bool highlightPass = false;      // draws only highlighted bodies
    bool animatedModelFlag = false;  // set by the animated model; not read here
    const ZtArray<ZagMaterial*>* boneMaterialTable = nullptr;
};

// --- Drawing a body (the element lists, render elements and transparency
// flags as the body's last render-element rebuild left them)
// The body and its subtree; pushMatrix brackets it with a model-view push.
void ZagVisitBody(ZagBody& body, ZagDrawContext& context, bool pushMatrix);
// The body itself in the current matrix.
void ZagDrawBody(ZagBody& body, ZagDrawContext& context);
// Pushed, in its draw matrix, with an all-zero context.
void ZagDrawBodyStandalone(ZagBody& body);
// Each element, binding its material first when bindEach (unless it is the
// current one); flat or smooth.
void ZagDrawElements(const ZtArray<Zag_BodyElement*>& elements, bool bindEach, bool flat);
// Farthest first by the eye depth of the centre of each element's bounds
// under the current model-view matrix.
void ZagSortByDepth(ZtArray<Zag_BodyElement*>& elements);
void ZagBindMaterial(ZagMaterial* material);
// The body's bones in order: all of them, or those whose transparency
// matches the pass; as lines when wire (and not box), else solid; each
// with the face-material table and the override material (which may be
// null). flat changes nothing: a bone is always drawn with face normals.
void ZagDrawBones(ZagBody& body, bool all, bool transparentPass, const ZtArray<ZagMaterial*>* table,
                  bool box, bool wire, bool flat, ZagMaterial* overrideMaterial);

// --- Local axes and boxes (the bounds computed when not valid)
void ZagDrawLocalAxes(ZagBody& body, bool labels);
// X red, Y green, Z blue from the origin, 10 x percent / 100 long.
void ZagDrawAxisArrows(bool labels, ZagMaterial* const* defaultMaterials, float percent);
void ZagDrawSolidBox(ZagBody& body);
// The box grown by margin; a body with neither skin nor bones: -2..2.
void ZagDrawBoxOutline(ZagBody& body, float margin);
void ZagDrawSelectionBox(ZagBody& body);
void ZagDrawThinBoxOutline(ZagBody& body);
