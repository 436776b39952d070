#pragma once
// A header of the platform that reaches up into the window: the layer check
// must refuse it.
#include "main/main_window.h"
