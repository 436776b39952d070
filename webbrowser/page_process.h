#pragma once
// The record of the web process a browser's view runs in, as far as the
// browser knows (see process_sharing.h): which site it serves, whether it is
// offered to other tabs, and how many browsers share it.
#include <memory>
#include <optional>
#include <string>

#include "webbrowser/process_sharing.h"

namespace velnor {

class PageProcess {
 public:
  const ProcessGroup& Group() const { return *group_; }
  // How many browsers share the process.
  long ShareCount() const { return group_.use_count(); }
  bool Serves(const std::optional<std::string>& site) const { return group_->Serves(site); }
  // The view is made in `host`'s process.
  void Join(const PageProcess& host) { group_ = host.group_; }
  // A process that has shown only blank pages serves the site of `uri` now.
  void Serve(const std::string& uri);
  // The page of a new window runs in this process, whatever its site: from
  // now on the process is no other tab's.
  void HandTo(PageProcess& new_window);
  // Keeps the record in step with a page committed at `uri`.
  void Follow(const std::string& uri);

 private:
  std::shared_ptr<ProcessGroup> group_ = std::make_shared<ProcessGroup>();
};

}  // namespace velnor
