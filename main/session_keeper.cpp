#include "main/session_keeper.h"

#include <gtkmm/dialog.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/base/guard.h"
#include "platform/profile/paths.h"

namespace velnor {

std::filesystem::path SessionFile(const std::filesystem::path& folder) { return folder / "session"; }
std::filesystem::path OfferedSessionFile(const std::filesystem::path& folder) { return folder / "session-offered"; }

namespace {

// A file that was not read whole is kept beside, never overwritten with the
// less that was read of it. Says what the person is told, "" when all is well.
std::string KeepAsideIfTroubled(const std::filesystem::path& file, SessionProblem problem) {
  if (problem == SessionProblem::kNone) return {};
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::error_code failed;
  std::filesystem::rename(file, aside, failed);
  std::fprintf(stderr, "velnor: the kept tabs in %s were not read whole; %s\n", file.c_str(),
               failed ? "it stays where it is" : ("kept as " + aside.string()).c_str());
  std::string why = problem == SessionProblem::kDamaged  ? "已损坏"
                    : problem == SessionProblem::kTooBig ? "过大"
                                                         : "标签页过多";
  std::string told = "上次打开的标签页的记录" + why + "，只读出了其中的一部分";
  if (!failed) told += "；原文件已另存为 " + aside.filename().string();
  return told;
}

}  // namespace

SessionStart BeginSession(const std::filesystem::path& folder, bool reopen_always) {
  SessionProblem last_problem = SessionProblem::kNone;
  SessionProblem offer_problem = SessionProblem::kNone;
  const auto last = ReadSessionFile(SessionFile(folder), &last_problem);
  std::optional<SessionTabs> earlier;
  if (auto offered = ReadSessionFile(OfferedSessionFile(folder), &offer_problem)) earlier = offered->tabs;
  std::string trouble = KeepAsideIfTroubled(SessionFile(folder), last_problem);
  if (std::string offer_trouble = KeepAsideIfTroubled(OfferedSessionFile(folder), offer_problem); trouble.empty())
    trouble = std::move(offer_trouble);
  SessionStart start = DecideSessionStart(last, earlier, reopen_always);
  start.trouble = std::move(trouble);
  std::error_code ignored;
  if (!start.offer) {
    std::filesystem::remove(OfferedSessionFile(folder), ignored);
  } else if (!earlier || *earlier != *start.offer) {
    // Kept apart from the running session's file, so that the offer stands
    // until the user answers it, even if this run crashes too.
    std::string error;
    if (!WriteSessionFile(OfferedSessionFile(folder), SessionRecord{*start.offer, false}, error))
      std::fprintf(stderr, "velnor: cannot keep the tabs on offer: %s\n", error.c_str());
  }
  return start;
}

SessionKeeper::SessionKeeper(std::filesystem::path folder, const SessionStart& start, Window window)
    : window_(std::move(window)), folder_(std::move(folder)), offer_(start.offer) {
  message_.set_text("Velnor浏览器上次没有正常关闭。要恢复当时打开的标签页吗？");
  message_.set_line_wrap(true);
  message_.set_xalign(0.0f);
  bar_.set_message_type(Gtk::MESSAGE_QUESTION);
  bar_.set_show_close_button(true);
  static_cast<Gtk::Container*>(bar_.get_content_area())->add(message_);
  bar_.add_action_widget(restore_, Gtk::RESPONSE_ACCEPT);
  bar_.signal_response().connect([this](int response) {
    DiscardFailures([&] {
      if (response == Gtk::RESPONSE_ACCEPT) {
        Restore();
      } else {
        Dismiss();
      }
    });
  });
  message_.show();
  restore_.show();
  if (offer_) bar_.show();
  paths::EnsureDir(folder_);
  Write(false);
  // Told once, as the run starts.
  if (!start.trouble.empty()) window_.tell(start.trouble);
}

SessionKeeper::~SessionKeeper() {
  // What waits is handed over while the window is still whole, and written
  // before the writing thread ends.
  writer_.Flush();
  {
    std::unique_lock hold(lock_);
    handed_over_.wait(hold, [this] { return !to_write_ && !writing_; });
  }
  disk_.request_stop();
  disk_.join();
}

void SessionKeeper::Restore() {
  if (!offer_) return;
  const SessionTabs tabs = std::move(*offer_);
  Dismiss();
  window_.reopen(tabs);
}

void SessionKeeper::Dismiss() {
  offer_.reset();
  bar_.hide();
  std::error_code ignored;
  std::filesystem::remove(OfferedSessionFile(folder_), ignored);
}

void SessionKeeper::End() {
  // A request still pending would add nothing to the final record. ended_ is set only after
  // Write(true), which would otherwise return at once; from then on a late Write(false) cannot
  // mark the run as unfinished again.
  writer_.Cancel();
  Write(true);
  ended_ = true;
}

void SessionKeeper::Write(bool ended_normally) {
  if (ended_) return;
  std::string failure;
  {
    std::lock_guard hold(lock_);
    to_write_ = SessionRecord{window_.tabs_now(), ended_normally};
    failure = std::exchange(failure_, {});
  }
  handed_over_.notify_all();
  if (!failure.empty()) TellFailure(failure);
}

void SessionKeeper::WriteInBackground(const std::stop_token& stop) {
  std::unique_lock hold(lock_);
  while (true) {
    handed_over_.wait(hold, stop, [this] { return to_write_.has_value(); });
    if (!to_write_) return;  // stopped with nothing left to write
    const SessionRecord record = std::move(*to_write_);
    to_write_.reset();
    writing_ = true;
    hold.unlock();
    std::string error;
    const bool written = WriteSessionFile(SessionFile(folder_), record, error);
    hold.lock();
    writing_ = false;
    if (!written) failure_ = error;
    handed_over_.notify_all();
  }
}

void SessionKeeper::TellFailure(const std::string& error) {
  // Said once a run: the browser works on, only its tabs cannot be offered back.
  if (failure_told_) return;
  failure_told_ = true;
  std::fprintf(stderr, "velnor: cannot save the open tabs: %s\n", error.c_str());
  window_.tell("无法保存打开的标签页：" + error);
}

}  // namespace velnor
