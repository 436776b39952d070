#pragma once
// The page source window: the bytes the server sent for the page, decoded
// to text and shown with HTML highlighting, read-only.
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <gtksourceview/gtksource.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/base/gobject_ref.h"

namespace velnor {

class WindowOwner;

class SourceWindow : public Gtk::Window {
 public:
  explicit SourceWindow(WindowOwner& browser);
  ~SourceWindow() override;

  // Reads the browser's current page and shows the window.
  void Open();
  // The text shown; empty until the page's bytes have arrived.
  std::string Text() const;
  bool Loaded() const { return loaded_; }

 private:
  static void DataReady(GObject* resource, GAsyncResult* result, gpointer self);
  void Show(std::string text);

  WindowOwner& browser_;
  Gtk::ScrolledWindow scroller_;
  GObjectRef<GtkSourceBuffer> buffer_;
  GObjectRef<GCancellable> pending_;
  bool loaded_ = false;
};

}  // namespace velnor
