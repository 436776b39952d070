// The yardstick for the start-up, memory and background-tab benchmarks: the
// least a GTK program needs to show web pages with the same engine. A window
// with one WebKitWebView on the engine's default context, or, given several
// addresses, a notebook with one view per page and the last page in front.
// Prints COMPLETE on standard output once every page has finished loading.
//
//   bare_view [--sandbox] URL [URL...]
//
// --sandbox runs the web processes inside the engine's sandbox, as Velnor
// does where the machine allows it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Same size as Velnor's main window before the window manager maximises it.
constexpr int kWindowWidth = 958;
constexpr int kWindowHeight = 749;

struct Pages {
  std::vector<WebKitWebView*> views;  // owned by their window
  std::vector<bool> complete;
  bool reported = false;
};

void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* pages = static_cast<Pages*>(data);
  // A load replaced by a newer one finishes too; only the last one counts.
  if (event != WEBKIT_LOAD_FINISHED || webkit_web_view_is_loading(view)) return;
  for (std::size_t i = 0; i < pages->views.size(); ++i)
    if (pages->views[i] == view) pages->complete[i] = true;
  if (pages->reported) return;
  for (bool done : pages->complete)
    if (!done) return;
  pages->reported = true;
  std::printf("COMPLETE\n");
  std::fflush(stdout);
}

WebKitWebView* NewView(Pages& pages) {
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), &pages);
  pages.views.push_back(view);
  pages.complete.push_back(false);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);

  bool sandbox = false;
  std::vector<std::string> addresses;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sandbox") == 0) {
      sandbox = true;
    } else {
      addresses.emplace_back(argv[i]);
    }
  }
  if (addresses.empty()) {
    std::fprintf(stderr, "usage: bare_view [--sandbox] URL [URL...]\n");
    return 2;
  }
  // Only before the first web process exists.
  if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);

  Pages pages;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare_view");
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     gtk_main_quit();
                     return TRUE;
                   }),
                   nullptr);

  if (addresses.size() == 1) {
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(NewView(pages)));
  } else {
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    gtk_container_add(GTK_CONTAINER(window), notebook);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      WebKitWebView* view = NewView(pages);
      gtk_notebook_append_page(GTK_NOTEBOOK(notebook), GTK_WIDGET(view), nullptr);
    }
    gtk_widget_show_all(window);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), static_cast<int>(addresses.size()) - 1);
  }
  gtk_widget_show_all(window);
  for (std::size_t i = 0; i < addresses.size(); ++i) webkit_web_view_load_uri(pages.views[i], addresses[i].c_str());

  gtk_main();
  // The window owns the views; destroying it releases them all.
  gtk_widget_destroy(window);
  return 0;
}
