// The yardstick for the start-up, memory and background-tab benchmarks: the
// least a GTK program needs to show web pages with the same engine. A window
// with one WebKitWebView on the engine's default context, or, given several
// addresses, a notebook with one view per page and the last page in front.
// Prints COMPLETE on standard output once every page has finished loading.
//
//   bare_view [--sandbox] [--share-processes N] [--paint-without-gl] URL [URL...]
//
// --sandbox runs the web processes inside the engine's sandbox, as Velnor
// does where the machine allows it. The other two lay the program out as
// Velnor runs same-site tabs on a machine without a graphics processor, for
// reference figures: --share-processes N puts the views in N web processes
// (view i shares view i mod N's), and --paint-without-gl paints pages
// without compositing and keeps the toolkit and the engine off GL.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Same size as Velnor's main window before the window manager maximises it.
constexpr int kWindowWidth = 958;
constexpr int kWindowHeight = 749;

struct Pages {
  WebKitSettings* settings = nullptr;  // null: the engine's defaults
  std::size_t processes = 0;           // 0: a web process per view
  std::vector<WebKitWebView*> views;   // owned by their window
  std::vector<bool> complete;
  std::vector<std::string> addresses;  // by view, all given before the first view
  std::vector<bool> reloaded;          // by view: its dropped load was given again
  bool reported = false;
};

std::size_t IndexOf(const Pages& pages, WebKitWebView* view) {
  return static_cast<std::size_t>(std::find(pages.views.begin(), pages.views.end(), view) - pages.views.begin());
}

void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* pages = static_cast<Pages*>(data);
  // A load replaced by a newer one finishes too; only the last one counts.
  if (event != WEBKIT_LOAD_FINISHED || webkit_web_view_is_loading(view)) return;
  pages->complete[IndexOf(*pages, view)] = true;
  if (pages->reported) return;
  for (bool done : pages->complete)
    if (!done) return;
  pages->reported = true;
  std::printf("COMPLETE\n");
  std::fflush(stdout);
}

// With shared processes the engine now and then ends a view's first load
// before it commits, without a word and with no address left; Velnor loads
// the address again then, and so does this program.
void IsLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* pages = static_cast<Pages*>(data);
  const char* shown = webkit_web_view_get_uri(view);
  if (webkit_web_view_is_loading(view) || (shown && *shown)) return;
  const std::size_t i = IndexOf(*pages, view);
  if (pages->complete[i] || pages->reloaded[i]) return;
  pages->reloaded[i] = true;  // once, as Velnor does
  std::fprintf(stderr, "bare_view: the engine dropped the load of %s; loading it again\n", pages->addresses[i].c_str());
  webkit_web_view_load_uri(view, pages->addresses[i].c_str());
}

WebKitWebView* NewView(Pages& pages) {
  const std::size_t index = pages.views.size();
  WebKitWebView* related =
      pages.processes > 0 && index >= pages.processes ? pages.views[index % pages.processes] : nullptr;
  // A related view takes its settings from the view it is related to.
  gpointer object = related          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, nullptr)
                    : pages.settings ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", pages.settings, nullptr)
                                     : webkit_web_view_new();
  auto* view = WEBKIT_WEB_VIEW(object);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), &pages);
  if (pages.processes > 0) g_signal_connect(view, "notify::is-loading", G_CALLBACK(IsLoadingChanged), &pages);
  pages.views.push_back(view);
  pages.complete.push_back(false);
  pages.reloaded.push_back(false);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  // Looked for before the toolkit starts: it reads GDK_GL then.
  const bool without_gl =
      std::any_of(argv + 1, argv + argc, [](const char* arg) { return std::strcmp(arg, "--paint-without-gl") == 0; });
  if (without_gl) {
    // What Velnor sets where there is no graphics processor.
    setenv("GDK_GL", "disable", 0);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/none", 0);
  }
  gtk_init(&argc, &argv);

  bool sandbox = false;
  Pages pages;
  std::vector<std::string>& addresses = pages.addresses;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sandbox") == 0) {
      sandbox = true;
    } else if (std::strcmp(argv[i], "--paint-without-gl") == 0) {
      continue;  // seen above
    } else if (std::strcmp(argv[i], "--share-processes") == 0 && i + 1 < argc) {
      pages.processes = std::strtoul(argv[++i], nullptr, 10);
    } else {
      addresses.emplace_back(argv[i]);
    }
  }
  if (addresses.empty()) {
    std::fprintf(stderr, "usage: bare_view [--sandbox] [--share-processes N] [--paint-without-gl] URL [URL...]\n");
    return 2;
  }
  if (without_gl) {
    pages.settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(pages.settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  }
  // Only before the first web process exists.
  if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);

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
  if (pages.settings) g_object_unref(pages.settings);
  return 0;
}
