#pragma once
// The address of the load asked for last, until it finishes, fails or is
// stopped. A web process that ends while it starts up can leave its views
// blank and idle without telling (seen with several new views of one site
// starting at once): the load then goes again, once; dropped again, the tab
// shows the crash page.
#include <glibmm/main.h>

#include <functional>
#include <string>
#include <utility>

namespace velnor {

class LostLoad {
 public:
  LostLoad() = default;
  LostLoad(const LostLoad&) = delete;
  LostLoad& operator=(const LostLoad&) = delete;
  ~LostLoad() { check_.disconnect(); }

  // The view was asked to load `uri`, or loads it already.
  void Asked(const std::string& uri) { uri_ = uri; }
  // The user asked for a page: a load of it that is dropped goes again once.
  void Requested() { retried_ = false; }
  // The load is over (finished, failed, stopped, given up): it is not lost.
  void Over() { uri_.clear(); }
  bool Watching() const { return !uri_.empty(); }
  // `look` runs once the main loop is idle (the engine done with its change);
  // a look not run yet gives way to this one.
  void LookSoon(std::function<void()> look) {
    check_.disconnect();
    check_ = Glib::signal_idle().connect([look = std::move(look)] {
      look();
      return false;
    });
  }
  // The load was lost: its address; nothing is watched any more.
  std::string Take() { return std::exchange(uri_, {}); }
  // Whether the lost load went again already; from now on it has.
  bool Retried() { return std::exchange(retried_, true); }

 private:
  std::string uri_;
  bool retried_ = false;
  sigc::connection check_;
};

}  // namespace velnor
