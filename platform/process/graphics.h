#pragma once
// How the toolkit and the engine draw on this machine.
#include <gio/gio.h>

#include "platform/base/gobject_ref.h"

namespace velnor {

// True when the machine has a graphics processor to draw with (a render
// node), as found the first time this is asked.
bool HasGraphicsProcessor();

// Without a graphics processor, GL means a software renderer that costs each
// process that loads it about 0.1 s and tens of MB before anything is drawn:
// the toolkit is told not to use GL, and the engine neither to share its
// pictures as GPU buffers (pages are then painted into shared memory, as
// they would be anyway) nor to look for a render node. Call first in main,
// before any other thread exists; a value the user set for any of these
// variables is kept.
void PaintWithoutGLWhereNoGraphicsProcessor();

// A context for launching another program: the display's where there is
// one, with the environment this browser was started with (none of what it
// set for itself at start).
GObjectRef<GAppLaunchContext> DesktopLaunchContext();

}  // namespace velnor
