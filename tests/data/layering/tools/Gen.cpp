// A folder in neither list.
#include "base/ZtStr.h"
