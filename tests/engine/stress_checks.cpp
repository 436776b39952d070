// What the stress run checks the window against.
#include "tests/engine/stress_checks.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <set>
#include <vector>

#include "main/browser_text.h"
#include "tests/engine/stress_support.h"
#include "webbrowser/windows/find_dialog.h"
#include "webbrowser/windows/options_dialog.h"
#include "webbrowser/windows/source_window.h"

namespace velnor::testing::stress {

// Whether a person sees the whole item: a menu taller than the screen
// scrolls, and its arrows cover its ends.
bool InSight(Gtk::MenuItem& item) {
  Gtk::Widget* top = item.get_toplevel();
  int x = 0;
  int y = 0;
  if (!top || !item.translate_coordinates(*top, 0, 0, x, y)) return false;
  const int height = top->get_allocated_height();
  Gtk::Widget* menu = item.get_parent();
  int least = 0;
  int natural = 0;
  if (menu) menu->get_preferred_height(least, natural);
  const bool scrolls = natural > height;
  constexpr int kArrowRoom = 32;
  const int margin = scrolls ? kArrowRoom : 0;
  return y >= margin && y + item.get_allocated_height() <= height - margin;
}

// The caption a tab shows for what its browser shows now.
std::string ExpectedCaption(TWebbrowser& browser, const std::string& caption) {
  const char* title = browser.HasView() ? webkit_web_view_get_title(browser.View()) : nullptr;
  if (title && *title) return TabCaptionFromTitle(title);
  const std::string location = browser.LocationURL();
  if (!location.empty()) return TabCaptionFromTitle(location);
  return caption;  // nothing shown yet: the tab keeps the address it opened with
}

bool Settled(TfrmMyBrowser& window) {
  for (int i = 0; i < window.Tabs().Count(); ++i) {
    TTabSheet* sheet = window.SheetOfTab(i);
    TWebbrowser* browser = sheet ? sheet->Browser() : nullptr;
    // A load asked for (FCanStop) may not have started yet: not settled.
    if (!browser || browser->Busy() || browser->FCanStop ||
        sheet->Caption() != ExpectedCaption(*browser, sheet->Caption()))
      return false;
  }
  return true;
}

std::string TabsNow(TfrmMyBrowser& window) {
  std::string text;
  for (int i = 0; i < window.Tabs().Count(); ++i) {
    TTabSheet* sheet = window.SheetOfTab(i);
    TWebbrowser* browser = sheet ? sheet->Browser() : nullptr;
    text += "\n    tab " + std::to_string(i) + ": caption \"" + (sheet ? sheet->Caption() : "") + "\"";
    if (browser)
      text += ", at " + browser->LocationURL() + (browser->Busy() ? ", busy" : "") +
              (browser->FCanStop ? ", can stop" : "") + (browser->Document() ? "" : ", no document") + ", expected \"" +
              ExpectedCaption(*browser, sheet->Caption()) + "\"";
  }
  return text;
}

// No window and no page view lives on that is not one of an open tab's.
void CheckNothingLeftOfClosedTabs(TfrmMyBrowser& window, const std::string& replay) {
  std::set<Gtk::Window*> owned;
  std::set<GtkWidget*> tab_views;
  for (int i = 0; i < window.Tabs().Count(); ++i)
    if (TTabSheet* sheet = window.SheetOfTab(i); TWebbrowser* browser = sheet ? sheet->Browser() : nullptr) {
      for (Gtk::Window* own : OwnWindows(*browser)) owned.insert(own);
      if (browser->HasView()) tab_views.insert(GTK_WIDGET(browser->View()));
    }
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node; node = node->next) {
    GtkWindow* top = GTK_WINDOW(node->data);
    Glib::ObjectBase* wrapper = Glib::ObjectBase::_get_current_wrapper(G_OBJECT(top));
    auto* as_window = dynamic_cast<Gtk::Window*>(wrapper);
    const bool browser_window = dynamic_cast<FindDialog*>(wrapper) || dynamic_cast<SourceWindow*>(wrapper) ||
                                dynamic_cast<OptionsDialog*>(wrapper);
    const char* title = gtk_window_get_title(top);
    if (browser_window) {
      EXPECT_TRUE(owned.count(as_window)) << "a window of a closed tab: " << (title ? title : "") << replay;
    }
    if (top != window.gobj() && gtk_widget_get_visible(GTK_WIDGET(top)) &&
        gtk_window_get_window_type(top) == GTK_WINDOW_TOPLEVEL && !browser_window)
      ADD_FAILURE() << "a window nobody asked for: " << (title ? title : "") << replay;
    std::vector<GtkWidget*> views;
    CollectViews(GTK_WIDGET(top), views);
    for (GtkWidget* view : views)
      EXPECT_TRUE(tab_views.count(view)) << "a page view outside the tabs in " << (title ? title : "") << replay;
  }
  g_list_free(toplevels);
}

}  // namespace velnor::testing::stress
