#pragma once
// Keeps the window's open tabs in the profile while the browser runs, at
// most once a second and never half-written, and offers the tabs of a run
// that crashed back on a bar over the pages.
#include <gtkmm/button.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/throttled_task.h"
#include "platform/profile/session_file.h"

namespace velnor {

// The files in the profile folder.
std::filesystem::path SessionFile(const std::filesystem::path& folder);
std::filesystem::path OfferedSessionFile(const std::filesystem::path& folder);

// Reads what the run before left in `folder`, decides what this start does
// with it, and keeps the file of tabs on offer in step with that.
SessionStart BeginSession(const std::filesystem::path& folder, bool reopen_always);

class SessionKeeper {
 public:
  // What the keeper asks of the window it keeps the tabs of.
  struct Window {
    std::function<SessionTabs()> tabs_now;
    std::function<void(const SessionTabs&)> reopen;
    // Tells the person of a failure (in the window's status bar).
    std::function<void(const std::string& text)> tell;
  };

  // Makes the offer, if any, ready to show on OfferBar (the window places
  // the bar, and takes it away before the keeper goes), and writes the tabs
  // as they are now: from this moment the run counts as running until End.
  SessionKeeper(std::filesystem::path folder, const SessionStart& start, Window window);
  ~SessionKeeper();
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // The tabs changed: written within a second.
  void Changed() { writer_.Request(); }
  // The window closes normally: the tabs are written as those of a run that
  // ended well.
  void End();

  // The bar that offers the tabs of a run that crashed, and tells of a kept
  // file that was not read whole; hidden when there is neither.
  Gtk::InfoBar& OfferBar() { return bar_; }
  const Gtk::Label& Message() const { return message_; }
  Gtk::Button& RestoreButton() { return restore_; }
  // Opens the offered tabs and takes the offer away.
  void Restore();
  // Takes the offer away without opening anything.
  void Dismiss();

 private:
  void Write(bool ended_normally);
  // The disk work, on a thread of its own: the window never waits for it.
  void WriteInBackground(const std::stop_token& stop);
  void TellFailure(const std::string& error);

  Window window_;
  std::filesystem::path folder_;
  std::optional<SessionTabs> offer_;
  bool ended_ = false;
  bool failure_told_ = false;
  Gtk::InfoBar bar_;
  Gtk::Label message_;
  Gtk::Button restore_{"恢复"};
  ThrottledTask writer_{[this] { Write(false); }};
  std::mutex lock_;  // guards what follows, shared with the writing thread
  std::condition_variable_any handed_over_;
  std::optional<SessionRecord> to_write_;
  bool writing_ = false;
  std::string failure_;
  std::jthread disk_{[this](const std::stop_token& stop) { WriteInBackground(stop); }};
};

}  // namespace velnor
