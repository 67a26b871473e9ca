// The baseline of the editor's start-up benchmark: a plain Motif program
// that opens a main window (a menu bar with a File menu and a scrolled
// list) holding the rows given in a file, one a line, and answers the
// test hook's signal as the editor does, so that the benchmark waits for
// both in the same way.
//
//     varko_plain_list_window <rows file>
#include "app/TestDump.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/CascadeB.h>
#include <Xm/List.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    TestDump::catchSignal();
    std::vector<std::string> rows;
    if (argc > 1) {
        std::ifstream in(argv[1]);
        for (std::string line; std::getline(in, line);)
            rows.push_back(line);
    }
    XtAppContext app = nullptr;
    int xtArgc = 1;
    Widget shell =
        XtVaAppInitialize(&app, "PlainList", nullptr, 0, &xtArgc, argv, nullptr, nullptr);
    Widget main = XmCreateMainWindow(shell, const_cast<char*>("mainWindow"), nullptr, 0);
    Widget bar = XmCreateMenuBar(main, const_cast<char*>("menuBar"), nullptr, 0);
    Widget menu = XmCreatePulldownMenu(bar, const_cast<char*>("fileMenu"), nullptr, 0);
    XtManageChild(XmCreatePushButton(menu, const_cast<char*>("Exit"), nullptr, 0));
    Widget file = XmCreateCascadeButton(bar, const_cast<char*>("File"), nullptr, 0);
    XtVaSetValues(file, XmNsubMenuId, menu, nullptr);
    XtManageChild(file);
    XtManageChild(bar);
    Arg args[1];
    XtSetArg(args[0], XmNvisibleItemCount, 30);
    Widget list = XmCreateScrolledList(main, const_cast<char*>("rows"), args, 1);
    std::vector<XmString> items;
    for (const std::string& row : rows)
        items.push_back(XmStringCreateLocalized(const_cast<char*>(row.c_str())));
    XmListAddItems(list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
    XtManageChild(list);
    XtManageChild(main);
    XtRealizeWidget(shell);
    TestDump::attach(app, shell, nullptr);
    XtAppMainLoop(app);
}
