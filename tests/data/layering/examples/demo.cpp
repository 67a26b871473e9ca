// A non-library folder of the table.
#include "model/ZaModel.h"
