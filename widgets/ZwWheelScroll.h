// Paging a scroll bar with the mouse wheel: button 4 (wheel up) and button
// 5 (wheel down) released over a widget move the bar by a quarter of its
// slider. The owner's callback moves the bar and its view.
#pragma once

#include <X11/Intrinsic.h>

using ZwWheelScrollCallback = void (*)(int newValue, void* clientData);

struct ZwWheelScroll;   // one registration, made by ZwAddWheelScroll

// Watches ButtonRelease events on eventWidget for the scroll bar. The
// record lives until ZwRemoveWheelScroll, also when eventWidget is destroyed
// first (the record then only forgets it).
ZwWheelScroll* ZwAddWheelScroll(Widget eventWidget, Widget scrollBar,
                                ZwWheelScrollCallback callback, void* clientData);
void ZwRemoveWheelScroll(ZwWheelScroll* record);

// The new value of a bar after a release of button: button 4 goes up to
// max(minimum, value - sliderSize / 4); button 5 goes down to
// value + sliderSize / 4, held so that the slider ends at maximum. True when
// the value changes (the callback is called only then).
bool ZwWheelScrollValue(unsigned int button, int minimum, int maximum, int value, int sliderSize,
                        int* newValue);
