// Allowed: bodymap uses base.
#include "bodymap/ZaHigh.h"
#include "base/ZtStr.h"
// #include "app/ZeMain.h" in a comment is not an include
