// hlist [bodies] [single|browse|multiple] [expand]: a hierarchical list
// holding a DOF-like tree (12 bodies unless given; each with a translation,
// a combination of two terms and a constant, and a rotation), set up as the
// editor's tree is: multiple-row selection (unless another policy is
// named), every item expanded with "expand", the "U" and "S" buttons, the ancestor highlight, and dragging
// with the middle button, which reorders an item among its siblings. Move
// buttons under the rows do the same for the selected item. Prints
//   selection <names...>          after each change of the selection
//   expand <name> / collapse <name>
//   activate <name>               a double click or Return on a leaf
//   drop <name> <parent> <index>  a drop, carried out
//   moved up|down                 a move button
#include "tests/driver/HListDriver.h"

#include "tests/driver/DialogDriver.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwHList2.h"
#include "widgets/ZwHListItem.h"

#include <Xm/Form.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class NamedItem : public ZwHListItem {
public:
    NamedItem(std::string name, bool isLeaf) : name(std::move(name)) { leaf = isLeaf; }
    ZtStr label() const override { return ZtStr(name.c_str()); }
    ZwHListItem* copyChild(const ZwHListItem* child) override {
        auto* c = static_cast<const NamedItem*>(child);
        return new NamedItem(c->name, c->leaf);
    }
    std::string name;
};

std::string nameOf(const ZwHListItem* item) {
    return item ? static_cast<const NamedItem*>(item)->name : std::string("(root)");
}

void onSelection(ZwHList2* list, void*) {
    std::string line = "selection";
    ZtDArray<ZwHListItem*> items = list->selectedItems();
    for (int i = 0; i < items.count; ++i)
        line += " " + nameOf(items.items[i]);
    driverSay(line);
}

void onActivate(ZwHList2* list, void*) { driverSay("activate " + nameOf(list->selectedItem())); }

void onExpand(ZwHList2*, ZwHListItem* item, void*) { driverSay("expand " + nameOf(item)); }
void onCollapse(ZwHList2*, ZwHListItem* item, void*) { driverSay("collapse " + nameOf(item)); }

// An item moves among its siblings only.
bool mayDrop(ZwHList2* list, ZwHListItem* item, ZwHListItem* parent, int index, void*) {
    return parent == (item->parent() ? item->parent() : list->root()) &&
           index <= parent->childCount();
}

void onDrop(ZwHList2* list, ZwHListItem* item, ZwHListItem* parent, int index, void*) {
    driverSay("drop " + nameOf(item) + " " + nameOf(parent == list->root() ? nullptr : parent) +
              " " + std::to_string(index));
    // The place was counted with the item still among the children.
    if (item->index() < index)
        --index;
    list->removeItem(parent, item);
    list->insertItem(parent, index, item);
    list->selectItem(item, true);
}

void onMoved(ZwHList2*, void*, int direction) { driverSay(direction ? "moved down" : "moved up"); }

ZwHListItem* body(int b, bool expandAll) {
    static const char* const names[] = {"Pelvis",     "Spine",     "Chest",     "Neck",
                                        "Head",       "LeftThigh", "LeftShin",  "LeftFoot",
                                        "RightThigh", "RightShin", "RightFoot", "LeftUpperArm"};
    std::string name = names[b % 12];
    if (b >= 12)
        name += std::to_string(b / 12);
    auto* item = new NamedItem(name + " (" + std::to_string(b + 1) + ")", false);
    auto* rz = new NamedItem("RZ  combination", false);
    rz->addChild(new NamedItem("0.5 * sysvar " + std::to_string(3 * b + 2), true));
    rz->addChild(new NamedItem("-1.25 * sysvar " + std::to_string(3 * b + 3), true));
    rz->addChild(new NamedItem("constant 0.1", true));
    item->addChild(new NamedItem("TX  sysvar " + std::to_string(3 * b + 1), true));
    item->addChild(rz);
    item->addChild(new NamedItem("RX  sysvar " + std::to_string(3 * b + 3), true));
    item->setExpanded(expandAll || b < 3);
    rz->setExpanded(expandAll || b == 0);
    return item;
}

}  // namespace

bool parseTreeOptions(int argc, char** argv, TreeOptions* options) {
    static const char* const policies[] = {"single", "browse", "multiple"};
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        bool known = false;
        for (int p = 0; p < 3; ++p) {
            if (std::strcmp(word, policies[p]) == 0) {
                options->policy = p;
                known = true;
            }
        }
        if (std::strcmp(word, "expand") == 0) {
            options->expandAll = true;
            known = true;
        }
        if (!known && i == 0 && word[0] >= '0' && word[0] <= '9') {
            options->bodies = std::atoi(word);
            known = true;
        }
        if (!known) {
            std::fprintf(stderr,
                         "unknown word '%s': give [bodies] [single|browse|multiple] [expand]\n",
                         word);
            return false;
        }
    }
    return true;
}

int runHListCommand(int argc, char** argv, Widget topLevel) {
    TreeOptions options;
    if (!parseTreeOptions(argc, argv, &options))
        return 2;
    Widget form = XmCreateForm(topLevel, const_cast<char*>("hListForm"), nullptr, 0);
    static ZwHList2 list;  // lives as long as the program
    list.setSelectionPolicy(options.policy);
    list.selectionButtons = list.unselectButton = list.patternButton = true;
    list.ancestorHighlight = true;
    list.title = "DOF Tree";
    list.visibleRowCount = 20;
    list.setSelectionChangedCallback(onSelection, nullptr);
    list.activateCallback = onActivate;
    list.expandCallback = onExpand;
    list.collapseCallback = onCollapse;
    list.dropCheck = mayDrop;
    list.dropCallback = onDrop;
    list.setMoveButtons("Move", onMoved, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
    ZwArgList args;
    args.attachFormOffset("LRTB", 4);  // the form shows, so that its exposure says "ready"
    args.add(XmNwidth, 320);
    list.create(form, "hList", args);
    for (int b = 0; b < options.bodies; ++b)
        list.appendTopItem(body(b, options.expandAll));
    list.manage();
    driverRun("Hierarchical List", form);
}
