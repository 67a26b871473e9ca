// The look of text fields: backgrounds from the X resources
// "textFieldBackground" (editable) and "readOnlyBackground" (read-only),
// falling back to "background", looked up at the text widget's own place in
// the resource database; and the editability switch that every text field
// of the library goes through, which also makes a read-only field ignore
// Return.
#pragma once

#include <X11/Intrinsic.h>

// The resource name (class className) at the widget's own level, allocated
// as a named colour in the default colormap: 1 and the pixel, or 0 when
// the resource is not set or names no colour.
int ZwGetNamedColorResource(Widget widget, const char* name, const char* className, Pixel* pixel);
// The text background for the editable or read-only look: the specific
// resource made to contrast with the widget's text, else "background"
// unchanged; 0 when neither is set.
int ZwGetTextBackground(Pixel* pixel, Widget widget, int editable);

// Sets "editable"; when that changes, Return and osfActivate activate the
// field only while it is editable. The background of the look (when the
// resources give one) is applied, with the highlight in the text colour.
void ZwSetTextEditable(Widget textField, int editable);
// The same for a multi-line text, where Ctrl+Return activates.
void ZwSetTextEditableCtrlReturn(Widget text, int editable);
// Colours of a scrolled text and its scroll bars for the look, with
// "editable"; nothing changes when the resources give no background.
void ZwSetScrolledTextColors(Widget text, int editable);
// Sensitivity with the matching background.
void ZwSetTextSensitive(Widget widget, int sensitive);
