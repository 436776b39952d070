// The page command library against the real engine.
#include "webbrowser/wb_funcs.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process/application.h"
#include "platform/profile/history_store.h"
#include "platform/registry/browser_settings.h"
#include "tests/fixtures/browser_harness.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/test_server.h"
#include "webbrowser/windows/browser_windows.h"
#include "webbrowser/windows/find_dialog.h"
#include "webbrowser/windows/options_dialog.h"
#include "webbrowser/windows/source_window.h"

namespace velnor::testing {
namespace {

// Runs the page commands against a real browser control and a local test server, then checks what
// the page, the server and the control's windows make of them. Each test gets a fresh server and
// harness; the server is declared first, so it is destroyed last and outlives the browser that
// loads from it. Many effects arrive later, so a test issues a command and then runs the main loop
// through RunUntil until the effect shows. TearDown clears the application's termination after
// each test, because one test sets it and the application object is shared by the whole process.
class WBFuncsTest : public ::testing::Test {
 protected:
  void TearDown() override { Application::Instance().ClearTermination(); }
  TestServer server;
  BrowserHarness harness;
};

struct Operation {
  const char* name;
  std::function<void(BrowserControl*)> run;
};

// The lambdas fix each command's extra arguments, so that one loop can run them all through the
// same signature.
const Operation kOperations[] = {
    {"WBExecBrowserCommand find", [](BrowserControl* b) { WBExecBrowserCommand(b, 1); }},
    {"WBExecBrowserCommand source", [](BrowserControl* b) { WBExecBrowserCommand(b, 2); }},
    {"WBShowInternetOptions", [](BrowserControl* b) { WBShowInternetOptions(b); }},
    {"WBWaitReady", [](BrowserControl* b) { WBWaitReady(b); }},
    {"WBFocus", [](BrowserControl* b) { WBFocus(b); }},
    {"WBGoBack", [](BrowserControl* b) { WBGoBack(b); }},
    {"WBGoForward", [](BrowserControl* b) { WBGoForward(b); }},
    {"WBStop", [](BrowserControl* b) { WBStop(b); }},
    {"WBRefresh", [](BrowserControl* b) { WBRefresh(b); }},
    {"WBSetBorder", [](BrowserControl* b) { WBSetBorder(b, kBorderNone); }},
    {"WBSetScrollBars", [](BrowserControl* b) { WBSetScrollBars(b, true); }},
};

TEST_F(WBFuncsTest, EveryOperationOnANullBrowserOrOneWithoutADocumentDoesNothing) {
  EXPECT_FALSE(WBDocumentReady(nullptr));
  EXPECT_FALSE(WBDocumentReady(harness.BrowserPtr()));
  // The commands share one control and the checks follow each of them, so the first name reported
  // is the command that broke the rule.
  for (const Operation& op : kOperations) {
    op.run(nullptr);
    op.run(harness.BrowserPtr());
    // Doing nothing: the control never even made its engine view, and no
    // window of its own came up.
    EXPECT_FALSE(harness.Browser().HasView()) << op.name;
    EXPECT_EQ(harness.Browser().Document(), nullptr) << op.name;
    const auto toplevels = Gtk::Window::list_toplevels();
    // The toplevel list includes hidden windows, so only visible ones are counted; a command that
    // opened a dialog would make it two.
    EXPECT_EQ(std::count_if(toplevels.begin(), toplevels.end(), [](Gtk::Window* w) { return w->get_visible(); }), 1)
        << op.name;
  }
}

TEST_F(WBFuncsTest, RefreshReloadsCompletelyOnlyWithCtrlHeld) {
  harness.Load(server.Url("/title?t=r"));
  // Refreshes with the given modifier keys held and returns both caching headers of the resulting
  // request, joined with "|", so one search covers either header.
  const auto reload = [&](GdkModifierType state) {
    const int before = server.Hits("/title");
    // Counted before the click: the reload may complete while the click is still being delivered.
    const int completed = harness.Events().top_complete;
    WithHeld(state, [&] { WBRefresh(harness.BrowserPtr()); });
    // The server's count must rise first: only then do the last request's headers belong to this
    // reload and not to the load before it.
    RunUntil([&] { return server.Hits("/title") > before; }, "the reload to reach the server");
    harness.WaitForTopComplete(completed + 1);
    return server.LastRequestHeader("/title", "Cache-Control") + "|" + server.LastRequestHeader("/title", "Pragma");
  };
  EXPECT_EQ(reload(static_cast<GdkModifierType>(0)).find("no-cache"), std::string::npos);
  EXPECT_NE(reload(GDK_CONTROL_MASK).find("no-cache"), std::string::npos);
}

TEST_F(WBFuncsTest, BorderAndScrollBarStylesGoOnTheBody) {
  server.AddPage("/styled", "<body style='border-style: dotted; overflow: scroll'>x</body>");
  harness.Load(server.Url("/styled"));
  const auto border = [&] { return harness.Evaluate("document.body.style.borderStyle"); };
  const auto overflow = [&] { return harness.Evaluate("document.body.style.overflow"); };
  // The order matters. "none" replaces the page's own dotted border, and the default mode leaves
  // the inline style empty and does not bring dotted back. The second "none" is there so that the
  // unknown mode 7 has something to clear; straight after the default, an empty style would prove
  // nothing.
  const struct {
    int mode;
    const char* style;
  } modes[] = {{kBorderNone, "none"}, {kBorderDefault, ""}, {kBorderNone, "none"}, {7, ""}};
  for (const auto& m : modes) {
    WBSetBorder(harness.BrowserPtr(), m.mode);
    RunUntil([&] { return border() == m.style; }, "border style " + std::string(m.style));
  }
  WBSetScrollBars(harness.BrowserPtr(), true);
  RunUntil([&] { return overflow() == "hidden"; }, "hidden overflow");
  // Turning the style off empties the inline value; the "scroll" the page came with is not
  // restored.
  WBSetScrollBars(harness.BrowserPtr(), false);
  RunUntil([&] { return overflow().empty(); }, "default overflow");
}

// User plus system time of this process over all its threads, so 1 s and 250000 µs give 1.25.
// RUSAGE_SELF leaves out child processes, so the web process's own work does not count against the
// wait.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(WBFuncsTest, WaitingForASlowPageUsesAlmostNoProcessor) {
  harness.Load(server.Url("/title?t=warm"));  // the web process is up
  harness.Browser().Navigate(server.Url("/slow?ms=2000"));
  const double cpu_before = ProcessorSeconds();
  const auto wall_before = std::chrono::steady_clock::now();
  WBWaitReady(harness.BrowserPtr());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const double cpu = ProcessorSeconds() - cpu_before;
  EXPECT_EQ(harness.Browser().ReadyState(), READYSTATE_COMPLETE);
  // The page takes 2 s, but part of that may pass before the clock is read, hence the lower bound
  // of 1.5 s. It also proves that the call really waited, without which the processor check would
  // mean little.
  EXPECT_GE(wall, 1.5);
  // For a wait of 2 s the limit is 0.5 s of processor time; a loop that polled without sleeping
  // would use close to the full 2 s.
  EXPECT_LT(cpu, wall * 0.25) << "the wait spun: " << cpu << " s of processor in " << wall << " s";
}

TEST_F(WBFuncsTest, WaitEndsWhenTheBrowserIsDestroyed) {
  harness.Browser().Navigate(server.Url("/slow?ms=30000"));
  // The timer can fire only if WBWaitReady runs the main loop while it waits, so the browser is
  // destroyed in the middle of that call.
  Glib::signal_timeout().connect_once([&] { harness.DestroyBrowser(); }, 200);
  const auto start = std::chrono::steady_clock::now();
  WBWaitReady(harness.BrowserPtr());
  // The page needs 30 s, so returning within 20 s means the wait ended early and not because the
  // page finished.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(harness.BrowserPtr(), nullptr);
}

TEST_F(WBFuncsTest, WaitEndsWhenTheApplicationTerminates) {
  harness.Browser().Navigate(server.Url("/slow?ms=30000"));
  Glib::signal_timeout().connect_once([] { Application::Instance().Terminate(); }, 200);
  const auto start = std::chrono::steady_clock::now();
  WBWaitReady(harness.BrowserPtr());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Still busy: termination ended the wait, not a finished load. The load is then stopped so that
  // it does not run on into the teardown.
  EXPECT_TRUE(harness.Browser().Busy());
  harness.Browser().Stop();
}

TEST_F(WBFuncsTest, TheBrowserCommandsOpenTheControlsWindows) {
  // A page in GBK, as many Chinese sites still are.
  server.AddPage("/gbk", "<html><head><title>gbk</title></head><body>\xC4\xE3\xBA\xC3</body></html>",
                 "text/html; charset=gbk");
  harness.Load(server.Url("/gbk"));
  WBExecBrowserCommand(harness.BrowserPtr(), kBrowserCommandViewSource);
  BrowserWindows* windows = harness.Browser().Windows();
  ASSERT_NE(windows, nullptr);
  ASSERT_NE(windows->Source(), nullptr);
  RunUntil([&] { return windows->Source()->Loaded(); }, "the page source");
  // The four GBK bytes must come out as these two characters in UTF-8, so the window has to decode
  // by the page's charset and not copy the bytes.
  EXPECT_NE(windows->Source()->Text().find("<body>你好</body>"), std::string::npos) << windows->Source()->Text();
  EXPECT_TRUE(windows->Source()->get_visible());

  WBExecBrowserCommand(harness.BrowserPtr(), kBrowserCommandFind);
  ASSERT_NE(windows->Find(), nullptr);
  EXPECT_TRUE(windows->Find()->get_visible());
  // Typed into the dialog, and Enter for its default button.
  ASSERT_TRUE(WaitUntilReady(*windows->Find(), "the find dialog"));
  // Typed keys go to the focused widget, so without this the text could miss the search box.
  ASSERT_TRUE(windows->Find()->TextBox().has_focus());
  TypeText("你好");
  PressKey(GDK_KEY_Return);
  RunUntil([&] { return windows->Find()->MatchCount() == 1; }, "the find dialog to count the match");
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(RunUntil([&] { return !windows->Find()->get_visible(); }, "the find dialog to close"));

  WBShowInternetOptions(harness.BrowserPtr());
  OptionsDialog* options = windows->Options();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->get_visible());
  ASSERT_TRUE(WaitUntilReady(*options, "the options dialog"));
  Click(options->HomePage());
  // Selects the address already in the box, so that the typed one replaces it instead of being
  // added to it.
  PressKey(GDK_KEY_a, GDK_CONTROL_MASK);
  TypeText(server.Url("/title?t=new-home"));
  Gtk::Widget* apply = options->get_widget_for_response(Gtk::RESPONSE_APPLY);
  ASSERT_NE(apply, nullptr);
  Click(*apply);
  EXPECT_EQ(browser_settings::ReadStartPage(), server.Url("/title?t=new-home"));
  EXPECT_TRUE(options->get_visible()) << "应用 keeps the dialog open";

  // Clearing says what happened once it has happened.
  auto store = platform::HistoryStore::Default();
  // Puts at least one visit in the store, so that a count of zero afterwards shows the button
  // worked.
  store->RecordVisit(server.Url("/title?t=kept"), "kept", std::chrono::system_clock::now());
  Click(options->ClearHistoryButton());
  EXPECT_EQ(store->VisitCount(), 0);
  EXPECT_EQ(options->Status(), "历史记录已删除。");
  // Each message as it shows, with whether the button could be pressed again then.
  Gtk::Label* status = nullptr;
  // Finds the label by the message it shows now, so this has to follow the history clearing, which
  // set that message.
  for (Gtk::Widget* child : options->get_content_area()->get_children())
    if (auto* label = dynamic_cast<Gtk::Label*>(child); label && label->get_text() == options->Status()) status = label;
  ASSERT_NE(status, nullptr) << "the dialog's message is not shown";
  std::vector<std::pair<std::string, bool>> told;
  // Connected before the click, so that the progress message is caught too, along with the
  // button's state at that very moment.
  status->property_label().signal_changed().connect(
      [&] { told.emplace_back(status->get_text(), options->ClearSiteDataButton().get_sensitive()); });
  Click(options->ClearSiteDataButton());
  ASSERT_TRUE(RunUntil([&] { return options->Status() == "Cookie 和缓存已删除。"; }, "the engine to clear its data"));
  // Exactly two messages, in this order. The button must already be enabled when the second one
  // appears, so it has to be switched back on before the label changes.
  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"正在删除 Cookie 和缓存...", false},
                                                             {"Cookie 和缓存已删除。", true}}));
  EXPECT_TRUE(options->ClearSiteDataButton().get_sensitive());
}

}  // namespace
}  // namespace velnor::testing
