// The real-input fixture itself: what it does when the screen changes under
// the person's hand.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_loop.h"

namespace velnor::testing {
namespace {

// A page can close its tab, and with it a bar's button, between the moment
// the person decides to click and the next frame: nothing is clicked, and the
// caller hears so, where aiming at the gone button once ended the test run.
TEST(RealInput, AButtonThatGoesBeforeThePersonAimsIsNotClicked) {
  Gtk::Window window;
  Gtk::Box box;
  auto* going = Gtk::make_managed<Gtk::Button>("留下");
  Gtk::Button staying("确定");
  int clicks = 0;
  staying.signal_clicked().connect([&] { ++clicks; });
  box.pack_start(*going);
  box.pack_start(staying);
  window.add(box);
  window.show_all();
  ASSERT_TRUE(WaitUntilReady(window, "the window"));

  Glib::signal_idle().connect_once([going] { gtk_widget_destroy(GTK_WIDGET(going->gobj())); });
  EXPECT_FALSE(Click(*going));

  EXPECT_TRUE(Click(staying));
  EXPECT_TRUE(RunUntil([&] { return clicks == 1; }, "the staying button's click"));
}

}  // namespace
}  // namespace velnor::testing
