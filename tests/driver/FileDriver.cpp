/*
 * Runs the file-selection dialog as the whole program: the hooks are set before the event loop
 * starts, and they end the process.
 */
#include "tests/driver/FileDriver.h"

#include "tests/driver/DialogDriver.h"

#include "widgets/ZwFSDialog.h"

#include <cstdlib>

int runFileDialogCommand(int argc, char** argv, Widget topLevel) {
    XtSetMappedWhenManaged(topLevel, False);
    // A shell without children has no size of its own, and Xt refuses to realize a widget of zero
    // width or height.
    XtVaSetValues(topLevel, XtNwidth, 1, XtNheight, 1, nullptr);
    XtRealizeWidget(topLevel);
    static ZwFSDialog dialog;  // lives as long as the program
    if (argc > 0)
        dialog.setDirectory(argv[0], false);
    if (argc > 1)
        dialog.setFilter(argv[1]);
    dialog.okHook = [](ZwFSDialog* d, void*) {
        driverSay(d->selection().chars());
        std::exit(0);
    };
    dialog.cancelHook = [](ZwFSDialog*, void*) {
        driverSay("cancelled");
        std::exit(1);
    };
    dialog.create(topLevel, "fileDialog");
    dialog.show();
    driverSay("ready");
    XtAppMainLoop(XtWidgetToApplicationContext(topLevel));
    return 0;
}
