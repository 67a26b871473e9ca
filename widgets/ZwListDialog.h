// ZwListDialog: a resizable dialog whose child area holds a flat list
// (ZwList), optionally with a free form under the list (bottomArea) and a
// separator above the buttons. The owner fills and reads the list; hiding
// the dialog also hides the list's select-by-pattern dialog.
#pragma once

#include "widgets/ZwDialog.h"
#include "widgets/ZwList.h"

class ZwArgList;

class ZwListDialog : public ZwDialog<ZwListDialog> {
public:
    ZwListDialog();
    // Destroys the dialog's widgets, then the list goes.
    ~ZwListDialog() override;

    // As the framework's, with "resizePolicy" XmRESIZE_NONE on the dialog.
    void create(Widget parent, const char* name);
    void createWithArgs(Widget parent, const char* name, const ZwArgList& args);
    void hide() override;
    void destroyWidget();
    void createContents(Widget childArea) override;
    void forgetContents() override;

    ZwList list;
    Widget bottomArea = nullptr;  // the form under the list, with withBottomArea
    int withBottomArea = 0;
    int withSeparator = 1;
    short bottomAreaOffset = 10;  // between the list and the bottom area
};
