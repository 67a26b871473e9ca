// The records an animated model (ZagAnim) keeps beside its graphic model:
// the display settings (one record for the whole animation, one per body as
// overrides, and as the argument of the setters), the per-body entry with
// its marks and attachments, the (animation, body) pair, the filter of the
// body collections and the per-animation body sets.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtOptional.h"

#include <cstdint>
#include <map>
#include <set>

class ZagAnim;
class ZagBody;
class ZagDrawable;
class ZagMaterial;

struct ZagDisplaySettings {
    bool displayModeSet = false;  // in a body entry: displayMode overrides
    int displayMode = 0;          // 0 smooth, 1 flat, 2 box
    bool flagsSet = false;        // in a body entry: the three flags below override
    bool wireframe = false;
    bool vertexEffects = true;
    bool recomputeNormals = false;  // animation value only
    bool backFaceCulling = false;   // animation value only; body entries start true
    bool castsShadow = true;
    bool bonesInAttachmentPass = false;  // animation value only
    float tintWeight = 0.5f;             // of the override material's diffuse in the palette tint
    ZtOptional<uint32_t> colour;         // packed, red in the low byte; unset: none
    ZagMaterial* material = nullptr;     // override material; not owned
};

// One body of the animation's model. The lists hold records pointing at
// drawables and child animations that the entry never owns; copying an
// entry copies the records (the same drawables), destroying it deletes them.
struct ZagAnimBodyData_t {
    int bodyId = -1;
    ZtList<ZagAnim*> childAnimations;          // children attached to this body
    ZtList<ZagDrawable*> drawables;            // drawn right after the body
    ZtList<ZagDrawable*> attachmentDrawables;  // drawn in the attachment pass
    bool current = false;                      // picked last among the selected
    bool highlighted = false;
    bool axesShown = false;
    ZagDisplaySettings display;  // per-body overrides
    bool selected = false;
    int64_t selectionSerial = 0;  // of the selection counter; 0: not selected

    ZagAnimBodyData_t() { display.backFaceCulling = true; }
};
// The lists' nodes point at each other and never back at the list, and
// the optional colour keeps its value in place: an entry may move bitwise.
ZT_BITWISE_MOVABLE(ZagAnimBodyData_t);

// An (animation, body) pair; a null body stands for the whole animation.
struct ZagAnimBody_t {
    ZagAnim* anim = nullptr;  // not owned
    ZagBody* body = nullptr;  // not owned
};

// Which bodies a body collection takes (flags in order of testing).
struct ZagBodyFilter {
    bool topLevelOnly = false;     // only the children of the root are tested
    bool mappedOnly = false;       // the body map has an active translation or rotation
    bool allTranslations = false;  // active TX, TY and TZ
    bool allRotations = false;     // active RX, RY and RZ
    bool skipHighlighted = false;  // a highlighted body and its subtree are left out
};

// The bodies chosen in each animation, both ordered by address.
class ZagAnimBodySets : public std::map<ZagAnim*, std::set<ZagBody*>> {
public:
    // True when the body was not yet in the animation's set.
    bool addBody(ZagAnim* anim, ZagBody* body) { return (*this)[anim].insert(body).second; }
    // Clears the sets, then adds each pair in order (ZagAnimBodySets.cpp).
    void assign(const ZtDArray<ZagAnimBody_t>& pairs);
};
