// ZwListTitle: the title row a flat list may show above its items: a
// left-aligned title and, at the right end, "S" (select by pattern) left
// of "U" (unselect all). "S" opens the "Select By Pattern" dialog; applying
// a pattern selects every matching item of a list that keeps several
// selected, or steps through the matches (wrapping around) in a list that
// selects one at a time. Matching ignores letter case. The row talks to
// its list only through ZwListTitleClient.
#pragma once

#include "widgets/ZwPatternDialog.h"

#include "base/ZtArray.h"
#include "base/ZtStr.h"
#include "base/ZtStrMatcher.h"

#include <X11/Intrinsic.h>

class ZwArgList;
class ZwList;

// What the title row asks of its list.
template <class T>
class ZwListTitleClient {
public:
    explicit ZwListTitleClient(T* list) : list(list) {}
    virtual ~ZwListTitleClient() = default;
    virtual bool allowsMultiple() = 0;
    virtual bool hasSelection() = 0;
    virtual int firstSelectedPosition() = 0;
    virtual void selectPosition(int position, bool notify) = 0;
    // True when every position was valid.
    virtual bool selectPositions(const ZtDArray<int>& positions, bool notify) = 0;
    virtual void deselectAll(bool notify) = 0;
    virtual void showSelection() = 0;
    virtual ZtDArray<ZtStr> itemTexts() = 0;
    virtual ZtDArray<void*> allData() = 0;

    T* list;
};

class ZwListTitle {
public:
    explicit ZwListTitle(ZwListTitleClient<ZwList>* client) : client(client) {}
    // detach(); the widgets go with the list's form.
    ~ZwListTitle();
    ZwListTitle(const ZwListTitle&) = delete;
    ZwListTitle& operator=(const ZwListTitle&) = delete;

    // The form name with the caller's arguments (unmanaged), "selUnselForm"
    // with "unselectBtn" and "patternBtn" when asked for, the pattern
    // dialog "patternDialog", and the label "titleLabel" when there is a
    // title. A button flag without buttonsWanted still gets its buttons
    // form. Returns the form.
    Widget create(Widget parent, const char* name, const ZwArgList& args);
    // Shown at once when the label exists.
    void setTitle(const char* text);

    // The apply action of the pattern dialog (see the header comment); an
    // invalid pattern shows "Invalid pattern." and changes nothing.
    void selectByPattern();
    // Appends the 1-based positions of the items whose upper-cased text
    // matches the upper-cased pattern (a file-name pattern when convert).
    void collectMatches(const char* pattern, ZtDArray<int>& positions, bool convert);
    // The list's widgets are gone: forget them.
    void forgetWidgets();
    // The list is about to destroy its widgets: take the callbacks off
    // them, then forget them.
    void detach();

    ZwListTitleClient<ZwList>* client;  // not owned
    ZtStr title;                        // null: no label
    bool buttonsWanted = false;         // the buttons form
    bool patternButtonWanted = false;   // "S"
    bool unselectButtonWanted = false;  // "U"

    Widget form = nullptr;
    Widget label = nullptr;
    Widget buttonsForm = nullptr;
    Widget unselectButton = nullptr;
    Widget patternButton = nullptr;
    ZwPatternDialog patternDialog;
    ZtStrMatcher matcher;

private:
    static void unselectPressed(Widget, XtPointer self, XtPointer);
    static void patternPressed(Widget, XtPointer self, XtPointer);
    static int patternApplied(ZwPatternDialog*, void* self);
};
