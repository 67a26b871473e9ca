#include "app/Panel.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>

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
    form = ZwCreateFromArgList(XmCreateForm, parent, name, args);
    return form;
}

void Panel::manageForm() { XtManageChild(form); }
