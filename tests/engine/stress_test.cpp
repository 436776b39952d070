// A long random run of what a user does in the window (addresses, tabs,
// the navigation buttons, the menus, the browser's own windows) against
// pages that answer late, fail, open windows, close themselves and rename
// themselves. At checkpoints and at the end the window must agree with its
// tabs and leave nothing of a closed tab behind.
//
// VELNOR_STRESS_SEED replays a run (the seed of each run is printed), and
// VELNOR_STRESS_OPS sets how many operations it does (default 500).
#include <gtkmm/menubutton.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "main/browser_text.h"
#include "platform/process/application.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "tests/engine/menu_test_support.h"
#include "tests/engine/stress_checks.h"
#include "tests/engine/stress_pages.h"
#include "tests/engine/stress_support.h"
#include "tests/fixtures/failures.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "webbrowser/windows/browser_windows.h"
#include "webbrowser/windows/find_dialog.h"
#include "webbrowser/windows/options_dialog.h"
#include "webbrowser/windows/source_window.h"

namespace velnor::testing {
namespace {

using namespace stress;

constexpr int kCheckpointEvery = 50;
constexpr int kMostTabs = 10;
constexpr int kTypingTries = 3;
constexpr unsigned kMostThinkMs = 90;
constexpr std::chrono::seconds kSettleLimit{60};
constexpr std::chrono::seconds kSegmentLimit{300};
constexpr std::chrono::seconds kWatchdogLimit{240};
constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;

class StressTest : public MainWindowTest {
 protected:
  // Starts the window and runs `operations` random operations, checking the
  // window against its tabs every so often.
  void Run(int operations);
  void Reseed(std::uint64_t seed) {
    seed_ = seed;
    rng_.seed(seed);
  }
  void TearDown() override {
    if (next_op_) g_source_remove(next_op_);
    if (watchdog_) g_source_remove(watchdog_);
    MainWindowTest::TearDown();
  }

  // --- the driver: one operation per turn of a timer, so that the next one
  // comes also while an earlier one waits in a nested loop, as a user goes
  // on clicking while a page loads ---

  void RunOperations(int until) {
    segment_end_ = until;
    ScheduleNext();
    RunUntil([&] { return issued_ >= segment_end_ && next_op_ == 0; }, "operations up to " + std::to_string(until),
             kSegmentLimit);
  }

  void ScheduleNext() {
    if (issued_ >= segment_end_ || HasFailure()) {
      segment_end_ = issued_;
      return;
    }
    const unsigned think = static_cast<unsigned>(rng_() % kMostThinkMs);
    next_op_ = g_timeout_add(think, &StressTest::Fire, this);
  }

  static gboolean Fire(gpointer data) {
    auto* self = static_cast<StressTest*>(data);
    self->next_op_ = 0;
    // A menu is open, or the user is still doing the last thing (its input
    // is on its way, or a step of it is waited for): the user is busy with
    // it. Once its input is handled and the window only waits (a page
    // loading), the user goes on.
    // Only the last action's own input counts: one it began inside of
    // waits as well, but the last one is still being done.
    const bool last_waits = self->acting_.empty() || InputHandlerWaits(self->acting_.back());
    if (self->in_menu_ || !last_waits || InputInFlight()) {
      self->next_op_ = g_timeout_add(20, &StressTest::Fire, self);
      return G_SOURCE_REMOVE;
    }
    const Op op = OpFor(self->rng_());
    const std::uint64_t draw = self->rng_();
    const int number = ++self->issued_;
    self->ScheduleNext();
    self->acting_.push_back(g_main_depth());
    self->Do(op, draw, number);
    self->acting_.pop_back();
    self->CheckStructure();
    return G_SOURCE_REMOVE;
  }

  void Log(int number, const std::string& what) {
    std::ostringstream line;
    line << "#" << number << " [" << Window().Tabs().Count() << " tabs, front " << Window().Tabs().ActiveIndex() << "] "
         << what;
    // Kept for a failure's message only: a run's output stays short enough
    // for the failure to be read in a test log. A crash replays by its seed.
    recent_.push_back(line.str());
    if (recent_.size() > 30) recent_.pop_front();
  }

  // The seed and the last operations, for a failure message.
  std::string Replay() const {
    std::string text = "\n  replay with VELNOR_STRESS_SEED=" + std::to_string(seed_) + "; the last operations:";
    for (const std::string& line : recent_) text += "\n    " + line;
    return text;
  }

  void Key(guint keyval, unsigned modifiers) { PressKey(keyval, static_cast<GdkModifierType>(modifiers)); }

  // A press on the tab strip at `x_from_right` pixels left of the tab's
  // right edge (or `x_from_left` right of its left edge when positive).
  bool PressOnTab(int index, int x_from_left, int x_from_right, unsigned button) {
    TTabSheet* sheet = Window().SheetOfTab(index);
    if (!sheet || !sheet->Label() || !sheet->Label()->get_mapped()) return false;
    const Gdk::Rectangle tab = Window().TabRect(index);
    if (tab.get_width() < 40) return false;
    const int x = x_from_left > 0 ? tab.get_x() + x_from_left : tab.get_x() + tab.get_width() - x_from_right;
    Click(OnScreen(Window().PageControl, x, tab.get_y() + tab.get_height() / 2), button);
    return true;
  }

  std::vector<Gtk::Window*> VisibleOwnWindows() {
    std::vector<Gtk::Window*> shown;
    for (int i = 0; i < Window().Tabs().Count(); ++i)
      if (TWebbrowser* browser = BrowserOfTab(i))
        for (Gtk::Window* window : OwnWindows(*browser))
          if (window->get_visible()) shown.push_back(window);
    return shown;
  }

  bool ModalOpen() {
    for (Gtk::Window* window : VisibleOwnWindows())
      if (window->get_modal()) return true;
    return false;
  }

  void Do(Op op, std::uint64_t draw, int number) {
    const int count = Window().Tabs().Count();
    // A modal dialog takes the user's attention first.
    if (ModalOpen()) op = Op::kCloseWindow;
    // Enough tabs: what would open another closes one.
    if (count >= kMostTabs && (op == Op::kAddress || op == Op::kNewTab || op == Op::kClickPage)) op = Op::kCloseTab;
    const int tab = static_cast<int>((draw >> 8) % static_cast<std::uint64_t>(count));
    // What acts on the main window needs it in front and nothing over it, as
    // a person first closes what is in the way.
    if (op != Op::kCloseWindow) GetToTheMainWindow(number);
    switch (op) {
      case Op::kAddress: {
        const std::string address = AddressFor(server, aborted_, refused_port_, draw >> 16, number);
        const bool enter = draw & 1;
        Log(number, std::string("address box, ") + (enter ? "Enter: " : "Go: ") + address);
        if (!TypeAddress(address, number)) return;
        if (enter) {
          Key(GDK_KEY_Return, 0);
        } else {
          Click(Window().btnGo);
        }
        break;
      }
      case Op::kNewTab:
        Log(number, "new tab (Ctrl+T)");
        Key(GDK_KEY_t, kCtrl);
        break;
      case Op::kCloseTab:
        switch (draw % 3) {
          case 0:
            Log(number, "close the front tab (Ctrl+W)");
            Key(GDK_KEY_w, kCtrl);
            break;
          case 1:
            Log(number, "close tab " + std::to_string(tab) + " by its close glyph");
            if (!PressOnTab(tab, 0, 10, 1)) Key(GDK_KEY_w, kCtrl);
            break;
          default:
            Log(number, "close tab " + std::to_string(tab) + " by a middle press");
            if (!PressOnTab(tab, 5, 0, 2)) Key(GDK_KEY_w, kCtrl);
            break;
        }
        break;
      case Op::kSwitchTab:
        switch (draw % 3) {
          case 0:
            Log(number, "switch to tab " + std::to_string(tab) + " by a press on it");
            if (!PressOnTab(tab, 5, 0, 1)) Key(GDK_KEY_Tab, kCtrl);
            break;
          case 1:
            Log(number, "next tab (Ctrl+Tab)");
            Key(GDK_KEY_Tab, kCtrl);
            break;
          default:
            Log(number, "previous tab (Ctrl+Page Up)");
            Key(GDK_KEY_Page_Up, kCtrl);
            break;
        }
        break;
      case Op::kBack:
        Log(number, draw & 1 ? "back button" : "back (Alt+Left)");
        if (draw & 1) {
          Click(Window().btnBack);
        } else {
          Key(GDK_KEY_Left, kAlt);
        }
        break;
      case Op::kForward:
        Log(number, draw & 1 ? "forward button" : "forward (Alt+Right)");
        if (draw & 1) {
          Click(Window().BtnForward);
        } else {
          Key(GDK_KEY_Right, kAlt);
        }
        break;
      case Op::kStop:
        Log(number, draw & 1 ? "stop button" : "stop (Escape)");
        if (draw & 1) {
          Click(Window().BtnStopNav);
        } else {
          Key(GDK_KEY_Escape, 0);
        }
        break;
      case Op::kRefresh:
        Log(number, draw & 1 ? "refresh button" : "refresh (Ctrl+R)");
        if (draw & 1) {
          Click(Window().BtnRefresh);
        } else {
          Key(GDK_KEY_r, kCtrl);
        }
        break;
      case Op::kHighlight: {
        static const char* const kWords[] = {"page", "e", "retitle", "nothing here", ""};
        const std::string word = kWords[(draw >> 4) % std::size(kWords)];
        Log(number, "highlight \"" + word + "\"");
        TypeInto(Window().edSearchAndHighlight, word);
        if (draw & 1) Click(Window().btnSearchAndHighlight);
        break;
      }
      case Op::kFavorite:
        Log(number, "choose a favorite");
        ChooseFromMenu(*Window().ToolBarMenuButtons[0], Window().MnFavori.Submenu, {}, draw);
        break;
      case Op::kHistory:
        Log(number, "choose a history item");
        ChooseFromMenu(*Window().ToolBarMenuButtons[3], Window().MnHistory.Submenu, {"今天", "127.0.0.1"}, draw);
        break;
      case Op::kFind:
        Log(number, draw & 1 ? "find (Ctrl+F)" : "find (menu)");
        if (draw & 1) {
          Key(GDK_KEY_f, kCtrl);
        } else {
          ChooseTool(Window().N9);
        }
        if (TWebbrowser* front = Window().CurrentBrowser(); front && front->Windows() && front->Windows()->Find()) {
          FindDialog& find = *front->Windows()->Find();
          if (find.get_visible() && find.is_active()) {
            TypeInto(find.TextBox(), draw & 2 ? "page" : "zzz");
            Key(GDK_KEY_Return, 0);
          }
        }
        break;
      case Op::kSource:
        Log(number, draw & 1 ? "page source (Ctrl+U)" : "page source (menu)");
        if (draw & 1) {
          Key(GDK_KEY_u, kCtrl);
        } else {
          ChooseTool(Window().ViewSource1);
        }
        break;
      case Op::kOptions:
        Log(number, "Internet options (menu)");
        ChooseOptions();
        break;
      case Op::kCloseWindow: {
        const std::vector<Gtk::Window*> shown = VisibleOwnWindows();
        if (shown.empty()) {
          Log(number, "close a window: none open");
          break;
        }
        Gtk::Window* window = shown[(draw >> 4) % shown.size()];
        Log(number, "close the window \"" + window->get_title() + "\"");
        CloseFromTitleBar(*window);
        break;
      }
      case Op::kClickPage: {
        TWebbrowser* front = Window().CurrentBrowser();
        Log(number, "click in the page");
        if (front && front->HasView() && gtk_widget_get_mapped(GTK_WIDGET(front->View())))
          Click(OnScreen(GTK_WIDGET(front->View()), 60, 50));
        break;
      }
    }
  }

  Gtk::Window* WindowOver(const Gdk::Rectangle& main_frame) {
    for (Gtk::Window* other : VisibleOwnWindows()) {
      Glib::RefPtr<Gdk::Window> shown = other->get_window();
      if (!shown || !other->get_mapped()) continue;
      Gdk::Rectangle frame;
      shown->get_frame_extents(frame);
      if (frame.intersects(main_frame)) return other;
    }
    return nullptr;
  }

  // Closes the browser's windows that lie over the main window, then brings
  // the main window to the front with a click on its title bar.
  void GetToTheMainWindow(int number) {
    Glib::RefPtr<Gdk::Window> main = Window().get_window();
    if (!main) return;
    Gdk::Rectangle main_frame;
    main->get_frame_extents(main_frame);
    // Looked for afresh after each close: closing one can take others along.
    for (Gtk::Window* other = WindowOver(main_frame); other; other = WindowOver(main_frame)) {
      Log(number, "  out of the way: close \"" + other->get_title() + "\"");
      const WidgetWatch watch(*other);
      CloseFromTitleBar(*other);
      if (!RunUntil([&] { return watch.OutOfSight(); }, "the window to close" + Replay())) return;
    }
    if (!Window().is_active()) {
      ClickTitleBar(Window());
      RunUntil([&] { return Window().is_active(); }, "the main window to come to the front" + Replay());
    }
  }

  // Types `address` into the address box. A window or a page that takes
  // the keyboard or the front tab while the person types disturbs it: they
  // see it and type again.
  bool TypeAddress(const std::string& address, int number) {
    Gtk::Entry& box = *Window().CmbURL.get_entry();
    for (int tries = 1; tries <= kTypingTries; ++tries) {
      TypeInto(box, address);
      if (box.get_text() == address) return true;
      Log(number, "  the typing went astray, the box holds \"" + box.get_text() + "\"; the keyboard at " + FocusNow());
      GetToTheMainWindow(number);
    }
    ADD_FAILURE() << "the address could not be typed" << Replay();
    return false;
  }

  // Clicks into a text field, selects what it holds and types `text` over it.
  void TypeInto(Gtk::Entry& entry, const std::string& text) {
    if (!entry.get_mapped()) return;
    // Its dialog may go before the person aims (its tab closed).
    if (!Click(entry)) return;
    Key(GDK_KEY_a, kCtrl);
    if (text.empty()) {
      Key(GDK_KEY_Delete, 0);
    } else {
      TypeText(text);
    }
  }

  // Where the main window's keyboard is, and what else holds the input.
  std::string FocusNow() {
    Gtk::Widget* focus = Window().get_focus();
    return std::string(focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "nothing") +
           (Window().is_active() ? " in the front window; " : " in a window behind; ") + DisplayGrabs();
  }

  // Opens a tool-bar menu, goes down `folders`, and chooses one of the
  // entries there that has an address; closes the menu when there is none.
  void ChooseFromMenu(Gtk::MenuButton& button, Gtk::Menu& root, const std::vector<std::string>& folders,
                      std::uint64_t draw) {
    in_menu_ = true;
    if (!OpenToolBarMenu(button, root)) {
      ADD_FAILURE() << "the menu did not open" << Replay();
    } else {
      Gtk::Menu* menu = &root;
      for (const std::string& folder : folders) menu = menu ? PointAt(*menu, folder) : nullptr;
      std::vector<TShellMenuItem*> choices;
      if (menu)
        for (TShellMenuItem* item : EntryItems(*menu))
          if (!item->get_submenu() && item->get_sensitive() && InSight(*item)) choices.push_back(item);
      if (choices.empty()) {
        CloseMenus(root);
      } else {
        TShellMenuItem* item = choices[(draw >> 4) % choices.size()];
        Log(issued_, "  chosen: " + item->Caption());
        ClickItem(*item);
      }
    }
    RunUntil([&] { return !root.get_mapped(); }, "the menu to close" + Replay());
    in_menu_ = false;
  }

  // Chooses an item of the 工具 menu, or closes the menu when it cannot be chosen.
  void ChooseTool(Gtk::MenuItem& item) {
    in_menu_ = true;
    Gtk::Menu& tools = Window().Extras1.Submenu;
    if (!OpenToolBarMenu(*Window().ToolBarMenuButtons[4], tools)) {
      ADD_FAILURE() << "the menu did not open" << Replay();
    } else {
      if (item.get_sensitive()) {
        ClickItem(item);
      } else {
        CloseMenus(tools);
      }
    }
    RunUntil([&] { return !tools.get_mapped(); }, "the menu to close" + Replay());
    in_menu_ = false;
  }

  void ChooseOptions() { ChooseTool(Window().InternetOptions1); }

  // --- what must hold ---

  // After every operation: the tab strip, its rules and the front browser agree.
  void CheckStructure() {
    TfrmMyBrowser& window = Window();
    const int count = window.Tabs().Count();
    EXPECT_EQ(window.PageControl.get_n_pages(), count) << Replay();
    EXPECT_EQ(window.PageControl.get_current_page(), window.Tabs().ActiveIndex()) << Replay();
    for (int i = 0; i < count; ++i) {
      TTabSheet* sheet = window.SheetOfTab(i);
      EXPECT_TRUE(sheet && sheet->Browser()) << "tab " << i << " without a browser" << Replay();
      EXPECT_EQ(window.PageControl.get_nth_page(i), sheet) << "tab " << i << Replay();
    }
    TWebbrowser* front = window.CurrentBrowser();
    EXPECT_NE(front, nullptr) << Replay();
    EXPECT_EQ(window.FActiveBrowser.get(), front) << Replay();
  }

  void CheckAfterSettling(const std::string& when) {
    SCOPED_TRACE(when);
    TfrmMyBrowser& window = Window();
    // Alive and answering.
    bool answered = false;
    g_idle_add(
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &answered);
    ASSERT_TRUE(RunUntil([&] { return answered; }, "the main loop to answer", std::chrono::seconds(10))) << Replay();
    ASSERT_EQ(frmMyBrowser, &window) << Replay();
    EXPECT_TRUE(window.get_visible() && window.get_mapped()) << Replay();
    CheckStructure();

    // Every tab's caption follows its page once the loads are over.
    const bool settled = RunUntil([&] { return Settled(Window()); }, "the loads to settle", kSettleLimit);
    EXPECT_TRUE(settled) << TabsNow(Window()) << Replay();

    // The window shows the front tab.
    TWebbrowser* front = window.CurrentBrowser();
    ASSERT_NE(front, nullptr) << Replay();
    EXPECT_EQ(window.FFavoritesMenu->Webbrowser.get(), front) << Replay();
    // Keys pressed while the address box has the focus are the box's first
    // (Ctrl+U there edits the text): an edit of the user's stays, also while
    // another window of the browser is the active one.
    if (!window.CmbURL.get_entry()->is_focus()) {
      // (The new-tab page's address is never shown.)
      const std::string shown = IsNewTabAddress(front->DisplayAddress()) ? "" : front->DisplayAddress();
      EXPECT_EQ(window.CmbURL.get_entry()->get_text(), shown) << Replay();
    }
    const bool back = front->HasView() && webkit_web_view_can_go_back(front->View());
    const bool forward = front->HasView() && webkit_web_view_can_go_forward(front->View());
    EXPECT_EQ(window.btnBack.Tag, back ? 0 : 1) << Replay();
    EXPECT_EQ(window.BtnForward.Tag, forward ? 0 : 1) << Replay();
    EXPECT_EQ(window.BtnStopNav.Tag, front->Busy() ? 0 : 1) << Replay();
    const std::string caption = window.get_title().raw();
    if (!front->FTitle.empty()) {
      EXPECT_EQ(caption.substr(0, front->FTitle.size() + 3), front->FTitle + " - ") << Replay();
    }

    CheckNothingLeftOfClosedTabs(Window(), Replay());
    EXPECT_TRUE(ReportedFailures().empty()) << "failures told to the user: " << ReportedFailures().front() << Replay();
  }

  // The watchdog: a run that makes no progress says where it stands and
  // ends the nested waits, instead of hanging until the test times out.
  void ArmWatchdog() {
    watchdog_ = g_timeout_add_seconds(
        static_cast<guint>(kWatchdogLimit.count()),
        [](gpointer data) -> gboolean {
          auto* self = static_cast<StressTest*>(data);
          self->watchdog_ = 0;
          ADD_FAILURE() << "no progress; tabs:" << TabsNow(self->Window()) << self->Replay();
          Application::Instance().Terminate();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  std::uint64_t seed_ = SeedOfThisRun();
  std::mt19937_64 rng_{seed_};
  int refused_port_ = UnusedPort();
  RawServer aborted_{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<title>cut</title>",
                     true};
  int issued_ = 0;
  int segment_end_ = 0;
  guint next_op_ = 0;
  guint watchdog_ = 0;
  bool in_menu_ = false;
  std::vector<int> acting_;  // the operations under way: the main-loop depth each began at
  std::deque<std::string> recent_;
};

void StressTest::Run(int operations) {
  std::cout << "stress seed " << seed_ << ", " << operations << " operations (VELNOR_STRESS_SEED=" << seed_
            << " replays)" << std::endl;
  SCOPED_TRACE("VELNOR_STRESS_SEED=" + std::to_string(seed_));
  PreparePages(server, seed_);
  Start();
  const auto started = std::chrono::steady_clock::now();
  for (int done = 0; done < operations && !HasFailure();) {
    done = std::min(operations, done + kCheckpointEvery);
    ArmWatchdog();
    RunOperations(done);
    if (watchdog_) g_source_remove(watchdog_);
    watchdog_ = 0;
    CheckAfterSettling("checkpoint after operation " + std::to_string(issued_));
  }
  // Still a browser: an address typed now opens and names its tab.
  if (!HasFailure()) {
    // What the last operations opened is closed first, as a person would.
    for (int closes = 0; ModalOpen() && closes < kMostTabs; ++closes) {
      for (Gtk::Window* window : VisibleOwnWindows())
        if (window->get_modal()) {
          const WidgetWatch watch(*window);
          CloseFromTitleBar(*window);
          RunUntil([&] { return watch.OutOfSight(); }, "the dialog to close" + Replay());
          break;
        }
    }
    GetToTheMainWindow(issued_);
    if (TypeAddress(server.Url("/title?t=the-end"), issued_)) Key(GDK_KEY_Return, 0);
    EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Active()->Caption() == TabCaptionFromTitle("the-end"); },
                         "the last page to open"))
        << Replay();
  }
  std::cout << "stress seed " << seed_ << ": " << issued_ << " operations in "
            << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
            << " s" << std::endl;
}

TEST_F(StressTest, RandomUserOperationsKeepTheWindowInStepWithItsTabs) { Run(OperationsOfThisRun()); }

// Seeds that once found a fault, replayed on every run (the operations still
// depend on timing, so each finds its fault most of the time, not always).
TEST_F(StressTest, SeedsThatOnceFoundAFaultKeepTheWindowInStep) {
  // A reload the engine never started, then a stop: the tab said it could
  // stop for ever.
  Reseed(8959815162670472022ull);
  Run(150);
}

}  // namespace
}  // namespace velnor::testing
