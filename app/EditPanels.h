// The edit panels beside the DOF tree, one per kind of selection: an
// unmapped body, a mapped body, a simple transform, a combination, a term
// of a combination and a combination's constant. A panel shows the values
// the main window sets, checks what the user types, and reports each
// button press or accepted value through its callbacks; the main window
// reads the values from the panel's fields and changes the tree.
//
// A number typed into a field is read on Return or when the field loses
// the focus. A text that is no number, or a number that the DOF file
// cannot hold (a sysvar id outside ZaMinSimpleSysVarId to ZaMaxSysVarId,
// in a term outside ZaMinTermSysVarId to ZaMaxSysVarId; a coefficient or
// constant that is no finite float), rings the bell at full volume and the
// last accepted value is written back, with no message and no callback; an
// accepted text stays as typed.
// Handlers do nothing while their panel is hidden.
#pragma once

#include "app/Panel.h"

#include "bodymap/ZaDofType.h"
#include "widgets/ZwCallbackHandler.h"
#include "widgets/ZwSpreadForm.h"

// The panel for a body without a body map: "Add Body Map".
class UnMappedBodyPanel : public Panel, public ZwCallbackHandler<UnMappedBodyPanel> {
public:
    using Callback = void (*)(UnMappedBodyPanel* panel, void* data);
    void create(Widget parent, const char* name) override;

    Callback addBodyMap = nullptr;
    void* userData = nullptr;

private:
    void addPressed();
};

// The panel for mapped bodies: add a translation or rotation (simple or,
// with "Linear Combination" set, a combination) and remove the body map,
// alone or with the model's descendants.
class BodyPanel : public Panel, public ZwCallbackHandler<BodyPanel> {
public:
    using Callback = void (*)(BodyPanel* panel, void* data);
    void create(Widget parent, const char* name) override;

    // The add button of that DOF; any other value does nothing.
    void setDofSensitive(ZaDofType dof, bool sensitive);
    // "Remove Body Map and Descendants"; the main window passes whether a
    // model is loaded.
    void setDescendantsAllowed(bool allowed);
    bool linearCombination() const;

    Callback addTransform = nullptr;
    Callback removeBodyMap = nullptr;
    void* userData = nullptr;

    Widget dofButtons[6] = {};  // by ZaDofType: RX, RY, RZ, TX, TY, TZ
    Widget combinationToggle = nullptr;
    Widget removeDescendantsButton = nullptr;
    ZwSpreadForm typeSpringBox;
    ZwSpreadForm removeSpringBox;
    ZaDofType chosenDofType = ZaDofTX;
    bool withDescendants = false;

protected:
    void forgetWidgets() override;

private:
    void makeDofRow(Widget parent, const char* label, const ZaDofType* dofs,
                    const char* const* names, const char* const* labels);
    void dofPressed();
    void removePressed();
};

// The panel for simple transforms: the sysvar id, "Remove Transform" and
// "Convert to Combination".
class SimplePanel : public Panel, public ZwCallbackHandler<SimplePanel> {
public:
    using Callback = void (*)(SimplePanel* panel, void* data);
    void create(Widget parent, const char* name) override;
    void setSysVarId(int id);

    Callback sysVarIdChanged = nullptr;
    Callback removeTransform = nullptr;
    Callback convertToCombination = nullptr;
    void* userData = nullptr;

    Widget textField = nullptr;
    int sysVarId = 0;

protected:
    void forgetWidgets() override { textField = nullptr; }

private:
    void textActivated();
    void removePressed();
    void convertPressed();
};

// The panel for combinations: add a term, convert to a simple transform,
// remove the combination.
class CombPanel : public Panel, public ZwCallbackHandler<CombPanel> {
public:
    using Callback = void (*)(CombPanel* panel, void* data);
    void create(Widget parent, const char* name) override;

    Callback addTerm = nullptr;
    Callback removeCombination = nullptr;
    Callback convertToSimple = nullptr;
    void* userData = nullptr;

private:
    void buttonPressed();
};

// The panel for a term: its sysvar id and coefficient (an edit of either
// field reads both) and "Remove Term".
class SVTermPanel : public Panel, public ZwCallbackHandler<SVTermPanel> {
public:
    using Callback = void (*)(SVTermPanel* panel, void* data);
    void create(Widget parent, const char* name) override;
    void setSysVarId(int id);
    void setCoefficient(float coefficient);

    Callback termChanged = nullptr;
    Callback removeTerm = nullptr;
    void* userData = nullptr;

    Widget sysVarIdField = nullptr;
    Widget coefficientField = nullptr;
    ZwSpreadForm removeSpringBox;
    float coefficient = 0.0f;
    int sysVarId = 0;

protected:
    void forgetWidgets() override { sysVarIdField = coefficientField = nullptr; }

private:
    void textActivated();
    void removePressed();
};

// The panel for a combination's constant.
class ConstPanel : public Panel, public ZwCallbackHandler<ConstPanel> {
public:
    using Callback = void (*)(ConstPanel* panel, void* data);
    void create(Widget parent, const char* name) override;
    void setConstant(float constant);

    Callback constantChanged = nullptr;
    void* userData = nullptr;

    Widget textField = nullptr;
    float constant = 0.0f;

protected:
    void forgetWidgets() override { textField = nullptr; }

private:
    void textActivated();
};
