// ZwSpreadForm: a form that places its children in one row (or one column),
// spaced evenly along it and centred across it, and spreads them again
// whenever its size changes. Dialogs centre rows of fields and toggles with
// it. The caller creates the children directly in `widget` between create
// and manage.
//
// It never cuts its children: it is managed at least as large as they
// need, and when its size later falls short of that, the gaps shrink to
// zero rather than below, so that no child is pushed over another.
#pragma once

#include <X11/Intrinsic.h>

class ZwArgList;

class ZwSpreadForm {
public:
    static constexpr int kMagic = 632805;

    ZwSpreadForm() = default;
    ZwSpreadForm(const ZwSpreadForm&) = delete;
    ZwSpreadForm& operator=(const ZwSpreadForm&) = delete;
    // Takes the handlers off the form when it still exists; the form itself
    // goes with its parent.
    ~ZwSpreadForm();

    // An XmForm with the caller's arguments plus "resizable" False.
    void create(Widget parent, const char* name, const ZwArgList& args);
    void setVertical(bool flag) { vertical = flag; }
    // Attaches the children, makes the form at least the size they need
    // (neededSize), spreads them and manages the form (once).
    void manage();
    // The children's sizes along the form added up and the largest across
    // it, with the form's shadow on both sides: the size with no gaps.
    void neededSize(int* width, int* height) const;
    void unmanage();
    // Sets the children's attachments: each against the one before it.
    void attachChildren();
    // Spreads the children over the form's present size.
    void relayout();

    int magic = kMagic;
    Widget widget = nullptr;   // null before create and once destroyed
    bool vertical = false;     // a column instead of a row
    bool laidOut = false;      // the attachments are set

private:
    static void onStructure(Widget, XtPointer self, XEvent*, Boolean*);
    static void onDestroyed(Widget, XtPointer self, XtPointer);
};

// The offset that centres a child of size `size` across a form of size
// `across` with the form's shadow thickness.
int ZwSpreadCentreOffset(int across, int size, int shadow);
// The gap before each of count children whose sizes along the form add up
// to sum (kept in 16 bits, as the sizes are), in a form of size `along`;
// never negative.
int ZwSpreadGap(int along, unsigned short sum, int shadow, int count);
