// The highest library of the table may use every folder below it.
#include "drawing/ZagView.h"
#include "widgets/ZwPanel.h"
#include <Xm/Xm.h>
