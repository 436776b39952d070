#pragma once
// Writes the titles a page gives after its visit was recorded, at most once
// a second: a page that changes its title many times a second costs one
// history write a second. The last title is never lost: it is written when
// the second is over, or at once when the writer goes.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/throttled_task.h"

namespace velnor {

class VisitTitleWriter {
 public:
  using Write = std::function<void(const std::string& uri, const std::string& title)>;
  static constexpr gint64 kMinimumGapUs = G_USEC_PER_SEC;

  explicit VisitTitleWriter(Write write) : write_(std::move(write)) {}
  VisitTitleWriter(const VisitTitleWriter&) = delete;
  VisitTitleWriter& operator=(const VisitTitleWriter&) = delete;

  // The visit of `uri` is now titled `title`. Written from the main loop at
  // idle priority, as the visit itself is (a title never overtakes the visit
  // it belongs to): soon, or once a second has passed since the last write.
  void Update(const std::string& uri, const std::string& title) {
    pending_.emplace(uri, title);
    throttle_.Request();
  }

 private:
  void WritePending() {
    if (!pending_) return;
    auto [uri, title] = std::move(*pending_);
    pending_.reset();
    if (write_) write_(uri, title);
  }

  Write write_;
  std::optional<std::pair<std::string, std::string>> pending_;
  // Last, so that it goes (writing what waits) while the rest is still here.
  ThrottledTask throttle_{[this] { WritePending(); }, kMinimumGapUs};
};

}  // namespace velnor
