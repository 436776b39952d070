// Without a graphics processor the browser paints without GL (see
// platform/process/graphics.h): pages must still reach the screen, and programs the
// browser starts must not inherit what it chose for itself.
#include "platform/process/graphics.h"

#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/fixtures/main_loop.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

constexpr const char* kChosenHere[] = {"GDK_GL", "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_WEB_RENDER_DEVICE_FILE"};

// The colour at the middle of what `widget` shows on screen, as 0xRRGGBB;
// -1 when it cannot be read.
long ScreenColourAtMiddleOf(Gtk::Widget& widget) {
  auto toplevel = widget.get_toplevel();
  int x = 0;
  int y = 0;
  const auto area = widget.get_allocation();
  if (!toplevel || !toplevel->get_window() ||
      !widget.translate_coordinates(*toplevel, area.get_width() / 2, area.get_height() / 2, x, y))
    return -1;
  auto shot = Gdk::Pixbuf::create(toplevel->get_window(), x, y, 1, 1);
  if (!shot) return -1;
  const guint8* p = shot->get_pixels();
  return (long{p[0]} << 16) | (long{p[1]} << 8) | long{p[2]};
}

// Whether this process has mapped a file whose name contains `part`.
bool Mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(MainWindowTest, APageReachesTheScreen) {
  // A page of one colour, and then another: each shows where the tab is.
  server.AddPage("/green", "<!DOCTYPE html><html><body style='margin:0;background:#0ac81e'></body></html>");
  server.AddPage("/purple", "<!DOCTYPE html><html><body style='margin:0;background:#8c14b4'></body></html>");
  TfrmMyBrowser& window = Start();
  BrowserControl* browser = window.WebBrowser1;
  for (const auto& page : {std::pair{"/green", 0x0ac81eL}, std::pair{"/purple", 0x8c14b4L}}) {
    const std::string path = page.first;
    const long colour = page.second;
    browser->Navigate(server.Url(path));
    ASSERT_TRUE(WaitIdle(browser, path));
    Gtk::Widget* view = Glib::wrap(GTK_WIDGET(browser->View()));
    long seen = -1;
    EXPECT_TRUE(RunUntil([&] { return (seen = ScreenColourAtMiddleOf(*view)) == colour; },
                         std::string("the colour of ") + path + " on screen"))
        << std::hex << "last seen 0x" << seen;
  }
  // Without a graphics processor the browser's own process never sets up
  // software GL (its compiler alone takes 0.1 s to load); the web
  // processes paint the pages.
  if (!HasGraphicsProcessor()) {
    EXPECT_FALSE(Mapped("libLLVM")) << "the browser process loaded software GL";
  }
}

TEST(GraphicsTest, ProgramsStartedGetTheEnvironmentTheBrowserWasGiven) {
  if (HasGraphicsProcessor()) GTEST_SKIP() << "this machine draws with its graphics processor";
  // The test program chose as the browser does, at its start.
  for (const char* name : kChosenHere) ASSERT_NE(std::getenv(name), nullptr) << name;
  auto context = DesktopLaunchContext();
  ASSERT_TRUE(context);
  gchar** environment = g_app_launch_context_get_environment(context.get());
  for (const char* name : kChosenHere)
    EXPECT_EQ(g_environ_getenv(environment, name), nullptr) << name << " would reach a program the browser starts";
  // Everything else is passed on as it is.
  EXPECT_STREQ(g_environ_getenv(environment, "HOME"), std::getenv("HOME"));
  g_strfreev(environment);
}

}  // namespace
}  // namespace velnor::testing
