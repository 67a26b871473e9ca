// ZwItemBubble: a tool-tip for one widget: a borderless popup label that
// comes up next to the widget once the pointer has rested on it for 900 ms,
// and at once on the next widget while the user is browsing through bubbles
// (until 900 ms after leaving a widget). ZwListItemBubbleHandler puts such a
// bubble on a list and keeps its text the full text of the item under the
// pointer, asking the list through an abstract client.
//
// The owner class holds the bubble object, fills the optional fields after
// construction and calls create. When the owner widget is destroyed the
// bubble forgets its widgets; its destructor takes everything it installed
// off the owner and cancels its timer.
#pragma once

#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

class ZtTimedEvent;

class ZwItemBubble {
public:
    static constexpr int kMagic = 128629742;
    static constexpr int kShowDelay = 900;    // ms of rest before the first bubble
    static constexpr int kBrowseGrace = 900;  // ms after leaving during which bubbles come at once

    // Shown only while it returns true.
    using Filter = Boolean (*)(ZwItemBubble* bubble, void* clientData);

    ZwItemBubble() = default;
    ZwItemBubble(const ZwItemBubble&) = delete;
    ZwItemBubble& operator=(const ZwItemBubble&) = delete;
    // When the owner still exists: pops the bubble down, destroys its
    // shell, takes the destroy callback and the enter and leave handlers
    // off the owner and cancels a pending timer.
    virtual ~ZwItemBubble();

    // The popup shell name (a vendor shell, override-redirect) under the
    // owner, holding "form" and the label "label"; enter and leave handlers
    // on the owner show and hide it.
    void create(Widget owner, const char* name);
    // A new text re-places the shell and goes to the label; the label is
    // aligned at its beginning when alignBeginning is non-zero, else centred.
    void setText(const char* text, int alignBeginning);
    bool isShown() const { return shown != 0; }
    void popup();
    void popdown();
    // The owner and the shell are gone: forget them and cancel the timer.
    void forgetWidgets();

    // Whether a bubble came up lately, so that the next one comes at once.
    static bool isBrowsing();

    // --- Options, set before create
    Widget placementWidget = nullptr;    // placed against this widget (the owner when null)
    int hasColor = 0;                    // the label's background from red, green, blue
    short red = 0, green = 0, blue = 0;  // 0..255
    int centred = 1;                     // centred above or below the reference widget
    int below = 1;                       // centred: below rather than above
    int xOffset = 0, yOffset = 0;        // not centred: relative to the reference's place
    Filter filter = nullptr;
    void* filterData = nullptr;

    // --- State, for reading
    int magic = kMagic;
    Widget owner = nullptr;  // null after its destruction
    Widget shell = nullptr;
    Widget label = nullptr;
    ZtStr text = "";
    int shown = 0;

private:
    void place();
    void entered();
    void left();
    void cancelTimer();
    static void onEnter(Widget, XtPointer self, XEvent*, Boolean*);
    static void onLeave(Widget, XtPointer self, XEvent*, Boolean*);
    static void ownerDestroyed(Widget, XtPointer self, XtPointer);
    static void showTimerFired(ZtTimedEvent* event, void* self);

    ZtTimedEvent* timer_ = nullptr;  // the pending show timer
};

class ZwListItemBubbleHandler : public ZwItemBubble {
public:
    // What the handler asks of the list. Rows and columns count from 1.
    class ListClient {
    public:
        virtual ~ListClient() = default;
        // The item under the point of the list widget's window: true with
        // its row and column.
        virtual bool itemAt(int* row, int* column, int x, int y) = 0;
        virtual int rowCount() = 0;
        virtual int columnCount() { return 1; }
        virtual ZtStr itemText(int row, int column) = 0;
        virtual Widget widget() = 0;
    };
    // Fills text with the text to show for the row.
    using TextCallback = void (*)(ZwListItemBubbleHandler* handler, ZtStr* text, int row,
                                  void* clientData);

    // The client is not owned; it outlives the handler.
    explicit ZwListItemBubbleHandler(ListClient* client) : client(client) {}
    // Takes the motion handler off the list widget when it still exists.
    ~ZwListItemBubbleHandler() override;

    // The bubble "itemBubble" on the client's widget, and a pointer-motion
    // handler on that widget that keeps the text that of the item under the
    // pointer (empty where there is none).
    void install();
    // The text for the row and column: empty outside the client's rows and
    // columns, else the text callback's text when one is set, else the
    // client's itemText.
    ZtStr textAt(int row, int column);

    ListClient* client;
    TextCallback textCallback = nullptr;
    void* textCallbackData = nullptr;

private:
    static void onMotion(Widget, XtPointer self, XEvent* event, Boolean*);
    Widget listWidget_ = nullptr;  // where the motion handler is
};
