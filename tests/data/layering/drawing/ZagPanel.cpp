// An OpenGL library holding Motif: the widget belongs in glwidgets/.
#include "drawing/ZagView.h"
#include <GL/glx.h>
#include <Xm/Xm.h>
