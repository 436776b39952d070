#include "webbrowser/web_context.h"

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/address/web_address.h"
#include "platform/base/gobject_ref.h"
#include "platform/process/graphics.h"
#include "platform/profile/paths.h"
#include "webbrowser/downloads.h"
#include "webbrowser/site_icons.h"
#include "webprocess/page_channel.h"

namespace velnor {
namespace {

constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDBusProxy = "/usr/bin/xdg-dbus-proxy";
constexpr const char* kFailTrialVariable = "VELNOR_FAIL_SANDBOX_TRIAL";

// The engine starts its web processes through bubblewrap; where bubblewrap is
// missing or the kernel refuses it namespaces, a sandboxed web process would
// never start. The same kind of sandbox is tried once before asking for it.
class SandboxProbe {
 public:
  // Spawns the trial sandbox; its answer is collected by Answer().
  void Start() {
    if (started_) return;
    started_ = true;
    // For tests of what the user is told: the trial fails as on a machine
    // without namespaces. It can only turn the sandbox off, never on.
    if (const char* fail = std::getenv(kFailTrialVariable); fail && *fail) {
      why_not_ = std::string(kFailTrialVariable) + " is set";
      return;
    }
    if (::access(kBubblewrap, X_OK) != 0) {
      why_not_ = std::string(kBubblewrap) + " is missing";
      return;
    }
    if (::access(kDBusProxy, X_OK) != 0) {
      why_not_ = std::string(kDBusProxy) + " is missing";
      return;
    }
    const char* argv[] = {kBubblewrap,     "--ro-bind",         "/",         "/",    "--dev", "/dev", "--proc", "/proc",
                          "--unshare-all", "--die-with-parent", "/bin/true", nullptr};
    GErrorOut error;
    // Leaving descriptors open lets GLib spawn without copying this process
    // (0.6 ms instead of 8 on the way to the first page). Descriptors open
    // this early close on exec, and any other would only reach this trial,
    // which ends at once.
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_LEAVE_DESCRIPTORS_OPEN |
                                                G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &child_, error.out())) {
      why_not_ = error.message();
      child_ = 0;
    }
  }

  // Whether the sandbox works here; `why_not` says why when it does not.
  bool Answer(std::string& why_not) {
    Start();
    if (child_ != 0) {
      int status = -1;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      child_ = 0;
      works_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!works_) why_not_ = "bubblewrap cannot create a sandbox on this machine";
    }
    why_not = why_not_;
    return works_;
  }

 private:
  bool started_ = false;
  bool works_ = false;
  GPid child_ = 0;
  std::string why_not_;
};

SandboxProbe& Probe() {
  static SandboxProbe probe;
  return probe;
}

// Each web process gives back what it can (caches, memory its pages freed)
// once it holds more than a fifth of 1 GiB, and more once above half of it:
// most of what background tabs keep after their load. A process still above
// three times the limit after giving back what it can holds memory its pages
// will not let go (a page allocating without end): the engine ends it, its
// tabs say so, and the rest of the browser goes on. It looks every 30 s, the
// engine's own interval: each look reads the process's whole memory map
// (about 30 ms with five heavy tabs), and looking every 5 s doubled what an
// idle browser spent over a minute for a release 25 s earlier.
constexpr unsigned kWebProcessMemoryLimitMiB = 1024;
constexpr double kReleaseCachesAbove = 0.2;
constexpr double kReleaseEverythingAbove = 0.5;
constexpr double kEndProcessAbove = 3.0;
constexpr double kMemoryCheckSeconds = 30.0;

struct MemoryLimit {
  unsigned mib = kWebProcessMemoryLimitMiB;
  double check_seconds = kMemoryCheckSeconds;
  bool in_use = false;  // the context was made with it
};

MemoryLimit& WebProcessMemoryLimit() {
  static MemoryLimit limit;
  return limit;
}

WebKitMemoryPressureSettings* WebProcessMemorySettings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  WebProcessMemoryLimit().in_use = true;
  webkit_memory_pressure_settings_set_memory_limit(settings, WebProcessMemoryLimit().mib);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kReleaseCachesAbove);
  webkit_memory_pressure_settings_set_strict_threshold(settings, kReleaseEverythingAbove);
  webkit_memory_pressure_settings_set_kill_threshold(settings, kEndProcessAbove);
  webkit_memory_pressure_settings_set_poll_interval(settings, WebProcessMemoryLimit().check_seconds);
  return settings;
}

// Where the browser's web process extension is: beside an installed browser
// (lib/velnor/web-process), else in the build tree. Without it pages still
// load, but the browser hears nothing from them (link addresses, frames
// loading) and asks each page for its title.
std::string PageExtensionDir() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  std::vector<std::filesystem::path> candidates;
  if (!error) candidates.push_back(program.parent_path().parent_path() / "lib" / "velnor" / "web-process");
  candidates.emplace_back(VELNOR_WEB_PROCESS_DIR);
  for (const auto& dir : candidates)
    if (std::filesystem::exists(dir / page_channel::kExtensionFile, error)) return dir.string();
  std::fprintf(stderr, "velnor: the browser's web process extension (%s) is missing; pages cannot report to it\n",
               page_channel::kExtensionFile);
  return "";
}

struct EngineContext {
  GObjectRef<WebKitWebContext> context;
  GObjectRef<WebKitSettings> settings;
  bool sandboxed = false;

  EngineContext() {
    const auto data = paths::DataDir();
    const auto cache = paths::CacheDir();
    // Made private here rather than left to the engine to make.
    paths::EnsureDir(data / "site-data");
    paths::EnsureDir(cache / "engine");
    auto manager = GObjectRef<WebKitWebsiteDataManager>::Adopt(
        webkit_website_data_manager_new("base-data-directory", (data / "site-data").c_str(), "base-cache-directory",
                                        (cache / "engine").c_str(), nullptr));
    // Tabs of one site share a web process; a page that goes to another site
    // moves to a process of its own, so sharing never mixes sites.
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> memory(
        WebProcessMemorySettings(), &webkit_memory_pressure_settings_free);
    context = GObjectRef<WebKitWebContext>::Adopt(WEBKIT_WEB_CONTEXT(g_object_new(
        WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), "process-swap-on-cross-site-navigation-enabled",
        TRUE, "memory-pressure-settings", memory.get(), nullptr)));

    const std::string extension = PageExtensionDir();
    if (!extension.empty()) webkit_web_context_set_web_extensions_directory(context.get(), extension.c_str());
    std::string why_not;
    sandboxed = Probe().Answer(why_not);
    if (sandboxed) {
      webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
      if (!extension.empty()) webkit_web_context_add_path_to_sandbox(context.get(), extension.c_str(), TRUE);
    } else {
      std::fprintf(stderr, "velnor: web pages run without the sandbox: %s\n", why_not.c_str());
    }

    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager.get());
    webkit_cookie_manager_set_persistent_storage(cookies, (data / "cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    // Site icons are kept in the profile's cache, as GNOME Web keeps them, so
    // they are known again after a restart.
    if (paths::EnsureDir(site_icons::DatabaseDir()))
      webkit_web_context_set_favicon_database_directory(context.get(), site_icons::DatabaseDir().c_str());
    // Every download goes the safe way, however it was started.
    WatchDownloads(context.get());

    settings = GObjectRef<WebKitSettings>::Adopt(webkit_settings_new());
    // Pages may not open windows on their own; a click still can.
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_default_charset(settings.get(), "GB18030");
    // Without a graphics processor the engine composites pages through a
    // software GL renderer: that costs each shown page about 80 MB and keeps
    // a processor busy for seconds after each load. Painting without
    // compositing is much cheaper there; with one the engine's choice stays.
    if (!HasGraphicsProcessor()) {
      webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      // Scrollbars that fade out would then repaint the whole page every
      // frame for seconds after each load: they stay, as classic scrollbars.
      if (GtkSettings* toolkit = gtk_settings_get_default())
        g_object_set(toolkit, "gtk-overlay-scrolling", FALSE, nullptr);
    }
  }
};

std::map<std::pair<std::string, std::string>, bool>& PermissionAnswers() {
  static std::map<std::pair<std::string, std::string>, bool> answers;
  return answers;
}

EngineContext& Engine() {
  static EngineContext engine;
  return engine;
}

// The view that starts the first web process. With an address, it loads
// that page at once, for the first tab to take over.
struct FirstView {
  GObjectRef<WebKitWebView> view;
  std::string page;  // "" for a blank page
};

FirstView& First() {
  static FirstView first;
  return first;
}

constexpr const char* kDecidedKey = "velnor-first-view-decided";

// What the page of the first view asks before a tab has taken the view over
// is refused: nobody would answer for it. A view asked once, or whose
// process ended, can no longer be taken over (the tab would miss that); it
// only keeps its process.
gboolean RefuseUnclaimed(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType, gpointer) {
  g_object_set_data(G_OBJECT(view), kDecidedKey, GINT_TO_POINTER(1));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}
void MarkProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  g_object_set_data(G_OBJECT(view), kDecidedKey, GINT_TO_POINTER(1));
}

bool LoadsBeforeItsTab(const std::string& uri) {
  return platform::address::HasSites(platform::address::SchemeKindOf(uri));
}

}  // namespace

WebKitWebContext* SharedWebContext() { return Engine().context.get(); }

bool SetWebProcessMemoryLimit(unsigned limit_mib, double check_seconds) {
  if (WebProcessMemoryLimit().in_use) return false;
  WebProcessMemoryLimit().mib = limit_mib;
  WebProcessMemoryLimit().check_seconds = check_seconds;
  return true;
}
double WebProcessMemoryEndFactor() { return kEndProcessAbove; }
WebKitSettings* SharedWebSettings() { return Engine().settings.get(); }

GObject* NewPageView(WebKitWebView* related) {
  return related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", SharedWebSettings(),
                                         nullptr))
                 : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(), "settings",
                                         SharedWebSettings(), nullptr));
}
bool WebSandboxEnabled() { return Engine().sandboxed; }

std::string WebSandboxNotice() { return WebSandboxEnabled() ? "" : "网页在没有沙箱保护的情况下运行"; }

void StartWebSandboxProbe() { Probe().Start(); }

std::optional<bool> RememberedPermission(const std::string& site, const std::string& kind) {
  const auto found = PermissionAnswers().find({site, kind});
  if (found == PermissionAnswers().end()) return std::nullopt;
  return found->second;
}

void RememberPermission(const std::string& site, const std::string& kind, bool allowed) {
  PermissionAnswers()[{site, kind}] = allowed;
}

WebKitWebView* StartFirstWebProcess(const std::string& first_page) {
  FirstView& first = First();
  if (first.view) return nullptr;
  const bool loads_page = LoadsBeforeItsTab(first_page);
  first.view = GObjectRef<WebKitWebView>::Adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(NewPageView())));
  if (loads_page) {
    first.page = first_page;
    g_signal_connect(first.view.get(), "decide-policy", G_CALLBACK(RefuseUnclaimed), &first);
    g_signal_connect(first.view.get(), "web-process-terminated", G_CALLBACK(MarkProcessEnded), &first);
  }
  webkit_web_view_load_uri(first.view.get(), loads_page ? first_page.c_str() : "about:blank");
  return first.view.get();
}

GObjectRef<WebKitWebView> AdoptFirstView(const std::string& uri) {
  FirstView& first = First();
  if (!first.view || first.page.empty() || first.page != uri ||
      g_object_get_data(G_OBJECT(first.view.get()), kDecidedKey))
    return {};
  g_signal_handlers_disconnect_by_data(first.view.get(), &first);
  return std::move(std::exchange(first, {}).view);
}

GObjectRef<WebKitWebView> TakeFirstWebProcess() {
  FirstView taken = std::exchange(First(), {});
  return std::move(taken.view);
}

}  // namespace velnor
