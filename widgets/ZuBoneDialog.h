// ZuBoneDialog: what the editor asks of its bone options dialog, without a
// toolkit: the number of sides of the prism drawn for each bone, whether
// each side gets a colour of its own, and the bones' radius. ZwBoneDialog
// is the Motif dialog.
#pragma once

class ZuBoneDialog {
public:
    virtual ~ZuBoneDialog() = default;

    virtual bool isCreated() const = 0;
    virtual void setColorPerSide(bool colorPerSide) = 0;
    virtual void setSides(int sides) = 0;
    virtual void setRadius(float radius) = 0;
    virtual void setRadiusRange(float minimum, float maximum) = 0;
    virtual int sides() const = 0;
    virtual bool colorPerSide() const = 0;
    virtual float radius() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};
