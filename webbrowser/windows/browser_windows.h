#pragma once
// The browser control's own windows: the find dialog, the page source window
// and the options dialog. None of them runs a nested loop: they are shown and
// left to the main loop, and go away with the control that owns them.
#include <memory>

namespace velnor {

class WindowOwner;
class FindDialog;
class SourceWindow;
class OptionsDialog;

class BrowserWindows {
 public:
  explicit BrowserWindows(WindowOwner& browser);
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
  WindowOwner& browser_;
  std::unique_ptr<FindDialog> find_;
  std::unique_ptr<SourceWindow> source_;
  std::unique_ptr<OptionsDialog> options_;
};

}  // namespace velnor
