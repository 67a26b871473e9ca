// list [kind] [items]: a flat list of fruit names (30 unless given) with
// the selection kind (0 single, 1 browse, 2 multiple, 3 extended; 3 unless
// given), the title "Fruit" with "S" and "U", the buttons "Show" (needs a
// selection, pressed by a double click), "Remove" and the move arrows, the
// item bubble and a popup menu on button 3. Prints
//   selection <items...>       after each change of the selection
//   show <items...>            "Show" or a double click
//   removed <items...>         "Remove"
//   moved up|down              an arrow
//   menu <entry>               an entry of the popup menu
//
// combo [editable]: a combo box labelled "Colour:" with eight colours,
// read-only unless "editable" is given. Prints
//   value <text> <position>    after each choice
#include "tests/driver/ListDriver.h"

#include "tests/driver/DialogDriver.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwComboBox2.h"
#include "widgets/ZwList.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const fruitNames[] = {"Apple",      "banana", "avocado", "Cherry", "date",
                                  "Elderberry", "fig",    "Grape",   "kiwi",   "Lemon"};

std::string joined(const ZtDArray<ZtStr>& texts) {
    std::string s;
    for (int i = 0; i < texts.count; ++i)
        s += std::string(" ") + texts.items[i].chars();
    return s;
}

void onSelection(ZwList* list, void*) { driverSay("selection" + joined(list->selectedTexts())); }

void onShow(ZwList* list, void*) { driverSay("show" + joined(list->selectedTexts())); }

void onRemove(ZwList* list, void*) {
    driverSay("removed" + joined(list->selectedTexts()));
    ZtDArray<void*> doomed = list->selectedData();
    list->model.deleteDataItems(doomed);
    list->refreshButtons();
}

void onMoved(ZwList*, void*, int direction) { driverSay(direction ? "moved down" : "moved up"); }

void onMenu(Widget entry, XtPointer, XtPointer) { driverSay(std::string("menu ") + XtName(entry)); }

void onValue(ZwComboBox2* box, void*) {
    driverSay("value " + std::string(box->text().chars()) + " " +
              std::to_string(box->rememberedPosition()));
}

}  // namespace

int runListCommand(int argc, char** argv, Widget topLevel) {
    int kind = argc > 0 ? std::atoi(argv[0]) : 3;
    int count = argc > 1 ? std::atoi(argv[1]) : 30;
    Widget form = XmCreateForm(topLevel, const_cast<char*>("listForm"), nullptr, 0);
    static ZwList list;  // lives as long as the program
    list.setSelectionPolicy(kind);
    list.visibleItemCount = 12;
    list.widthInCharacters = 24;
    list.itemBubbleWanted = true;
    list.title.setTitle("Fruit");
    list.title.buttonsWanted = list.title.patternButtonWanted = true;
    list.title.unselectButtonWanted = true;
    list.browseCallback = list.multipleCallback = list.extendedCallback = onSelection;
    list.singleCallback = onSelection;
    list.deselectAllCallback = nullptr;
    list.addButton("Show", onShow, nullptr, true, true);
    list.addButton("Remove", onRemove, nullptr, true, false);
    list.addButtonRowBreak();
    list.addMoveButtons("Move", onMoved, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
    // A margin, so that the form itself is exposed (the driver's ready line).
    ZwArgList args;
    args.attachFormOffset("LRTB", 4);
    list.create(form, "fruitList", args);
    ZtDArray<ZtStr> labels;
    ZtDArray<void*> data;
    for (int i = 0; i < count; ++i) {
        std::string name = fruitNames[i % 10];
        if (i >= 10)
            name += " " + std::to_string(i / 10 + 1);
        labels.append(name.c_str());
        data.append(reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    }
    list.addItems(labels, data);
    Widget menu = list.createPopupMenu();
    for (const char* entry : {"Show", "Remove"}) {
        Widget b = XmCreatePushButton(menu, const_cast<char*>(entry), nullptr, 0);
        XtAddCallback(b, XmNactivateCallback, onMenu, nullptr);
        XtManageChild(b);
    }
    list.manage();
    driverRun("List", form);
}

int runComboCommand(int argc, char** argv, Widget topLevel) {
    bool editable = argc > 0 && std::strcmp(argv[0], "editable") == 0;
    Widget form = XmCreateForm(topLevel, const_cast<char*>("comboForm"), nullptr, 0);
    static ZwComboBox2 box;  // lives as long as the program
    box.setLabel("Colour:", 3);
    box.setColumns(14);
    box.setVisibleItemCount(6);
    box.setEditable(editable);
    box.valueCallback = onValue;
    ZwArgList args;
    args.attachFormOffset("LRTB", 10);
    box.create(form, "colourBox", args);
    ZtDArray<ZtStr> labels;
    ZtDArray<void*> data;
    const char* colours[] = {"red", "orange", "yellow", "green", "cyan", "blue", "violet", "white"};
    for (int i = 0; i < 8; ++i) {
        labels.append(colours[i]);
        data.append(reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    }
    box.addItems(labels, data);
    box.manage();
    driverRun("Combo Box", form);
}
