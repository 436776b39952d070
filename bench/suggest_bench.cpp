// Speed of the address box's suggestions over a large history: 100,000
// visits of 30,000 addresses on 300 sites, then every query typed one
// character at a time, as the box asks while the user types. Each time is
// the median (and the slowest) of every prefix of every query; the target is
// 20 ms for each query, and for the new-tab page's most visited sites.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/profile/history_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 20.0;

void MakeHistory(velnor::platform::HistoryStore& store) {
  std::mt19937 random(20261216);
  std::vector<double> weights;
  for (int site = 1; site <= 300; ++site) weights.push_back(1.0 / site);
  std::discrete_distribution<int> pick_site(weights.begin(), weights.end());
  std::uniform_int_distribution<int> pick_page(0, 99);
  std::uniform_int_distribution<std::int64_t> pick_age(0, std::int64_t{20} * 24 * 3600 * 1000);
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < 100000; ++i) {
    const int site = pick_site(random);
    const int page = pick_page(random) + 100 * (i % 3);
    const std::string url =
        "https://www.site" + std::to_string(site) + ".example.com/articles/" + std::to_string(page) + "/index.html";
    const std::string title = "第 " + std::to_string(page) + " 篇文章 - 网站 " + std::to_string(site) + " News";
    store.RecordVisit(url, title, now - std::chrono::milliseconds(pick_age(random)));
  }
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("velnor-suggest-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  int failures = 0;
  {
    velnor::platform::HistoryStore store(dir / "history.sqlite");
    if (!store.Usable()) {
      std::fprintf(stderr, "cannot open the history store in %s\n", dir.c_str());
      return 1;
    }
    const auto filling = Clock::now();
    MakeHistory(store);
    std::printf("history: %lld visits, filled in %.1f s\n", static_cast<long long>(store.VisitCount()),
                std::chrono::duration<double>(Clock::now() - filling).count());
    // Common words, rare ones, Chinese, several words, and nothing at all.
    const std::vector<std::string> queries = {"site1",        "example.com", "articles 250", "site299 文章",
                                              "网站 17 News", "index.html",  "zzzzzzzz",     "第 42 篇"};
    std::printf("\n%-16s %10s %10s %8s %8s\n", "query", "median ms", "max ms", "results", "< 20 ms");
    for (const std::string& query : queries) {
      std::vector<double> times;
      std::size_t results = 0;
      // Every prefix, as typed.
      for (std::size_t length = 1; length <= query.size(); ++length) {
        const std::string typed = query.substr(0, length);
        const auto start = Clock::now();
        results = store.Suggest(typed, 8).size();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      std::sort(times.begin(), times.end());
      const double median = times[times.size() / 2];
      const double slowest = times.back();
      const bool met = slowest < kTargetMs;
      if (!met) ++failures;
      std::printf("%-16s %10.2f %10.2f %8zu %8s\n", query.c_str(), median, slowest, results, met ? "yes" : "NO");
    }
    // The new-tab page asks for the most visited sites each time it opens.
    std::vector<double> times;
    std::size_t sites = 0;
    for (int round = 0; round < 21; ++round) {
      const auto start = Clock::now();
      sites = store.MostVisitedSites(8).size();
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (round == 10) store.HideSite("www.site1.example.com");  // half the rounds with a site taken off
    }
    std::sort(times.begin(), times.end());
    const bool met = times.back() < kTargetMs;
    if (!met) ++failures;
    std::printf("%-16s %10.2f %10.2f %8zu %8s\n", "(most visited)", times[times.size() / 2], times.back(), sites,
                met ? "yes" : "NO");
  }
  fs::remove_all(dir);
  std::printf("\nslowest prefix of every query (and the most visited) under %.0f ms: %s\n", kTargetMs,
              failures ? "NOT MET" : "met");
  return 0;
}
