// Velnor's entry point: process set-up, the main window, the message loop,
// and the order of shutdown.
#include <gdk/gdk.h>
#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "main/browser_text.h"
#include "main/main_window.h"
#include "main/session_keeper.h"
#include "platform/process/application.h"
#include "platform/process/fpu.h"
#include "platform/process/graphics.h"
#include "platform/process/message_locale.h"
#include "platform/process/product.h"
#include "platform/process/window_animation.h"
#include "platform/profile/paths.h"
#include "platform/profile/single_instance.h"
#include "platform/registry/browser_settings.h"
#include "webbrowser/wb_funcs.h"
#include "webbrowser/web_context.h"

namespace {

// For measuring the start-up (bench/startup_profile.py): with this set, each
// step's moment on the monotonic clock goes to standard error.
constexpr const char* kStartupMarksVariable = "VELNOR_STARTUP_MARKS";

void MarkStartup(bool wanted, const char* step) {
  if (wanted)
    std::fprintf(stderr, "velnor: start-up mark %s %.6f\n", step, static_cast<double>(g_get_monotonic_time()) / 1e6);
}

// How long --screenshot waits for the pages before it gives up on them.
constexpr int kDefaultScreenshotWaitSeconds = 60;

struct CommandLine {
  std::vector<std::string> addresses;
  std::string screenshot;
  int screenshot_wait_seconds = kDefaultScreenshotWaitSeconds;
  bool report_complete = false;  // for the benchmarks: say when the pages have loaded
};

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      line.screenshot = argv[++i];
      continue;
    }
    if (std::strcmp(argv[i], "--screenshot-wait") == 0 && i + 1 < argc) {
      line.screenshot_wait_seconds = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    if (std::strcmp(argv[i], "--report-complete") == 0) {
      line.report_complete = true;
      continue;
    }
    std::string address = argv[i];
    std::error_code ec;
    // A file named on the command line opens as the local page it is.
    if (address.find("://") == std::string::npos && std::filesystem::exists(address, ec))
      address = std::filesystem::absolute(address, ec).string();
    const velnor::TypedAddress target = velnor::ResolveTypedAddress(address);
    if (target.kind == velnor::TypedAddress::Kind::Open) line.addresses.push_back(target.address);
  }
  return line;
}

// The page the first tab opens, when it is known before the window is made:
// the one address given, or the home page when none is given.
std::string FirstPage(const CommandLine& line) {
  if (line.addresses.size() == 1) return velnor::BrowserControl::UriToLoad(line.addresses[0]);
  if (line.addresses.empty()) return velnor::BrowserControl::UriToLoad(velnor::BrowserControl::HomeAddress());
  return "";
}

// Addresses a later start handed over open as tabs after the one in front,
// the last in front; the window comes up either way. Whatever sent them, only
// what the address box itself would open is opened.
void OpenHandedOver(velnor::TfrmMyBrowser& window, const std::vector<std::string>& handed) {
  std::vector<std::string> addresses;
  for (const std::string& address : handed) {
    const velnor::TypedAddress target = velnor::ResolveTypedAddress(address);
    if (target.kind == velnor::TypedAddress::Kind::Open) addresses.push_back(target.address);
  }
  if (!addresses.empty()) window.OpenTabs(addresses);
  window.present();
}

// Whether `holds` for the browser of every tab.
bool EveryTab(velnor::TfrmMyBrowser& window, const std::function<bool(velnor::BrowserControl&)>& holds) {
  for (int i = 0; i < window.Tabs().Count(); ++i) {
    velnor::TTabSheet* sheet = window.SheetOfTab(i);
    if (sheet && sheet->Browser() && !holds(*sheet->Browser())) return false;
  }
  return true;
}

bool AllPagesComplete(velnor::TfrmMyBrowser& window) {
  return EveryTab(window, [](velnor::BrowserControl& browser) { return !browser.Busy(); });
}

// Saves the window as a PNG; false (and a message) when it cannot.
bool SaveScreenshot(velnor::TfrmMyBrowser& window, const std::string& file) {
  auto gdk_window = window.get_window();
  if (!gdk_window) {
    std::fprintf(stderr, "velnor: cannot save the screenshot: the window is not shown\n");
    return false;
  }
  try {
    auto shot = Gdk::Pixbuf::create(gdk_window, 0, 0, gdk_window->get_width(), gdk_window->get_height());
    if (!shot) throw Glib::Error(GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, "the window could not be read");
    shot->save(file, "png");
  } catch (const Glib::Error& e) {
    std::fprintf(stderr, "velnor: cannot save the screenshot to %s: %s\n", file.c_str(), e.what().c_str());
    return false;
  }
  std::printf("screenshot saved to %s\n", file.c_str());
  return true;
}

// Once every page is complete and painted, saves the window as a PNG and
// ends, with a failure status when it could not save. Pages that do not
// complete within `wait_seconds` are given up on: the window is saved as it
// is, and the status says that it is not what was asked for.
void ScreenshotWhenComplete(velnor::TfrmMyBrowser& window, const std::string& file, int wait_seconds,
                            int& exit_status) {
  const gint64 give_up_at = g_get_monotonic_time() + gint64{wait_seconds} * G_USEC_PER_SEC;
  Glib::signal_timeout().connect(
      sigc::track_obj(
          [&window, &exit_status, file, give_up_at, wait_seconds, settled = 0]() mutable {
            const bool given_up = g_get_monotonic_time() >= give_up_at;
            if (!AllPagesComplete(window) && !given_up) {
              settled = 0;
              return true;
            }
            // Let the fade-in end and the pages paint.
            if (!given_up && ++settled < 8) return true;
            if (given_up)
              std::fprintf(stderr, "velnor: the pages did not complete within %d s; saving the window as it is\n",
                           wait_seconds);
            const bool saved = SaveScreenshot(window, file);
            exit_status = saved && !given_up ? 0 : 1;
            velnor::Application::Instance().Terminate();
            return false;
          },
          window),
      100);
}

// Whether no page of any tab is loading.
bool NoPageLoading(velnor::TfrmMyBrowser& window) {
  return EveryTab(window, [](velnor::BrowserControl& browser) {
    return !browser.HasView() || !webkit_web_view_is_loading(browser.View());
  });
}

// Prints one line on standard output once the page of every tab open now has
// loaded (its load event, as the engine reports it): for the benchmarks,
// which time the same moment in the bare engine program.
void ReportWhenLoaded(velnor::TfrmMyBrowser& window, bool marks) {
  struct Progress {
    std::set<const velnor::BrowserControl*> loaded;
    bool reported = false;
  };
  auto progress = std::make_shared<Progress>();
  std::vector<velnor::BrowserControl*> browsers;
  // A tab that has not started to load (a blank home page waiting to be
  // shown) has nothing to load.
  for (int i = 0; i < window.Tabs().Count(); ++i)
    if (velnor::TTabSheet* sheet = window.SheetOfTab(i); sheet && sheet->Browser() && sheet->Browser()->HasView())
      browsers.push_back(sheet->Browser());
  const std::size_t expected = browsers.size();
  auto check = [&window, progress, expected, marks] {
    if (progress->reported || progress->loaded.size() < expected || !NoPageLoading(window)) return;
    progress->reported = true;
    MarkStartup(marks, "complete");
    std::printf("COMPLETE\n");
    std::fflush(stdout);
  };
  for (velnor::BrowserControl* browser : browsers) {
    // A page may have loaded already (the home page, while the window was made).
    if (!browser->Busy() && browser->Document()) progress->loaded.insert(browser);
    // Raised whenever a load of the page ends, before its title is asked for.
    browser->OnDownloadComplete.connect(sigc::track_obj(
        [progress, check](velnor::BrowserControl& sender) {
          if (webkit_web_view_is_loading(sender.View())) return;  // a load that gave way to another
          progress->loaded.insert(&sender);
          check();
        },
        window));
  }
  check();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: masked floating-point exceptions, rounding to nearest.
  velnor::SetFloatingPointControl();
  const char* marks_variable = std::getenv(kStartupMarksVariable);
  const bool marks = marks_variable && *marks_variable;
  MarkStartup(marks, "main");
  // Before the toolkit, the engine or any thread starts: the toolkit's
  // dialogs and the engine's texts in Chinese, and how to paint.
  velnor::UseChineseMessages();
  velnor::PaintWithoutGLWhereNoGraphicsProcessor();
  // The toolkit's own options (--display and the like) are not addresses.
  gtk_parse_args(&argc, &argv);
  const CommandLine line = ReadCommandLine(argc, argv);
  // The profile holds cookies, history and settings: it is private to the
  // user or not used at all. Nothing is shown yet, so the refusal goes to
  // standard error (a scripted start must not wait on a message box).
  if (const std::string refused = velnor::paths::PrepareProfile(); !refused.empty()) {
    std::fprintf(stderr, "velnor: %s\n", refused.c_str());
    return 3;
  }
  // One browser per profile: a later start hands its addresses over and
  // ends. The tools for tests and benchmarks run by themselves or not at all.
  const bool tool = line.report_complete || !line.screenshot.empty();
  velnor::SingleInstance instance(velnor::paths::DataDir(), line.addresses, !tool);
  if (instance.GetRole() == velnor::SingleInstance::Role::kHandedOver) return 0;
  if (instance.GetRole() == velnor::SingleInstance::Role::kRefused) {
    std::fprintf(stderr, "velnor: %s\n", instance.Why().c_str());
    return 2;
  }
  // The sandbox trial runs while the toolkit and the window come up.
  velnor::StartWebSandboxProbe();

  auto& app = velnor::Application::Instance();
  // The first web process starts as soon as the toolkit is up, and works
  // while the rest of the browser is set up and the window is built.
  app.InitializeToolkit(argc, argv);
  MarkStartup(marks, "toolkit");
  // The first tab's page, when known, loads in that process at once.
  velnor::StartFirstWebProcess(FirstPage(line));
  MarkStartup(marks, "first-web-process-asked");
  app.Initialize(argc, argv);
  velnor::AppVersion = 1.1f;
  app.SetTitle("Velnor浏览器");
  int exit_status = 0;

  {
    const velnor::SessionStart session =
        velnor::BeginSession(velnor::paths::DataDir(), velnor::browser_settings::ReadReopenTabs());
    auto window = std::make_unique<velnor::TfrmMyBrowser>(!line.addresses.empty() || session.reopen);
    app.SetMainWindow(window.get());
    // Closing the window (once its pages agree) ends the message loop; the
    // window is destroyed after it.
    // The tabs of the run before first, then the addresses, side by side;
    // the window comes up with the last in front.
    window->KeepSession(velnor::paths::DataDir(), session);
    window->OpenTabs(line.addresses);
    instance.OnHandOver([&window](const std::vector<std::string>& handed) { OpenHandedOver(*window, handed); });
    MarkStartup(marks, "window-built");
    velnor::ShowAnimated(*window);
    MarkStartup(marks, "window-shown");
    if (!line.screenshot.empty())
      ScreenshotWhenComplete(*window, line.screenshot, line.screenshot_wait_seconds, exit_status);
    if (line.report_complete) ReportWhenLoaded(*window, marks);
    if (marks) Glib::signal_idle().connect_once([] { MarkStartup(true, "main-loop-idle"); }, Glib::PRIORITY_LOW);

    app.Run();
    // Nothing handed over from now on reaches the window that goes.
    instance.OnHandOver({});
    // The window closed: this run ended normally.
    if (velnor::SessionKeeper* kept = window->Session()) kept->End();
    app.SetMainWindow(nullptr);
  }

  // After the window: the document that carried the mouse-over handler, and
  // the view that started the first web process if no page took it over.
  velnor::CurrentDocument.reset();
  velnor::TakeFirstWebProcess();
  return exit_status;
}
