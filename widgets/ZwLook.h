// The four process-wide look settings that every widget class of the
// library reads when it creates widgets, and the functions that give option
// menus and scrolled windows that look after Motif has built them.
//
// Initially shadow and highlight thickness 2, compact dialogs and compact
// lists off; the editor's start-up sets all four (compact dialogs, compact
// lists, shadow thickness, highlight thickness, in that order) before it
// creates the application context.
#pragma once

#include <X11/Intrinsic.h>

void ZwSetCompactDialogs(int compact);
int ZwCompactDialogs();
void ZwSetCompactLists(int compact);
int ZwCompactLists();
void ZwSetShadowThickness(int thickness);
int ZwShadowThickness();
void ZwSetHighlightThickness(int thickness);
int ZwHighlightThickness();

// The option menu's "OptionButton" child, its pulldown and every entry of
// the pulldown that is not a separator take the shadow thickness (the
// button also the highlight thickness).
void ZwApplyOptionMenuLook(Widget optionMenu);
// The scrolled window and its scroll bars take the look; with compact lists
// the spacing becomes 1 and the bars 15 pixels thick.
void ZwApplyScrolledWindowLook(Widget scrolledWindow);
