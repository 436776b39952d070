// Printing belongs to its tab and never holds the window: the print dialog
// is not modal, a page printing in a loop gets one dialog and then a
// question in its bar that can block it, and 打印 prints at once.
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <fstream>

#include "platform/profile/paths.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using PrintingTest = MainWindowTest;

// How many print dialogs are on the screen.
int PrintDialogsShown() {
  int shown = 0;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) ++shown;
  g_list_free(toplevels);
  return shown;
}

std::string ButtonLabel(GtkWindow* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  return button ? gtk_button_get_label(GTK_BUTTON(button)) : "";
}

TEST_F(PrintingTest, APagePrintingInALoopNeverTrapsTheWindow) {
  server.AddPage("/print-loop",
                 "<title>prints</title><p>prints</p><script>window.calls = 0;"
                 " setInterval(() => { ++window.calls; print(); }, 50)</script>");
  Start();
  Window().OpenTabs({server.Url("/title?t=other"), server.Url("/print-loop")});
  TWebbrowser* page = BrowserOfTab(2);
  ASSERT_TRUE(RunUntil([&] { return page->PrintDialog() != nullptr; }, "the print dialog"));
  GtkWindow* dialog = page->PrintDialog();
  ASSERT_TRUE(WaitUntilReady(dialog, "the print dialog"));
  EXPECT_FALSE(gtk_window_get_modal(dialog));
  EXPECT_EQ(gtk_window_get_transient_for(dialog), Window().gobj());
  EXPECT_STREQ(gtk_window_get_title(dialog), "打印");
  EXPECT_EQ(ButtonLabel(dialog, GTK_RESPONSE_OK), "打印");
  EXPECT_EQ(ButtonLabel(dialog, GTK_RESPONSE_CANCEL), "取消");
  // However often the page asks, one dialog, and it does not come forward again.
  const auto calls = [&] { return std::stoi("0" + Evaluate(page, "window.calls")); };
  const int before = calls();
  ASSERT_TRUE(RunUntil([&] { return calls() > before + 3; }, "the page to ask again"));
  EXPECT_EQ(PrintDialogsShown(), 1);

  // Escape closes it; the page asking again at once is asked about in its bar.
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(RunUntil([&] { return page->PrintDialog() == nullptr; }, "the dialog to close"));
  ASSERT_TRUE(WaitForQuestion(page, "此网页想要打印。"));
  PageRequestBar& bar = page->RequestBar();
  EXPECT_EQ(PrintDialogsShown(), 0);
  EXPECT_EQ(bar.OkButton().get_label(), "打印…");
  EXPECT_EQ(bar.CancelButton().get_label(), "取消");
  EXPECT_TRUE(bar.BlockMore().get_visible());

  // The window is the person's: other tabs, and back.
  ASSERT_TRUE(WaitUntilReady(Window(), "the main window"));
  PressKey(GDK_KEY_Page_Up, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().ActiveIndex() == 1; }, "the other tab"));
  PressKey(GDK_KEY_Page_Down, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().ActiveIndex() == 2; }, "the printing tab"));
  // Blocked, the page's print() does nothing.
  ASSERT_TRUE(WaitForQuestion(page, "此网页想要打印。"));
  Click(bar.BlockMore());
  Click(bar.CancelButton());
  const int blocked_at = calls();
  ASSERT_TRUE(RunUntil([&] { return calls() > blocked_at + 5; }, "the page to try again"));
  EXPECT_FALSE(bar.Asking());
  EXPECT_EQ(page->PrintDialog(), nullptr);

  // The person can still print the page; the dialog goes with its tab.
  PressKey(GDK_KEY_p, GDK_CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return page->PrintDialog() != nullptr; }, "the person's print dialog"));
  ASSERT_TRUE(WaitUntilReady(page->PrintDialog(), "the person's print dialog"));
  Click(*Window().CmbURL.get_entry());
  EXPECT_TRUE(gtk_window_is_active(Window().gobj())) << "the window takes the click while the dialog is open";
  PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2 && PrintDialogsShown() == 0; },
                       "the tab and its dialog to close"));
}

TEST_F(PrintingTest, PrintInTheDialogPrintsThePageAtOnceWithWhatWasChosen) {
  server.AddPage("/doc", "<title>doc</title><p>要打印的内容</p>");
  Start();
  Window().OpenTabs({server.Url("/doc")});
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_TRUE(WaitIdle(page, "the page"));
  // Chosen in an earlier dialog: the file printer, into the profile's folder.
  const std::filesystem::path printed = paths::DataDir() / "printed.pdf";
  std::filesystem::remove(printed);
  GCharPtr printed_uri(g_filename_to_uri(printed.c_str(), nullptr, nullptr));
  auto settings = GObjectRef<GtkPrintSettings>::Adopt(gtk_print_settings_new());
  // The toolkit names its file printer in the interface's language.
  gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, printed_uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  Window().Printing().settings = settings;

  PressKey(GDK_KEY_p, GDK_CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return page->PrintDialog() != nullptr; }, "the print dialog"));
  GtkWindow* dialog = page->PrintDialog();
  ASSERT_TRUE(WaitUntilReady(dialog, "the print dialog"));
  GtkWidget* print = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_is_sensitive(print); }, "the printer chosen before"));
  Click(print);
  EXPECT_TRUE(RunUntil([&] { return page->PrintDialog() == nullptr && PrintDialogsShown() == 0; }, "no dialog"));
  ASSERT_TRUE(RunUntil(
      [&] {
        std::ifstream file(printed, std::ios::binary);
        char magic[5] = {};
        return file.read(magic, 4) && std::string(magic) == "%PDF";
      },
      "the page printed into the file"));
  // No second dialog came meanwhile, and the choice is kept for the next one.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next)
    EXPECT_FALSE(GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
        << gtk_window_get_title(GTK_WINDOW(item->data));
  g_list_free(toplevels);
  ASSERT_TRUE(Window().Printing().settings);
  EXPECT_STREQ(gtk_print_settings_get(Window().Printing().settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI),
               printed_uri.get());
}

}  // namespace
}  // namespace velnor::testing
