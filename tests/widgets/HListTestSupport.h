// What the tests of the hierarchical list share: an item class with a
// name, trees written as compact text, a list in a shell, and the check
// that the rows are the item tree's pre-order.
//
// Tree text: names separated by blanks; a name followed by '+' is expanded,
// by '!' a leaf; children follow in parentheses:
//     "A+(a1! a2(x y) a3!) B(b1!) C"
#pragma once

#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwHList2.h"
#include "widgets/ZwHListItem.h"
#include "widgets/ZwTreeGrid.h"

#include <Xm/Form.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hlisttest {

class TextItem : public ZwHListItem {
public:
    explicit TextItem(std::string name) : name(std::move(name)) {}
    ZtStr label() const override { return ZtStr(name.c_str()); }
    ZwHListItem* copyChild(const ZwHListItem* child) override {
        return new TextItem(static_cast<const TextItem*>(child)->name);
    }
    std::string name;
};

// Parses tree text into new items; every item is also entered in byName.
inline std::vector<ZwHListItem*> parseTree(const std::string& text,
                                           std::map<std::string, ZwHListItem*>& byName) {
    size_t i = 0;
    std::function<std::vector<ZwHListItem*>()> items = [&]() {
        std::vector<ZwHListItem*> result;
        while (i < text.size()) {
            if (text[i] == ' ') {
                ++i;
                continue;
            }
            if (text[i] == ')')
                break;
            std::string name;
            while (i < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                name += text[i++];
            auto* item = new TextItem(name);
            byName[name] = item;
            for (; i < text.size() && (text[i] == '+' || text[i] == '!'); ++i) {
                if (text[i] == '+')
                    item->setExpanded(true);
                if (text[i] == '!')
                    item->leaf = true;
            }
            if (i < text.size() && text[i] == '(') {
                ++i;
                for (ZwHListItem* child : items())
                    item->addChild(child);
                ++i;  // ')'
            }
            result.push_back(item);
        }
        return result;
    };
    return items();
}

inline std::string nameOf(const ZwHListItem* item) {
    return item ? static_cast<const TextItem*>(item)->name : std::string("null");
}

class HListGuiTest : public vgui::GuiTest {
protected:
    void TearDown() override {
        list.reset();
        vgui::GuiTest::TearDown();
    }

    // A new list in the shell (made and shown on first use), its options set
    // by configure before create, filled with the tree through appendTopItem.
    void makeList(const std::string& tree,
                  const std::function<void(ZwHList2&)>& configure = nullptr) {
        list.reset();
        byName.clear();
        if (!shell) {
            shell = makeShell("hlistShell", "Hierarchical List");
            Arg args[2];
            XtSetArg(args[0], XmNwidth, 320);
            XtSetArg(args[1], XmNheight, 420);
            form = XmCreateForm(shell, const_cast<char*>("hlistForm"), args, 2);
            XtManageChild(form);
        }
        list = std::make_unique<ZwHList2>();
        list->visibleRowCount = 12;
        list->selectionChangedCallback = [](ZwHList2*, void* self) {
            ++static_cast<HListGuiTest*>(self)->notifications;
        };
        list->selectionChangedData = this;
        if (configure)
            configure(*list);
        ZwArgList args;
        args.attachForm("LRTB");
        list->create(form, "hList", args);
        for (ZwHListItem* item : parseTree(tree, byName))
            list->appendTopItem(item);
        list->manage();
        if (!XtIsRealized(shell)) {
            ASSERT_TRUE(vgui::show(shell));
        }
        vgui::processEvents();
        notifications = 0;
    }

public:
    // Table cases reach these through the fixture.
    ZwHListItem* item(const std::string& name) {
        auto found = byName.find(name);
        EXPECT_NE(found, byName.end()) << name;
        return found == byName.end() ? nullptr : found->second;
    }
    // A new item (its subtree from tree text).
    ZwHListItem* make(const std::string& tree) { return parseTree(tree, byName).front(); }

protected:
    // The names of the rows, in row order.
    std::string rows() {
        std::string s;
        for (int row = 0; row < list->rowCount(); ++row)
            s += (row ? " " : "") + nameOf(list->itemOfRow(row));
        return s;
    }
    // The names of the rows no collapsed ancestor hides.
    std::string shownRows() {
        std::string s;
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->treeGrid()->isRowShown(row))
                s += (s.empty() ? "" : " ") + nameOf(list->itemOfRow(row));
        return s;
    }
    std::string selection() {
        std::string s;
        ZtDArray<ZwHListItem*> items = list->selectedItems();
        for (int i = 0; i < items.count; ++i)
            s += (i ? " " : "") + nameOf(items.items[i]);
        return s;
    }

    // The rows are the pre-order of the item tree below the root, and each
    // row shows its item: text, level, expand control, expanded, hidden.
    void expectRowsMatchTree() {
        std::vector<ZwHListItem*> order;
        std::function<void(ZwHListItem*)> walk = [&](ZwHListItem* item) {
            for (ZwHListItem* child : item->children().items()) {
                order.push_back(child);
                walk(child);
            }
        };
        walk(list->root());
        ZwTreeGrid* grid = list->treeGrid();
        ASSERT_EQ(grid->rowCount(), static_cast<int>(order.size())) << rows();
        EXPECT_TRUE(list->checkTree());
        for (size_t i = 0; i < order.size(); ++i) {
            int row = static_cast<int>(i);
            ZwHListItem* item = order[i];
            SCOPED_TRACE("row " + std::to_string(row) + " " + nameOf(item));
            EXPECT_EQ(list->itemOfRow(row), item);
            EXPECT_EQ(list->rowOfItem(item), row);
            EXPECT_EQ(std::string(grid->rowText(row).chars()), nameOf(item));
            int depth = 0;
            bool shown = true;
            for (ZwHListItem* p = item->parent(); p && p != list->root(); p = p->parent()) {
                ++depth;
                shown = shown && p->isExpanded() && !p->leaf;
            }
            EXPECT_EQ(grid->rowLevel(row), depth + list->topLevelOffset);
            EXPECT_EQ(grid->rowExpands(row), !item->leaf);
            EXPECT_EQ(grid->rowIsExpanded(row), !item->leaf && item->isExpanded());
            EXPECT_EQ(grid->isRowShown(row), shown);
        }
    }

    Widget shell = nullptr, form = nullptr;
    std::unique_ptr<ZwHList2> list;
    std::map<std::string, ZwHListItem*> byName;
    int notifications = 0;
};

}  // namespace hlisttest
