// model uses base and bodymap, but draws nothing.
#include "model/ZaModelPart.h"
#include "bodymap/ZaFrame.h"
#include <cmath>
#include <GL/gl.h>
