// The tests of a library keep to its system headers too.
#include "bodymap/ZaFrame.h"
#include "tests/support/TestSupport.h"
#include <Xm/Xm.h>
