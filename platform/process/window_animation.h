#pragma once
namespace Gtk {
class Window;
}

namespace velnor {

// Brings the window to the front and fades it in over 500 ms; it ends fully
// opaque and normally shown. Returns at once; the fade runs on the main loop.
void ShowAnimated(Gtk::Window& form);

inline constexpr int kFadeInMilliseconds = 500;

}  // namespace velnor
