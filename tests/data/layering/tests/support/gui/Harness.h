// The GUI harness uses widgets and the plain test helpers.
#include "widgets/ZwWindows.h"
#include "tests/support/TestSupport.h"
