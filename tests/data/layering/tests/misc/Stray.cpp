// A tests/ folder that belongs to no library and is no helper.
#include "base/ZtStr.h"
