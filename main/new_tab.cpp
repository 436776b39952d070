// The new-tab page's content: the most visited sites of the history, the
// favorites at the top of the Favorites folder, the configured search.
#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "main/main_window.h"
#include "platform/base/utf8_text.h"
#include "platform/profile/history_store.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "webbrowser/web_context.h"

namespace velnor {
namespace {

constexpr int kMostVisitedShown = 8;
// The favorites bar shows no more than fit on a few lines.
constexpr std::size_t kFavoritesShown = 40;
// A folder of many entries is not read to its end for a new tab.
constexpr std::size_t kFavoritesLookedAt = 2000;

// The internet shortcuts at the top of the Favorites folder, by name.
std::vector<NewTabContent::Favorite> TopLevelFavorites() {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, fs::path>> found;
  std::error_code error;
  fs::directory_iterator entries(platform::FileSystemFolder::FavoritesDirectory(), error);
  std::size_t looked_at = 0;
  for (const fs::directory_iterator end; !error && entries != end && looked_at < kFavoritesLookedAt;
       entries.increment(error), ++looked_at) {
    const fs::path& path = entries->path();
    const std::string file = path.filename().string();
    if (file.empty() || file.front() == '.' || !entries->is_regular_file(error)) continue;
    if (g_ascii_strcasecmp(path.extension().c_str(), ".url") != 0) continue;
    found.emplace_back(platform::utf8::MakeValid(path.stem().string()), path);
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return g_utf8_collate(a.first.c_str(), b.first.c_str()) < 0; });
  std::vector<NewTabContent::Favorite> favorites;
  for (const auto& [name, path] : found) {
    if (favorites.size() >= kFavoritesShown) break;
    std::string url = platform::ReadUrlShortcutFile(path);
    if (!url.empty()) favorites.push_back({name, std::move(url)});
  }
  return favorites;
}

}  // namespace

NewTabContent TfrmMyBrowser::NewTabPageContent() {
  NewTabContent content;
  content.search_prefix = new_tab_search_prefix_;
  if (auto store = platform::HistoryStore::Default())
    for (auto& site : store->MostVisitedSites(kMostVisitedShown))
      content.sites.push_back({std::move(site.url), std::move(site.title), std::move(site.host)});
  // A favorites folder that cannot be read leaves the bar empty.
  content.favorites = TopLevelFavorites();
  return content;
}

void TfrmMyBrowser::ServeNewTabPages() {
  NewTabSource source;
  source.content = [this] { return NewTabPageContent(); };
  source.remove_site = [](const std::string& host) {
    if (auto store = platform::HistoryStore::Default()) store->HideSite(host);
  };
  ServeNewTabPage(SharedWebContext(), std::move(source));
}

}  // namespace velnor
