/*
 * Builds the About window once, keeps it in a process-wide slot and shows it again on later calls.
 * The constructor places the frame, labels, button and notice at fixed coordinates, then fills in
 * the texts from the caption table. Presses take one of three paths: frame pieces swallow them,
 * labels and free area open the home page, and the close button hides the window. Hiding never
 * destroys it; that happens when the owner window goes, or at process exit through the slot's
 * destructor.
 */
#include "about/about_box.h"

#include <atkmm/object.h>
#include <gdkmm/cursor.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/base/guard.h"
#include "platform/process/application.h"
#include "platform/process/product.h"
#include "platform/process/window_animation.h"
#include "system/bitmap_resources.h"
#include "system/shell_open.h"

namespace velnor {
namespace {

// The box's designed geometry, in pixels of its client area.
constexpr int kWidth = 446, kHeight = 354;
// The bands cut the client area into a frame: between them the top and bottom pictures span 446 -
// 10 - 14 = 422 pixels, and the side pictures 354 - 12 - 11 = 331.
constexpr int kLeftBand = 10, kRightBand = 14, kTopPanel = 12, kBottomPanel = 11;

// The provider is attached to this widget's own style context, so its rules do not select child
// widgets. Inheritable properties still pass down, which is how labels without a font size of
// their own get the window's 21px.
void Style(Gtk::Widget& widget, const std::string& css) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css);
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A frame picture at the size it covers; slices are stretched to it.
void SetPicture(Gtk::Image& image, std::string_view glyph, int width, int height) {
  // Without a picture the image stays empty, but the size request below still reserves its place,
  // so the frame keeps its layout.
  if (auto picture = LoadGlyph(glyph)) image.set(picture->scale_simple(width, height, Gdk::INTERP_NEAREST));
  image.set_size_request(width, height);
}

// Presses on frame pictures and panels are taken and ignored, so they never
// reach the window underneath.
void SwallowPresses(Gtk::EventBox& box) {
  box.add_events(Gdk::BUTTON_PRESS_MASK);
  // Returning true ends the event's propagation, so the window's own press handler does not open
  // the home page.
  box.signal_button_press_event().connect([](GdkEventButton*) { return true; });
}

// Double and triple clicks arrive as extra events after their plain presses;
// only the plain presses count, as one opening per press.
bool IsPlainPress(const GdkEventButton* event) { return event->type == GDK_BUTTON_PRESS; }

// The single instance, and the weak reference that destroys it with its owner.
class AboutBoxSlot {
 public:
  ~AboutBoxSlot() { Release(); }

  TFrmVersion* get() const { return window_.get(); }

  // Takes ownership of the window. With a null owner no weak reference is made, and the window
  // lives until the next Hold or the slot's destruction.
  void Hold(std::unique_ptr<TFrmVersion> window, Gtk::Window* owner) {
    Release();
    window_ = std::move(window);
    if (owner) {
      window_->set_transient_for(*owner);
      owner_ = G_OBJECT(owner->gobj());
      g_object_weak_ref(owner_, &AboutBoxSlot::OwnerGone, this);
    }
  }

 private:
  void Release() {
    // The weak reference must be removed with the same function and data it was added with;
    // otherwise the owner would later call back into a slot that may be gone.
    if (owner_) g_object_weak_unref(std::exchange(owner_, nullptr), &AboutBoxSlot::OwnerGone, this);
    window_.reset();
  }
  static void OwnerGone(gpointer self, GObject*) {
    auto* slot = static_cast<AboutBoxSlot*>(self);
    // The weak reference is used up once this runs, so the pointer is cleared to keep Release from
    // unreferencing a dying object.
    slot->owner_ = nullptr;
    slot->window_.reset();
  }

  std::unique_ptr<TFrmVersion> window_;
  // Not owned; non-null only while the weak reference is registered.
  GObject* owner_ = nullptr;
};

AboutBoxSlot& Slot() {
  static AboutBoxSlot slot;
  return slot;
}

}  // namespace

TFrmVersion::TFrmVersion() {
  set_name("FrmVersion");
  set_resizable(false);
  move(195, 106);
  Style(*this, "window { background-color: #F5FAFE; font-family: Arial; font-size: 21px; }");
  add_events(Gdk::BUTTON_PRESS_MASK);
  signal_button_press_event().connect([this](GdkEventButton* event) {
    if (IsPlainPress(event)) Image1MouseDown(*this, event->button, event->state, event->x, event->y);
    return true;
  });

  client_.set_size_request(kWidth, kHeight);
  add(client_);
  PlaceFrame();

  Style(label1_, "label { font-size: 28px; font-weight: bold; }");
  label1_.set_size_request(264, 33);
  label1_.set_xalign(0);
  Style(lblVersion_, "label { color: #222222; }");
  PlaceLabel(labelBoxes_[0], label1_, 44, 38);
  PlaceLabel(labelBoxes_[1], label2_, 44, 87);
  PlaceLabel(labelBoxes_[2], lblVersion_, 150, 88);
  PlaceLabel(labelBoxes_[3], label3_, 44, 130);
  PlaceLabel(labelBoxes_[4], label4_, 44, 176);

  // A flat button that shows only its glyph.
  btnClose_.set_relief(Gtk::RELIEF_NONE);
  btnClose_.set_size_request(57, 26);
  Style(btnClose_, "button { padding: 0; border-width: 0; min-width: 0; min-height: 0; }");
  btnClose_.set_image(btnCloseGlyph_);
  btnClose_.set_always_show_image(true);
  // The button has no text, so assistive tools need this name.
  btnClose_.get_accessible()->set_name("关闭");
  btnClose_.signal_clicked().connect([this] { BtnCloseClick(); });
  // The button answers the primary button only; other presses on it stop here.
  btnClose_.signal_button_press_event().connect([](GdkEventButton*) { return true; }, true);
  client_.put(btnClose_, 185, 234);

  // Presses on it reach the window, as on the free area around it.
  Style(lblNotice_, "label { color: #B00000; font-size: 15px; font-weight: bold; }");
  // 446 - 88 = 358 pixels wide, which leaves 44 on either side when placed at x = 44; the height
  // follows the wrapped text.
  lblNotice_.set_size_request(kWidth - 88, -1);
  lblNotice_.set_line_wrap(true);
  lblNotice_.set_justify(Gtk::JUSTIFY_CENTER);
  // Keeps the show_all below from revealing an empty notice; SetNotice decides its visibility.
  lblNotice_.set_no_show_all(true);
  client_.put(lblNotice_, 44, 276);

  client_.show_all();
  FormCreate();
}

void TFrmVersion::PlaceFrame() {
  const int middleHeight = kHeight - kTopPanel - kBottomPanel;
  const int topCenter = kWidth - kLeftBand - kRightBand;

  for (auto* panel : {&pnlTop_, &pnlBottom_}) {
    Style(*panel, "* { background-color: #F5FEFA; }");
    SwallowPresses(*panel);
  }
  SetPicture(imgLeftTop_, glyphs::kFrameLeftTop, kLeftBand, kTopPanel);
  SetPicture(imgCenter_, glyphs::kFrameTop, topCenter, kTopPanel);
  SetPicture(imgTopRight_, glyphs::kFrameTopRight, kRightBand, kTopPanel);
  pnlTopRow_.pack_start(imgLeftTop_, Gtk::PACK_SHRINK);
  pnlTopRow_.pack_start(imgCenter_, Gtk::PACK_EXPAND_WIDGET);
  pnlTopRow_.pack_start(imgTopRight_, Gtk::PACK_SHRINK);
  pnlTop_.add(pnlTopRow_);
  pnlTop_.set_size_request(kWidth, kTopPanel);
  client_.put(pnlTop_, 0, 0);

  SetPicture(imgLeftBottom_, glyphs::kFrameLeftBottom, kLeftBand, kBottomPanel);
  SetPicture(imgBottom_, glyphs::kFrameBottom, topCenter, kBottomPanel);
  SetPicture(imgBottomRight_, glyphs::kFrameBottomRight, kRightBand, kBottomPanel);
  pnlBottomRow_.pack_start(imgLeftBottom_, Gtk::PACK_SHRINK);
  pnlBottomRow_.pack_start(imgBottom_, Gtk::PACK_EXPAND_WIDGET);
  pnlBottomRow_.pack_start(imgBottomRight_, Gtk::PACK_SHRINK);
  pnlBottom_.add(pnlBottomRow_);
  pnlBottom_.set_size_request(kWidth, kBottomPanel);
  client_.put(pnlBottom_, 0, kHeight - kBottomPanel);

  SetPicture(imgLeft_, glyphs::kFrameLeft, kLeftBand, middleHeight);
  SetPicture(imgRight_, glyphs::kFrameRight, kRightBand, middleHeight);
  for (auto* side : {&imgLeftBox_, &imgRightBox_}) {
    // Without a visible window the box still receives presses but paints no background of its own.
    side->set_visible_window(false);
    SwallowPresses(*side);
  }
  imgLeftBox_.add(imgLeft_);
  imgRightBox_.add(imgRight_);
  client_.put(imgLeftBox_, 0, kTopPanel);
  // The right side starts at x = 446 - 14 = 432, just below the top panel.
  client_.put(imgRightBox_, kWidth - kRightBand, kTopPanel);
}

void TFrmVersion::PlaceLabel(Gtk::EventBox& box, Gtk::Label& label, int x, int y) {
  box.set_visible_window(false);
  box.add(label);
  box.add_events(Gdk::BUTTON_PRESS_MASK);
  // The label is captured by reference, which holds because label and box are both members of this
  // window.
  box.signal_button_press_event().connect([this, &label](GdkEventButton* event) {
    if (IsPlainPress(event)) Label2MouseDown(label, event->button, event->state, event->x, event->y);
    return true;
  });
  client_.put(box, x, y);
}

void TFrmVersion::FormCreate() {
  // The steps run in order, so one that throws leaves the later texts unset.
  DiscardFailures([this] {
    Glib::RefPtr<Gdk::Pixbuf> glyph = btnCloseGlyph_.get_pixbuf();
    LoadBitmapResource(glyph, "BtnClose", "bmp");
    if (glyph) btnCloseGlyph_.set(glyph);
    set_title(CaptionTable.AboutWord + " " + CaptionTable.ProductName);
    lblVersion_.set_text(FormatVersion(AppVersion));
    label1_.set_text("     " + CaptionTable.ProductName);
    label2_.set_text(CaptionTable.VersionLabelText);
    label3_.set_text(CaptionTable.AuthorLineText);
    label4_.set_text(CaptionTable.HomePageLineText);
    set_has_tooltip(true);
    set_tooltip_text(CaptionTable.AboutHintText);
  });
}

void TFrmVersion::SetNotice(const std::string& text) {
  lblNotice_.set_text(text);
  lblNotice_.set_visible(!text.empty());
}

void TFrmVersion::BtnCloseClick() { hide(); }

void TFrmVersion::Label2MouseDown(Gtk::Widget&, guint, guint, double, double) { OpenUrlInIE(CaptionTable.HomePageUrl); }

void TFrmVersion::Image1MouseDown(Gtk::Widget&, guint, guint, double, double) {
  DiscardFailures([] { OpenUrlInIE(CaptionTable.HomePageUrl); });
}

bool TFrmVersion::on_delete_event(GdkEventAny*) {
  // The close box hides, like the close button; the instance stays.
  hide();
  // True stops GTK's default handling, which would destroy the window while the slot still holds
  // it.
  return true;
}

void TFrmVersion::on_realize() {
  // The base call creates the underlying GDK window, so the cursor can only be set afterwards.
  Gtk::Window::on_realize();
  // Every child window without a cursor of its own inherits the hand.
  get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
}

void ShowAboutBox(const std::string& notice) noexcept {
  DiscardFailures([&notice] {
    AboutBoxSlot& slot = Slot();
    // Also true after the owner has gone, in which case a new box is built for the current main
    // window.
    if (!slot.get()) slot.Hold(std::make_unique<TFrmVersion>(), Application::Instance().MainWindow());
    // Set on every call, so an empty notice clears one left from an earlier showing.
    slot.get()->SetNotice(notice);
    ShowAnimated(*slot.get());
  });
}

// The slot keeps ownership; the pointer dangles once the owner is destroyed, so fetch it anew
// rather than storing it.
TFrmVersion* FrmVersion() { return Slot().get(); }

}  // namespace velnor
