/*
 * Spaces out the runs of a task on the main loop; a connected `timer_` means that a run is
 * waiting.
 */
#include "platform/base/throttled_task.h"

#include <glibmm/main.h>

#include <algorithm>

namespace velnor {

// A waiting request runs the task here, so whatever the task uses must outlive this object.
ThrottledTask::~ThrottledTask() { Flush(); }

void ThrottledTask::Request() {
  if (timer_.connected()) return;  // the run already waiting covers this request
  const gint64 due_us = last_run_us_ == 0 ? 0 : last_run_us_ + interval_us_;
  const gint64 wait_us = std::max<gint64>(0, due_us - g_get_monotonic_time());
  const auto run = [this] {
    // Cleared first, so a Request made by the task itself queues another run.
    timer_.disconnect();
    Run();
    return false;
  };
  if (wait_us == 0) {
    timer_ = Glib::signal_idle().connect(run);
  } else {
    // Rounds up to whole milliseconds, 1 µs to 1 ms, so the timer is not set short of the
    // interval.
    timer_ =
        Glib::signal_timeout().connect(run, static_cast<unsigned>((wait_us + 999) / 1000), Glib::PRIORITY_DEFAULT_IDLE);
  }
}

void ThrottledTask::Flush() {
  if (!timer_.connected()) return;
  timer_.disconnect();
  Run();
}

void ThrottledTask::Run() {
  last_run_us_ = g_get_monotonic_time();
  if (task_) task_();
}

}  // namespace velnor
