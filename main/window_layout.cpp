// The window's strips and boxes as they are laid out, the pictures on them,
// and the controls wired to the window's handlers.
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "main/address_suggestions.h"
#include "main/main_window.h"
#include "platform/base/guard.h"
#include "system/bitmap_resources.h"
#include "webbrowser/web_context.h"

namespace velnor {
namespace {

constexpr int kToolStripHeight = 33;
constexpr int kAddressStripHeight = 41;
constexpr int kToolBarWidth = 481;
constexpr int kAddressBoxLeft = 72;
constexpr int kAddressBoxMargin = 150;
constexpr int kGoPanelWidth = 68;
constexpr int kHighlightMaxLength = 300;

}  // namespace

void TfrmMyBrowser::BuildLayout() {
  add(root_);

  // Top strip: navigation buttons and highlight box on the left, the menu tool bar after them.
  // It scrolls rather than holding the window wide.
  ScrollBox1.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  ScrollBox1.set_shadow_type(Gtk::SHADOW_NONE);
  ScrollBox1.set_size_request(-1, kToolStripHeight);
  ScrollBox1.get_style_context()->add_class("velnor-strip");
  top_strip_.get_style_context()->add_class("velnor-strip");
  SbTooBar.set_size_request(kToolBarWidth, kToolStripHeight);
  SbTooBar.put(btnBack, 2, 2);
  SbTooBar.put(BtnForward, 71, 3);
  SbTooBar.put(BtnStopNav, 99, 2);
  SbTooBar.put(BtnRefresh, 121, 2);
  SbTooBar.put(BtnHome, 145, 3);
  LblHightLight.set_xalign(1.0);
  LblHightLight.set_size_request(70, 24);
  LblHightLight.get_style_context()->add_class("velnor-highlight-label");
  SbTooBar.put(LblHightLight, 176, 5);
  edSearchAndHighlight.set_max_length(kHighlightMaxLength);
  edSearchAndHighlight.set_size_request(208, 24);
  edSearchAndHighlight.set_width_chars(1);
  SbTooBar.put(edSearchAndHighlight, 249, 4);
  SbTooBar.put(btnSearchAndHighlight, 459, 3);
  top_strip_.pack_start(SbTooBar, Gtk::PACK_SHRINK);
  CoolBar1.get_style_context()->add_class("velnor-strip");
  ToolBarMenu.set_valign(Gtk::ALIGN_CENTER);
  CoolBar1.add(ToolBarMenu);
  ToolBarMenu.set_halign(Gtk::ALIGN_START);
  top_strip_.pack_start(CoolBar1, Gtk::PACK_EXPAND_WIDGET);
  ScrollBox1.add(top_strip_);
  root_.pack_start(ScrollBox1, Gtk::PACK_SHRINK);

  // Address strip: label, address box from x = 72, the Go button on a panel at the right.
  SbURL.set_size_request(-1, kAddressStripHeight);
  SbURL.get_style_context()->add_class("velnor-strip");
  UrlArea.set_size_request(kAddressBoxLeft + 10, kAddressStripHeight);
  UrlArea.get_style_context()->add_class("velnor-strip");
  LblAdress.set_xalign(1.0);
  LblAdress.set_size_request(kAddressBoxLeft - 6, 26);
  UrlArea.put(LblAdress, 0, 8);
  // The address box's width is set by FormResize, not by its own request.
  CmbURL.set_size_request(1, 26);
  UrlArea.put(CmbURL, kAddressBoxLeft, 7);
  SbURL.pack_start(UrlArea, Gtk::PACK_EXPAND_WIDGET);
  Panel1.set_size_request(kGoPanelWidth, kAddressStripHeight);
  Panel1.get_style_context()->add_class("velnor-strip");
  btnGo.set_label("转到");
  btnGo.set_relief(Gtk::RELIEF_NONE);
  // As in every browser, the keyboard stays where it was: in the box.
  btnGo.set_focus_on_click(false);
  btnGo.get_style_context()->add_class("velnor-flat");
  btnGo.set_valign(Gtk::ALIGN_CENTER);
  btnGo.set_halign(Gtk::ALIGN_CENTER);
  btnGo.set_size_request(56, 26);
  Panel1.pack_start(btnGo, Gtk::PACK_EXPAND_WIDGET);
  SbURL.pack_end(Panel1, Gtk::PACK_SHRINK);
  root_.pack_start(SbURL, Gtk::PACK_SHRINK);

  // Client area: the tab strip with the designed first page.
  SbMain.pack_start(PageControl, Gtk::PACK_EXPAND_WIDGET);
  root_.pack_start(SbMain, Gtk::PACK_EXPAND_WIDGET);
  root_.pack_start(StatusBar1, Gtk::PACK_SHRINK);
  StatusBar1.SetNotice(WebSandboxNotice());

  TabSheet1 = &PageTabs.AddFirst();
  WebBrowser1 = Gtk::make_managed<TWebbrowser>(*this);
  TabSheet1->SetBrowser(*WebBrowser1);
  ConnectBrowser(*WebBrowser1);
  WebBrowser1->set_has_tooltip(true);

  // Navigation and highlight.
  btnGo.signal_clicked().connect([this] { GoToAddress(); });
  // The suggestions see the box's keys first: Escape closes them before it
  // gives the page's address back.
  suggestions_ = std::make_unique<AddressSuggestions>(
      *CmbURL.get_entry(), [this] { return AddressBeingEdited(); },
      [this](const std::string& url) {
        CmbURL.get_entry()->set_text(url);
        GoToAddress();
      });
  ConnectAddressBox();
  CmbURL.property_popup_shown().signal_changed().connect([this] {
    if (CmbURL.property_popup_shown().get_value()) ReportFailures([this] { CmbURLDropDown(); });
  });
  btnBack.signal_clicked().connect([this] { btnBackClick(); });
  BtnForward.signal_clicked().connect([this] { BtnForwardClick(); });
  BtnStopNav.signal_clicked().connect([this] { BtnStopNavClick(); });
  BtnRefresh.signal_clicked().connect([this] { ToolBtnRefreshClick(); });
  BtnHome.signal_clicked().connect([this] { ToolBtnHomeClick(); });
  edSearchAndHighlight.signal_changed().connect([this] { btnSearchAndHighlightClick(); });
  edSearchAndHighlight.signal_key_press_event().connect(
      [this](GdkEventKey* key) { return edSearchAndHighlightKeyDown(key->keyval); }, false);
  btnSearchAndHighlight.signal_clicked().connect([this] { btnSearchAndHighlightClick(); });
}

void TfrmMyBrowser::LoadGlyphs() {
  BtnStopNav.SetGlyph(LoadGlyph(glyphs::kStop));
  BtnRefresh.SetGlyph(LoadGlyph(glyphs::kRefresh));
  BtnHome.SetGlyph(LoadGlyph(glyphs::kHome));
  btnSearchAndHighlight.SetGlyph(LoadGlyph(glyphs::kHighlightSearch));
  if (auto go = LoadGlyph(glyphs::kGo)) {
    btnGo.set_image(*Gtk::make_managed<Gtk::Image>(go));
    btnGo.set_always_show_image(true);
  }
  ImageList1 = LoadGlyph(glyphs::kTabClose);
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (auto name : {glyphs::kAppIcon16, glyphs::kAppIcon32, glyphs::kAppIcon48, glyphs::kAppIcon128})
    if (auto icon = LoadGlyph(name)) icons.push_back(icon);
  set_icon_list(icons);
  // Going back and forward is not possible before the first page.
  SetBackEnabled(false);
  SetForwardEnabled(false);
}

void TfrmMyBrowser::FormResize() {
  const int width = get_allocated_width();
  if (width <= 1 || !UrlArea.get_realized()) return;
  int minimum = 0;
  int natural = 0;
  CmbURL.get_preferred_height(minimum, natural);
  Gtk::Allocation box(kAddressBoxLeft, (kAddressStripHeight - natural) / 2, std::max(1, width - kAddressBoxMargin),
                      natural);
  CmbURL.size_allocate(box);
}

}  // namespace velnor
