#pragma once
// The History folder: a virtual folder over the history store, three levels
// deep.
//
//   periods, newest first: "今天"; the earlier days of this week by weekday
//   ("星期一" .. "星期六", weeks start on Monday); "上周"; "2 周之前",
//   "3 周之前" and so on as far back as visits are kept. Periods without
//   visits are not listed.
//     sites: one folder per host name; local files under "我的电脑".
//       pages: one per address visited in that period, from its newest
//       visit there. Display name: the title, else the address; info tip:
//       the title, a line feed, the address; parsing name: the address.
//
// Each period item carries its own time range, so a folder opened some time
// after the top level was listed still shows the period it was listed as.
// Nothing is cached between enumerations.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/profile/history_store.h"
#include "platform/shell_namespace/shell_folder.h"
#include "platform/shell_namespace/shell_items.h"

namespace velnor::platform {

using Clock = std::function<TimePoint()>;

// Where the History folder reads visits, and what "now" is.
struct HistorySource {
  std::shared_ptr<HistoryStore> store;
  Clock now = [] { return std::chrono::system_clock::now(); };
};

class HistoryFolder final : public IShellFolder {
 public:
  enum class Level { Periods, Sites, Pages };

  // The top level (the periods).
  explicit HistoryFolder(HistorySource source);
  // A period's sites, or a site's pages in a period.
  HistoryFolder(HistorySource source, Level level, items::GroupItem period, std::string host);

  std::vector<PidlPtr> EnumObjects(std::uint32_t flags) override;
  HRESULT CompareIDs(std::intptr_t column, LPCITEMIDLIST first, LPCITEMIDLIST second) override;
  SFGAOF GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) override;
  STRRET GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) override;
  RefPtr<IQueryInfo> GetInfoTipObject(LPCITEMIDLIST item) override;

 protected:
  RefPtr<IShellFolder> BindToChild(LPCITEMIDLIST item) override;

 private:
  std::vector<PidlPtr> ListPeriods();
  std::vector<PidlPtr> ListSites();
  std::vector<PidlPtr> ListPages();

  HistorySource source_;
  Level level_;
  items::GroupItem period_;  // Sites and Pages
  std::string host_;         // Pages
};

// The display name of a visited page: its title, else its address; line
// breaks and other control characters in a title become spaces.
std::string VisitDisplayName(std::string_view url, std::string_view title);

}  // namespace velnor::platform
