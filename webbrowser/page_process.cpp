#include "webbrowser/page_process.h"

namespace velnor {

void PageProcess::Serve(const std::string& uri) {
  if (const auto site = SiteOf(uri); site && group_->site.empty()) group_->site = *site;
}

void PageProcess::HandTo(PageProcess& new_window) {
  group_->offered = false;
  new_window.group_ = group_;
}

void PageProcess::Follow(const std::string& uri) {
  const auto site = SiteOf(uri);
  if (site && site->empty()) return;  // a blank page goes anywhere
  if (!site) {
    // A page of no site (data:, other schemes) keeps its process to itself.
    if (group_->offered) group_ = std::make_shared<ProcessGroup>(ProcessGroup{"", false});
    return;
  }
  if (group_->site.empty()) {
    group_->site = *site;
  } else if (group_->site != *site) {
    // The engine moves a page that goes to another site into another process.
    group_ = std::make_shared<ProcessGroup>(ProcessGroup{*site, group_->offered});
  }
}

}  // namespace velnor
