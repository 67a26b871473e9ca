// ZwCallbackHandler<T>: binds Xt callbacks of any widget to member functions
// of T that take no arguments. T derives from it (every dialog through
// ZwDialog<T>, the sash form, the editor's windows for their menus). While a
// bound member runs it reads the delivery in progress from callbackWidget,
// clientData and callData.
//
// The bindings live as long as the handler: its destructor takes them off
// every widget that still exists, so a widget that outlives the object never
// calls it back. A handler destroyed by one of its own members is not
// touched again once that member returns.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

template <class T>
class ZwCallbackHandler {
public:
    using Member = void (T::*)();

    ZwCallbackHandler() = default;
    ZwCallbackHandler(const ZwCallbackHandler&) = delete;
    ZwCallbackHandler& operator=(const ZwCallbackHandler&) = delete;
    ~ZwCallbackHandler();

    // Calls member on owner whenever the widget's callback list callbackName
    // is called; clientData comes with every delivery.
    void addCallback(Widget widget, const char* callbackName, Member member, void* clientData);
    void addActivateCallback(Widget widget, Member member, void* clientData = nullptr) {
        addCallback(widget, XmNactivateCallback, member, clientData);
    }
    void addValueChangedCallback(Widget widget, Member member, void* clientData = nullptr) {
        addCallback(widget, XmNvalueChangedCallback, member, clientData);
    }

    // The delivery in progress; all null outside one. After a delivery
    // nested in another (a member that runs a modal wait), the outer
    // delivery's values are back.
    Widget callbackWidget = nullptr;
    void* clientData = nullptr;
    void* callData = nullptr;   // the Motif callback structure
    // The object whose members are called: the handler's own T object
    // unless set otherwise before the first binding.
    T* owner = nullptr;

private:
    struct Binding {
        ZwCallbackHandler* handler;
        void* clientData;
        Member member;
        Widget widget;        // null once the widget is destroyed
        ZtStr callbackName;
    };
    // One per delivery in progress, on the trampoline's stack.
    struct Delivery {
        Widget widget;
        void* clientData;
        void* callData;
        Delivery* outer;
        bool handlerDestroyed;
    };

    static void deliver(Widget widget, XtPointer binding, XtPointer callData);
    static void forgetWidget(Widget, XtPointer binding, XtPointer);

    ZtDArray<Binding*> bindings_;   // owned, oldest first
    Delivery* delivering_ = nullptr;
};

template <class T>
ZwCallbackHandler<T>::~ZwCallbackHandler() {
    for (Delivery* d = delivering_; d; d = d->outer) d->handlerDestroyed = true;
    for (int i = bindings_.count - 1; i >= 0; --i) {
        Binding* b = bindings_.items[i];
        if (b->widget) {
            XtRemoveCallback(b->widget, const_cast<char*>(b->callbackName.chars()), deliver, b);
            XtRemoveCallback(b->widget, XmNdestroyCallback, forgetWidget, b);
        }
        delete b;
    }
}

template <class T>
void ZwCallbackHandler<T>::addCallback(Widget widget, const char* callbackName, Member member,
                                       void* clientData) {
    // Set here rather than in the constructor: during construction the
    // object is not yet a T.
    if (!owner) owner = static_cast<T*>(this);
    auto* b = new Binding{this, clientData, member, widget, ZtStr(callbackName)};
    bindings_.append(b);
    XtAddCallback(widget, const_cast<char*>(callbackName), deliver, b);
    XtAddCallback(widget, XmNdestroyCallback, forgetWidget, b);
}

template <class T>
void ZwCallbackHandler<T>::deliver(Widget widget, XtPointer binding, XtPointer callData) {
    auto* b = static_cast<Binding*>(binding);
    ZwCallbackHandler* h = b->handler;
    Delivery d = {h->callbackWidget, h->clientData, h->callData, h->delivering_, false};
    h->delivering_ = &d;
    h->callbackWidget = widget;
    h->clientData = b->clientData;
    h->callData = callData;
    (h->owner->*(b->member))();
    if (d.handlerDestroyed) return;
    h->callbackWidget = d.widget;
    h->clientData = d.clientData;
    h->callData = d.callData;
    h->delivering_ = d.outer;
}

template <class T>
void ZwCallbackHandler<T>::forgetWidget(Widget, XtPointer binding, XtPointer) {
    static_cast<Binding*>(binding)->widget = nullptr;
}
