// The check every widget-holding class takes: its widgets' parent goes
// first. The object is built on a form in a shell of its own and shown, the
// shell is destroyed (the order a parent window's close gives), calls that
// a holder may still make follow, and only then does the object go. The
// sanitizers report any touch of a widget that is already freed; the
// harness reports any X error or Xt warning.
//
//     class MyGuiTest : public vgui::ParentDestroyedFirstTest {};
//     TEST_F(MyGuiTest, ZwThing) {
//         destroyParentFirst<ZwThing>(std::make_unique<ZwThing>(),
//             [](ZwThing& t, Widget form) { t.create(form, "thing"); },
//             [](ZwThing& t) { t.refresh(); });
//     }
#pragma once

#include "tests/support/gui/GuiTestSupport.h"

#include <Xm/Form.h>

#include <functional>
#include <memory>

namespace vgui {

class ParentDestroyedFirstTest : public GuiTest {
protected:
    // make builds the object's widgets on the form (and shows a dialog);
    // later runs on the object once the shell is gone.
    template <class T>
    void destroyParentFirst(std::unique_ptr<T> object, const std::function<void(T&, Widget)>& make,
                            const std::function<void(T&)>& later = nullptr) {
        Widget shell = makeShell("parentFirstShell", "Parent first");
        Widget form = XtVaCreateManagedWidget("parentFirstForm", xmFormWidgetClass, shell, XmNwidth,
                                              300, XmNheight, 200, nullptr);
        make(*object, form);
        ASSERT_TRUE(show(shell));
        processEvents();
        XtDestroyWidget(shell);
        processEvents();
        if (later)
            later(*object);
        object.reset();
        processEvents();
    }
};

}  // namespace vgui
