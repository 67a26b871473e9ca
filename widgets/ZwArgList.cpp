/*
 * Collects resource name/value pairs in malloc'ed arrays and turns side letters into the
 * attachment resources of an XmForm. ZwArgList adds pairs through addValue or copies them in
 * blocks in append and assign; in either case resize allocates or frees the array. The variadic
 * constructors of both classes share readPairs, which hands each pair to a lambda that pushes it
 * on the right list. Names and values are stored as bare words, so whatever they point to must
 * live as long as the list is used.
 */
#include "widgets/ZwArgList.h"

#include "widgets/ZwXmStr.h"

#include "base/ZtFatal.h"

#include <Xm/Form.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

// The names are picked into locals first, so a caller can pass null for those it does not need:
// attachSides skips the widget name, attachSide the position name.
void ZwAttachmentResourceNames(char side, const char** attachment, const char** widget,
                               const char** offset, const char** position) {
    const char *a, *w, *o, *p;
    switch (side) {
    case 'T': case 't':
        a = XmNtopAttachment; w = XmNtopWidget; o = XmNtopOffset; p = XmNtopPosition;
        break;
    case 'B': case 'b':
        a = XmNbottomAttachment; w = XmNbottomWidget; o = XmNbottomOffset; p = XmNbottomPosition;
        break;
    case 'L': case 'l':
        a = XmNleftAttachment; w = XmNleftWidget; o = XmNleftOffset; p = XmNleftPosition;
        break;
    case 'R': case 'r':
        a = XmNrightAttachment; w = XmNrightWidget; o = XmNrightOffset; p = XmNrightPosition;
        break;
    default:
        // The four locals are unset on this path, so the code below relies on ZtFatal not
        // returning.
        ZtFatal("invalid direction\n");
    }
    if (attachment) *attachment = a;
    if (widget) *widget = w;
    if (offset) *offset = o;
    if (position) *position = p;
}

namespace {

// Reallocates a pair array to n pairs; running out of memory is fatal, as
// for every array of the toolkit.
Arg* reallocArgs(Arg* args, int n) {
    // Both callers pass n of at least 1. Where an Arg takes 16 bytes, 3 pairs ask for 48.
    size_t bytes = static_cast<size_t>(n) * sizeof(Arg);
    void* p = args ? std::realloc(args, bytes) : std::malloc(bytes);
    if (!p) ZtArrayAllocFailure(n, static_cast<long long>(bytes));
    return static_cast<Arg*>(p);
}

void readPairs(va_list args, void (*push)(void*, const char*, XtArgVal), void* list) {
    for (;;) {
        // The value is fetched after the name has proved non-null, because the terminating null
        // has no value behind it.
        const char* name = va_arg(args, const char*);
        if (!name) return;
        push(list, name, va_arg(args, XtArgVal));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// ZwArgList

ZwArgList::ZwArgList(const char* name, ...) {
    if (!name) return;
    va_list args;
    va_start(args, name);
    // The first name is the named parameter, so its value is the first variable argument;
    // readPairs then starts at the second name.
    addValue(name, va_arg(args, XtArgVal));
    readPairs(
        args, [](void* list, const char* n, XtArgVal v) { static_cast<ZwArgList*>(list)->addValue(n, v); },
        this);
    va_end(args);
}

ZwArgList::ZwArgList(const ZwArgList& other) { assign(other); }

// The pair refers to the label's own string, so the label must outlive the use of this list.
ZwArgList::ZwArgList(const ZwXmStr& label) { add(XmNlabelString, label.xmString()); }

ZwArgList::~ZwArgList() { clear(); }

ZwArgList& ZwArgList::operator=(const ZwArgList& other) {
    assign(other);
    return *this;
}

// No spare room is kept, so a change of the count may move the array and invalidate pointers got
// from args() or addValue(). A negative n is treated as 0.
void ZwArgList::resize(int n) {
    if (n == count_) return;
    if (n <= 0) {
        std::free(args_);
        args_ = nullptr;
        count_ = 0;
        return;
    }
    args_ = reallocArgs(args_, n);
    count_ = n;
}

Arg* ZwArgList::addValue(const char* name, XtArgVal value) {
    resize(count_ + 1);
    Arg* arg = &args_[count_ - 1];
    arg->name = const_cast<char*>(name);
    arg->value = value;
    return arg;
}

void ZwArgList::addArgs(const Arg* args, int n) {
    for (int i = 0; i < n; ++i) addValue(args[i].name, args[i].value);
}

void ZwArgList::append(const ZwArgList& other) {
    if (other.count_ == 0) return;
    int n = other.count_;   // read first: other may be this list
    int old = count_;
    resize(old + n);
    // other.args_ is read after the resize, so a list appended to itself copies from the moved
    // array. With 3 pairs, n and old are 3, the array grows to 6 and pairs 0 to 2 are copied to 3
    // to 5.
    std::memmove(args_ + old, other.args_, static_cast<size_t>(n) * sizeof(Arg));
}

// A copied value that points to a string owned by the other list is valid only until that list is
// cleared or deleted.
void ZwArgList::assign(const ZwArgList& other) {
    if (this == &other) return;
    resize(other.count_);
    if (count_) std::memcpy(args_, other.args_, static_cast<size_t>(count_) * sizeof(Arg));
}

// Strings returned by addXmString die here too, even if their pointers were passed on elsewhere.
void ZwArgList::clear() {
    resize(0);
    ownedStrings_.deleteAll();
}

void ZwArgList::attachSide(const char* side, unsigned char attachment, Widget widget,
                           const int* offset) {
    const char *a, *w, *o;
    // A null or empty side becomes the letter '\0', which is fatal like any other invalid letter.
    ZwAttachmentResourceNames(side ? side[0] : '\0', &a, &w, &o, nullptr);
    add(a, attachment);
    add(w, widget);
    // Without an offset no pair is added, so the list leaves that resource alone.
    if (offset) add(o, *offset);
}

// Unlike attachSide, null or empty sides add nothing. The pairs are grouped by side: "LR" with
// position 50 and offset 2 gives leftAttachment, leftPosition, leftOffset and then the same three
// for the right.
void ZwArgList::attachSides(const char* sides, unsigned char attachment, const int* position,
                            const int* offset) {
    for (const char* s = sides; s && *s; ++s) {
        const char *a, *o, *p;
        ZwAttachmentResourceNames(*s, &a, nullptr, &o, &p);
        add(a, attachment);
        if (position) add(p, *position);
        if (offset) add(o, *offset);
    }
}

void ZwArgList::attachWidget(const char* side, Widget widget) {
    attachSide(side, XmATTACH_WIDGET, widget, nullptr);
}
// The opposite form lines up equal edges: with "L", the child's left edge goes to the widget's
// left edge instead of its right one.
void ZwArgList::attachOppositeWidget(const char* side, Widget widget) {
    attachSide(side, XmATTACH_OPPOSITE_WIDGET, widget, nullptr);
}
void ZwArgList::attachWidgetOffset(const char* side, Widget widget, int offset) {
    attachSide(side, XmATTACH_WIDGET, widget, &offset);
}
void ZwArgList::attachOppositeWidgetOffset(const char* side, Widget widget, int offset) {
    attachSide(side, XmATTACH_OPPOSITE_WIDGET, widget, &offset);
}
void ZwArgList::attachForm(const char* sides) { attachSides(sides, XmATTACH_FORM, nullptr, nullptr); }
void ZwArgList::attachFormOffset(const char* sides, int offset) {
    attachSides(sides, XmATTACH_FORM, nullptr, &offset);
}
void ZwArgList::attachOppositeForm(const char* sides) {
    attachSides(sides, XmATTACH_OPPOSITE_FORM, nullptr, nullptr);
}
void ZwArgList::attachOppositeFormOffset(const char* sides, int offset) {
    attachSides(sides, XmATTACH_OPPOSITE_FORM, nullptr, &offset);
}
// The position is a fraction of the form's XmNfractionBase, which is 100 by default, so 50 is the
// middle.
void ZwArgList::attachPosition(const char* sides, int position) {
    attachSides(sides, XmATTACH_POSITION, &position, nullptr);
}
void ZwArgList::attachPositionOffset(const char* sides, int position, int offset) {
    attachSides(sides, XmATTACH_POSITION, &position, &offset);
}

void ZwArgList::setValues(Widget widget) const {
    if (count_ > 0) XtSetValues(widget, args_, static_cast<Cardinal>(count_));
}

// Names are compared by content, so equal names at different addresses match. When nothing is
// found, *value is left untouched.
int ZwArgList::find(const char* name, XtArgVal* value) const {
    for (int i = 0; i < count_; ++i)
        if (std::strcmp(args_[i].name, name) == 0) {
            if (value) *value = args_[i].value;
            return 1;
        }
    return 0;
}

// A result of 0 can also be a stored 0; use find to tell the two apart.
XtArgVal ZwArgList::lookupValue(const char* name) const {
    XtArgVal value = 0;
    return find(name, &value) ? value : 0;
}

// Adds no pair: the caller passes the result to add() itself. The string stays valid until clear()
// or the list's destruction.
XmString ZwArgList::addXmString(const char* text) {
    auto* s = new ZwXmStr(text);
    ownedStrings_.append(s);
    return s->xmString();
}

std::ostream& operator<<(std::ostream& os, const ZwArgList& list) {
    os << "ZwArgList: [\n";
    for (int i = 0; i < list.count(); ++i)
        os << "  " << list.args()[i].name << " " << list.args()[i].value << "\n";
    return os << "]\n";
}

// ---------------------------------------------------------------------------
// ZwVarArgList

ZwVarArgList::ZwVarArgList() = default;

ZwVarArgList::ZwVarArgList(va_list args) { pushArgs(args); }

ZwVarArgList::~ZwVarArgList() {
    // After an explicit destroy() the magic is gone, and a second destroy() would abort in
    // check().
    if (magic_ == kMagic) destroy();
}

void ZwVarArgList::check() const {
    if (magic_ != kMagic) ZtFatalTo(stdout, "ArgList has invalid magic number\n");
}

void ZwVarArgList::pushArgs(va_list args) {
    check();
    readPairs(
        args, [](void* list, const char* n, XtArgVal v) { static_cast<ZwVarArgList*>(list)->push(n, v); },
        this);
}

void ZwVarArgList::push(const char* name, XtArgVal value) {
    check();
    // The array grows before the count does, so count_ covers only pairs that are filled in.
    items_ = reallocArgs(items_, count_ + 1);
    items_[count_].name = const_cast<char*>(name);
    items_[count_].value = value;
    ++count_;
}

void ZwVarArgList::append(const Arg* args, int n) {
    check();
    for (int i = 0; i < n; ++i) push(args[i].name, args[i].value);
}

void ZwVarArgList::append(const ZwVarArgList& other) {
    check();
    other.check();
    int n = other.count_;   // other may be this list
    // The name and value are read before push runs, so it does no harm that push may move the
    // array when other is this list.
    for (int i = 0; i < n; ++i) push(other.items_[i].name, other.items_[i].value);
}

// The pointer holds until the next push, append or clear, and is null for an empty list.
Arg* ZwVarArgList::args() const {
    check();
    return items_;
}

int ZwVarArgList::count() const {
    check();
    return count_;
}

void ZwVarArgList::clear() {
    check();
    std::free(items_);
    items_ = nullptr;
    count_ = 0;
}

void ZwVarArgList::destroy() {
    // This must come before the magic is cleared, since clear() checks it.
    clear();
    magic_ = 0;
}
