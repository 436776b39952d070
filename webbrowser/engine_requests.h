#pragma once
// Loads, reloads, history steps and stops asked of the engine, one at a time.
//
// The engine drops a load it has not started yet when another load comes
// before it starts (neither may then load), and a stop in that moment leaves
// the view "loading" for ever (both measured). So while a request waits for
// its load to start, a later request waits too; only the latest one waiting
// is kept, and it goes once the engine has started (or failed, or refused)
// the load before it.
#include <sigc++/connection.h>
#include <sigc++/trackable.h>

#include <functional>
#include <utility>

namespace velnor {

class EngineRequests : public sigc::trackable {
 public:
  using Command = std::function<void()>;

  EngineRequests() = default;
  EngineRequests(const EngineRequests&) = delete;
  EngineRequests& operator=(const EngineRequests&) = delete;
  ~EngineRequests();

  // Runs `command` now, or once the load before it has started. A command
  // that `starts_load` makes the next one wait for that start.
  void Issue(Command command, bool starts_load);
  // The engine started a load, or failed or refused one: a waiting request goes.
  void Started();
  // A request is waiting for its load to start.
  bool Waiting() const { return waiting_; }
  // Called when a load has not started by its deadline and the requests
  // after it go: whoever showed it as under way can say it is not. Called
  // last; it may destroy the owner of this object.
  void OnGivenUp(Command given_up) { given_up_ = std::move(given_up); }
  // A later request waits to go.
  bool HasNext() const { return static_cast<bool>(next_); }

 private:
  void Run(Command command, bool starts_load);

  bool waiting_ = false;
  Command next_;
  bool next_starts_load_ = false;
  sigc::connection deadline_;  // a load that never starts does not hold the rest
  Command given_up_;
  sigc::connection pending_run_;
};

}  // namespace velnor
