#pragma once
// A header of the platform's base that reaches up into the window and across
// into the profile: the layer check must refuse both.
#include "main/main_window.h"
#include "platform/profile/paths.h"
