// Speed and memory of the favorites and history menus with a large
// Favorites folder and a large history, in folders of its own.
//
//   favorites: build the menu over 2,000 shortcuts in 50 folders; open one
//              folder of 1,000 shortcuts (filled, then measured for showing);
//              build it again with 10,000 more shortcuts at the top
//   history:   build the menu over 100,000 visits spread over 20 days; open
//              its biggest period, and that period's biggest site
//   memory:    after 1, 10 and 100 rebuilds with openings
//
// "Open" is what the menu does when a submenu is about to show (fill it);
// "show on screen" adds what the toolkit then does (realize, lay out and
// draw every item of that menu; a menu shows at most 500 entries, the rest
// behind "更多"). For the latter, a plain GTK menu of the same captions is
// measured too: the floor any GTK 3 menu of that length sits on.
//
// Each time is the median of several runs; the target is 100 ms (a second
// for the 10,000 shortcuts).
// Run under scripts/with-xvfb (menus need a display).
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/menu.h>
#include <gtkmm/window.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/process/application.h"
#include "platform/process/product.h"
#include "platform/profile/history_store.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "shell/favorites_menu.h"
#include "shell/history_menu.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using velnor::TShellMenuItem;

constexpr double kTargetMs = 100.0;
// A folder of 10,000 shortcuts is read whole, once per build.
constexpr double kLargeFolderTargetMs = 1000.0;

// XDG folders of the benchmark's own, removed at exit.
class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (fs::temp_directory_path() / "velnor-menus-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const char* sub : {"config", "data", "cache", "home"}) fs::create_directories(root_ / sub);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
  }
  ~TemporaryHome() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

 private:
  fs::path root_;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
  std::string name;
  double median_ms;
  int runs;
  double min_ms;
  double max_ms;
  double target_ms;
};

Row MakeRow(const std::string& name, const std::vector<double>& times, double target_ms = kTargetMs) {
  return {name,
          Median(times),
          static_cast<int>(times.size()),
          *std::min_element(times.begin(), times.end()),
          *std::max_element(times.begin(), times.end()),
          target_ms};
}
std::vector<Row> rows;

// Runs `prepare` (untimed) then `body` (timed) `runs` times.
void Measure(const std::string& name, int runs, const std::function<void()>& prepare, const std::function<void()>& body,
             double target_ms = kTargetMs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    if (prepare) prepare();
    const auto start = Clock::now();
    body();
    times.push_back(Ms(Clock::now() - start));
  }
  rows.push_back(MakeRow(name, times, target_ms));
}

// Each run times itself and returns its milliseconds.
void MeasureShown(const std::string& name, int runs, const std::function<double()>& run) {
  std::vector<double> times;
  times.reserve(runs);
  for (int i = 0; i < runs; ++i) times.push_back(run());
  rows.push_back(MakeRow(name, times));
}

struct Memory {
  double rss_mb;
  double heap_mb;
  double sqlite_mb;
};
Memory ReadMemory() {
  long pages_total = 0;
  long pages_resident = 0;
  std::ifstream("/proc/self/statm") >> pages_total >> pages_resident;
  const double page = static_cast<double>(::sysconf(_SC_PAGESIZE));
  const struct mallinfo2 heap = ::mallinfo2();
  return {static_cast<double>(pages_resident) * page / 1048576.0, static_cast<double>(heap.uordblks) / 1048576.0,
          static_cast<double>(sqlite3_memory_used()) / 1048576.0};
}

struct MemoryRow {
  std::string name;
  std::vector<Memory> after;  // after 1, 10, 100
};
std::vector<MemoryRow> memory_rows;

void MeasureMemory(const std::string& name, const std::function<void()>& cycle) {
  MemoryRow row{name, {}};
  for (int i = 1; i <= 100; ++i) {
    cycle();
    velnor::Application::ProcessMessages();
    if (i == 1 || i == 10 || i == 100) row.after.push_back(ReadMemory());
  }
  memory_rows.push_back(row);
}

// Fills a submenu as the toolkit does just before showing it.
Gtk::Menu& Open(TShellMenuItem& folder) {
  Gtk::Menu& submenu = *folder.get_submenu();
  submenu.show();
  submenu.hide();
  return submenu;
}

// Pops `menu` up beside `anchor` and runs the loop until it has been drawn
// once; then closes it. A folder's submenu fills on the way, as the toolkit
// shows it. Returns the milliseconds from the request to the first picture.
double PopUpUntilDrawn(Gtk::Menu& menu, Gtk::Widget& anchor) {
  // What earlier runs left behind (windows being destroyed) is not this one's.
  gdk_display_sync(gdk_display_get_default());
  velnor::Application::ProcessMessages();
  bool drawn = false;
  sigc::connection watch = menu.signal_draw().connect(
      [&drawn](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
      },
      true);
  const auto start = Clock::now();
  menu.popup_at_widget(&anchor, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  while (!drawn && Clock::now() - start < std::chrono::seconds(10)) gtk_main_iteration_do(FALSE);
  const double elapsed = Ms(Clock::now() - start);
  watch.disconnect();
  menu.popdown();
  velnor::Application::ProcessMessages();
  return drawn ? elapsed : 1e9;
}

// The same captions as plain GTK menu items (an item holding a label),
// shown on screen: the toolkit's own cost for a menu that long.
double ShowPlainMenu(const std::vector<std::string>& captions, Gtk::Widget& anchor) {
  Gtk::Menu plain;
  for (const std::string& caption : captions) {
    GtkWidget* item = gtk_menu_item_new();
    gtk_container_add(GTK_CONTAINER(item), gtk_label_new(caption.c_str()));
    gtk_widget_show_all(item);
    gtk_menu_shell_append(GTK_MENU_SHELL(plain.gobj()), item);
  }
  return PopUpUntilDrawn(plain, anchor);
}

std::vector<std::string> Captions(Gtk::MenuShell& menu) {
  std::vector<std::string> captions;
  for (TShellMenuItem* item : velnor::EntryItems(menu)) captions.push_back(item->Caption());
  return captions;
}

TShellMenuItem* FindEntry(Gtk::MenuShell& menu, const std::string& caption) {
  for (TShellMenuItem* item : velnor::EntryItems(menu))
    if (item->Caption() == caption) return item;
  return nullptr;
}

// The folder entry of `menu` whose submenu holds the most entries.
TShellMenuItem* Biggest(Gtk::MenuShell& menu) {
  TShellMenuItem* biggest = nullptr;
  std::size_t most = 0;
  for (TShellMenuItem* item : velnor::EntryItems(menu)) {
    if (!item->get_submenu()) continue;
    const std::size_t count = velnor::EntryItems(Open(*item)).size();
    if (!biggest || count > most) {
      biggest = item;
      most = count;
    }
  }
  return biggest;
}

std::string Name(const char* stem, int n) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %04d", stem, n);
  return text;
}

void MakeFavorites() {
  const fs::path root = velnor::platform::FileSystemFolder::FavoritesDirectory();
  fs::create_directories(root);
  int written = 0;
  for (int folder = 0; folder < 50; ++folder) {
    const fs::path dir = root / Name("文件夹", folder);
    fs::create_directories(dir);
    for (int i = 0; i < 40; ++i, ++written)
      velnor::platform::WriteUrlShortcut(dir / (Name("网站", written) + ".url"),
                                         "http://site" + std::to_string(written) + ".example/");
  }
  // The one big folder, beside the 50.
  const fs::path big = root / "大文件夹";
  fs::create_directories(big);
  for (int i = 0; i < 1000; ++i)
    velnor::platform::WriteUrlShortcut(big / (Name("Page", 999 - i) + ".url"),
                                       "http://big.example/" + std::to_string(i));
}

void MakeHistory(velnor::platform::HistoryStore& store) {
  // 300 sites, visited by a rough power law; each site has 5,000 pages.
  std::mt19937 random(20110101);
  std::vector<double> weights;
  for (int site = 1; site <= 300; ++site) weights.push_back(1.0 / site);
  std::discrete_distribution<int> pick_site(weights.begin(), weights.end());
  std::uniform_int_distribution<int> pick_page(0, 4999);
  std::uniform_int_distribution<std::int64_t> pick_age(0, std::int64_t{20} * 24 * 3600 * 1000);
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < 100000; ++i) {
    const int site = pick_site(random);
    const int page = pick_page(random);
    const std::string url = "http://www.site" + std::to_string(site) + ".example/page/" + std::to_string(page);
    const std::string title = "第 " + std::to_string(page) + " 页 - 网站 " + std::to_string(site);
    store.RecordVisit(url, title, now - std::chrono::milliseconds(pick_age(random)));
  }
}

void PrintTables() {
  std::printf("\n%-62s %10s %17s %5s %10s\n", "case", "median ms", "min - max", "runs", "target ms");
  for (const Row& row : rows)
    std::printf("%-62s %10.2f %8.1f - %6.1f %5d %6.0f %3s\n", row.name.c_str(), row.median_ms, row.min_ms, row.max_ms,
                row.runs, row.target_ms, row.median_ms < row.target_ms ? "yes" : "NO");
  std::printf("\n%-44s %28s %28s %28s\n", "memory (RSS / heap in use / SQLite, MB)", "after 1", "after 10",
              "after 100");
  for (const MemoryRow& row : memory_rows) {
    std::printf("%-44s", row.name.c_str());
    for (const Memory& m : row.after) std::printf("    %7.1f / %6.1f / %6.2f", m.rss_mb, m.heap_mb, m.sqlite_mb);
    std::printf("\n");
  }
}

int Run(int argc, char** argv) {
  TemporaryHome home;
  velnor::Application::Instance().Initialize(argc, argv);
  velnor::FillCaptionTable();
  // A window for menus to pop up beside.
  Gtk::Window window;
  Gtk::Button anchor("菜单");
  window.add(anchor);
  window.show_all();
  while (!anchor.get_mapped()) gtk_main_iteration_do(TRUE);

  // ---- favorites
  auto start = Clock::now();
  MakeFavorites();
  std::printf("made 3,000 shortcuts in %.0f ms\n", Ms(Clock::now() - start));
  {
    Gtk::Menu root;
    std::unique_ptr<velnor::TFavoritesMenu> menu;
    const auto build = [&] {
      menu = std::make_unique<velnor::TFavoritesMenu>(nullptr);
      menu->FavoritesRootItem = &root;
      menu->BuildMenu();
    };
    Measure(
        "favorites: build (2,000 shortcuts in 50 folders)", 9, [&] { menu.reset(); }, build);
    Measure("favorites: rebuild", 9, nullptr, [&] { menu->RebuildMenu(); });
    Measure(
        "favorites: open a folder of 40", 9, [&] { menu->RebuildMenu(); },
        [&] { Open(*FindEntry(root, Name("文件夹", 7))); });
    Measure(
        "favorites: open a folder of 1,000", 9, [&] { menu->RebuildMenu(); },
        [&] { Open(*FindEntry(root, "大文件夹")); });
    MeasureShown("favorites: show a folder of 1,000 on screen (fill, lay out, draw)", 9, [&] {
      menu->RebuildMenu();
      return PopUpUntilDrawn(*FindEntry(root, "大文件夹")->get_submenu(), anchor);
    });
    MeasureShown("favorites: show that folder again (filled, realized)", 9,
                 [&] { return PopUpUntilDrawn(*FindEntry(root, "大文件夹")->get_submenu(), anchor); });
    const std::vector<std::string> big_captions = Captions(*FindEntry(root, "大文件夹")->get_submenu());
    MeasureShown("  toolkit floor: a plain GTK menu of the entries shown", 9,
                 [&] { return ShowPlainMenu(big_captions, anchor); });
    MeasureMemory("favorites: rebuild, open the folder of 1,000", [&] {
      menu->RebuildMenu();
      Open(*FindEntry(root, "大文件夹"));
    });
    // A folder grown by other programs: 10,000 shortcuts beside the folders.
    const fs::path favorites = velnor::platform::FileSystemFolder::FavoritesDirectory();
    for (int i = 0; i < 10000; ++i)
      velnor::platform::WriteUrlShortcut(favorites / (Name("Site", i) + ".url"),
                                         "http://site" + std::to_string(i) + "/");
    Measure(
        "favorites: build (10,000 more shortcuts at the top)", 5, [&] { menu.reset(); }, build, kLargeFolderTargetMs);
    menu.reset();
  }

  // ---- history
  auto store = velnor::platform::HistoryStore::Default();
  start = Clock::now();
  MakeHistory(*store);
  std::printf("recorded %lld visits in %.0f ms\n", static_cast<long long>(store->VisitCount()),
              Ms(Clock::now() - start));
  {
    Gtk::Menu root;
    std::unique_ptr<velnor::THistoryMenu> menu;
    Measure(
        "history: build (100,000 visits over 20 days)", 9, [&] { menu.reset(); },
        [&] {
          menu = std::make_unique<velnor::THistoryMenu>();
          menu->HistoryRootItem = &root;
          menu->BuildMenu();
        });
    // Which period and site are biggest: found once, opened afterwards by name.
    TShellMenuItem* period_item = Biggest(root);
    const std::string period = period_item->Caption();
    const std::string site = Biggest(*period_item->get_submenu())->Caption();
    std::printf("biggest period \"%s\" (%zu sites), its biggest site \"%s\"\n", period.c_str(),
                velnor::EntryItems(*period_item->get_submenu()).size(), site.c_str());
    std::size_t pages = 0;
    Measure(
        "history: open the biggest period (its sites)", 9, [&] { menu->RebuildMenu(); },
        [&] { Open(*FindEntry(root, period)); });
    Measure(
        "history: open its biggest site (its pages)", 9,
        [&] {
          menu->RebuildMenu();
          Open(*FindEntry(root, period));
        },
        [&] {
          const std::size_t before = menu->Entries().size();
          Open(*FindEntry(*FindEntry(root, period)->get_submenu(), site));
          pages = menu->Entries().size() - before;
        });
    MeasureShown("history: show its biggest site on screen (fill, lay out, draw)", 9, [&] {
      menu->RebuildMenu();
      Open(*FindEntry(root, period));
      return PopUpUntilDrawn(*FindEntry(*FindEntry(root, period)->get_submenu(), site)->get_submenu(), anchor);
    });
    MeasureShown("history: show the next 500 behind its \"更多\" on screen", 9, [&] {
      menu->RebuildMenu();
      Gtk::Menu& pages_menu = Open(*FindEntry(Open(*FindEntry(root, period)), site));
      auto* more = dynamic_cast<Gtk::MenuItem*>(pages_menu.get_children().back());
      return more && more->get_submenu() ? PopUpUntilDrawn(*more->get_submenu(), anchor) : 1e9;
    });
    const std::vector<std::string> site_captions =
        Captions(*FindEntry(*FindEntry(root, period)->get_submenu(), site)->get_submenu());
    MeasureShown("  toolkit floor: a plain GTK menu of the entries shown", 9,
                 [&] { return ShowPlainMenu(site_captions, anchor); });
    std::printf("that site lists %zu pages\n", pages);
    MeasureMemory("history: rebuild, open period and site", [&] {
      menu->RebuildMenu();
      Gtk::Menu& opened_period = Open(*FindEntry(root, period));
      Open(*FindEntry(opened_period, site));
    });
    menu.reset();
  }
  PrintTables();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "menus_bench: %s\n", failure.what());
    return 1;
  }
}
