// A base header that reaches up into bodymap and into the X toolkit.
#pragma once
#include "base/ZtStr.h"
#include "bodymap/ZaFrame.h"
#include <vector>
#include <X11/Xlib.h>
