// A base test that borrows a bodymap test helper and the GUI harness.
#include "base/ZtStr.h"
#include "tests/support/TestSupport.h"
#include "tests/bodymap/FrameSupport.h"
#include "tests/support/gui/GuiTestSupport.h"
