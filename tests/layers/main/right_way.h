#pragma once
// The window using the platform: allowed.
#include "platform/profile/paths.h"
