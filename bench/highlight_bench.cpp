// Times the highlight box against the engine's own find controller on a large
// page: a 2 MB document with 10,000 occurrences of one word, in mixed case,
// some inside longer words, spread through paragraphs.
//
//   highlight_bench [--runs N]
//
// Each run loads a fresh copy of the page and times WBSearchAndHighlight until
// its completion callback, then loads another fresh copy and times
// WebKitFindController counting the same matches (case-insensitive) until
// `counted-matches`. The two alternate which goes first. One line per
// measurement:
//   RESULT highlight run=1 ms=123.4 count=10000
//   RESULT find run=1 ms=2345.6 count=10000
// The process works in a temporary home of its own, removed at exit.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/base/gobject_ref.h"
#include "platform/process/application.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/highlight.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::string_view kWord = "lumen";
constexpr int kOccurrences = 10000;
// How long any one step may take before the benchmark gives up.
constexpr std::chrono::seconds kStepLimit{180};
// Time for the first layout and paint to settle after a load completes.
constexpr std::chrono::milliseconds kSettle{500};

// A fresh home for the browser's files (XDG folders and HOME), removed at exit.
class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velnor-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
    for (const char* sub : {"config", "data", "cache", "home"}) std::filesystem::create_directories(root_ / sub);
    g_setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (root_ / "data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), TRUE);
    g_setenv("HOME", (root_ / "home").c_str(), TRUE);
  }
  ~TemporaryHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

std::size_t CountCaseInsensitive(const std::string& text, std::string_view word) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  std::size_t count = 0;
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + word.size())) ++count;
  return count;
}

// The page: sections of paragraphs of filler words, with the word placed
// among them as a word of its own or inside a longer one, in several cases,
// sometimes inside an inline element. Always the same page (fixed seed).
std::string MakePage() {
  static constexpr const char* kFiller[] = {
      "harbor", "quiet",  "river",  "stone",   "window", "paper",  "garden", "signal", "orbit",  "candle",
      "meadow", "copper", "violet", "thunder", "marble", "pepper", "saddle", "ember",  "willow", "canyon",
      "falcon", "ginger", "hollow", "ivory",   "jasper", "kettle", "linen",  "mosaic", "nectar", "oyster",
      "pebble", "quartz", "raven",  "silver",  "timber", "umber",  "velvet", "walnut", "yonder", "zephyr",
      "the",    "of",     "and",    "a",       "to",     "in",     "is",     "was",    "for",    "on"};
  // Each holds the word exactly once.
  static constexpr const char* kForms[] = {"lumen",        "Lumen",       "LUMEN",      "LuMeN",
                                           "lumens",       "Lumenwise",   "lumenal",    "(lumen)",
                                           "translumenal", "subLUMENary", "intraLumen", "lumen,"};
  static constexpr const char* kInline[][2] = {{"<em>", "</em>"}, {"<b>", "</b>"}, {"<a href=\"#p\">", "</a>"}};

  std::mt19937 random(20240611);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Highlight benchmark</title>"
      "<style>body{font:14px serif;margin:1em 2em}</style></head><body>\n";
  int placed = 0;
  int paragraph = 0;
  while (placed < kOccurrences) {
    if (paragraph % 50 == 0) {
      if (paragraph > 0) page += "</div>\n";
      page += "<div class=\"section\"><h2>Section " + std::to_string(paragraph / 50 + 1) + "</h2>\n";
    }
    ++paragraph;
    // About five occurrences and a kilobyte per paragraph: 2,000 paragraphs, 2 MB.
    const int here = std::min(kOccurrences - placed, 2 + static_cast<int>(pick(7)));
    const std::size_t bytes = 600 + pick(800);
    const std::size_t start = page.size();
    page += "<p>";
    int put = 0;
    bool first = true;
    while (page.size() - start < bytes || put < here) {
      if (!first) page += ' ';
      first = false;
      const bool word_here = put < here && pick(12) == 0;
      const std::string token = word_here ? kForms[pick(std::size(kForms))] : kFiller[pick(std::size(kFiller))];
      if (word_here) ++put;
      if (pick(15) == 0) {
        const auto& wrap = kInline[pick(std::size(kInline))];
        page += wrap[0] + token + wrap[1];
      } else {
        page += token;
      }
      if (pick(14) == 0) page += '.';
    }
    page += "</p>\n";
    placed += put;
  }
  page += "</div>\n</body></html>\n";
  if (CountCaseInsensitive(page, kWord) != static_cast<std::size_t>(kOccurrences))
    throw std::logic_error("the generated page does not hold the word the intended number of times");
  return page;
}

// Runs the main loop until `condition` holds; gives up after kStepLimit.
void RunUntil(const std::function<bool()>& condition, const char* what) {
  const auto deadline = Clock::now() + kStepLimit;
  // Wakes the loop now and then, so a condition that changes without an event is seen.
  const guint tick = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!condition()) {
    if (Clock::now() > deadline) {
      g_source_remove(tick);
      throw std::runtime_error(std::string("gave up waiting for ") + what);
    }
    gtk_main_iteration_do(TRUE);
  }
  g_source_remove(tick);
}

void RunFor(std::chrono::milliseconds duration) {
  const auto until = Clock::now() + duration;
  RunUntil([until] { return Clock::now() >= until; }, "a pause");
}

class Bench {
 public:
  Bench(const std::filesystem::path& page_file) {
    velnor::GCharPtr uri(g_filename_to_uri(page_file.c_str(), nullptr, nullptr));
    if (!uri) throw std::runtime_error("cannot make a file: URI for the page");
    page_uri_ = uri.get();
    window_.set_title("highlight benchmark");
    window_.set_default_size(958, 749);
    browser_ = Gtk::make_managed<velnor::BrowserControl>();
    window_.add(*browser_);
    window_.show_all();
    browser_->OnDocumentComplete.connect([this](velnor::BrowserControl& sender, const void* which, const std::string&) {
      if (which == sender.Application()) ++completes_;
    });
  }

  // Loads a fresh copy of the page (a new address each time, so nothing is reused).
  void LoadFresh() {
    const int before = completes_;
    browser_->Navigate(page_uri_ + "?load=" + std::to_string(++loads_));
    RunUntil([&] { return completes_ > before && !browser_->Busy() && browser_->Document(); }, "the page to load");
    RunFor(kSettle);
  }

  // Milliseconds from the call to the completion callback; `count` gets the marks.
  double TimeHighlight(int& count) {
    bool done = false;
    int marks = -2;
    Clock::time_point finished;
    const auto start = Clock::now();
    velnor::WBSearchAndHighlight(browser_, std::string(kWord), [&](int made) {
      finished = Clock::now();
      marks = made;
      done = true;
    });
    RunUntil([&] { return done; }, "the highlight pass");
    count = marks;
    return Milliseconds(finished - start).count();
  }

  // Milliseconds from the call to `counted-matches`; `count` gets the matches.
  double TimeFindController(int& count) {
    struct Counted {
      bool done = false;
      guint matches = 0;
      Clock::time_point finished;
    } counted;
    WebKitFindController* controller = webkit_web_view_get_find_controller(browser_->View());
    const gulong handler = g_signal_connect(controller, "counted-matches",
                                            G_CALLBACK(+[](WebKitFindController*, guint matches, gpointer data) {
                                              auto* c = static_cast<Counted*>(data);
                                              c->finished = Clock::now();
                                              c->matches = matches;
                                              c->done = true;
                                            }),
                                            &counted);
    const auto start = Clock::now();
    webkit_find_controller_count_matches(controller, std::string(kWord).c_str(), WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE,
                                         10 * kOccurrences);
    try {
      RunUntil([&] { return counted.done; }, "the find controller's count");
    } catch (...) {
      g_signal_handler_disconnect(controller, handler);
      throw;
    }
    g_signal_handler_disconnect(controller, handler);
    count = static_cast<int>(counted.matches);
    return Milliseconds(counted.finished - start).count();
  }

 private:
  Gtk::Window window_;
  velnor::BrowserControl* browser_ = nullptr;  // owned by the window
  std::string page_uri_;
  int completes_ = 0;
  int loads_ = 0;
};

void TimeHighlightRun(Bench& bench, int run) {
  bench.LoadFresh();
  int marks = 0;
  const double ms = bench.TimeHighlight(marks);
  std::printf("RESULT highlight run=%d ms=%.1f count=%d\n", run, ms, marks);
  std::fflush(stdout);
}

void TimeFindRun(Bench& bench, int run) {
  bench.LoadFresh();
  int matches = 0;
  const double ms = bench.TimeFindController(matches);
  std::printf("RESULT find run=%d ms=%.1f count=%d\n", run, ms, matches);
  std::fflush(stdout);
}

int Runs(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) return std::max(1, std::atoi(argv[i + 1]));
  return 5;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    TemporaryHome home;
    velnor::Application::Instance().Initialize(argc, argv);
    const int runs = Runs(argc, argv);

    const std::string page = MakePage();
    const auto page_file = home.Root() / "highlight.html";
    {
      std::ofstream out(page_file, std::ios::binary);
      out << page;
      if (!out.flush()) throw std::runtime_error("cannot write the page");
    }
    std::printf("page: %zu bytes, %d occurrences of \"%s\" (any case, some inside longer words)\n", page.size(),
                kOccurrences, std::string(kWord).c_str());
    std::fflush(stdout);

    {
      Bench bench(page_file);
      for (int run = 1; run <= runs; ++run) {
        // Alternate the order, so neither always runs on a warmer engine.
        if (run % 2 == 1) {
          TimeHighlightRun(bench, run);
          TimeFindRun(bench, run);
        } else {
          TimeFindRun(bench, run);
          TimeHighlightRun(bench, run);
        }
      }
    }
    // The closed window's engine view goes away on the next turn of the loop.
    velnor::Application::ProcessMessages();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "highlight_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
