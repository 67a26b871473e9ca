/*
 * Keeps a panel's form pointer in step with its Motif widget: a destroy callback carries the panel
 * as its data, and when the widget goes the pointer is nulled, so that show, hide and manageForm
 * then skip the widget.
 */
#include "app/Panel.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>

Panel::~Panel() {
    if (form)
        XtRemoveCallback(form, XmNdestroyCallback, formDestroyed, this);
}

void Panel::watchForm(Widget panelForm) {
    // Xt removes a callback by its function and data pair on one widget, so this must run before
    // form is overwritten.
    if (form)
        XtRemoveCallback(form, XmNdestroyCallback, formDestroyed, this);
    form = panelForm;
    XtAddCallback(form, XmNdestroyCallback, formDestroyed, this);
}

void Panel::formDestroyed(Widget, XtPointer panel, XtPointer) {
    auto* p = static_cast<Panel*>(panel);
    p->form = nullptr;
    p->forgetWidgets();
}

void Panel::show() {
    if (form)
        XtVaSetValues(form, XmNmappedWhenManaged, True, nullptr);
    shown = true;
}

void Panel::hide() {
    if (form)
        XtVaSetValues(form, XmNmappedWhenManaged, False, nullptr);
    shown = false;
}

Widget Panel::createForm(Widget parent, const char* name) {
    ZwArgList args;
    args.attachForm("LRT");
    args.add(XmNmappedWhenManaged, False);
    watchForm(ZwCreateFromArgList(XmCreateForm, parent, name, args));
    return form;
}

void Panel::manageForm() {
    if (form)
        XtManageChild(form);
}
