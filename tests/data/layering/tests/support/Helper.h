// Test helpers may use the lowest library only.
#include "base/ZtStr.h"
#include "bodymap/ZaFrame.h"
