// The toolkit's own dialogs and the engine's own texts speak Chinese whatever
// the session's locale: the test programs run with whatever the CI gives
// them (usually no LANG at all), and start as the browser starts.
#include <atk/atk.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/process/graphics.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using ChineseMessagesTest = MainWindowTest;

// The toolkit's print dialog, when one is shown.
GtkWindow* ShownPrintDialog() {
  GtkWindow* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (std::string(G_OBJECT_TYPE_NAME(window)) == "GtkPrintUnixDialog" && gtk_widget_get_visible(window))
      found = GTK_WINDOW(window);
  }
  g_list_free(toplevels);
  return found;
}

// What a screen reader reads for the dialog's button of `response`.
std::string ButtonName(GtkWindow* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  if (!button) return "(no button)";
  const char* name = atk_object_get_name(gtk_widget_get_accessible(button));
  return name ? name : "";
}

TEST_F(ChineseMessagesTest, CtrlPOpensThePrintDialogWithChineseButtons) {
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  struct Seen {
    std::string title, cancel, print;
    bool read = false;
  } seen;
  // The dialog runs a loop of its own until it is answered: it is read, and
  // closed with Escape as a person would, from inside that loop.
  sigc::connection reader = Glib::signal_timeout().connect(
      [&seen] {
        GtkWindow* dialog = ShownPrintDialog();
        if (!dialog) return true;
        if (WaitUntilReady(dialog, "the print dialog")) {
          seen.title = gtk_window_get_title(dialog) ? gtk_window_get_title(dialog) : "";
          seen.cancel = ButtonName(dialog, GTK_RESPONSE_CANCEL);
          seen.print = ButtonName(dialog, GTK_RESPONSE_OK);
          seen.read = true;
        }
        PressKey(GDK_KEY_Escape);
        return false;
      },
      50);
  PressKey(GDK_KEY_p, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return seen.read && !ShownPrintDialog(); }, "the print dialog to come and be closed"));
  reader.disconnect();
  EXPECT_EQ(seen.title, "打印");
  EXPECT_EQ(seen.cancel, "取消");
  EXPECT_EQ(seen.print, "打印");
}

TEST_F(ChineseMessagesTest, AHostThatCannotBeFoundIsExplainedInChineseDownToTheEnginesOwnWords) {
  Start();
  // A name that never resolves anywhere (a reserved top-level domain).
  Window().OpenTabs({"http://nosuchhost.invalid/"});
  TWebbrowser* tab = BrowserOfTab(1);
  ASSERT_TRUE(RunUntil([&] { return !tab->Busy() && Evaluate(tab, "document.title") == "找不到该网站"; },
                       "the page that says the site was not found"));
  const std::string detail = Evaluate(tab, "document.querySelector('p.detail').textContent");
  EXPECT_EQ(detail, "技术细节：解析“nosuchhost.invalid”时出错：未知的名称或服务");
}

// A variable as this process was started with it: the environment block
// the kernel was given, which later changes do not touch.
std::optional<std::string> AsStarted(const std::string& name) {
  std::ifstream file("/proc/self/environ", std::ios::binary);
  const std::string block((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (std::size_t at = 0; at < block.size();) {
    const std::size_t end = std::min(block.find('\0', at), block.size());
    const std::string entry = block.substr(at, end - at);
    if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
    at = end + 1;
  }
  return std::nullopt;
}

TEST(ChineseMessagesStartTest, ProgramsTheBrowserStartsForThePersonKeepTheirOwnLanguage) {
  // This process speaks Chinese ...
  ASSERT_STREQ(std::getenv("LANGUAGE"), "zh_CN");
  // ... and a mail program or a download's viewer gets the locale it was given.
  auto context = DesktopLaunchContext();
  ASSERT_TRUE(context);
  gchar** environment = g_app_launch_context_get_environment(context.get());
  for (const char* name : {"LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"}) {
    const char* given = g_environ_getenv(environment, name);
    EXPECT_EQ(given ? std::optional<std::string>(given) : std::nullopt, AsStarted(name)) << name;
  }
  g_strfreev(environment);
}

}  // namespace
}  // namespace velnor::testing
