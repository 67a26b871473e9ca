// SceneViewPanel: the editor's 3-D view. A scene view widget shows the
// graphic model posed by the current mapping and by one frame of sysvar
// values; a thumb wheel sets the value of the sysvar chosen in a combo box,
// and "Reset Motion" puts every value back to 0. The panel owns the
// animated model that does the posing (a child animation of the view's
// scene), its own copy of the mapping and the one-frame motion.
//
// The main window shows or hides it with View > 3D, hands it every new
// mapping and model, and exchanges the body selection with it: a body
// picked in the view is named in the view's corner and reported through
// the selection-changed callback; selectBody selects one from the tree.
//
//     SceneViewPanel panel;
//     panel.selectionChanged = {onViewSelection, window};
//     panel.create(glForm, "glPanel");
//     panel.setModel(model);
//     panel.setMapping(mapping);
//     panel.active = true;
//     panel.redraw();
#pragma once

#include "app/Panel.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarUseCounts.h"
#include "glwidgets/ZagwSceneManip.h"
#include "scene/ZagStrDrawable.h"
#include "widgets/ZwCallbackHandler.h"
#include "widgets/ZwComboBox2.h"
#include "widgets/ZwThumbWheelText.h"

#include <vector>

class ZaFrame;
class ZagAnim;
class ZagMaterial;
class ZagModel;

class SceneViewPanel : public Panel, public ZwCallbackHandler<SceneViewPanel> {
public:
    using SelectionCallback = void (*)(SceneViewPanel* panel, void* data);
    struct SelectionHook {
        SelectionCallback function = nullptr;  // null: not called
        void* data = nullptr;
    };

    // The view set for the editor (direct camera, no floor, selected bodies
    // shown in the selection materials) with the animated model in its
    // scene; no widgets yet.
    SceneViewPanel();
    // Everything the panel put into the view (its animated model, the name
    // label, the highlight material) leaves it before the view goes.
    ~SceneViewPanel() override;

    // --- [SECTION] Building
    // The form (attached on all four sides, managed) with the Skin and
    // Bones toggles, the two aim buttons, the view "SceneManip", the combo
    // box "SysVars", the wheel "ThumbWheel" and "Reset Motion".
    void create(Widget parent, const char* name) override;
    // The least size of the form: its rows of controls side by side
    // without touching, and some height left to the drawing area.
    void minimumSize(Dimension* width, Dimension* height) const;
    // Whether the view has its OpenGL drawing area: not on a screen without
    // an OpenGL visual (an X server without GLX), where viewRefusal says
    // why, the newest message an error.
    bool hasDrawingArea() const { return !viewRefusal.hasMessages(); }
    const ZtErrorState& drawingAreaRefusal() const { return viewRefusal; }

    // --- [SECTION] What the main window hands over
    // A next document for the view, made aside by a caller that makes it
    // as refusable work (ZtRunRefusingMemory) and hands it over once
    // nothing the user sees can be left half changed: bodyMaps filled by
    // the caller, then count().
    struct NextMapping {
        ZaLockableMapping bodyMaps;
        ZaSysVarUseCounts uses;
        void count() { uses.assign(bodyMaps); }
    };
    // The next document poses the model in place of the held one, which
    // goes with next: nothing is copied. The one frame is made on the
    // first call (id 1, a 0 per sysvar) and afterwards resized, keeping the
    // values of the sysvars that remain. The caller asks for the redraw.
    void takeMapping(NextMapping& next);
    // The same with a copy of the mapping.
    void setMapping(const ZaMapping& mapping);
    // The same for a document that differs from the one held only in some
    // body maps, at the cost of those: each map of `changed` takes the
    // place of the held map of its body id (or is added), each id of
    // `removed` loses its map (removals first), and the sysvar count is
    // recounted. The order of the held maps may then differ from the
    // document's; nothing poses by it.
    void updateBodyMaps(const std::vector<ZaExtBodyMap>& changed, const ZtDArray<int>& removed);
    // Clears the selection, shows the model (null: none) and makes a fresh
    // highlight material.
    void setModel(ZagModel* model);
    // The combo box lists the ids in order; selectId (0: none) is selected
    // without notification; then the wheel shows the chosen sysvar's value.
    void showSysVars(const ZtDArray<int>& ids, int selectId);
    // Clears, then selects the body with its axes shown when the model has
    // it; a body the model lacks leaves the view cleared.
    void selectBody(int bodyId);
    // Empties the combo box, hides every body's axes and clears the
    // selection and its name; redraws when active.
    void clear();
    // A redraw when active.
    void redraw();
    // A new highlight material for the current selected body. The old one
    // is deleted only after nothing refers to it any more.
    void resetHighlight();
    void setAxesSizePercent(int percent);

    // --- [SECTION] The sysvar wheel
    // (setMapping also shows the chosen sysvar's value, without growing
    // the frame.)
    // The wheel shows the chosen sysvar's value (0 without a choice, for
    // an id below 1 and for one past ZaMaxSysVarId); the frame is grown to
    // reach the id.
    void refreshWheel();
    // The wheel's value into the chosen sysvar, then the pose redrawn.
    void wheelChanged();
    // One frame of zeros again; the wheel shows 0.
    void resetMotion();

    // --- [SECTION] Reading the state
    // The motion's frame; null before the first mapping.
    ZaFrame* frame() const;
    const ZaMotion& frames() const { return motion; }
    // The document the model is posed by.
    const ZaLockableMapping& mapping() const { return bodyMaps; }
    // The id of the combo box's chosen item; 0 without one.
    int chosenSysVarId() const;
    ZagAnim* animation() const { return anim; }
    ZagMaterial* highlightMaterial() const { return highlight; }
    const ZtStr& selectionName() const { return selectedName; }

    // --- [SECTION] Fields
    ZagwSceneManip view;
    ZwThumbWheelText wheel;
    ZwComboBox2 sysVarCombo;

    // Draws the panel's selection name in the view's overlay pass.
    class NameLabel : public ZagStrDrawableBase {
    public:
        NameLabel(ZgDrawingArea* area, const ZtStr* name) : ZagStrDrawableBase(area), name(name) {}
        ZtStr text() const override { return *name; }

    private:
        const ZtStr* name;
    };
    NameLabel nameLabel;

    Widget boneToggle = nullptr;
    Widget skinToggle = nullptr;
    Widget aimAtRootButton = nullptr;
    Widget aimAtSelButton = nullptr;
    Widget resetMotionButton = nullptr;

    SelectionHook selectionChanged;
    int axesSizePercent = 100;
    // Set by the main window while the view is shown: only then do clear
    // and redraw ask for a redraw.
    bool active = false;

protected:
    void forgetWidgets() override;

private:
    // --- Handlers
    void skinToggled();
    void bonesToggled();
    void aimAtRoot();
    void aimAtSelection();
    void resetMotionPressed() { resetMotion(); }
    // The view reported a click or rectangle selection.
    void viewSelectionChanged();
    // The aim-at-selection button follows whether the scene has a
    // selection; called wherever the selection may have changed.
    void refreshAimButton();
    // The frame sized to the held document's sysvar count (made on the
    // first call), then the model posed.
    void takeSysVarCount();
    // The chosen id when the frame may hold it (1 to ZaMaxSysVarId), the
    // frame grown to it; 0 otherwise.
    int reachableSysVarId();
    void setSelectionNameFromScene();

    static void viewSelected(ZagSceneManip* scene, void* panel);
    static void wheelMoved(ZuThumbWheelText* wheel, void* panel);
    static void sysVarChosen(ZwComboBox2* box, void* panel);

    ZtErrorState viewRefusal;          // why create made no drawing area; empty when it did
    ZtStr selectedName;                // null when nothing is selected
    ZagAnim* anim = nullptr;           // owned
    ZagMaterial* highlight = nullptr;  // owned; null until the first model
    ZaLockableMapping bodyMaps;        // the animated model points at it
    ZaSysVarUseCounts sysVarUses;      // of bodyMaps
    ZaMotion motion;                   // at most one frame
};
