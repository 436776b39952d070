#pragma once
// Writes the titles a page gives after its visit was recorded, at most once
// a second: a page that changes its title many times a second costs one
// history write a second. The last title is never lost: it is written when
// the second is over, or at once when the writer goes.
#include <glib.h>
#include <sigc++/connection.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace velnor {

class VisitTitleWriter {
 public:
  using Write = std::function<void(const std::string& uri, const std::string& title)>;
  static constexpr gint64 kMinimumGapUs = G_USEC_PER_SEC;

  explicit VisitTitleWriter(Write write) : write_(std::move(write)) {}
  ~VisitTitleWriter();
  VisitTitleWriter(const VisitTitleWriter&) = delete;
  VisitTitleWriter& operator=(const VisitTitleWriter&) = delete;

  // The visit of `uri` is now titled `title`. Written from the main loop:
  // soon, or once a second has passed since the last write.
  void Update(const std::string& uri, const std::string& title);

 private:
  void WritePending();

  Write write_;
  std::optional<std::pair<std::string, std::string>> pending_;
  gint64 last_write_us_ = 0;
  sigc::connection timer_;
};

}  // namespace velnor
