#pragma once
// The About box: product name, version, author and home page, with a close
// button. Any mouse button pressed on its free area or on one of its labels
// opens the product's home page in the user's web browser. There is at most
// one per process; closing only hides it.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <array>
#include <string>

namespace velnor {

class TFrmVersion : public Gtk::Window {
 public:
  // Lays out the window and runs FormCreate.
  TFrmVersion();

  Gtk::Label& Label1() { return label1_; }
  Gtk::Label& Label2() { return label2_; }
  Gtk::Label& LblVersion() { return lblVersion_; }
  Gtk::Label& Label3() { return label3_; }
  Gtk::Label& Label4() { return label4_; }
  Gtk::Button& BtnClose() { return btnClose_; }
  Gtk::Image& BtnCloseGlyph() { return btnCloseGlyph_; }
  // A warning below the button (that web pages run without the sandbox);
  // shown only while it has text.
  Gtk::Label& LblNotice() { return lblNotice_; }
  void SetNotice(const std::string& text);

  // Sets the close glyph and every text from the caption table, once.
  void FormCreate();
  // Hides the window; it is shown again by the next ShowAboutBox.
  void BtnCloseClick();
  // A press on a label or on the free area: opens the home page. The sender,
  // button, modifier state and position do not matter.
  void Label2MouseDown(Gtk::Widget& sender, guint button, guint state, double x, double y);
  void Image1MouseDown(Gtk::Widget& sender, guint button, guint state, double x, double y);

 protected:
  bool on_delete_event(GdkEventAny* event) override;
  void on_realize() override;

 private:
  void PlaceLabel(Gtk::EventBox& box, Gtk::Label& label, int x, int y);
  void PlaceFrame();

  Gtk::Fixed client_;
  // The frame: two panels with pictures, and a picture at each side.
  Gtk::EventBox pnlTop_, pnlBottom_, imgLeftBox_, imgRightBox_;
  Gtk::Box pnlTopRow_, pnlBottomRow_;
  Gtk::Image imgLeftTop_, imgCenter_, imgTopRight_;
  Gtk::Image imgLeftBottom_, imgBottom_, imgBottomRight_;
  Gtk::Image imgLeft_, imgRight_;

  Gtk::Label label1_, label2_, lblVersion_, label3_, label4_;
  Gtk::Label lblNotice_;
  std::array<Gtk::EventBox, 5> labelBoxes_;
  Gtk::Button btnClose_;
  Gtk::Image btnCloseGlyph_;
};

// Creates the About box on first use (owned by the application's main window
// and destroyed with it), sets its notice (none when empty) and fades it in,
// to the front; never modal. Failures are discarded.
void ShowAboutBox(const std::string& notice = {}) noexcept;

// The one About box of the process, or null before it is first shown (and
// after its owner is gone).
TFrmVersion* FrmVersion();

}  // namespace velnor
