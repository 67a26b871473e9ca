// Inline parts are read like any other source.
#include "model/ZaModel.h"
