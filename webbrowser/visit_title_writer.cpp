#include "webbrowser/visit_title_writer.h"

#include <glibmm/main.h>

#include <algorithm>

namespace velnor {

VisitTitleWriter::~VisitTitleWriter() {
  timer_.disconnect();
  WritePending();
}

void VisitTitleWriter::Update(const std::string& uri, const std::string& title) {
  pending_.emplace(uri, title);
  if (timer_.connected()) return;  // the write already waiting takes this title
  const gint64 due_us = last_write_us_ == 0 ? 0 : last_write_us_ + kMinimumGapUs;
  const gint64 wait_us = std::max<gint64>(0, due_us - g_get_monotonic_time());
  // At the main loop's idle priority, as the visit itself is written: a
  // title never overtakes the visit it belongs to.
  const auto write = [this] {
    WritePending();
    return false;
  };
  if (wait_us == 0) {
    timer_ = Glib::signal_idle().connect(write);
  } else {
    timer_ = Glib::signal_timeout().connect(write, static_cast<unsigned>((wait_us + 999) / 1000),
                                            Glib::PRIORITY_DEFAULT_IDLE);
  }
}

void VisitTitleWriter::WritePending() {
  if (!pending_) return;
  auto [uri, title] = std::move(*pending_);
  pending_.reset();
  last_write_us_ = g_get_monotonic_time();
  if (write_) write_(uri, title);
}

}  // namespace velnor
