// Paths that climb with "." and ".." are resolved before they are judged.
#include "./ZtLow.h"
#include "../model/ZaModel.h"
#include "widgets/../model/ZaModel.h"
#include "base/./ZtStr.h"
#include "../../outside.h"
