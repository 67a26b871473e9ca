/*
 * Lays out a dialog around a list and takes it down again. Creation goes through createWithArgs to
 * the framework, and createContents fills the area it is given. The destructor calls destroyWidget
 * in its body, while the list member still exists, so the widgets go before the object that works
 * on them.
 */
#include "widgets/ZwListDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>
#include <Xm/SeparatoG.h>

ZwListDialog::ZwListDialog() { setResizable(true); }

ZwListDialog::~ZwListDialog() { destroyWidget(); }

void ZwListDialog::create(Widget parent, const char* name) {
    createWithArgs(parent, name, ZwArgList());
}

void ZwListDialog::createWithArgs(Widget parent, const char* name, const ZwArgList& args) {
    ZwArgList dialogArgs(args);
    dialogArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    ZwDialogBase::createWithArgs(parent, name, dialogArgs);
}

void ZwListDialog::hide() {
    if (list.title.patternDialog.isShown())
        list.title.patternDialog.hide();
    ZwDialogBase::hide();
}

// The framework's destroy callback clears `dialog`.
void ZwListDialog::destroyWidget() {
    if (dialog)
        ZwDestroyWidget(dialog);
}

// Built from the bottom up, because a widget can only be attached to a neighbour that exists. By
// default the separator sits 5 above the edge and the list ends 5 above the separator.
void ZwListDialog::createContents(Widget area) {
    Widget separator = nullptr;
    if (withSeparator) {
        ZwArgList args;
        args.add(XmNorientation, XmHORIZONTAL);
        args.attachForm("LRB");
        args.add(XmNbottomOffset, 5);
        separator = ZwCreateManagedFromArgList(XmCreateSeparatorGadget, area, "separator", args);
    }
    if (withBottomArea) {
        ZwArgList args;
        args.attachForm("LR");
        args.add(XmNresizePolicy, XmRESIZE_NONE);
        if (separator)
            args.attachWidgetOffset("B", separator, 5);
        else
            args.attachForm("B");
        bottomArea = ZwCreateManagedFromArgList(XmCreateForm, area, "childArea", args);
    }
    ZwArgList listArgs;
    listArgs.attachForm("LRT");
    if (bottomArea)
        listArgs.attachWidgetOffset("B", bottomArea, bottomAreaOffset);
    else if (separator)
        listArgs.attachWidgetOffset("B", separator, 5);
    else
        listArgs.attachForm("B");
    list.create(area, "list", listArgs);
    list.manage();
}

// createContents picks the list's lower neighbour by this pointer, so a stale value would attach a
// new list to a destroyed widget.
void ZwListDialog::forgetContents() { bottomArea = nullptr; }
