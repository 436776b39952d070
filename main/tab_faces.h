#pragma once
// The drawn parts of a tab's face: its icon (or the spinner while its page
// loads) and its speaker mark.
#include <cairomm/context.h>
#include <gdkmm/rectangle.h>

#include "main/tab_strip.h"

namespace velnor {

// The site's icon, a plain page where none is known, or the spinner while
// the page loads; lighter for a sleeping tab.
void DrawTabIcon(const Cairo::RefPtr<Cairo::Context>& cr, const TTabSheet& sheet, const Gdk::Rectangle& zone);
// A speaker with its sound waves, or struck through while muted.
void DrawTabSound(const Cairo::RefPtr<Cairo::Context>& cr, TabSound sound, const Gdk::Rectangle& zone);

}  // namespace velnor
