// AddBodyMapsDialog: "Add Body Maps", for adding body maps to several
// bodies at once, optionally each with simple transforms in a chosen DOF
// order. The user types body ids or picks them from the list of the
// model's bodies that have no body map yet, sets the order with the DOF
// buttons, and presses Add. The dialog checks the ids ("Invalid body id
// (%s).", "A body map already exists for body %d", "Body %d is given
// twice.") and leaves the adding to the main window's apply hook; Cancel
// hides it.
#pragma once

#include "base/ZtArray.h"
#include "bodymap/ZaMapping.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwList.h"

class ZaBodyHierarchy;

class AddBodyMapsDialog : public ZwDialog<AddBodyMapsDialog> {
public:
    AddBodyMapsDialog();
    ~AddBodyMapsDialog() override;

    void createContents(Widget childArea) override;
    void forgetContents() override;
    // reset, then shown.
    void show() override;
    // Parses the ids; a rejected one is shown in an error box over the
    // dialog and Add goes no further.
    bool canApply() override;

    // The model's bodies (not owned; null for none). While the dialog is
    // up the list is refilled at once.
    void setBodies(const ZaBodyHierarchy* bodies);
    // The dialog's copy of the tree's document, which tells the bodies
    // that have a body map.
    void setMapping(const ZaMapping& mapping);
    // The same without a copy: the dialog's copy is exchanged with doc.
    void takeMapping(ZaMapping& doc) { mapping_.swap(doc); }
    // Empties "Body Ids:" and refills the list.
    void reset();

    // The typed ids in order into out; false (the reason in the global
    // error state) at the first id that is no integer from 1 to
    // ZaMaxBodyId, has a body map already or comes a second time.
    bool parseBodyIds(ZtDArray<int>& out) const;
    bool bodyIds(ZtDArray<int>& out) const { return parseBodyIds(out); }
    // The DOF file's codes (1 TX .. 6 RZ) in the order chosen.
    const ZtDArray<int>& dofOrder() const { return order_; }
    // The "Add DOFs" toggle is set.
    bool addDofs() const;

    ZwList list;
    Widget textField = nullptr;
    Widget addDofsToggle = nullptr;
    Widget addDofsForm = nullptr;
    Widget orderValueLabel = nullptr;
    Widget dofButtons[6] = {};  // TX, TY, TZ, RX, RY, RZ

private:
    void refreshOrder();
    void refillList();
    void dofPressed();
    void clearPressed();
    void toggleChanged();
    void textActivated();
    static void listSelectionChanged(ZwList* list, void* self);

    ZaMapping mapping_;
    const ZaBodyHierarchy* bodies_ = nullptr;
    ZtDArray<int> order_;
};
