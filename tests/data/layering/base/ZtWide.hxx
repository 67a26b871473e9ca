#pragma once
// Headers of any ending are read.
#include "app/MainWindow.h"
