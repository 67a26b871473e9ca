// The exception dialog shows the messages of an error state: the newest in
// full, the older ones behind "Show Details" (an error) or right after it (a
// warning). ZwShowErrorState and its siblings are how every window reports a
// failed operation:
//
//     if (!mapping.read(path)) ZwShowGlobalErrorStateWith(parent, "Cannot open %s.", path);
//     ...
//     ZwShowGlobalErrorState(parent);   // shows and clears whatever was collected
//
// Without a parent widget the messages go to standard error instead, as the
// error state's own report writes them.
#pragma once

#include "widgets/ZwScrolledTextDialog.h"

#include "base/ZtErrorState.h"

class ZwExceptionDialog : public ZwScrolledTextDialog {
public:
    // Full-application modal, one Close button, read-only text of 8 rows and
    // 80 columns over the details toggle.
    ZwExceptionDialog();

    // The dialog "exceptionDialog" and its toggle "detailsToggle".
    void create(Widget parent);
    // Fills the dialog from the newest message of a chain and shows it.
    void setMessage(const ZtErrorMessage* newest);
    // The text shown with the details switched on or off.
    ZtStr composeText(bool showDetails) const;
    void forgetContents() override;

    bool hasOlder = false;
    bool isError = false;
    ZtStr details;    // the older messages, each after a line break; null without
    ZtStr mainText;   // the newest message, wrapped at 80 columns
    Widget detailsToggle = nullptr;

private:
    static void onDetailsToggled(Widget, XtPointer self, XtPointer callData);
};

// A modal exception dialog for the chain; returns once it is closed.
void ZwShowErrorMessage(Widget parent, const ZtErrorMessage* newest);
// Shows the state's chain; the state is as it was before the call (messages
// added while the dialog was up are dropped).
void ZwShowErrorMessages(Widget parent, ZtErrorState& state);
void ZwShowGlobalErrorMessages(Widget parent);
// Nothing shown and 0 for a state without messages; otherwise shows them,
// clears the state and returns 1 when the newest message was an error, 0 for
// a warning.
int ZwShowErrorState(ZtErrorState& state, Widget parent);
int ZwShowGlobalErrorState(Widget parent);
// When the global state holds an error, first adds the formatted text (at
// most 1023 characters) as a newer error; then ZwShowGlobalErrorState.
int ZwShowGlobalErrorStateWith(Widget parent, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
