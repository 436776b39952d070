// The About box as a person uses it: its texts, what clicks on it do
// wherever they land, and its single instance. Clicks go through the display
// server at points of the shown box; launches are recorded.
#include "about/about_box.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/application.h"
#include "platform/process/product.h"
#include "system/shell_open.h"
#include "tests/fixtures/input.h"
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

// The points from the bottom of the box up: the box's tooltip shows below the
// pointer, so it never covers the next point a person aims at.
std::vector<Point> BottomUp(std::vector<Point> points) {
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.y > b.y; });
  return points;
}

// The presses the toolkit hands to widgets while it lives: which widgets got
// them, and how many were double clicks. It watches; it sends nothing.
class PressWatch {
 public:
  PressWatch()
      : signal_(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET)),
        hook_(g_signal_add_emission_hook(signal_, 0, &PressWatch::Seen, this, nullptr)) {}
  ~PressWatch() { g_signal_remove_emission_hook(signal_, hook_); }
  PressWatch(const PressWatch&) = delete;
  PressWatch& operator=(const PressWatch&) = delete;

  void Clear() {
    receivers_.clear();
    double_presses_ = 0;
  }
  bool Reached(const Gtk::Widget& widget) const {
    return std::find(receivers_.begin(), receivers_.end(), widget.gobj()) != receivers_.end();
  }
  // Whether a widget inside `window`, other than the window itself, took a press.
  bool ReachedInside(const Gtk::Window& window) const {
    return std::any_of(receivers_.begin(), receivers_.end(), [&](const GtkWidget* widget) {
      return widget != GTK_WIDGET(window.gobj()) &&
             gtk_widget_get_toplevel(const_cast<GtkWidget*>(widget)) == GTK_WIDGET(window.gobj());
    });
  }
  int DoublePresses() const { return double_presses_; }

 private:
  static gboolean Seen(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* self = static_cast<PressWatch*>(data);
    if (count < 2) return TRUE;
    self->receivers_.push_back(GTK_WIDGET(g_value_get_object(&values[0])));
    const auto* event = static_cast<const GdkEventButton*>(g_value_get_boxed(&values[1]));
    if (event && event->type == GDK_2BUTTON_PRESS) ++self->double_presses_;
    return TRUE;
  }

  guint signal_;
  gulong hook_;
  std::vector<const GtkWidget*> receivers_;
  int double_presses_ = 0;
};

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

  // Shows the box and waits until it is on the screen, as a person waits
  // before using it.
  TFrmVersion& Show() {
    ShowAboutBox();
    TFrmVersion* box = FrmVersion();
    EXPECT_NE(box, nullptr);
    EXPECT_TRUE(testing::WaitUntilReady(*box, "the About box"));
    return *box;
  }

  // The screen point of `at` in the box's client area.
  static testing::ScreenPoint OnBox(TFrmVersion& box, Point at) {
    return testing::OnScreen(*box.get_child(), at.x, at.y);
  }
  static void ClickOn(TFrmVersion& box, Point at, guint button) { testing::Click(OnBox(box, at), button); }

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
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(box.Label1().gobj()))), "     Velnor浏览器");
}

TEST_F(AboutBoxTest, ClickingALabelOrTheFreeAreaWithAnyButtonOpensTheHomePage) {
  TFrmVersion& box = Show();
  std::vector<Point> points = kLabels;
  points.insert(points.end(), kFreeArea.begin(), kFreeArea.end());
  const ShellRequest homePage{ShellRequest::Handler::kWebBrowser, CaptionTable.HomePageUrl};
  for (const Point& at : BottomUp(points)) {
    for (guint button : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(at.what) + ", button " + std::to_string(button));
      opened_.clear();
      ClickOn(box, at, button);
      ASSERT_EQ(opened_.size(), 1u);
      EXPECT_EQ(opened_[0], homePage);
    }
  }
  EXPECT_TRUE(box.get_visible());
}

TEST_F(AboutBoxTest, DoubleClickingALabelOpensTheHomePageOncePerPress) {
  TFrmVersion& box = Show();
  PressWatch presses;
  testing::DoubleClick(OnBox(box, kLabels[0]));
  // The toolkit saw a double click: its extra event after the second press opens nothing more.
  EXPECT_EQ(presses.DoublePresses(), 1);
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(AboutBoxTest, ClickingTheFrameDoesNothing) {
  TFrmVersion& box = Show();
  PressWatch presses;
  for (const Point& at : BottomUp(kFrame)) {
    for (guint button : {1u, 3u}) {
      presses.Clear();
      ClickOn(box, at, button);
      EXPECT_TRUE(presses.ReachedInside(box)) << at.what << ": the click missed the frame";
    }
    EXPECT_TRUE(opened_.empty()) << at.what;
  }
  EXPECT_TRUE(box.get_visible());
}

TEST_F(AboutBoxTest, ClickingTheCloseButtonHidesTheBoxAndOpensNothing) {
  TFrmVersion& box = Show();
  // Only the primary button presses it; the others do nothing at all.
  PressWatch presses;
  for (guint button : {3u, 2u}) {
    presses.Clear();
    ClickOn(box, kCloseButton, button);
    EXPECT_TRUE(presses.Reached(box.BtnClose())) << "button " << button << " missed the close button";
  }
  EXPECT_TRUE(box.get_visible());
  ClickOn(box, kCloseButton, 1);
  EXPECT_TRUE(testing::RunUntil([&] { return !box.get_visible(); }, "the box to hide"));
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(FrmVersion(), &box);
}

TEST_F(AboutBoxTest, ClosingFromTheTitleBarHidesAndOpeningAgainShowsTheSameBoxWithItsFirstTexts) {
  TFrmVersion& first = Show();
  Show();
  EXPECT_EQ(AboutBoxesAlive(), 1);

  // The window manager's close button hides it too.
  testing::CloseFromTitleBar(first);
  EXPECT_TRUE(testing::RunUntil([&] { return !first.get_visible(); }, "the box to hide"));
  EXPECT_TRUE(opened_.empty());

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
