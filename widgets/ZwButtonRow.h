// ZwButtonRow: the layout of a row of buttons in a form. All buttons become
// equally wide (the widest preferred width) and equally tall (the tallest
// push button), and the buttons of each group (one line of buttons) are
// spread across the form whenever the form changes size. The owner puts the
// lines one under another with top attachments; the row sets only the
// horizontal attachments. Used by the dialog button box and the button
// bars of the lists.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"

#include <X11/Intrinsic.h>

class ZwButtonRow {
public:
    ZwButtonRow();
    // Detaches from the form when the row still holds buttons.
    ~ZwButtonRow();
    ZwButtonRow(const ZwButtonRow&) = delete;
    ZwButtonRow& operator=(const ZwButtonRow&) = delete;

    // Appends a button (a child of the form that holds the first one) and
    // attaches its left side to the button before it.
    void add(Widget button);
    // Sizes and places the buttons; also run on every StructureNotify event
    // of the form (its mapping and every resize).
    void relayout();
    // The width a form needs so that every line of buttons, at the width of
    // the widest button, keeps minShare pixels per share of its free space
    // (see ZwButtonRowOffsets): margins at both ends and gaps between
    // neighbours. Measures the buttons when the cached width is stale.
    Dimension widthNeeded();
    static constexpr Dimension minShare = 4;
    // Drops the button; the cached sizes and groupStarts stay as they are.
    void remove(Widget button);
    // True when every button is a child of parent (true for an empty row).
    bool allInParent(Widget parent) const;
    int count() const { return buttons.count(); }

    ZtDoubleLinkedList buttons;   // holders of the buttons, owned; not the widgets
    // The position of each group's first button in buttons, ascending,
    // starting with 0. Start a new line by appending the current number of
    // buttons before adding its first button.
    ZtDArray<int> groupStarts;
    int widthValid = 0;           // maxWidth is current
    int heightValid = 0;          // maxHeight is current
    Dimension maxWidth = 0;       // the common button width
    Dimension maxHeight = 0;      // the common button height

private:
    Widget buttonAt(ZtDLListNode* node) const;
    void measureWidth();
    void attachForm(Widget form);
    void detachForm();
    void removeNode(ZtDLListNode* node);
    static void formDestroyed(Widget, XtPointer row, XtPointer);
    static void buttonDestroyed(Widget button, XtPointer row, XtPointer);
    static void structureChanged(Widget, XtPointer row, XEvent*, Boolean*);

    Widget form_ = nullptr;       // the buttons' parent while the row holds buttons
};

// The left offsets of buttonCount buttons of width buttonWidth in a form
// parentWidth wide, laid out in groups starting at groupStarts. A line of e
// buttons that fits cuts its free space into 3e - 1 shares: e before its
// first button, one between neighbours. A line that does not fit starts at
// 0 without gaps. Offsets are 16-bit, as the form's are. Starts that are not
// ascending or lie past the buttons are ignored.
void ZwButtonRowOffsets(Dimension parentWidth, Dimension buttonWidth, const int* groupStarts,
                        int groupCount, int buttonCount, Dimension* offsets);
