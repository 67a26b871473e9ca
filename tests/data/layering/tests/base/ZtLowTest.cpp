// A base test that borrows a bodymap test helper.
#include "base/ZtStr.h"
#include "tests/support/TestSupport.h"
#include "tests/bodymap/FrameSupport.h"
