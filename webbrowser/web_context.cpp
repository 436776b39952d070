#include "webbrowser/web_context.h"

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>

#include "platform/gobject_ref.h"
#include "platform/paths.h"
#include "webbrowser/downloads.h"

namespace velnor {
namespace {

constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDBusProxy = "/usr/bin/xdg-dbus-proxy";

// The engine starts its web processes through bubblewrap; where bubblewrap is
// missing or the kernel refuses it namespaces, a sandboxed web process would
// never start. The same kind of sandbox is tried once before asking for it.
class SandboxProbe {
 public:
  // Spawns the trial sandbox; its answer is collected by Answer().
  void Start() {
    if (started_) return;
    started_ = true;
    if (::access(kBubblewrap, X_OK) != 0) {
      why_not_ = std::string(kBubblewrap) + " is missing";
      return;
    }
    if (::access(kDBusProxy, X_OK) != 0) {
      why_not_ = std::string(kDBusProxy) + " is missing";
      return;
    }
    const char* argv[] = {kBubblewrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                          "--unshare-all", "--die-with-parent", "/bin/true", nullptr};
    GErrorOut error;
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL),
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

struct EngineContext {
  GObjectRef<WebKitWebContext> context;
  GObjectRef<WebKitSettings> settings;
  bool sandboxed = false;

  EngineContext() {
    const auto data = paths::DataDir();
    const auto cache = paths::CacheDir();
    paths::EnsureDir(data);
    paths::EnsureDir(cache);
    auto manager = GObjectRef<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
        "base-data-directory", (data / "site-data").c_str(), "base-cache-directory", (cache / "engine").c_str(),
        nullptr));
    context = GObjectRef<WebKitWebContext>::Adopt(webkit_web_context_new_with_website_data_manager(manager.get()));

    std::string why_not;
    sandboxed = Probe().Answer(why_not);
    if (sandboxed) {
      webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    } else {
      std::fprintf(stderr, "velnor: web pages run without the sandbox: %s\n", why_not.c_str());
    }

    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager.get());
    webkit_cookie_manager_set_persistent_storage(cookies, (data / "cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    // Every download goes the safe way, however it was started.
    WatchDownloads(context.get());

    settings = GObjectRef<WebKitSettings>::Adopt(webkit_settings_new());
    // Pages may not open windows on their own; a click still can.
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_default_charset(settings.get(), "GB18030");
  }
};

EngineContext& Engine() {
  static EngineContext engine;
  return engine;
}

}  // namespace

WebKitWebContext* SharedWebContext() { return Engine().context.get(); }
WebKitSettings* SharedWebSettings() { return Engine().settings.get(); }
bool WebSandboxEnabled() { return Engine().sandboxed; }

void StartWebSandboxProbe() { Probe().Start(); }

}  // namespace velnor
