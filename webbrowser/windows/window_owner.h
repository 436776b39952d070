#pragma once
// What the control's own windows need of the browser they belong to: the
// window it is in (theirs stay over it), its view, its address and where the
// engine keeps the sites' data. Kept apart from the control, so the windows
// depend on this much of it and nothing else.
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <string>

namespace velnor {

class WindowOwner {
 public:
  // The window the browser is shown in, or null while it is in none.
  virtual Gtk::Window* TopWindow() = 0;
  // The engine view, made on first use.
  virtual WebKitWebView* View() = 0;
  virtual bool HasView() const = 0;
  virtual std::string LocationURL() const = 0;
  // The cookies, cache and other data the engine keeps for the sites.
  virtual WebKitWebsiteDataManager* SiteData() = 0;

 protected:
  WindowOwner() = default;
  ~WindowOwner() = default;
  WindowOwner(const WindowOwner&) = delete;
  WindowOwner& operator=(const WindowOwner&) = delete;
};

}  // namespace velnor
