#pragma once
// Runs a task from the main loop at most once per interval: however often it
// is asked for, the task runs soon after the first request and then at most
// once an interval, and the last request is never lost. A request still
// waiting runs when the throttle goes.
#include <glib.h>
#include <sigc++/connection.h>

#include <functional>

namespace velnor {

class ThrottledTask {
 public:
  explicit ThrottledTask(std::function<void()> task, gint64 interval_us = G_USEC_PER_SEC)
      : task_(std::move(task)), interval_us_(interval_us) {}
  ~ThrottledTask();
  ThrottledTask(const ThrottledTask&) = delete;
  ThrottledTask& operator=(const ThrottledTask&) = delete;

  // Asks for the task to run: at the main loop's idle priority, once the
  // interval since the last run is over.
  void Request();
  // Runs a waiting request now.
  void Flush();
  // Drops a waiting request.
  void Cancel() { timer_.disconnect(); }
  bool Waiting() const { return timer_.connected(); }

 private:
  void Run();

  std::function<void()> task_;
  gint64 interval_us_;
  gint64 last_run_us_ = 0;
  sigc::connection timer_;
};

}  // namespace velnor
