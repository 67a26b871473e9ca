// Template bodies are read like any other source.
#include "scene/ZagScene.h"
