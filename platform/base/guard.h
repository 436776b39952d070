#pragma once
// The two ways a handler can treat a failure.
//
// DiscardFailures: the handler's body runs; a failure ends it silently and
// whatever was already done stays done.  Used only where a handler is meant to
// swallow its failures.
//
// ReportFailures: a failure is shown to the user in a modal message box with
// the failure's text (the toolkit's default report of an uncaught failure).
// Used at the boundary between GTK signals and handlers that do not catch.
#include <exception>
#include <string>
#include <utility>

namespace velnor {

template <class Body>
void DiscardFailures(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

// Shows the failure's text in a modal message box over the main window.
void ShowFailure(const std::string& text) noexcept;
std::string DescribeCurrentFailure() noexcept;

template <class Body>
void ReportFailures(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ShowFailure(DescribeCurrentFailure());
  }
}

}  // namespace velnor
