#pragma once
#include "base/ZtStr.h"
#include "widgets/ZwPanel.h"
