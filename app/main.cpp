// Velnor's entry point: process set-up, the main window, the message loop,
// and the order of shutdown.
#include <gdk/gdk.h>
#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main/browser_text.h"
#include "main/main_window.h"
#include "platform/application.h"
#include "platform/fpu.h"
#include "platform/product.h"
#include "platform/window_animation.h"
#include "webbrowser/wb_funcs.h"
#include "webbrowser/web_context.h"

namespace {

struct CommandLine {
  std::vector<std::string> addresses;
  std::string screenshot;
  bool report_complete = false;  // for the benchmarks: say when the pages are complete
};

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      line.screenshot = argv[++i];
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
    velnor::NormalizeAddress(address);
    line.addresses.push_back(address);
  }
  return line;
}

bool AllPagesComplete(velnor::TfrmMyBrowser& window) {
  for (int i = 0; i < window.Tabs().Count(); ++i) {
    velnor::TTabSheet* sheet = window.SheetOfTab(i);
    if (sheet && sheet->Browser() && sheet->Browser()->Busy()) return false;
  }
  return true;
}

// Once every page is complete and painted, saves the window as a PNG and ends.
void ScreenshotWhenComplete(velnor::TfrmMyBrowser& window, const std::string& file) {
  Glib::signal_timeout().connect(
      sigc::track_obj(
          [&window, file, settled = 0]() mutable {
            if (!AllPagesComplete(window)) {
              settled = 0;
              return true;
            }
            // Let the fade-in end and the pages paint.
            if (++settled < 8) return true;
            auto gdk_window = window.get_window();
            if (gdk_window) {
              auto shot = Gdk::Pixbuf::create(gdk_window, 0, 0, gdk_window->get_width(), gdk_window->get_height());
              try {
                shot->save(file, "png");
                std::printf("screenshot saved to %s\n", file.c_str());
              } catch (const Glib::Error& e) {
                std::fprintf(stderr, "velnor: cannot save the screenshot: %s\n", e.what().c_str());
              }
            }
            velnor::Application::Instance().Terminate();
            return false;
          },
          window),
      100);
}

// Prints one line on standard output the first time every page is complete:
// checked on each completed document, and now and then besides.
void ReportWhenComplete(velnor::TfrmMyBrowser& window) {
  auto reported = std::make_shared<bool>(false);
  auto check = [&window, reported] {
    if (*reported || !AllPagesComplete(window) || !window.FActiveBrowser || !window.FActiveBrowser->Document())
      return;
    *reported = true;
    std::printf("COMPLETE\n");
    std::fflush(stdout);
  };
  window.WebBrowser1->OnDocumentComplete.connect(
      sigc::track_obj([check](velnor::TWebBrowser&, const void*, const std::string&) { check(); }, window));
  Glib::signal_timeout().connect(sigc::track_obj(
                                     [check, reported] {
                                       check();
                                       return !*reported;
                                     },
                                     window),
                                 50);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: masked floating-point exceptions, rounding to nearest.
  velnor::SetFloatingPointControl();
  // The sandbox trial runs while the toolkit and the window come up.
  velnor::StartWebSandboxProbe();

  auto& app = velnor::Application::Instance();
  app.Initialize(argc, argv);
  velnor::AppVersion = 1.1f;
  app.SetTitle("Velnor浏览器");
  const CommandLine line = ReadCommandLine(argc, argv);

  {
    auto window = std::make_unique<velnor::TfrmMyBrowser>();
    app.SetMainWindow(window.get());
    // Closing the window ends the message loop; the window is destroyed after it.
    window->signal_delete_event().connect([&app](GdkEventAny*) {
      app.Terminate();
      return true;
    });
    velnor::ShowAnimated(*window);

    if (!line.addresses.empty()) {
      Glib::signal_idle().connect_once([&window, &line] {
        // The home page first, so its title lands on its own tab.
        velnor::WBWaitReady(window->WebBrowser1);
        for (const std::string& address : line.addresses) {
          if (velnor::Application::Instance().Terminated()) break;
          window->OpenTab(address, address);
        }
      });
    }
    if (!line.screenshot.empty()) ScreenshotWhenComplete(*window, line.screenshot);
    if (line.report_complete) ReportWhenComplete(*window);

    app.Run();
    app.SetMainWindow(nullptr);
  }

  // After the window: the document that carried the mouse-over handler.
  velnor::CurrentDocument.reset();
  return 0;
}
