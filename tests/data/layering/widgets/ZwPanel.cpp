// widgets uses base only: bodymap is not below it in its own line.
#include "widgets/ZwPanel.h"
#include "base/ZtStr.h"
  #  include <bodymap/ZaMotion.h>
#include "ZwLocal.h"
#include "GL/gl.h"
#include <X11/Intrinsic.h>
