#include "webbrowser/engine_requests.h"

#include <glibmm/main.h>

#include <utility>

namespace velnor {
namespace {

// A load starts within milliseconds, or within a second or two when its tab
// needs a web process first (longer on a busy machine). One that has not
// started after this long will not; the requests after it go then.
constexpr unsigned kStartDeadlineMs = 10000;

}  // namespace

EngineRequests::~EngineRequests() {
  deadline_.disconnect();
  pending_run_.disconnect();
}

void EngineRequests::Issue(Command command, bool starts_load) {
  if (waiting_) {
    next_ = std::move(command);
    next_starts_load_ = starts_load;
    return;
  }
  // A request that was about to go is overtaken by this later one.
  pending_run_.disconnect();
  next_ = nullptr;
  Run(std::move(command), starts_load);
}

// By value: running the command may destroy this object, and the command
// runs from the call's own copy.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void EngineRequests::Run(Command command, bool starts_load) {
  if (starts_load) {
    waiting_ = true;
    deadline_ = Glib::signal_timeout().connect(
        [this] {
          Started();
          // Called from a copy: the call may destroy this object, and the
          // command with it.
          if (Command given_up = given_up_) given_up();
          return false;
        },
        kStartDeadlineMs);
  }
  command();
}

void EngineRequests::Started() {
  if (!waiting_) return;
  waiting_ = false;
  deadline_.disconnect();
  if (!next_) return;
  // Not from inside the engine's own signal: from the main loop.
  pending_run_ = Glib::signal_idle().connect([this] {
    if (Command command = std::exchange(next_, nullptr)) Run(std::move(command), next_starts_load_);
    return false;
  });
}

}  // namespace velnor
