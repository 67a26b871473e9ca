/*
 * Chooses text backgrounds from the X resource database and switches texts between editable and
 * read-only. ZwGetTextBackground tries the specific resource first and the plain background next,
 * both through ZwGetNamedColorResource; the setters then apply the pixel along with the state that
 * goes with it. The two setters that also change translations share setEditable and differ only in
 * the tables they pass.
 */
#include "widgets/ZwTextLook.h"

#include "widgets/ZwColors.h"

#include <Xm/Xm.h>

#include <initializer_list>

namespace {

// The translation pairs, each table parsed once and kept.
const char* const kEditable = ":<Key>osfActivate: activate()\n~s ~m ~a <Key>Return: activate()";
// An entry with no action overrides the earlier binding of that key, so Return does nothing in a
// read-only text. The ~s ~m ~a part leaves Return with Shift, Meta or Alt to its other bindings.
const char* const kReadOnly = ":<Key>osfActivate:\n~s ~m ~a <Key>Return:";
const char* const kCtrlEditable = ":<Key>osfActivate: activate()\n~s c ~m ~a <Key>Return: activate()";
const char* const kCtrlReadOnly = ":<Key>osfActivate:\n~s c ~m ~a <Key>Return:";

XtTranslations parsed(XtTranslations* cache, const char* table) {
    if (!*cache) *cache = XtParseTranslationTable(table);
    return *cache;
}

void setEditable(Widget text, int editable, XtTranslations editableTable,
                 XtTranslations readOnlyTable) {
    // The old state is read before the new one is set, and translations are replaced only on a
    // change. A new Motif text is editable by default, so calling this on it with 1 keeps its
    // built-in translations.
    Boolean old = 0;
    XtVaGetValues(text, XmNeditable, &old, nullptr);
    Pixel background = 0;
    int found = ZwGetTextBackground(&background, text, editable);
    XtVaSetValues(text, XmNeditable, editable ? True : False, nullptr);
    if (static_cast<bool>(old) != static_cast<bool>(editable))
        XtOverrideTranslations(text, editable ? editableTable : readOnlyTable);
    if (found) {
        ZwSetBackground(text, background);
        Pixel foreground = 0;
        XtVaGetValues(text, XmNforeground, &foreground, nullptr);
        XtVaSetValues(text, XmNhighlightColor, foreground, nullptr);
    }
}

}  // namespace

int ZwGetNamedColorResource(Widget widget, const char* name, const char* className, Pixel* pixel) {
    String value = nullptr;
    // The default is an immediate null, so value stays null when the database has no entry. Xt
    // owns the string it returns; it must not be freed.
    XtResource resource = {const_cast<char*>(name), const_cast<char*>(className), const_cast<char*>(XtRString),
                           sizeof(String), 0, const_cast<char*>(XtRImmediate), nullptr};
    XtGetSubresources(widget, &value, nullptr, nullptr, &resource, 1, nullptr, 0);
    if (!value) return 0;
    Display* display = XtDisplay(widget);
    XColor screenColor, exactColor;
    if (!XAllocNamedColor(display, DefaultColormap(display, DefaultScreen(display)), value,
                          &screenColor, &exactColor))
        return 0;
    *pixel = screenColor.pixel;
    return 1;
}

int ZwGetTextBackground(Pixel* pixel, Widget widget, int editable) {
    // Both lookups use class Background, so a database entry such as *Background already matches
    // the specific name and gets the contrast step, while *background is found only by the
    // fallback.
    const char* name = editable ? "textFieldBackground" : "readOnlyBackground";
    if (ZwGetNamedColorResource(widget, name, "Background", pixel)) {
        *pixel = ZwContrastPixel(widget, *pixel);
        return 1;
    }
    return ZwGetNamedColorResource(widget, "background", "Background", pixel);
}

void ZwSetTextEditable(Widget textField, int editable) {
    static XtTranslations editableTable = nullptr, readOnlyTable = nullptr;
    setEditable(textField, editable, parsed(&editableTable, kEditable), parsed(&readOnlyTable, kReadOnly));
}

void ZwSetTextEditableCtrlReturn(Widget text, int editable) {
    static XtTranslations editableTable = nullptr, readOnlyTable = nullptr;
    setEditable(text, editable, parsed(&editableTable, kCtrlEditable), parsed(&readOnlyTable, kCtrlReadOnly));
}

void ZwSetScrolledTextColors(Widget text, int editable) {
    Pixel background = 0;
    if (!ZwGetTextBackground(&background, text, editable)) return;
    Pixel top = 0, bottom = 0, foreground = 0;
    ZwGetShadowColors(text, background, &top, &bottom);
    XtVaGetValues(text, XmNforeground, &foreground, nullptr);
    XtVaSetValues(text, XmNbackground, background, XmNtopShadowColor, top, XmNbottomShadowColor,
                  bottom, XmNeditable, editable ? True : False, XmNhighlightColor, foreground, nullptr);
    Widget scrolledWindow = XtParent(text);
    if (!scrolledWindow) return;
    Widget horizontal = nullptr, vertical = nullptr;
    // Xt leaves a variable alone when the parent lacks the resource, so a missing bar stays null
    // and is skipped.
    XtVaGetValues(scrolledWindow, XmNhorizontalScrollBar, &horizontal, XmNverticalScrollBar,
                  &vertical, nullptr);
    for (Widget bar : {horizontal, vertical})
        if (bar)
            XtVaSetValues(bar, XmNbackground, background, XmNtopShadowColor, top,
                          XmNbottomShadowColor, bottom, nullptr);
}

// Sensitive takes the editable look and insensitive the read-only one; the editable resource
// itself does not change.
void ZwSetTextSensitive(Widget widget, int sensitive) {
    Pixel background = 0;
    int found = ZwGetTextBackground(&background, widget, sensitive);
    XtSetSensitive(widget, sensitive ? True : False);
    if (found) ZwSetBackground(widget, background);
}
