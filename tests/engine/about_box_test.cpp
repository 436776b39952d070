// The About box in a real window: its texts, where presses land and what they
// do, and its single instance. Presses are routed by the toolkit to whatever
// lies under a point of the box, as real ones are; launches are recorded.
#include "about/about_box.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/product.h"
#include "system/shell_open.h"
#include "tests/fixtures/main_loop.h"

namespace velnor {
namespace {

// Each test opens the box through ShowAboutBox, waits until it is laid out, sends made-up GDK
// events to points of its client area and checks what the recording launcher received. Click goes
// through Send, which asks WindowAt for the window under the point, so the box must be on screen
// first. The fixture works on state of the whole process: the caption table, the main window and
// the shell launcher. TearDown destroys the owner, and the box with it, before it resets these.
struct Point {
  const char* what;
  int x, y;  // in the box's client area
};

// On each label's text (the labels stand at 44,38 / 44,87 / 150,88 / 44,130 / 44,176).
const std::vector<Point> kLabels = {
    {"Label1", 60, 52}, {"Label2", 50, 97}, {"LblVersion", 156, 98}, {"Label3", 50, 140}, {"Label4", 50, 186}};
const std::vector<Point> kFreeArea = {{"right of Label1", 380, 55}, {"below the button", 300, 300}};
// Each point lies inside one band of the frame: x = 4 falls in the 10-pixel left band, y = 5 in
// the 12-pixel top band.
const std::vector<Point> kFrame = {
    {"left picture", 4, 150}, {"right picture", 440, 150}, {"top panel", 200, 5}, {"bottom panel", 200, 349}};
constexpr Point kCloseButton{"BtnClose", 213, 247};

// The deepest visible window under (x, y), with the point turned into its coordinates.
GdkWindow* WindowAt(GdkWindow* window, int& x, int& y) {
  // The list belongs to GDK and must not be freed. The first visible child that holds the point is
  // taken.
  for (GList* l = gdk_window_peek_children(window); l; l = l->next) {
    auto* child = GDK_WINDOW(l->data);
    if (!gdk_window_is_visible(child)) continue;
    int cx = 0, cy = 0;
    gdk_window_get_position(child, &cx, &cy);
    // The right and bottom edges are exclusive: a child at 10 with width 20 takes 10 to 29.
    if (x >= cx && y >= cy && x < cx + gdk_window_get_width(child) && y < cy + gdk_window_get_height(child)) {
      // Changed only on a hit, and through the references, so the caller ends up with target
      // coordinates: (60, 52) in a child at (44, 38) becomes (16, 14).
      x -= cx;
      y -= cy;
      return WindowAt(child, x, y);
    }
  }
  return window;
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A box left by an earlier test would keep its old texts and owner. A fatal failure here skips
    // the test body, but TearDown still runs.
    ASSERT_EQ(FrmVersion(), nullptr);
    AppVersion = 1.1f;
    FillCaptionTable();
    // The recorder captures this fixture, so TearDown has to take it out before the fixture is
    // destroyed.
    previous_ = SetShellLauncher([this](const ShellRequest& r) { opened_.push_back(r); });
    owner_ = std::make_unique<Gtk::Window>();
    Application::Instance().SetMainWindow(owner_.get());
  }
  void TearDown() override {
    owner_.reset();  // takes the About box with it
    Application::Instance().SetMainWindow(nullptr);
    SetShellLauncher(std::move(previous_));
    // Undoes changes a test made to the shared table, such as a renamed product.
    FillCaptionTable();
  }

  TFrmVersion& Show() {
    ShowAboutBox();
    TFrmVersion* box = FrmVersion();
    EXPECT_NE(box, nullptr);
    // GTK gives a widget a width of 1 until its first layout, so a larger one means that the
    // labels have their places and can be hit.
    testing::RunUntil([box] { return box->get_mapped() && box->Label4().get_allocated_width() > 1; },
                      "the About box on screen");
    return *box;
  }

  // Sends one event of `type` to whatever lies under the point of the client area.
  static void Send(TFrmVersion& box, GdkEventType type, Point at, guint button) {
    int ox = 0, oy = 0;
    // The points count from the box's child, while the window search starts at the toplevel's
    // GdkWindow, whose origin may differ when GTK draws the decorations.
    box.get_child()->translate_coordinates(box, 0, 0, ox, oy);
    int x = at.x + ox, y = at.y + oy;
    GdkWindow* target = WindowAt(box.get_window()->gobj(), x, y);
    int rootX = 0, rootY = 0;
    gdk_window_get_root_coords(target, x, y, &rootX, &rootY);
    GdkEvent* event = gdk_event_new(type);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(box.get_display()->gobj()));
    // A new event carries no device, and GTK looks at the device when it routes pointer events.
    gdk_event_set_device(event, pointer);
    gdk_event_set_source_device(event, pointer);
    // Any type other than enter is filled in as a button event, so only button types may be passed
    // besides it.
    if (type == GDK_ENTER_NOTIFY) {
      // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
      event->crossing.window = GDK_WINDOW(g_object_ref(target));
      event->crossing.x = x;
      event->crossing.y = y;
      event->crossing.x_root = rootX;
      event->crossing.y_root = rootY;
      event->crossing.mode = GDK_CROSSING_NORMAL;
      event->crossing.detail = GDK_NOTIFY_NONLINEAR;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(target));
      event->button.x = x;
      event->button.y = y;
      event->button.x_root = rootX;
      event->button.y_root = rootY;
      event->button.button = button;
    }
    // Handlers run before this returns, so callers can check the result without turning the main
    // loop.
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  static void Click(TFrmVersion& box, Point at, guint button) {
    // A GTK button counts a click only while it believes the pointer is inside, which it learns
    // from the enter event.
    Send(box, GDK_ENTER_NOTIFY, at, 0);
    Send(box, GDK_BUTTON_PRESS, at, button);
    Send(box, GDK_BUTTON_RELEASE, at, button);
  }

  static int AboutBoxesAlive() {
    int count = 0;
    // Hidden toplevels are listed too, so a box that was only hidden still counts.
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) count += dynamic_cast<TFrmVersion*>(w) != nullptr;
    return count;
  }

  ShellLauncher previous_;
  std::vector<ShellRequest> opened_;
  std::unique_ptr<Gtk::Window> owner_;
};

TEST_F(AboutBoxTest, ShowsTheProductTextsFromTheCaptionTable) {
  TFrmVersion& box = Show();
  EXPECT_EQ(box.get_title(), "关于 Velnor浏览器");
  EXPECT_EQ(box.Label1().get_text(), "     Velnor浏览器");
  EXPECT_EQ(box.LblVersion().get_text(), "1.1");
  EXPECT_EQ(box.Label2().get_text(), CaptionTable.VersionLabelText);
  EXPECT_EQ(box.Label3().get_text(), CaptionTable.AuthorLineText);
  EXPECT_EQ(box.Label4().get_text(), CaptionTable.HomePageLineText);
  EXPECT_EQ(box.get_tooltip_text(), CaptionTable.AboutHintText);
  EXPECT_EQ(box.get_transient_for(), owner_.get());
  EXPECT_TRUE(box.get_window()->get_cursor());  // the hand, which the labels inherit

  const auto glyph = box.BtnCloseGlyph().get_pixbuf();
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->get_width(), 56);
  EXPECT_EQ(glyph->get_height(), 25);

  // What assistive technology reads.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(box.BtnClose().gobj()))), "关闭");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(box.Label1().gobj()))),
               "     Velnor浏览器");
}

TEST_F(AboutBoxTest, AnyButtonOnALabelOrTheFreeAreaOpensTheHomePage) {
  TFrmVersion& box = Show();
  std::vector<Point> points = kLabels;
  points.insert(points.end(), kFreeArea.begin(), kFreeArea.end());
  const ShellRequest homePage{ShellRequest::Handler::kWebBrowser, CaptionTable.HomePageUrl};
  for (const Point& at : points) {
    for (guint button : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(at.what) + ", button " + std::to_string(button));
      // Cleared for each click, so a size of 1 also proves that the release launches nothing more.
      opened_.clear();
      Click(box, at, button);
      ASSERT_EQ(opened_.size(), 1u);
      EXPECT_EQ(opened_[0], homePage);
    }
  }
  EXPECT_TRUE(box.get_visible());
}

TEST_F(AboutBoxTest, ADoubleClickOpensOncePerPress) {
  TFrmVersion& box = Show();
  Send(box, GDK_BUTTON_PRESS, kLabels[0], 1);
  Send(box, GDK_BUTTON_RELEASE, kLabels[0], 1);
  Send(box, GDK_BUTTON_PRESS, kLabels[0], 1);
  // GDK reports a double click as an extra event after the second press. It must not launch a
  // third time: two presses, two requests.
  Send(box, GDK_2BUTTON_PRESS, kLabels[0], 1);
  Send(box, GDK_BUTTON_RELEASE, kLabels[0], 1);
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(AboutBoxTest, PressesOnTheFrameDoNothing) {
  TFrmVersion& box = Show();
  for (const Point& at : kFrame) {
    for (guint button : {1u, 3u}) Click(box, at, button);
    EXPECT_TRUE(opened_.empty()) << at.what;
  }
  EXPECT_TRUE(box.get_visible());
}

TEST_F(AboutBoxTest, TheCloseButtonOnlyHides) {
  TFrmVersion& box = Show();
  // Only the primary button presses it; the others do nothing at all.
  Click(box, kCloseButton, 3);
  Click(box, kCloseButton, 2);
  EXPECT_TRUE(box.get_visible());
  Click(box, kCloseButton, 1);
  EXPECT_FALSE(box.get_visible());
  EXPECT_TRUE(opened_.empty());
  // The same pointer shows that the box was hidden, not destroyed.
  EXPECT_EQ(FrmVersion(), &box);
}

TEST_F(AboutBoxTest, OpeningAgainShowsTheSameWindowWithItsFirstTexts) {
  TFrmVersion& first = Show();
  Show();
  EXPECT_EQ(AboutBoxesAlive(), 1);

  // The close box hides it too.
  GdkEvent* close = gdk_event_new(GDK_DELETE);
  // This is the event a window manager's close request causes. GTK destroys the window unless a
  // handler stops it, so the box has to answer it to survive.
  close->any.window = GDK_WINDOW(g_object_ref(first.get_window()->gobj()));
  gtk_main_do_event(close);
  gdk_event_free(close);
  EXPECT_FALSE(first.get_visible());

  // The label must keep its first text, which shows that showing the box again does not reread the
  // product name.
  CaptionTable.ProductName = "renamed";
  TFrmVersion& again = Show();
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.get_visible());
  EXPECT_EQ(again.Label1().get_text(), "     Velnor浏览器");
  EXPECT_EQ(AboutBoxesAlive(), 1);
}

TEST_F(AboutBoxTest, GoesWithItsOwner) {
  Show();
  // TearDown resets the owner again, which does nothing on an empty pointer.
  owner_.reset();
  EXPECT_EQ(FrmVersion(), nullptr);
  EXPECT_EQ(AboutBoxesAlive(), 0);
}

}  // namespace
}  // namespace velnor
