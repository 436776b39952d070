#pragma once
// The browser control's own windows: the find dialog, the page source window
// and the options dialog. None of them runs a nested loop: they are shown and
// left to the main loop, and go away with the control that owns them.
#include <memory>
#include <string>
#include <string_view>

namespace Gtk {
class Window;
}

namespace velnor {

class BrowserControl;
class FindDialog;
class SourceWindow;
class OptionsDialog;

class BrowserWindows {
 public:
  explicit BrowserWindows(BrowserControl& browser);
  ~BrowserWindows();
  BrowserWindows(const BrowserWindows&) = delete;
  BrowserWindows& operator=(const BrowserWindows&) = delete;

  void ShowFind();
  void ShowSource();
  void ShowOptions();

  // For tests: the windows made so far (null until first shown).
  FindDialog* Find() const { return find_.get(); }
  SourceWindow* Source() const { return source_.get(); }
  OptionsDialog* Options() const { return options_.get(); }

 private:
  BrowserControl& browser_;
  std::unique_ptr<FindDialog> find_;
  std::unique_ptr<SourceWindow> source_;
  std::unique_ptr<OptionsDialog> options_;
};

// Closes (hides) `window` on Escape, and with `like_a_tab` on Ctrl+W too, as
// the browser's own windows close; only keys the focused control has not used.
void CloseOnKeys(Gtk::Window& window, bool like_a_tab);

// Turns the bytes of a page's main resource into UTF-8 text: the charset the
// server named, else the one the page declares in a meta tag, else UTF-8 when
// the bytes are valid UTF-8 (NUL bytes aside), else GB18030. Never fails;
// undecodable bytes and NUL bytes become replacement characters (U+FFFD), so
// the text is always one that a GtkTextBuffer takes.
std::string DecodePageSource(std::string_view bytes, std::string_view declared_charset);

}  // namespace velnor
