#pragma once
// Variables the browser sets at start for itself and the engine's processes
// (how to paint, which language to speak), and what they were before: a
// program the browser starts for the user (a mail program, a download's
// viewer) gets the environment the browser was started with.
#include <optional>
#include <string>
#include <vector>

namespace velnor {

// One change to the environment: `name` set to `value`, or unset (no value).
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const EnvironmentChange&) const = default;
};

// Makes the change in this process's environment and remembers what the
// variable was first. Only before any thread starts (the environment is not
// safe to change once threads may read it).
void ChangeEnvironmentAtStart(const EnvironmentChange& change);

// What each variable changed at start was before it (no value: it was
// unset), in the order of their first changes.
const std::vector<EnvironmentChange>& EnvironmentAsStarted();

}  // namespace velnor
