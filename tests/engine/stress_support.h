/*
 * Holds the random choices and lookups that the stress run is built from. The seed feeds the
 * driver's generator and, through Mix, the server's delays; the generator's draws become
 * operations through OpFor and the kOps table. The page texts are served by the test server and
 * act on their own, so tabs open, close and change titles while the driver works. OwnWindows and
 * CollectViews find what belongs to a browser or sits in a window, which lets the checks spot what
 * a closed tab left behind.
 */
#pragma once
// What the stress test draws from: its seed, the pages it opens, the
// operations and their weights, and where the browser's own windows are.
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "webbrowser/browser_control.h"
#include "webbrowser/windows/browser_windows.h"
#include "webbrowser/windows/find_dialog.h"
#include "webbrowser/windows/options_dialog.h"
#include "webbrowser/windows/source_window.h"

namespace velnor::testing::stress {

constexpr int kDefaultOperations = 500;

// Spreads a change in any input bit over the whole result, so neighbouring hit counts give
// unrelated delays. Each step can be reversed, so distinct inputs never collide; unsigned overflow
// simply wraps.
inline std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

inline std::uint64_t SeedOfThisRun() {
  // An empty variable counts as unset. The number is read as decimal.
  if (const char* given = std::getenv("VELNOR_STRESS_SEED"); given && *given) return std::strtoull(given, nullptr, 10);
  // random_device yields 32 bits a call, so two calls fill the 64-bit seed.
  return std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32);
}

inline int OperationsOfThisRun() {
  // At least one operation is done: zero, a negative number or text that is no number all end up
  // as 1.
  if (const char* given = std::getenv("VELNOR_STRESS_OPS"); given && *given) return std::max(1, std::atoi(given));
  return kDefaultOperations;
}

// Pages of the run. Each takes its number from its own address, so every
// address is distinct and the history lists many.
constexpr const char* kOpenerPage =
    "<!DOCTYPE html><title>opener</title><body style='margin:0'>"
    "<div id=d style='position:fixed;left:0;top:0;width:100%;height:100%'>opener page</div><script>"
    "const n = +new URLSearchParams(location.search).get('n');"
    "document.title = 'opener ' + n;"
    "window.open('/title?t=unasked' + n);"  // no gesture: the browser refuses it
    "document.getElementById('d').onclick = () =>"
    "  window.open(n % 2 ? '/stress/closer?n=' + n : '/title?t=popup' + n);"
    "</script></body>";
// The short wait lets the page load and the driver act on the tab before it closes itself.
constexpr const char* kCloserPage =
    "<!DOCTYPE html><title>closer</title><body>closer page<script>"
    "setTimeout(() => window.close(), 150);"
    "</script></body>";
// The title changes every 90 ms: ticks one to four number it, the fifth sets the final title and
// stops the timer. Captions therefore go on changing for about 450 ms after the script starts.
constexpr const char* kRetitlePage =
    "<!DOCTYPE html><title>retitle</title><body>retitle page<script>"
    "const n = new URLSearchParams(location.search).get('n');"
    "let k = 0;"
    "const timer = setInterval(() => {"
    "  document.title = ++k < 5 ? 'retitle ' + n + ' #' + k : 'retitle ' + n + ' done';"
    "  if (k >= 5) clearInterval(timer);"
    "}, 90);"
    "</script></body>";

// The order here is free, since draws go through kOps; a value without an entry there is never
// drawn.
enum class Op {
  kAddress,
  kNewTab,
  kCloseTab,
  kSwitchTab,
  kBack,
  kForward,
  kStop,
  kRefresh,
  kHighlight,
  kFavorite,
  kHistory,
  kFind,
  kSource,
  kOptions,
  kCloseWindow,
  kClickPage,
};

struct WeightedOp {
  Op op;
  int weight;
};

// Weights are relative and add up to 97 now. Changing a weight or the order maps the same draws to
// other operations, so old seeds no longer replay the same run.
constexpr WeightedOp kOps[] = {
    {Op::kAddress, 14},  {Op::kNewTab, 6},   {Op::kCloseTab, 9},    {Op::kSwitchTab, 12},
    {Op::kBack, 7},      {Op::kForward, 5},  {Op::kStop, 5},        {Op::kRefresh, 6},
    {Op::kHighlight, 4}, {Op::kFavorite, 4}, {Op::kHistory, 3},     {Op::kFind, 3},
    {Op::kSource, 3},    {Op::kOptions, 2},  {Op::kCloseWindow, 6}, {Op::kClickPage, 8},
};

inline Op OpFor(std::uint64_t draw) {
  int total = 0;
  for (const WeightedOp& weighted : kOps) total += weighted.weight;
  // Walks the table, taking off each weight until the rest falls inside one. A draw of 120 leaves
  // 23; less 14 is 9, less 6 is 3, and 3 is below 9, so a tab is closed.
  int left = static_cast<int>(draw % static_cast<std::uint64_t>(total));
  for (const WeightedOp& weighted : kOps) {
    if (left < weighted.weight) return weighted.op;
    left -= weighted.weight;
  }
  // Not reached while the weights are positive, as the remainder is below their total.
  return Op::kSwitchTab;
}

// The browser's own windows, owned by the browser of a tab.
inline std::vector<Gtk::Window*> OwnWindows(BrowserControl& browser) {
  std::vector<Gtk::Window*> windows;
  // Hidden windows are listed too, so callers that want only those on the screen must ask for
  // visibility themselves.
  if (BrowserWindows* own = browser.Windows()) {
    if (own->Find()) windows.push_back(own->Find());
    if (own->Source()) windows.push_back(own->Source());
    if (own->Options()) windows.push_back(own->Options());
  }
  return windows;
}

// gtk_container_forall also visits a container's internal children, which gtk_container_foreach
// would pass over. The callback is a plain C function pointer and cannot capture, so the vector
// travels through the data argument.
inline void CollectViews(GtkWidget* widget, std::vector<GtkWidget*>& views) {
  if (WEBKIT_IS_WEB_VIEW(widget)) views.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer out) { CollectViews(child, *static_cast<std::vector<GtkWidget*>*>(out)); },
        &views);
}

}  // namespace velnor::testing::stress
