// A drawable that hangs on an animated model (ZagAnim): on the animation as
// a whole or on one body of its graphic model. The animation records the
// attachment through attach and detach when the drawable enters or leaves
// one of its lists. The drawable can also give the rotation that turns the
// frame of another body (its relative body) into the frame of the body it
// hangs on. Text labels, the floor, axes, markers and the animated model
// itself derive from it.
//
// Not owned by the animation: a drawable destroyed while an animation still
// lists it removes itself from every animation's lists first.
#pragma once

#include "graphics/ZgDrawable.h"

class ZaGenericBody;
class ZagAnim;
class ZagBody;
class ZtCoordSystem;

class ZagDrawable : public ZgDrawable {
public:
    ZagAnim* anim = nullptr;          // attached to; null when detached (not owned)
    int bodyId = -1;                  // body of anim's model hung on; -1 for the whole or none
    ZagBody* relativeBody = nullptr;  // body whose orientation frameRelativeToBody gives
    int relativeMode = 2;             // 1: also removes relativeBody's animated rotation

    ZagDrawable() = default;
    // Takes the relative body and mode; starts detached.
    ZagDrawable(const ZagDrawable& other);
    // Detaches this one; its relative body and mode stay.
    ZagDrawable& operator=(const ZagDrawable& other);
    ~ZagDrawable() override;

    // False: only drawables that answer true are drawn during a selection
    // pick.
    virtual bool isPickable() const { return false; }
    // Records the animation and the body's id (-1 for a null body).
    virtual void attach(ZagAnim* animation, ZaGenericBody* body);
    virtual void detach();
    // The rotation (with any per-axis scale the bodies carry, never a
    // translation) that turns directions in the relative body's frame into
    // the frame of the attached body: inverse(W(A)) x W(R) x inverse(M(R)),
    // W the posed world matrix without its translation, M the relative
    // body's animated local transform (mode 1 only); each factor only where
    // its body exists. Identity when never attached.
    virtual void frameRelativeToBody(ZtCoordSystem& out);

    // The body of the animation's model with bodyId; null when detached,
    // without a model or for -1.
    ZagBody* attachedBody() const;
    void setRelativeBody(ZagBody* body) { relativeBody = body; }
};
