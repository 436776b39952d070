/*
 * Changes variables while remembering their first values in one list, which
 * ChangeEnvironmentAtStart extends and EnvironmentAsStarted returns by reference.
 */
#include "platform/process/start_environment.h"

#include <algorithm>
#include <cstdlib>

namespace velnor {
namespace {

std::vector<EnvironmentChange>& Originals() {
  static std::vector<EnvironmentChange> originals;
  return originals;
}

}  // namespace

void ChangeEnvironmentAtStart(const EnvironmentChange& change) {
  auto& originals = Originals();
  const bool seen = std::any_of(originals.begin(), originals.end(),
                                [&](const EnvironmentChange& original) { return original.name == change.name; });
  // Setting a variable to "1" and later to "2" still leaves its value from before "1" in the list.
  // It is copied before setenv can invalidate getenv's pointer.
  if (!seen) {
    const char* before = std::getenv(change.name.c_str());
    originals.push_back({change.name, before ? std::optional<std::string>(before) : std::nullopt});
  }
  if (change.value)
    ::setenv(change.name.c_str(), change.value->c_str(), 1);
  else
    ::unsetenv(change.name.c_str());
}

const std::vector<EnvironmentChange>& EnvironmentAsStarted() { return Originals(); }

}  // namespace velnor
