// A library of the table: accepted as it is.
#pragma once
#include "graphics/ZgGL.h"
#include <GL/gl.h>
