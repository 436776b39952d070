/*
 * Makes each of the control's three windows the first time it is asked for, then shows that same
 * object on later calls.
 */
#include "webbrowser/windows/browser_windows.h"

#include "webbrowser/windows/find_dialog.h"
#include "webbrowser/windows/options_dialog.h"
#include "webbrowser/windows/source_window.h"
#include "webbrowser/windows/window_owner.h"

namespace velnor {

BrowserWindows::BrowserWindows(WindowOwner& browser) : browser_(browser) {}
// Defined here because the header only declares the window classes, and unique_ptr needs them
// complete to delete them.
BrowserWindows::~BrowserWindows() = default;

void BrowserWindows::ShowFind() {
  if (!find_) find_ = std::make_unique<FindDialog>(browser_);
  find_->Open();
}

void BrowserWindows::ShowSource() {
  if (!source_) source_ = std::make_unique<SourceWindow>(browser_);
  source_->Open();
}

void BrowserWindows::ShowOptions() {
  if (!options_) options_ = std::make_unique<OptionsDialog>(browser_);
  options_->Open();
}

}  // namespace velnor
