#include "webbrowser/displayed_address.h"

namespace velnor {

bool DisplayedAddress::Show(const std::string& uri) {
  if (shown_ == uri) return false;
  shown_ = uri;
  return true;
}

bool DisplayedAddress::Requested(const std::string& uri) {
  requested_ = uri;
  request_waiting_ = true;
  request_loading_ = false;
  return Show(uri);
}

void DisplayedAddress::Started() {
  // Loads started before the request (and still ending) are not its own.
  request_loading_ = request_waiting_;
  request_waiting_ = false;
}

bool DisplayedAddress::Committed(const std::string& uri) {
  committed_ = uri;
  requested_.clear();
  request_waiting_ = false;
  request_loading_ = false;
  return Show(uri);
}

bool DisplayedAddress::SameDocument(const std::string& uri) {
  committed_ = uri;
  if (request_waiting_ || request_loading_) return false;
  return Show(uri);
}

bool DisplayedAddress::Failed(const std::string& uri, bool stopped) {
  if (!stopped) {
    requested_.clear();
    request_waiting_ = false;
    request_loading_ = false;
    return Show(uri);
  }
  // An older load giving way to the request changes nothing; the request's
  // own load being stopped (or turned into a download) goes back to what
  // the page shows. With no page yet the address asked for stays, ready to
  // go to again, instead of an empty box.
  if (!request_loading_) return false;
  request_loading_ = false;
  if (committed_.empty()) return false;
  requested_.clear();
  return Show(committed_);
}

bool DisplayedAddress::Abandoned() {
  requested_.clear();
  request_waiting_ = false;
  request_loading_ = false;
  return Show(committed_);
}

}  // namespace velnor
