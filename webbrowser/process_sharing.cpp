#include "webbrowser/process_sharing.h"

#include <memory>

#include "webbrowser/browser_control.h"

namespace velnor {

// Which web process a browser's page runs in.
void BrowserControl::ChooseProcess(BrowserControl* host, const std::string& uri) {
  if (view_) return;
  if (host && host != this) process_ = host->process_;
  if (const auto site = SiteOf(uri); site && process_->site.empty()) process_->site = *site;
  if (host && host != this) {
    MakeView(host->View());
  } else {
    MakeUnrelatedView(UriToLoad(uri));
  }
}

void BrowserControl::FollowProcess(const std::string& committed_uri) {
  const auto site = SiteOf(committed_uri);
  if (site && site->empty()) return;  // a blank page goes anywhere
  if (!site) {
    // A page of no site (data:, other schemes) keeps its process to itself.
    if (process_->offered) process_ = std::make_shared<ProcessGroup>(ProcessGroup{"", false});
    return;
  }
  if (process_->site.empty()) {
    process_->site = *site;
  } else if (process_->site != *site) {
    // The engine moves a page that goes to another site into another process.
    process_ = std::make_shared<ProcessGroup>(ProcessGroup{*site, process_->offered});
  }
}

}  // namespace velnor
