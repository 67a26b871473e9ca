// ZwBoneDialog: the modeless "Bone Options" dialog with a Close button. A
// scale for the number of sides of each bone's prism (3 to 8), a toggle
// for a colour per side, and a scale for the radius (0.01 to 3, two
// places). Every change is stored and reported through changedCallback,
// which the editor uses to redraw the bones.
#pragma once

#include "widgets/ZuBoneDialog.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwScaleText.h"

class ZwBoneDialog : public ZuBoneDialog, public ZwDialog<ZwBoneDialog> {
public:
    using ChangedCallback = void (*)(ZwBoneDialog* dialog, void* hookData);

    ZwBoneDialog();
    ~ZwBoneDialog() override;

    bool isCreated() const override { return dialog != nullptr; }
    // Stored for the next create; an existing dialog's widgets keep theirs.
    void setColorPerSide(bool colorPerSide) override { storedColorPerSide = colorPerSide; }
    // Shown at once when the dialog exists.
    void setSides(int sides) override;
    // Also moves the radius scale of an existing dialog.
    void setRadius(float radius) override;
    void setRadiusRange(float minimum, float maximum) override;
    int sides() const override { return storedSides; }
    bool colorPerSide() const override { return storedColorPerSide; }
    float radius() const override { return storedRadius; }
    void show() override { ZwDialogBase::show(); }
    void hide() override { ZwDialogBase::hide(); }

    void createContents(Widget childArea) override;
    void forgetContents() override;

    Widget colorPerSideToggle = nullptr;
    ZwScaleText sidesScale;
    ZwScaleText radiusScale;
    ChangedCallback changedCallback = nullptr;
    int storedSides = 4;
    bool storedColorPerSide = false;
    float storedRadius = 0.15f;

private:
    void toggleChanged();
    void reportChange();
    static void onSidesChanged(ZwScaleText* scale, void* self);
    static void onRadiusChanged(ZwScaleText* scale, void* self);
};
