// A base header that reaches up into bodymap.
#pragma once
#include "base/ZtStr.h"
#include "bodymap/ZaFrame.h"
#include <vector>
